/*
 * Chooses which renderers to try and loads shader programs for the one that is running. A renderer
 * maps to a folder name, and that to a resource path; a file in the override folder takes
 * precedence over the resource. Loading reads the text, replaces include lines, creates the two
 * shaders and links them. Failures are logged and come back as invalid handles, so callers test
 * the handle. Renderer type Count stands for "no particular renderer" throughout.
 */
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cstring>

namespace velto::map {

// Case and surrounding spaces do not matter: " GL " gives OpenGL. An empty value gives Count with
// `unavailable` false, whereas an unknown name such as "abc" gives Count with `unavailable` true,
// so that only a real request is reported.
bgfx::RendererType MapBgfxBackend::parseRequestedRenderer(const QString& value, bool* unavailable) {
  const QString name = value.trimmed().toLower();
  if (unavailable != nullptr) {
    *unavailable = false;
  }
  if (name == QLatin1String("opengl") || name == QLatin1String("gl")) {
    return bgfx::RendererType::OpenGL;
  }
  if (unavailable != nullptr) {
    *unavailable = !name.isEmpty();
  }
  return bgfx::RendererType::Count;
}

bgfx::RendererType MapBgfxBackend::requestedRenderer() {
  const QString value = qEnvironmentVariable("VELTO_BGFX_RENDERER");
  bool unavailable = false;
  const bgfx::RendererType type = parseRequestedRenderer(value, &unavailable);
  if (unavailable) {
    qInfo().noquote() << "bgfx: renderer" << value.trimmed()
                      << "is not available in this build; using OpenGL";
  }
  return type;
}

QString MapBgfxBackend::shaderDirectory(bgfx::RendererType type) {
  switch (type) {
    case bgfx::RendererType::Direct3D11:
      return QStringLiteral("dx11");
    case bgfx::RendererType::Metal:
      return QStringLiteral("metal");
    case bgfx::RendererType::OpenGLES:
      return QStringLiteral("essl");
    case bgfx::RendererType::OpenGL:
      return QStringLiteral("glsl");
    case bgfx::RendererType::Vulkan:
      return QStringLiteral("spirv");
    default:
      return {};
  }
}

// Returns an empty path for a renderer without a shader folder. For OpenGL and "vs_network_2d" it
// is ":/velto/map/bgfx/glsl/vs_network_2d.bin".
QString MapBgfxBackend::shaderPath(bgfx::RendererType type, const char* name) {
  const QString directory = shaderDirectory(type);
  if (directory.isEmpty() || name == nullptr) {
    return {};
  }
  return QStringLiteral(":/velto/map/bgfx/%1/%2.bin").arg(directory, QString::fromUtf8(name));
}

// One shader stands for the whole set: if it is present, the renderer's set is taken as embedded.
// The override folder is not consulted.
bool MapBgfxBackend::hasEmbeddedShaders(bgfx::RendererType type) {
  initializeEmbeddedShaders();
  const QString path = shaderPath(type, "vs_network_2d");
  return !path.isEmpty() && QFile::exists(path);
}

QString MapBgfxBackend::rendererName(bgfx::RendererType type) {
  if (type == bgfx::RendererType::Count) {
    return QStringLiteral("automatic selection");
  }
  return QString::fromLatin1(bgfx::getRendererName(type));
}

// Builds the order in which to try renderers, without duplicates: the requested one, then Count,
// then the supported ones that have shaders. With OpenGL requested and Noop, OpenGL and Vulkan
// supported, the result is OpenGL, Count, Vulkan, provided Vulkan has shaders. The requested type
// is added without a check against `supported` or `hasShaders`.
std::vector<bgfx::RendererType> MapBgfxBackend::rendererCandidates(
    bgfx::RendererType requested, std::span<const bgfx::RendererType> supported,
    const std::function<bool(bgfx::RendererType)>& hasShaders) {
  std::vector<bgfx::RendererType> candidates;
  if (requested != bgfx::RendererType::Count) {
    candidates.push_back(requested);
  }
  candidates.push_back(bgfx::RendererType::Count);
  for (bgfx::RendererType type : supported) {
    if (type == bgfx::RendererType::Noop || shaderDirectory(type).isEmpty() || !hasShaders(type)) {
      continue;
    }
    if (std::find(candidates.begin(), candidates.end(), type) == candidates.end()) {
      candidates.push_back(type);
    }
  }
  return candidates;
}

std::vector<bgfx::RendererType> MapBgfxBackend::rendererCandidates() {
  std::array<bgfx::RendererType, 11> supported{};
  const std::uint8_t count =
      bgfx::getSupportedRenderers(static_cast<std::uint8_t>(supported.size()), supported.data());
  // Only the first `count` elements were filled in; the rest of the array must not be read as
  // renderers.
  return rendererCandidates(requestedRenderer(), std::span(supported.data(), count), &hasEmbeddedShaders);
}

void MapBgfxBackend::initializeEmbeddedShaders() {
  // The resource bundle registers itself with the program's static initialisation.
}

// VELTO_BGFX_SHADER_DIR names a folder whose "<name>.glsl" files replace the compiled-in shaders of
// the same name: shaders can be tried without a rebuild, and a broken one shows how the map fails.
QString MapBgfxBackend::shaderOverridePath(const char* name) {
  // Read on every call, so a changed variable or a newly added file counts from the next load.
  const QString folder = qEnvironmentVariable("VELTO_BGFX_SHADER_DIR");
  if (folder.isEmpty() || name == nullptr) {
    return {};
  }
  const QString path = QDir(folder).filePath(QString::fromLatin1(name) + QStringLiteral(".glsl"));
  return QFileInfo::exists(path) ? path : QString();
}

namespace {

// The text of one shader or shared piece: the override folder's file, else the compiled-in one.
bool readEmbeddedShaderText(bgfx::RendererType renderer, const char* name, QByteArray* text) {
  QFile file(MapBgfxBackend::shaderOverridePath(name));
  // An empty file name means that no override exists. An override that exists but cannot be opened
  // fails the load; the compiled-in shader is not tried then.
  if (file.fileName().isEmpty()) {
    file.setFileName(MapBgfxBackend::shaderPath(renderer, name));
  }
  if (file.fileName().isEmpty() || !file.open(QIODevice::ReadOnly)) {
    return false;
  }
  *text = file.readAll();
  return true;
}

// Programs that share functions name the shared piece on a line `#include "<name>"`, which
// becomes that piece's text (one level: pieces include nothing).
bool expandEmbeddedShaderIncludes(bgfx::RendererType renderer, const QByteArray& text, QByteArray* expanded,
                                  QByteArray* missing) {
  static const QByteArray directive = QByteArrayLiteral("#include \"");
  expanded->clear();
  for (const QByteArray& line : text.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    // Trimming lets the line be indented or end in a carriage return. The size test rejects an
    // empty name, and such a line is copied unchanged.
    if (trimmed.startsWith(directive) && trimmed.endsWith('"') && trimmed.size() > directive.size() + 1) {
      // For `#include "common"` that is 17 - 10 - 1 = 6 characters, the name without its quotes.
      const QByteArray piece = trimmed.mid(directive.size(), trimmed.size() - directive.size() - 1);
      QByteArray pieceText;
      if (!readEmbeddedShaderText(renderer, piece.constData(), &pieceText)) {
        *missing = piece;
        return false;
      }
      expanded->append(pieceText);
      // A piece without a final newline would otherwise run into the next line of the including
      // shader.
      if (!pieceText.endsWith('\n')) {
        expanded->append('\n');
      }
      continue;
    }
    expanded->append(line);
    // split removed the newlines, so each is put back. A text that already ends in one yields an
    // empty last element and thus gains one blank line.
    expanded->append('\n');
  }
  return true;
}

}  // namespace

bgfx::ShaderHandle MapBgfxBackend::loadShader(const char* name) {
  // The folder depends on the renderer that is actually running, so bgfx must be initialised
  // before shaders are loaded.
  const bgfx::RendererType renderer = bgfx::getRendererType();
  initializeEmbeddedShaders();
  QByteArray text;
  if (name == nullptr || !readEmbeddedShaderText(renderer, name, &text)) {
    qWarning().noquote() << "bgfx shader resource missing" << (name != nullptr ? name : "(null)")
                         << "for renderer" << rendererName(renderer);
    return {};
  }
  QByteArray bytes;
  QByteArray missing;
  if (!expandEmbeddedShaderIncludes(renderer, text, &bytes, &missing)) {
    qWarning().noquote() << "bgfx shader resource missing" << missing.constData() << "(included by" << name
                         << ") for renderer" << rendererName(renderer);
    return {};
  }
  // The name prefix alone decides the stage: "vs_" means vertex, and any other name is compiled as
  // a fragment shader.
  const bgfx::ShaderStage stage =
      std::strncmp(name, "vs_", 3) == 0 ? bgfx::ShaderStage::Vertex : bgfx::ShaderStage::Fragment;
  const bgfx::ShaderHandle handle = bgfx::createShader(stage, bytes);
  if (!bgfx::isValid(handle)) {
    qWarning().noquote() << "bgfx rejected shader" << name << bytes.size() << "bytes";
  }
  return handle;
}

bgfx::ProgramHandle MapBgfxBackend::loadProgram(const char* vertexName, const char* fragmentName) {
  const bgfx::ShaderHandle vertex = loadShader(vertexName);
  if (!bgfx::isValid(vertex)) {
    return {};
  }
  const bgfx::ShaderHandle fragment = loadShader(fragmentName);
  if (!bgfx::isValid(fragment)) {
    // The vertex shader has no program yet to belong to, so it is destroyed here or it would leak.
    bgfx::destroy(vertex);
    return {};
  }
  // After this call the method no longer destroys either shader, even when the program turns out
  // invalid.
  const bgfx::ProgramHandle program = bgfx::createProgram(vertex, fragment, true);
  if (!bgfx::isValid(program)) {
    qWarning().noquote() << "bgfx rejected program" << vertexName << "+" << fragmentName;
  }
  return program;
}

}  // namespace velto::map

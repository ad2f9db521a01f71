// Shaders, programs and uniforms: compiling and linking, and the uniform registry that programs
// resolve their uniforms against.

#include "bgfx_gl_device.h"

#include <QByteArray>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cstring>

namespace velto::map::bgfx {

namespace internal {

GLuint compileShader(Device& d, GLenum stage, const char* source, QByteArray* log) {
  GLuint name = d.gl->glCreateShader(stage);
  if (name == 0) {
    return 0;
  }
  ++g_liveGlObjects;
  // The null length array makes GL read up to the terminating zero, so the source has to be
  // zero-terminated.
  d.gl->glShaderSource(name, 1, &source, nullptr);
  d.gl->glCompileShader(name);
  GLint ok = GL_FALSE;
  d.gl->glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (log != nullptr) {
      // The log is cut at 1024 bytes, and length tells how much of that GL filled.
      QByteArray text(1024, '\0');
      GLsizei length = 0;
      d.gl->glGetShaderInfoLog(name, static_cast<GLsizei>(text.size()), &length, text.data());
      *log = text.left(length);
    }
    deleteShader(d, name);
  }
  return name;
}

namespace {

const char* attribName(Attrib attrib) {
  // Indexed by the enum value, so the names must stay in the order of Attrib; a new attribute
  // needs its name at the same place.
  static constexpr std::array<const char*, static_cast<std::size_t>(Attrib::Count)> names = {
      "a_position",  "a_normal",    "a_color0",    "a_color1",    "a_texcoord0", "a_texcoord1",
      "a_texcoord2", "a_texcoord3", "a_texcoord4", "a_texcoord5", "a_texcoord6", "a_texcoord7"};
  return names[static_cast<std::size_t>(attrib)];
}

}  // namespace

GLuint linkProgram(Device& d, GLuint vertex, GLuint fragment) {
  GLuint name = d.gl->glCreateProgram();
  if (name == 0) {
    return 0;
  }
  ++g_liveGlObjects;
  d.gl->glAttachShader(name, vertex);
  d.gl->glAttachShader(name, fragment);
  // Locations take effect at link time, so they are bound before it. Giving them the enum's
  // numbers lets bindVertices set up attributes without asking the program, and names the shader
  // does not use are ignored.
  for (int a = 0; a < static_cast<int>(Attrib::Count); ++a) {
    d.gl->glBindAttribLocation(name, static_cast<GLuint>(a), attribName(static_cast<Attrib>(a)));
  }
  d.gl->glBindFragDataLocation(name, 0, "bgfx_FragColor");
  d.gl->glLinkProgram(name);
  // Once detached, the shaders can be deleted or linked into another program without affecting
  // this one.
  d.gl->glDetachShader(name, vertex);
  d.gl->glDetachShader(name, fragment);
  GLint ok = GL_FALSE;
  d.gl->glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    QByteArray text(1024, '\0');
    GLsizei length = 0;
    d.gl->glGetProgramInfoLog(name, static_cast<GLsizei>(text.size()), &length, text.data());
    qWarning().noquote() << "bgfx: program link log:" << QString::fromUtf8(text.left(length)).trimmed();
    deleteProgram(d, name);
  }
  return name;
}

// Looks the program's uniform names up in the registry again, but only when the registry has
// changed since the last time. A program linked before its uniforms were created thus picks them
// up at its next submit.
void resolveProgramUniforms(Device& d, Program& program) {
  if (program.resolvedGeneration == d.uniformGeneration) {
    return;
  }
  for (auto& u : program.uniforms) {
    // A name nobody has registered gets kInvalidHandle, and submit then records no value for it.
    u.uniform = d.uniformByName.value(u.name, kInvalidHandle);
  }
  program.resolvedGeneration = d.uniformGeneration;
}

}  // namespace internal

using namespace internal;

ShaderHandle createShader(ShaderStage stage, QByteArrayView source) {
  Device* d = device();
  if (d == nullptr || source.isEmpty() || !makeCurrent(*d)) {
    return {};
  }
  // The view need not end in a zero byte, while compileShader needs one; the QByteArray copy
  // provides it.
  const QByteArray text = source.toByteArray();
  QByteArray log;
  GLuint name = compileShader(*d, stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                              text.constData(), &log);
  if (name == 0) {
    qWarning().noquote() << "bgfx: shader compile log:" << QString::fromUtf8(log).trimmed();
    return {};
  }
  const std::uint16_t index = d->shaders.add(Shader{name, stage});
  // No handle will refer to the shader if the table refuses it, so it is deleted at once.
  if (index == kInvalidHandle) {
    deleteShader(*d, name);
  }
  return {index};
}

void destroy(ShaderHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (Shader* s = d->shaders.get(handle.idx); s != nullptr && makeCurrent(*d)) {
    deleteShader(*d, s->name);
    d->shaders.remove(handle.idx);
  }
}

// Links two shaders and lists the active uniforms of the result. With destroyShaders the shaders
// are consumed even when linking fails, so the caller must not use their handles afterwards.
ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders) {
  Device* d = device();
  if (d == nullptr || !makeCurrent(*d)) {
    return {};
  }
  if (testSwitches().refusePrograms) {
    if (destroyShaders) {
      destroy(vertex);
      destroy(fragment);
    }
    return {};
  }
  const Shader* vs = d->shaders.get(vertex.idx);
  const Shader* fs = d->shaders.get(fragment.idx);
  Program program;
  // Swapped or missing stages skip the link, leave the name at 0 and end in an invalid handle.
  if (vs != nullptr && fs != nullptr && vs->stage == ShaderStage::Vertex &&
      fs->stage == ShaderStage::Fragment) {
    program.name = linkProgram(*d, vs->name, fs->name);
  }
  // vs and fs point into the shader table, so they must not be used past this point.
  if (destroyShaders) {
    destroy(vertex);
    destroy(fragment);
  }
  if (program.name == 0) {
    return {};
  }
  GLint count = 0;
  d->gl->glGetProgramiv(program.name, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[128] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    d->gl->glGetActiveUniform(program.name, static_cast<GLuint>(i), sizeof(name), &length, &size, &type,
                              name);
    QByteArray uniformName(name, length);
    // GL reports an array under its first element, as in u_lights[0]. Cutting the suffix gives
    // u_lights, the name under which createUniform registers it.
    if (uniformName.endsWith("[0]")) {
      uniformName.chop(3);
    }
    const GLint location = d->gl->glGetUniformLocation(program.name, uniformName.constData());
    const bool isSampler = type == GL_SAMPLER_2D || type == GL_SAMPLER_3D || type == GL_SAMPLER_CUBE;
    // The registry index stays invalid until resolveProgramUniforms fills it in at submit.
    program.uniforms.push_back({uniformName, location, isSampler, kInvalidHandle});
  }
  const std::uint16_t index = d->programs.add(std::move(program));
  if (index == kInvalidHandle) {
    return {};
  }
  return {index};
}

void destroy(ProgramHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  // Draws already submitted with this program are skipped at replay, because their lookup then
  // finds nothing.
  if (Program* p = d->programs.get(handle.idx); p != nullptr && makeCurrent(*d)) {
    deleteProgram(*d, p->name);
    d->programs.remove(handle.idx);
  }
}

// Registers a uniform by name or adds a reference to the existing one. Sharing needs the same
// type; the existing element count is kept, whatever num says. Each successful call needs its own
// destroy.
UniformHandle createUniform(const char* name, UniformType type, std::uint16_t num) {
  Device* d = device();
  if (d == nullptr || name == nullptr || name[0] == '\0' || num == 0) {
    return {};
  }
  const QByteArray key(name);
  if (auto it = d->uniformByName.constFind(key); it != d->uniformByName.constEnd()) {
    Uniform* existing = d->uniforms.get(it.value());
    if (existing->type != type) {
      return {};
    }
    ++existing->refs;
    return {it.value()};
  }
  Uniform uniform{key, type, num, 1, {}};
  // Storage is 16 floats per matrix and 4 per element otherwise, so two matrices take 32. Values
  // start at zero.
  uniform.values.assign(static_cast<std::size_t>(num) * (type == UniformType::Mat4 ? 16 : 4), 0.0f);
  const std::uint16_t index = d->uniforms.add(std::move(uniform));
  if (index != kInvalidHandle) {
    d->uniformByName.insert(key, index);
    // The new generation makes programs look their names up again at their next submit.
    ++d->uniformGeneration;
  }
  return {index};
}

void destroy(UniformHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  // Only the last reference removes the entry. The generation then changes so that programs do not
  // go on using the freed index. No GL object is involved, so no context is needed.
  if (Uniform* u = d->uniforms.get(handle.idx); u != nullptr && --u->refs <= 0) {
    d->uniformByName.remove(u->name);
    d->uniforms.remove(handle.idx);
    ++d->uniformGeneration;
  }
}

// Stores the value in the registry, where it holds for later submits until set again. Samplers are
// skipped, as their stage comes from setTexture.
void setUniform(UniformHandle handle, const void* value, std::uint16_t num) {
  Device* d = device();
  if (d == nullptr || value == nullptr) {
    return;
  }
  if (Uniform* u = d->uniforms.get(handle.idx); u != nullptr && u->type != UniformType::Sampler) {
    // Copies no more than the uniform can hold: one with four vectors has 16 floats, so passing 6
    // vectors copies 16 rather than 24. With fewer, the rest keeps its old values.
    const std::size_t count = std::min<std::size_t>(
        u->values.size(), static_cast<std::size_t>(num) * (u->type == UniformType::Mat4 ? 16 : 4));
    std::memcpy(u->values.data(), value, count * sizeof(float));
  }
}

}  // namespace velto::map::bgfx

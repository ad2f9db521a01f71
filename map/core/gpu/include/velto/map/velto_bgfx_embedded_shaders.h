#pragma once

// Renderer choice and the shaders compiled into the program: GLSL 330 core text at
// ":/velto/map/bgfx/<directory>/<name>.bin". Static helpers shared by every GPU drawing class;
// GUI thread only.

#include <velto/map/bgfx.h>

#include <QString>

#include <functional>
#include <span>
#include <vector>

namespace velto::map {

class MapBgfxBackend {
public:
  // The renderer named by VELTO_BGFX_RENDERER ("opengl" or "gl", trimmed, any case); Count
  // (automatic) otherwise. A value naming a renderer this build lacks is logged once per call.
  static bgfx::RendererType requestedRenderer();
  // The rule applied to one value of the variable; unavailable is set for a value that names
  // something other than this build's renderer.
  static bgfx::RendererType parseRequestedRenderer(const QString& value, bool* unavailable = nullptr);
  // The shader directory of a renderer type; empty when lookups fail.
  static QString shaderDirectory(bgfx::RendererType type);
  static bool hasEmbeddedShaders(bgfx::RendererType type);
  // The renderer's name in log lines ("automatic selection" for Count).
  static QString rendererName(bgfx::RendererType type);
  // The order of device starts: the requested renderer and automatic, then every supported
  // renderer whose directory holds the shaders.
  static std::vector<bgfx::RendererType> rendererCandidates();
  static std::vector<bgfx::RendererType> rendererCandidates(
      bgfx::RendererType requested, std::span<const bgfx::RendererType> supported,
      const std::function<bool(bgfx::RendererType)>& hasShaders);

  static void initializeEmbeddedShaders();
  static QString shaderPath(bgfx::RendererType type, const char* name);
  // The replacement of a shader from VELTO_BGFX_SHADER_DIR; empty when there is none.
  static QString shaderOverridePath(const char* name);
  static bgfx::ShaderHandle loadShader(const char* name);
  static bgfx::ProgramHandle loadProgram(const char* vertexName, const char* fragmentName);
};

}  // namespace velto::map

#pragma once

// Process-wide, opt-in timing and event counters of the map's work. Switched on by
// VELTO_MAP_RENDER_DIAGNOSTICS (read once); with the switch off a scope or an event costs one test
// of a cached flag. Counters are atomic and may be recorded from any thread.

#include <QJsonObject>

#include <array>
#include <chrono>
#include <cstdint>

namespace velto::map {

class MapRenderDiagnostics {
public:
  enum Counter : int {
    ZoomChange = 0,
    CenterChange,
    Frames,
    DemandAttachmentsPrepared,
    GlobeGeometryRebuilt,
    GlobeFlowRebuilt,
    BgfxDeviceStarted,
    BgfxDeviceStopped,
    Bgfx2dScenePrepared,
    WorkspaceModeSwitch,
    GlobeEditorIconIndexBuild,
    GlobeEditorIconAnchors,
    GlobeEditorIconCandidates,
    GlobeEditorIconVisible,
    GlobeEditorIconFrame,
    GlobeEditorIconIndexQuery,
    GlobeEditorIconProjection,
    GlobeEditorIconDraw,
    GlobeTerrainHeightCacheHit,
    GlobeTerrainHeightSample,
    GlobeTerrainHeightUnavailableReuse,
    GlobeTerrainHeightEviction,
    Bgfx2dImagery,
    Bgfx2dMeshSync,
    Bgfx2dStyleSync,
    Bgfx2dNetworkDraw,
    Bgfx2dLabels,
    BgfxHud,
    BgfxPresent,
    TileDecodeCompletion,
    Tile2dUpload,
    TileGlobeUpload,
  };
  static constexpr int kCounterCount = 32;
  static constexpr std::array<const char*, kCounterCount> CounterNames = {
      "zoom_change",
      "center_change",
      "frames",
      "demand_attachments_prepared",
      "globe_geometry_rebuilt",
      "globe_flow_rebuilt",
      "bgfx_device_started",
      "bgfx_device_stopped",
      "bgfx_2d_scene_prepared",
      "workspace_mode_switch",
      "globe_editor_icon_index_build",
      "globe_editor_icon_anchors",
      "globe_editor_icon_candidates",
      "globe_editor_icon_visible",
      "globe_editor_icon_frame",
      "globe_editor_icon_index_query",
      "globe_editor_icon_projection",
      "globe_editor_icon_draw",
      "globe_terrain_height_cache_hit",
      "globe_terrain_height_sample",
      "globe_terrain_height_unavailable_reuse",
      "globe_terrain_height_eviction",
      "bgfx_2d_imagery",
      "bgfx_2d_mesh_sync",
      "bgfx_2d_style_sync",
      "bgfx_2d_network_draw",
      "bgfx_2d_labels",
      "bgfx_hud",
      "bgfx_present",
      "tile_decode_completion",
      "tile_2d_upload",
      "tile_globe_upload",
  };

  // On when the variable holds a non-empty value whose first character is not '0'.
  static bool enabled();
  // The rule applied to one value of the variable (null = unset).
  static bool switchValueEnables(const char* value);

  // Times the work between its construction and its end; records nothing while the switch is off.
  class Scope {
  public:
    explicit Scope(Counter kind);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Counter kind_;
    bool active_;
    std::chrono::steady_clock::time_point start_;
  };

  // One event without a duration.
  static void count(Counter kind);
  // A plain counter raised by a number of items at once.
  static void add(Counter kind, std::uint64_t amount);
  // True for exactly one caller once elapsedMs reaches the next log time; moves that time to
  // elapsedMs + 5000.
  static bool claimLog(std::int64_t elapsedMs);
  // Milliseconds since the diagnostics state was created.
  static std::int64_t elapsedMs();
  // The counters as JSON; reading does not reset them.
  static QJsonObject snapshot();
};

}  // namespace velto::map

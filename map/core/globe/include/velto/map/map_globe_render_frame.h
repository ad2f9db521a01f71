#pragma once

// Everything one draw of the globe network needs: the matrix for the network scene's render
// origin, the camera basis, the symbology's size settings and read-only views of the scene's
// thirteen streams. Built fresh for every draw; it borrows the scene's lists and must not outlive
// them.

#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_network_scene.h>

#include <QMatrix4x4>
#include <QSize>

namespace velto::map {

struct MapGlobeRenderResources {
  const QList<MapNetworkLinkVertex>* linkVertices = nullptr;
  const QList<MapNetworkNodeVertex>* nodeVertices = nullptr;
  const QList<MapNetworkLinkVertex>* selectedLinkVertices = nullptr;
  const QList<MapNetworkNodeVertex>* selectedNodeVertices = nullptr;
  const QList<MapNetworkLinkVertex>* diagnosticLinkVertices = nullptr;
  const QList<MapNetworkNodeVertex>* diagnosticNodeVertices = nullptr;
  const QList<MapNetworkLinkVertex>* flowDirectionVertices = nullptr;
  const QList<MapNetworkIconVertex>* iconVertices = nullptr;
  const QList<MapNetworkLinkVertex>* undergroundLinkVertices = nullptr;
  const QList<MapGlobeJunctionInstance>* undergroundJunctionInstances = nullptr;
  const QList<MapGlobeJunctionInstance>* junctionInstances = nullptr;
  const QList<MapGlobeTankInstance>* tankInstances = nullptr;
  const QList<MapGlobeReservoirInstance>* reservoirInstances = nullptr;

  bool isValid() const;
};

struct MapGlobeRenderFrame {
  QSize viewportSize{0, 0};
  QSize pixelSize{0, 0};
  QMatrix4x4 viewProjection;
  MapGlobeCameraBasis basis;
  GeoWgs84Ellipsoid::EcefPositionD renderOrigin;
  double orbitDistanceM = 0.0;
  float pixelScaleX = 1.0f;
  float pixelScaleY = 1.0f;
  MapGlobeRenderResources resources;
  NetworkSymbologySizeUnit nodeSizeUnit = NetworkSymbologySizeUnit::Pixels;
  int nodeSizePx = 0;
  double nodeSizeM = 0.0;
  NetworkSymbologySizeUnit iconSizeUnit = NetworkSymbologySizeUnit::Pixels;
  int iconSizePx = 0;
  double iconSizeM = 0.0;
  NetworkSymbologySizeUnit linkThicknessUnit = NetworkSymbologySizeUnit::Pixels;
  int linkThicknessPx = 0;
  double linkThicknessM = 0.0;
  bool junctionsVisible = true;
  quint64 geometryRevision = 0;

  bool isValid() const;
};

// The matrix is built for the scene's origin, not the camera's: the scene's vertices are relative
// to it.
MapGlobeRenderFrame mapGlobeBuildRenderFrame(const MapGlobeCamera& camera, const MapGlobeNetworkScene& scene,
                                             const app::MapNetworkRenderSymbology& symbology,
                                             const QSize& viewportSize, const QSize& pixelSize);

}  // namespace velto::map

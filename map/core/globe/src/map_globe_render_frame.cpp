/*
 * Gathers the camera matrices, sizes, styling values and geometry references for drawing one globe
 * frame. The geometry is not copied: the frame points into the scene, which must therefore outlive
 * it and stay unchanged while it is being read. Building does not validate anything, so isValid is
 * a separate check for the caller.
 */
#include <velto/map/map_globe_render_frame.h>

#include <algorithm>
#include <cmath>

namespace velto::map {

// Checks only that the pointers are set; empty geometry still counts as valid.
bool MapGlobeRenderResources::isValid() const {
  return linkVertices && nodeVertices && selectedLinkVertices && selectedNodeVertices &&
         diagnosticLinkVertices && diagnosticNodeVertices && flowDirectionVertices && iconVertices &&
         undergroundLinkVertices && undergroundJunctionInstances && junctionInstances && tankInstances &&
         reservoirInstances;
}

// Zero sizes pass, but a zero, negative or NaN orbit distance fails.
bool MapGlobeRenderFrame::isValid() const {
  return viewportSize.width() >= 0 && viewportSize.height() >= 0 && pixelSize.width() >= 0 &&
         pixelSize.height() >= 0 && orbitDistanceM > 0.0 && resources.isValid();
}

namespace {

// Pixels per viewport unit, never below 1: 1600 over 800 gives 2, while 600 over 800 gives 1
// instead of 0.75. A zero viewport is treated as 1 to avoid dividing by zero.
float globeFramePixelScale(int pixels, int viewport) {
  const float scale = float(pixels) / float(std::max(viewport, 1));
  return scale > 1.0f ? scale : 1.0f;  // NaN fails the test too
}

}  // namespace

MapGlobeRenderFrame mapGlobeBuildRenderFrame(const MapGlobeCamera& camera, const MapGlobeNetworkScene& scene,
                                             const app::MapNetworkRenderSymbology& symbology,
                                             const QSize& viewportSize, const QSize& pixelSize) {
  MapGlobeRenderFrame frame;
  frame.viewportSize = viewportSize;
  frame.pixelSize = pixelSize;
  frame.renderOrigin = scene.renderOriginEcef();
  // Needs renderOrigin from the line above: the matrix is built around the scene's origin instead
  // of one the camera would choose. The same call fills the basis.
  frame.viewProjection = camera.viewProjectionMatrixForOrigin(frame.renderOrigin, &frame.basis);
  frame.orbitDistanceM = camera.orbitDistanceM();
  frame.pixelScaleX = globeFramePixelScale(pixelSize.width(), viewportSize.width());
  frame.pixelScaleY = globeFramePixelScale(pixelSize.height(), viewportSize.height());
  MapGlobeRenderResources& r = frame.resources;
  // These addresses refer to the scene's own containers, so later scene changes show through an
  // already built frame.
  r.linkVertices = &scene.linkVertices();
  r.nodeVertices = &scene.nodeVertices();
  r.selectedLinkVertices = &scene.selectedLinkVertices();
  r.selectedNodeVertices = &scene.selectedNodeVertices();
  r.diagnosticLinkVertices = &scene.diagnosticLinkVertices();
  r.diagnosticNodeVertices = &scene.diagnosticNodeVertices();
  r.flowDirectionVertices = &scene.flowDirectionVertices();
  r.iconVertices = &scene.iconVertices();
  r.undergroundLinkVertices = &scene.undergroundLinkVertices();
  r.undergroundJunctionInstances = &scene.undergroundJunctionInstances();
  r.junctionInstances = &scene.junctionInstances();
  r.tankInstances = &scene.tankInstances();
  r.reservoirInstances = &scene.reservoirInstances();
  frame.nodeSizeUnit = scene.nodeSizeUnit();
  frame.nodeSizePx = scene.nodeSizePx();
  frame.nodeSizeM = scene.nodeSizeM();
  frame.iconSizeUnit = scene.iconSizeUnit();
  frame.iconSizePx = scene.iconSizePx();
  frame.iconSizeM = scene.iconSizeM();
  frame.linkThicknessUnit = scene.linkThicknessUnit();
  frame.linkThicknessPx = scene.linkThicknessPx();
  frame.linkThicknessM = scene.linkThicknessM();
  // The one value taken from the symbology; the sizes and units above come from the scene.
  frame.junctionsVisible = symbology.nodesVisible;
  // Copied by value, so it keeps the revision seen at build time even if the scene moves on.
  frame.geometryRevision = scene.geometryRevision();
  return frame;
}

}  // namespace velto::map

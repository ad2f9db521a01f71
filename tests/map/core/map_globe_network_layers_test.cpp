// The globe network scene's derived layers: the underground X-ray, highlights, flow chevrons and
// tank and reservoir models.

#include "../map_globe_network_test_support.h"

#include <velto/map/map_globe_network_scene.h>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace velto::map {
namespace {

using namespace globe_test;

// These tests check geometry that is worked out from a network snapshot, first through the static
// helpers with hand-made numbers and then through MapGlobeNetworkScene. The scene tests feed
// settings, terrain and a snapshot into a scene, then read back its vertex and instance lists and
// compare them with the lists they derive from. Every test builds its own snapshot and scene, so
// no state passes between them. Expected sizes are multiples of six vertices per ribbon piece or
// icon, and they are often asserted first because the lines after them index into the lists.
std::vector<std::pair<double, double>> runsOf(int count, const std::vector<bool>& buried) {
  std::vector<std::pair<double, double>> runs;
  // The emitter passes positions as fractions of the whole length, so the sample index is
  // recovered by rounding; truncating could pick the sample before when t * count lands just under
  // a whole number. With count intervals there are count + 1 samples, so buried needs that many
  // entries.
  MapGlobeUndergroundGeometry::emitBuriedRuns(
      count, [&](double t) { return bool(buried[std::size_t(std::lround(t * count))]); },
      [&](double t0, double t1) { runs.emplace_back(t0, t1); });
  return runs;
}

// A run starts at the clear sample before the first buried one and ends at the clear sample after
// the last, so the drawn overlay overlaps the visible pipe instead of leaving a gap at the
// crossing. At either end of the link there is no further sample, and the run stops at 0 or 1.
TEST(MapGlobeUndergroundGeometry, RunsReachTheFirstClearSampleAndSamplingFollowsTheTerrain) {
  using Runs = std::vector<std::pair<double, double>>;
  struct Case {
    std::vector<bool> buried;
    Runs runs;
  };
  // With four intervals the samples lie at 0, 0.25, 0.5, 0.75 and 1. Burying only the middle one
  // gives 0.25 to 0.75. In the last row samples 0 and 2 are buried, and the two runs meet at the
  // clear sample 0.25 without being merged.
  const Case cases[] = {
      {{false, false, true, false, false}, {{0.25, 0.75}}},
      {{false, false, false, false, true}, {{0.75, 1.0}}},
      {{true, true, true, true, true}, {{0.0, 1.0}}},
      {{true, false, false, false, false}, {{0.0, 0.25}}},
      {{false, false, false, false, false}, {}},
      {{true, false, true, false, false}, {{0.0, 0.25}, {0.25, 0.75}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(runsOf(4, c.buried), c.runs);
  }
  // Zero intervals yield no run, even though the single sample is marked buried.
  EXPECT_TRUE(runsOf(0, {true}).empty());

  struct Count {
    double length;
    std::function<double(double)> spacing;
    int count;
  };
  // The step is half the terrain spacing: 100 m at 30 m spacing needs 100 / 15 = 6.7, rounded up
  // to 7. A zero spacing or an absent callback gives the default of 5 pieces for this length.
  // Negative spacings are ignored, so the one valid value at t = 0.5 decides: 100 / 5 = 20. The
  // count is capped at 128, and a NaN or zero length gives one piece.
  const Count counts[] = {
      {100.0, [](double) { return 30.0; }, 7},
      {100.0, [](double) { return 0.0; }, 5},
      {100.0, nullptr, 5},
      {100.0, [](double t) { return t == 0.5 ? 10.0 : -1.0; }, 20},
      {1000.0, [](double) { return 1.0; }, 128},
      {100.0, [](double) { return 0.1; }, 128},  // never finer than 0.25 m
      {qQNaN(), [](double) { return 30.0; }, 1},
      {0.0, [](double) { return 30.0; }, 1},
  };
  for (const Count& c : counts) {
    EXPECT_EQ(MapGlobeUndergroundGeometry::subdivisionCount(c.length, c.spacing), c.count) << c.length;
  }
}

// A ridge 100 m high across a pipe lying at elevation 0.
double ridgeHeight(double lon) {
  const double u = (lon - 10.005) / 0.002;
  return 100.0 * std::exp(-u * u);
}

TEST(MapGlobeNetworkXRay, RunsCoverEveryBuriedSampleOverAHillAndEndPastTheCrossings) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 0.0),
             node(2, InfrastructureEntity::Junction, 10.01, 50.0, 0.0)};
  // The pump shares the pipe's path, so both links must give the same kind of run and differ only
  // in the entity kind they carry.
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.01, 50.0}}, {0.0, 0.0}),
             link(2, InfrastructureEntity::Pump, 1, 2, {{10.0, 50.0}, {10.01, 50.0}}, {0.0, 0.0})};
  MapGlobeNetworkScene scene;
  // The resolver reports both the height and the terrain's sample spacing; the spacing sets how
  // finely the link is sampled for burial.
  scene.setTerrainElevationResolver([](const model::CoordinateWGS84& c, double* e, double* spacing) {
    *e = ridgeHeight(c.longitude_deg);
    *spacing = 10.0;
    return true;
  });
  scene.setNetworkSnapshot(s);
  // Terrain and a snapshot alone produce nothing; the overlay is built only once the X-ray is
  // switched on.
  EXPECT_TRUE(scene.undergroundLinkVertices().isEmpty());
  EXPECT_TRUE(scene.setUndergroundXRayEnabled(true));
  // The setter returns whether the state changed, so enabling it twice reports false the second
  // time.
  EXPECT_FALSE(scene.setUndergroundXRayEnabled(true));
  // One run per link, each one piece.
  ASSERT_EQ(scene.undergroundLinkVertices().size(), 12);
  // Vertices 0 to 5 belong to the pipe and 6 to 11 to the pump.
  EXPECT_EQ(scene.undergroundLinkVertices().at(6).kind, quint8(InfrastructureEntity::Pump));

  const QVector3D p0 = scene.linkVertices().at(0).position;
  const QVector3D p1 = scene.linkVertices().at(0).otherEnd;
  // Turns a drawn point back into a fraction of the link by comparing distances from its start.
  // This works because the link is a single straight piece whose first vertex holds both of its
  // ends.
  const auto tOf = [&](const QVector3D& p) { return double((p - p0).length() / (p1 - p0).length()); };
  const double t0 = tOf(scene.undergroundLinkVertices().at(0).position);
  const double t1 = tOf(scene.undergroundLinkVertices().at(0).otherEnd);
  // Buried where the drawn terrain lies more than 0.1 m above the pipe drawn at 2 m.
  const double halfWidth = 0.002 * std::sqrt(std::log(100.0 / 2.1));
  const double crossing0 = (0.005 - halfWidth) / 0.01;
  const double crossing1 = (0.005 + halfWidth) / 0.01;
  // The link is about 716 m long, and half of the 10 m spacing would call for about 143 pieces, so
  // the cap of 128 applies. A different spacing or link length could change this step and the
  // bounds below.
  const double sample = 1.0 / 128.0;
  // The run may begin up to one sample before the true crossing but never after it. Here sample 13
  // (0.1016) is clear and sample 14 (0.1094) is buried, so the run starts at 13 / 128; the far end
  // mirrors this at 115 / 128.
  EXPECT_LE(t0, crossing0 + 1e-3);
  EXPECT_GE(t0, crossing0 - sample - 1e-3);
  EXPECT_GE(t1, crossing1 - 1e-3);
  EXPECT_LE(t1, crossing1 + sample + 1e-3);
  for (int i = 0; i <= 128; ++i) {
    const double t = i * sample;
    // The extra millimetre skips samples that sit almost on the burial threshold, where rounding
    // could tip the result either way.
    if (ridgeHeight(10.0 + 0.01 * t) > 2.1 + 1e-3) {
      EXPECT_GE(t, t0 - 1e-3) << i;
      EXPECT_LE(t, t1 + 1e-3) << i;
    }
  }
  // A refresh recomputes the runs in place: the vertex count stays at 12 instead of growing. It
  // reports false once the X-ray is off.
  EXPECT_TRUE(scene.refreshUndergroundXRayGeometry());
  EXPECT_EQ(scene.undergroundLinkVertices().size(), 12);
  EXPECT_TRUE(scene.setUndergroundXRayEnabled(false));
  EXPECT_TRUE(scene.undergroundLinkVertices().isEmpty());
  EXPECT_FALSE(scene.refreshUndergroundXRayGeometry());

  // Without a terrain resolver there is nothing to be buried under, so the enabled X-ray stays
  // empty and a refresh reports false.
  MapGlobeNetworkScene noTerrain;
  noTerrain.setNetworkSnapshot(s);
  noTerrain.setUndergroundXRayEnabled(true);
  EXPECT_TRUE(noTerrain.undergroundLinkVertices().isEmpty());
  EXPECT_FALSE(noTerrain.refreshUndergroundXRayGeometry());
}

TEST(MapGlobeNetworkXRay, BuriedJunctionsAreCopied) {
  struct Case {
    double terrain;
    bool hidden;
    bool buried;
  };
  // The rows cover a junction below the terrain, one exactly level with it, and a buried one that
  // is hidden. Level does not count as buried, and hiding wins over burial.
  const Case cases[] = {{103.0, false, true}, {101.0, false, false}, {103.0, true, false}};
  for (const Case& c : cases) {
    app::NetworkRenderSnapshot s;
    s.geometryRevision = 1;
    // The second junction sits at 500 m, far above both terrain heights, so at most the first can
    // appear in the overlay.
    s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 100.0),
               node(2, InfrastructureEntity::Junction, 10.01, 50.0, 500.0)};
    MapGlobeNetworkScene scene;
    scene.setVerticalExaggeration(2.0);
    if (c.hidden) {
      scene.setHiddenEntityUuids({entityUuid(InfrastructureEntity::Junction, 1)});
    }
    // Here the X-ray is enabled before the terrain and the snapshot arrive, the reverse of the
    // hill test, so the overlay must also be built when the data comes later.
    scene.setUndergroundXRayEnabled(true);
    scene.setTerrainElevationResolver([&c](const model::CoordinateWGS84&, double* e, double* spacing) {
      *e = c.terrain;
      *spacing = 30.0;
      return true;
    });
    scene.setNetworkSnapshot(s);
    // Drawn: 100 × 2 + 2 = 202 against 103 × 2 = 206 (buried) or 202 (not).
    ASSERT_EQ(scene.undergroundJunctionInstances().size(), c.buried ? 1 : 0) << c.terrain;
    if (c.buried) {
      // The copy keeps the junction's render id and its exact drawn position, so the overlay
      // coincides with the ordinary symbol.
      EXPECT_EQ(scene.undergroundJunctionInstances().at(0).renderId, 1u);
      EXPECT_EQ(scene.undergroundJunctionInstances().at(0).position,
                scene.junctionInstances().at(0).position);
    }
  }
}

// Two pipes, a junction, a tank and a demand point with its attachment line.
app::NetworkRenderSnapshot highlightSnapshot() {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0),
             node(2, InfrastructureEntity::Tank, 10.01, 50.0),
             node(3, InfrastructureEntity::DemandPoint, 10.002, 50.002, qQNaN())};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.01, 50.0}}),
             link(2, InfrastructureEntity::Pipe, 2, 1, {{10.01, 50.0}, {10.005, 50.001}, {10.0, 50.0}})};
  app::NetworkRenderDemandPointAttachment a;
  a.demandPointRenderId = 3;
  a.demandPointUuid = entityUuid(InfrastructureEntity::DemandPoint, 3);
  a.demandPointCoordinate = coordinate(10.002, 50.002);
  a.targetCoordinate = coordinate(10.0, 50.0);
  s.demandPointAttachments = {a};
  return s;
}

TEST(MapGlobeNetworkHighlights, SelectionAndErrorsCopyTheirEntitysVertices) {
  // Colours are 16-bit channels divided by 65535, so 0xBEBE becomes about 0.745. The division is
  // repeated here because the vertices are compared for exact equality.
  const QVector4D blue(0.0f, float(0xBEBE) / 65535.0f, 1.0f, 1.0f);
  const QVector4D red(1.0f, 0.0f, 0.0f, 1.0f);
  const QVector4D grey(float(0x8080) / 65535.0f, float(0x8080) / 65535.0f, float(0x8080) / 65535.0f, 1.0f);
  const QUuid pipe1 = entityUuid(InfrastructureEntity::Pipe, 1);
  const QUuid tank = entityUuid(InfrastructureEntity::Tank, 2);
  const QUuid demand = entityUuid(InfrastructureEntity::DemandPoint, 3);
  const QUuid junction = entityUuid(InfrastructureEntity::Junction, 1);
  using Errors = QHash<QUuid, InfrastructureEntity>;
  struct Case {
    const char* name;
    int thickness;
    bool models;
    InfrastructureEntity kind;
    QUuid selected;
    Errors errors;
    QSet<QUuid> stale;
    int selectedLinks, selectedNodes, diagnosticLinks, diagnosticNodes;
    float selectionHalo;
    float nodeHalo;
    QVector4D diagnosticColour;
  };
  // Some rows are less obvious. A junction gives no highlight vertices, whether selected or in
  // error. With 3D models on, a selected tank gives none either, since its model instance carries
  // the selected flag, yet a tank error still gives six. An error or selection whose kind does not
  // match the entity's own kind is ignored. A stale error is drawn in grey instead of red.
  // Selecting a demand point highlights its attachment line as well as its icon.
  const Case cases[] = {
      {"nothing", 3, false, InfrastructureEntity::None, {}, {}, {}, 0, 0, 0, 0, 0, 0, {}},
      {"pipe, 3 px", 3, false, InfrastructureEntity::Pipe, pipe1, {}, {}, 6, 0, 0, 0, 1.0f, 0, {}},
      {"pipe, 0 px", 0, false, InfrastructureEntity::Pipe, pipe1, {}, {}, 6, 0, 0, 0, 1.5f, 0, {}},
      {"pipe with an error",
       3,
       false,
       InfrastructureEntity::Pipe,
       pipe1,
       Errors{{pipe1, InfrastructureEntity::Pipe}},
       {},
       6,
       0,
       6,
       0,
       3.0f,
       0,
       red},
      {"demand point",
       3,
       false,
       InfrastructureEntity::DemandPoint,
       demand,
       {},
       {},
       6,
       6,
       0,
       0,
       1.0f,
       2.0f,
       {}},
      {"junction",
       3,
       false,
       InfrastructureEntity::Junction,
       junction,
       Errors{{junction, InfrastructureEntity::Junction}},
       {},
       0,
       0,
       0,
       0,
       0,
       0,
       {}},
      {"tank with models", 3, true, InfrastructureEntity::Tank, tank, {}, {}, 0, 0, 0, 0, 0, 0, {}},
      {"tank error with models",
       3,
       true,
       InfrastructureEntity::None,
       {},
       Errors{{tank, InfrastructureEntity::Tank}},
       {},
       0,
       0,
       0,
       6,
       0,
       0,
       red},
      {"tank without models", 3, false, InfrastructureEntity::Tank, tank, {}, {}, 0, 6, 0, 0, 0, 2.0f, {}},
      {"error of another kind",
       3,
       false,
       InfrastructureEntity::None,
       {},
       Errors{{pipe1, InfrastructureEntity::Valve}},
       {},
       0,
       0,
       0,
       0,
       0,
       0,
       {}},
      {"stale error",
       3,
       false,
       InfrastructureEntity::None,
       {},
       Errors{{pipe1, InfrastructureEntity::Pipe}},
       {pipe1},
       0,
       0,
       6,
       0,
       0,
       0,
       grey},
      {"selected kind mismatch", 3, false, InfrastructureEntity::Valve, pipe1, {}, {}, 0, 0, 0, 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapGlobeNetworkScene scene;
    app::MapNetworkRenderSymbology symbology;
    symbology.linkThicknessPixels = c.thickness;
    scene.setSymbology(symbology);
    scene.setUse3dIconModels(c.models);
    scene.setNetworkSnapshot(highlightSnapshot());
    // The errors are set after the selection, so the selection's halo has to be updated when an
    // error arrives later: for pipe 1 it goes from 1 to 3, which keeps the blue wider than the red
    // halo of 1.
    scene.setSelectedEntity(c.kind, c.selected);
    scene.setSimulationErrorEntities(c.errors, c.stale);
    ASSERT_EQ(scene.selectedLinkVertices().size(), c.selectedLinks);
    ASSERT_EQ(scene.selectedNodeVertices().size(), c.selectedNodes);
    ASSERT_EQ(scene.diagnosticLinkVertices().size(), c.diagnosticLinks);
    ASSERT_EQ(scene.diagnosticNodeVertices().size(), c.diagnosticNodes);
    // Looks up which entries of the main link list belong to the selected entity. With nothing
    // selected the lookup falls back to an empty list, and the loop below then runs zero times.
    const QList<int> ribbon = scene.linkVertexIndices().value(scene.entityKeyByUuid().value(c.selected));
    for (int i = 0; i < c.selectedLinks; ++i) {
      const MapNetworkLinkVertex& v = scene.selectedLinkVertices().at(i);
      EXPECT_EQ(v.color, blue);
      EXPECT_EQ(v.extraWidthPx, c.selectionHalo);
      // Positions and corners must match the source ribbon in the same order, as only the colour
      // and the extra width may differ from it.
      EXPECT_EQ(v.position, scene.linkVertices().at(ribbon.at(i)).position);
      EXPECT_EQ(v.corner, scene.linkVertices().at(ribbon.at(i)).corner);
    }
    for (const MapNetworkNodeVertex& v : scene.selectedNodeVertices()) {
      EXPECT_EQ(v.color, blue);
      EXPECT_EQ(v.extraSizePx, c.nodeHalo);
    }
    for (const MapNetworkLinkVertex& v : scene.diagnosticLinkVertices()) {
      EXPECT_EQ(v.color, c.diagnosticColour);
      EXPECT_EQ(v.extraWidthPx, 1.0f);
    }
    for (const MapNetworkNodeVertex& v : scene.diagnosticNodeVertices()) {
      EXPECT_EQ(v.color, c.diagnosticColour);
      EXPECT_EQ(v.extraSizePx, 2.0f);
    }
  }
}

TEST(MapGlobeFlowGeometry, MarkerCountsPlacesAndChevronSizesInPixels) {
  // Builds a one-segment path directly, so marker counts and chevron sizes can be checked without
  // a scene.
  const auto straightPath = [](double length, InfrastructureEntity kind) {
    MapGlobeFlowPath path;
    path.renderId = 9;
    path.kind = quint8(kind);
    // Along the equator's tangent at (0, 0): x is up there, y east.
    const QVector3D a(0, 0, 0);
    const QVector3D b(0, float(length), 0);
    path.segments = {{a, b, float(length)}};
    path.lengthM = length;
    return path;
  };
  struct Count {
    double length, ppm;
    int arrow, count;
  };
  // With a 10 px arrow, a path shorter than 18 px on screen gets no marker. From there on it gets
  // at least one, then one per full 100 px up to 32: 50 m at 60 px/m is 3000 px and gives 30. A
  // NaN length, an infinite scale or a zero arrow size gives none.
  const Count counts[] = {{1.0, 17.9, 10, 0},   {1.0, 18.0, 10, 1},    {50.0, 60.0, 10, 30},
                          {50.0, 64.0, 10, 32}, {50.0, qInf(), 10, 0}, {qQNaN(), 1.0, 10, 0},
                          {50.0, 60.0, 0, 0},   {1e6, 1e3, 10, 32}};
  for (const Count& c : counts) {
    EXPECT_EQ(MapGlobeFlowGeometry::markerCount(straightPath(c.length, InfrastructureEntity::Pipe),
                                                {c.ppm, c.arrow, 3}),
              c.count)
        << c.length << " " << c.ppm;
  }

  const MapGlobeFlowFrame frame{ecef(0.0, 0.0, 0.0)};
  struct Chevron {
    InfrastructureEntity kind;
    int thickness;
    double at;  // marker position along the path, fraction
    double liftPx;
  };
  // A pipe's single marker sits at the middle of the path, a pump's at 0.3. A link 10 px thick
  // raises the lift from 4 px to 7 px.
  const Chevron chevrons[] = {{InfrastructureEntity::Pipe, 3, 0.5, 4.0},
                              {InfrastructureEntity::Pump, 3, 0.3, 4.0},
                              {InfrastructureEntity::Pipe, 10, 0.5, 7.0}};
  for (const Chevron& c : chevrons) {
    const double ppm = 1.9;
    const MapGlobeFlowPath path = straightPath(100.0, c.kind);  // 190 px: one marker
    std::vector<MapGlobeFlowStroke> strokes;
    // The second argument is true only for the pipe here, and it goes with the centred marker
    // position.
    MapGlobeFlowGeometry::emitStrokes(path, c.kind == InfrastructureEntity::Pipe, {ppm, 10, c.thickness},
                                      frame, [&](const MapGlobeFlowStroke& s) { strokes.push_back(s); });
    ASSERT_EQ(strokes.size(), 4u);
    // Each marker gets a forward and a backward chevron of two strokes each, so both directions
    // exist in the geometry and the sign tells them apart.
    const float signs[4] = {1, 1, -1, -1};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(strokes[std::size_t(i)].directionSign, signs[i]);
      EXPECT_EQ(strokes[std::size_t(i)].renderId, 9u);
      EXPECT_FLOAT_EQ(strokes[std::size_t(i)].halfWidthPx, 1.0f);
    }
    // Strokes 0 and 1 are the two arms of the forward chevron, each running from its tail to the
    // tip. For the 3 px pipe the tip lies at 95 + 5 = 100 px and the tails at 90 px.
    const MapGlobeFlowStroke& a = strokes[0];
    const MapGlobeFlowStroke& b = strokes[1];
    // The tip points along the path; the chevron is 10 px long and 8 px wide, lifted along up (x).
    EXPECT_NEAR(a.to.y() * ppm, c.at * 100.0 * ppm + 5.0, 1e-3);  // half the 10 px ahead
    EXPECT_NEAR(double((a.from - b.from).length()) * ppm, 8.0, 1e-3);
    EXPECT_NEAR((a.to.y() - (a.from.y() + b.from.y()) / 2) * ppm, 10.0, 1e-3);
    EXPECT_NEAR(a.to.x() * ppm, c.liftPx, 1e-3);
    EXPECT_LT(strokes[2].to.y(), strokes[2].from.y());  // the backward chevron
  }

  QVector3D x, y, n;
  ASSERT_TRUE(MapGlobeFlowGeometry::modelBasisAt(QVector3D(), frame, &x, &y, &n));
  EXPECT_NEAR((x - QVector3D(0, -1, 0)).length(), 0.0f, 1e-6f);  // west
  EXPECT_NEAR((y - QVector3D(0, 0, 1)).length(), 0.0f, 1e-6f);   // north
  EXPECT_NEAR((n - QVector3D(1, 0, 0)).length(), 0.0f, 1e-6f);
  // At the pole the up vector is parallel to the earth's axis, so north cannot be derived from it
  // and a fixed x axis is used.
  ASSERT_TRUE(
      MapGlobeFlowGeometry::modelBasisAt(QVector3D(), MapGlobeFlowFrame{ecef(0.0, 90.0, 0.0)}, &x, &y, &n));
  EXPECT_NEAR((x - QVector3D(-1, 0, 0)).length(), 0.0f, 1e-6f);  // the pole's fallback
  // A null output pointer makes the call return false.
  EXPECT_FALSE(MapGlobeFlowGeometry::modelBasisAt(QVector3D(), frame, nullptr, &y, &n));
}

TEST(MapGlobeNetworkFlow, StrokeVerticesCarryTheirSignAndWidth) {
  app::NetworkRenderSnapshot s = highlightSnapshot();
  s.links.append(link(3, InfrastructureEntity::Valve, 1, 2, {{10.0, 50.0}, {10.01, 50.001}}));
  for (NetworkSymbologySizeUnit unit : {NetworkSymbologySizeUnit::Pixels, NetworkSymbologySizeUnit::Metres}) {
    MapGlobeNetworkScene scene;
    app::MapNetworkRenderSymbology symbology;
    symbology.linkThicknessUnit = unit;
    symbology.linkFlowDirections = {1, 1, 1};
    scene.setSymbology(symbology);
    scene.setNetworkSnapshot(s);
    EXPECT_TRUE(scene.flowDirectionVertices().isEmpty());  // no scale yet
    scene.setFlowDirectionPixelsPerMeter(0.3);             // about 215 px per link: two markers each
    // Three links with two markers each, and 24 vertices per marker: four strokes of six vertices.
    ASSERT_EQ(scene.flowDirectionVertices().size(), 3 * 2 * 24);
    const float expectedExtra = unit == NetworkSymbologySizeUnit::Metres ? -1.0f : 1.0f - 1.5f;
    for (qsizetype i = 0; i < scene.flowDirectionVertices().size(); ++i) {
      const MapNetworkLinkVertex& v = scene.flowDirectionVertices().at(i);
      // The kind is that of a pipe for all flow vertices, even the valve's; the link they belong
      // to is found through the render id, which is also stored in the red channel.
      EXPECT_EQ(v.kind, quint8(InfrastructureEntity::Pipe));
      // Blue holds the direction sign: the first 12 vertices of a marker are its forward chevron,
      // the next 12 its backward one.
      EXPECT_EQ(v.color.z(), (i / 12) % 2 == 0 ? 1.0f : -1.0f);
      EXPECT_EQ(v.color.x(), float(v.renderId));
      EXPECT_EQ(v.extraWidthPx, expectedExtra);
      EXPECT_EQ(v.widthDirection, QVector3D());
    }
    EXPECT_EQ(scene.flowDirectionVertices().at(2 * 24 * 2).renderId, 3u);  // the valve
    symbology.linkFlowDirections = {-1, -1, -1};                           // a time step: no rebuild
    // The counter is read before the new directions are set. As the vertices hold both signs,
    // reversing the flow needs no new geometry, and the count must not move.
    const int rebuilds = scene.rebuildCounts().flowDirections;
    scene.setSymbology(symbology);
    EXPECT_EQ(scene.rebuildCounts().flowDirections, rebuilds);
    symbology.flowArrowsVisible = false;
    scene.setSymbology(symbology);
    EXPECT_TRUE(scene.flowDirectionVertices().isEmpty());
  }
}

TEST(MapGlobeNetworkModels, InstancesAndMeshesOfTanksAndReservoirs) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0),
             node(2, InfrastructureEntity::Reservoir, 10.01, 50.0),
             node(3, InfrastructureEntity::Tank, 10.02, 50.0),
             node(4, InfrastructureEntity::Tank, 0.0, 90.0)};
  MapGlobeNetworkScene scene;
  scene.setNetworkSnapshot(s);
  // First a scale without models, then models without a scale: each alone must leave the list
  // empty, so the scale is put back to zero before the models are switched on.
  scene.setFlowDirectionPixelsPerMeter(0.5);
  EXPECT_TRUE(scene.tankInstances().isEmpty());  // models off
  scene.setFlowDirectionPixelsPerMeter(0.0);
  scene.setUse3dIconModels(true);
  EXPECT_TRUE(scene.tankInstances().isEmpty());  // no scale yet
  scene.setFlowDirectionPixelsPerMeter(0.5);     // 20 px icons: 40 m models
  ASSERT_EQ(scene.tankInstances().size(), 2);    // the pole's tank too
  ASSERT_EQ(scene.reservoirInstances().size(), 1);
  const MapGlobeTankInstance& tank = scene.tankInstances().at(0);
  EXPECT_EQ(tank.renderId, 3u);
  // The dimensions scale with the 40 m model size: the radius is 0.44 * 40 = 17.6, and the three
  // stacked heights are 8, 31.2 and 10.4.
  EXPECT_NEAR((tank.dimensions - QVector4D(17.6f, 8.0f, 31.2f, 10.4f)).length(), 0.0f, 1e-4f);
  EXPECT_NEAR((scene.reservoirInstances().at(0).dimensions - QVector2D(19.2f, 13.6f)).length(), 0.0f, 1e-4f);
  // Junctions have no icon marker, so index 0 is the reservoir and index 1 the first tank. The
  // model stands 2 cm above the marker along its own axis.
  const QVector3D marker = scene.iconMarkers().at(1).position;
  EXPECT_NEAR((tank.position - marker - 0.02f * tank.axisZ).length(), 0.0f, 1e-3f);
  EXPECT_NEAR(QVector3D::dotProduct(tank.axisZ, up(10.02, 50.0)), 1.0f, 1e-5f);

  // Selecting the reservoir leaves the tanks unselected; selecting a tank marks it alone.
  scene.setSelectedEntity(InfrastructureEntity::Reservoir, entityUuid(InfrastructureEntity::Reservoir, 2));
  EXPECT_EQ(scene.reservoirInstances().at(0).selected, 1.0f);
  EXPECT_EQ(scene.tankInstances().at(0).selected + scene.tankInstances().at(1).selected, 0.0f);
  scene.setSelectedEntity(InfrastructureEntity::Tank, entityUuid(InfrastructureEntity::Tank, 3));
  EXPECT_EQ(scene.tankInstances().at(0).selected, 1.0f);
  EXPECT_EQ(scene.tankInstances().at(1).selected, 0.0f);
  EXPECT_EQ(scene.reservoirInstances().at(0).selected, 0.0f);

  // Built while tank 3 is still selected, so the mesh vertices must carry the flag that the
  // instances had at this moment.
  const QList<MapGlobeTankModelVertex> tanks = mapGlobeBuildTankModelVertices(scene.tankInstances());
  ASSERT_EQ(tanks.size(), 2 * 17142);
  const QList<MapGlobeReservoirModelVertex> reservoirs =
      mapGlobeBuildReservoirModelVertices(scene.reservoirInstances());
  ASSERT_EQ(reservoirs.size(), 3174);
  const float r = tank.dimensions.x();
  // The sum of the three stacked heights, 49.6 m here, bounds the mesh along its axis.
  const float top = tank.dimensions.y() + tank.dimensions.z() + tank.dimensions.w();
  for (qsizetype i = 0; i < 17142; ++i) {
    const MapGlobeModelVertex& v = tanks.at(i);
    // Splits the offset from the tank's base into a part along the axis and a distance from it.
    // That makes the limits below independent of where on the globe the tank stands; parts may
    // reach 5 % beyond the radius.
    const QVector3D local = v.position - tank.position;
    const float z = QVector3D::dotProduct(local, tank.axisZ);
    const float radial = (local - z * tank.axisZ).length();
    ASSERT_LE(radial, 1.05f * r + 1e-3f) << i;
    ASSERT_GE(z, -1e-3f) << i;
    ASSERT_LE(z, top + 1e-3f) << i;
    ASSERT_NEAR(v.normal.length(), 1.0f, 1e-4f) << i;
    ASSERT_GE(v.uv.x(), 0.0f);
    ASSERT_LE(v.uv.y(), 1.0f);
    ASSERT_EQ(v.selected, 1.0f);
    ASSERT_EQ(v.renderId, 3u);
  }
  // The meshes follow each other in instance order, so this is the first vertex of the pole's
  // tank, which is not selected.
  EXPECT_EQ(tanks.at(17142).selected, 0.0f);
  EXPECT_EQ(tanks.at(17142).renderId, 4u);
  EXPECT_TRUE(mapGlobeBuildTankModelVertices({}).isEmpty());
}

}  // namespace
}  // namespace velto::map

// The globe network scene's intake and invalidation, the renderer's deferred inputs and the
// render frame.

#include "../map_globe_network_test_support.h"

#include <velto/map/map_globe_network_intake.h>
#include <velto/map/map_globe_render_frame.h>

#include <gtest/gtest.h>

#include <functional>

namespace velto::map {
namespace {

using namespace globe_test;
using Counts = MapGlobeNetworkScene::RebuildCounts;

// Subtracts field by field, so a test sees just the rebuilds that ran between two readings of the
// scene's running totals. The braces fill the result by position, so the order here has to follow
// the order in which the struct declares its fields: geometry, icons, models, junctions, X-ray,
// flow, highlights.
Counts countsDelta(const Counts& after, const Counts& before) {
  return {after.geometry - before.geometry,
          after.icons - before.icons,
          after.models - before.models,
          after.junctions - before.junctions,
          after.undergroundXRay - before.undergroundXRay,
          after.flowDirections - before.flowDirections,
          after.highlights - before.highlights};
}

// Spells out all seven counters for a failure message, so a wrong delta shows which part was
// rebuilt too often or not at all.
std::string describeCounts(const Counts& c) {
  return "geometry " + std::to_string(c.geometry) + " icons " + std::to_string(c.icons) + " models " +
         std::to_string(c.models) + " junctions " + std::to_string(c.junctions) + " xray " +
         std::to_string(c.undergroundXRay) + " flow " + std::to_string(c.flowDirections) + " highlights " +
         std::to_string(c.highlights);
}

// Three junctions, a tank, a demand point, two pipes and a pump; optionally one attachment.
app::NetworkRenderSnapshot sceneTestSnapshot(quint64 geometryRevision, bool attachments) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = geometryRevision;
  // Tests raise this revision while keeping the geometry revision, to show that a purely visual
  // update rebuilds nothing.
  s.visualRevision = 1;
  // Nodes and links are numbered separately, so render id 3 is both a junction and the pump. The
  // demand point has a NaN elevation, which leaves its height to the terrain; the other nodes
  // carry their own.
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 100.0),
             node(2, InfrastructureEntity::Junction, 10.01, 50.0, 110.0),
             node(3, InfrastructureEntity::Junction, 10.02, 50.005, 120.0),
             node(4, InfrastructureEntity::Tank, 10.03, 50.0, 130.0),
             node(5, InfrastructureEntity::DemandPoint, 10.011, 50.001, qQNaN())};
  // Each link lists one elevation per point, so a test that removes a point must remove the
  // matching elevation too. The first pipe is the only link with a bend.
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.005, 50.002}, {10.01, 50.0}},
                  {100, 105, 110}),
             link(2, InfrastructureEntity::Pipe, 2, 3, {{10.01, 50.0}, {10.02, 50.005}}, {110, 120}),
             link(3, InfrastructureEntity::Pump, 3, 4, {{10.02, 50.005}, {10.03, 50.0}}, {120, 130})};
  // The attachment ties demand point 5 to the position of junction 2. Its presence alone changes
  // what a thickness change invalidates: the whole geometry instead of only flow arrows and
  // highlights.
  if (attachments) {
    app::NetworkRenderDemandPointAttachment a;
    a.demandPointRenderId = 5;
    a.demandPointUuid = entityUuid(InfrastructureEntity::DemandPoint, 5);
    a.demandPointCoordinate = coordinate(10.011, 50.001);
    a.targetCoordinate = coordinate(10.01, 50.0);
    a.targetElevationM = 110.0;
    s.demandPointAttachments = {a};
  }
  return s;
}

app::MapNetworkRenderSymbology sceneTestSymbology() {
  app::MapNetworkRenderSymbology s;
  // One direction per link, in the order of the snapshot's three links.
  s.linkFlowDirections = {1, -1, 1};
  return s;
}

TEST(MapGlobeSceneSync, InvalidationFunctionsFollowTheTable) {
  using Inv = MapGlobeSceneInvalidation;
  // Takes the flags in the order geometry, icons, models, junctions, X-ray, flow, highlights, so
  // each row of the table reads as a row of zeros and ones.
  const auto inv = [](bool g, bool i, bool m, bool j, bool u, bool f, bool h) {
    return Inv{g, i, m, j, u, f, h};
  };
  MapGlobeSceneSymbologyChanges thickness;
  // A thickness change raises all three flags at once. The cases below expect flow and highlights
  // from it, or geometry alone once attachments are present.
  thickness.linkThicknessChanged = thickness.flowStyleChanged = thickness.highlightStyleChanged = true;
  MapGlobeSceneSymbologyChanges thicknessWithAttachments = thickness;
  thicknessWithAttachments.hasDemandPointAttachments = true;
  MapGlobeSceneSymbologyChanges nodeSize;
  nodeSize.nodeSizeChanged = true;
  MapGlobeSceneSymbologyChanges nodeSizeXray = nodeSize;
  nodeSizeXray.xrayEnabled = true;
  MapGlobeSceneSymbologyChanges icon;
  icon.iconStyleChanged = true;
  struct Case {
    const char* name;
    Inv result;
    Inv expected;
  };
  // A geometry invalidation stands for everything, so it is expected with all the other flags
  // cleared: merging icons with geometry gives geometry only, while merging icons with highlights
  // keeps both. A changed flow scale reaches the models only when 3D models are in use and are
  // sized in pixels, since a size in metres does not depend on the scale.
  const Case cases[] = {
      {"snapshot, new geometry", MapGlobeSceneSync::forSnapshot(true), inv(1, 0, 0, 0, 0, 0, 0)},
      {"snapshot, same geometry", MapGlobeSceneSync::forSnapshot(false), inv(0, 0, 0, 0, 0, 0, 0)},
      {"thickness with attachments", MapGlobeSceneSync::forSymbology(thicknessWithAttachments),
       inv(1, 0, 0, 0, 0, 0, 0)},
      {"thickness alone", MapGlobeSceneSync::forSymbology(thickness), inv(0, 0, 0, 0, 0, 1, 1)},
      {"node size", MapGlobeSceneSync::forSymbology(nodeSize), inv(0, 0, 0, 1, 0, 0, 0)},
      {"node size with X-ray", MapGlobeSceneSync::forSymbology(nodeSizeXray), inv(0, 0, 0, 1, 1, 0, 0)},
      {"icon style", MapGlobeSceneSync::forSymbology(icon), inv(0, 1, 1, 0, 0, 0, 0)},
      {"selection", MapGlobeSceneSync::forSelection(), inv(0, 1, 1, 0, 0, 0, 1)},
      {"diagnostics", MapGlobeSceneSync::forDiagnostics(), inv(0, 0, 0, 0, 0, 0, 1)},
      {"icon model mode", MapGlobeSceneSync::forIconModelMode(), inv(0, 1, 1, 0, 0, 0, 0)},
      {"flow scale", MapGlobeSceneSync::forFlowScale(false, true), inv(0, 0, 0, 0, 0, 1, 0)},
      {"flow scale, models in metres", MapGlobeSceneSync::forFlowScale(true, false),
       inv(0, 0, 0, 0, 0, 1, 0)},
      {"flow scale, models in pixels", MapGlobeSceneSync::forFlowScale(true, true), inv(0, 0, 1, 0, 0, 1, 0)},
      {"merge with geometry", MapGlobeSceneSync::merge(inv(0, 1, 0, 0, 0, 0, 0), inv(1, 0, 0, 0, 0, 0, 0)),
       inv(1, 0, 0, 0, 0, 0, 0)},
      {"merge of parts", MapGlobeSceneSync::merge(inv(0, 1, 0, 0, 0, 0, 0), inv(0, 0, 0, 0, 0, 0, 1)),
       inv(0, 1, 0, 0, 0, 0, 1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.result, c.expected) << c.name;
  }
  // A single flag, even the last one, is enough to make an invalidation count as not empty.
  EXPECT_TRUE(Inv{}.empty());
  EXPECT_FALSE(inv(0, 0, 0, 0, 0, 0, 1).empty());
}

TEST(MapGlobeNetworkScene, EachOperationRunsExactlyTheRebuildsItInvalidates) {
  // A geometry rebuild carries every dependent part with it, so its expected delta is one run of
  // each, not the geometry counter alone.
  const Counts all{1, 1, 1, 1, 1, 1, 1};
  const Counts none{};
  struct Case {
    const char* name;
    bool attachments;
    bool models;
    bool xray;
    std::function<void(MapGlobeNetworkScene&)> operation;
    Counts expected;
  };
  // Starts from the same symbology the loop below gives the scene and applies one change to it.
  // The scene therefore sees a difference in that one property, and the delta belongs to it alone.
  // The change is captured by value because the returned function runs later, when the table is
  // walked.
  const auto withSymbology = [](std::function<void(app::MapNetworkRenderSymbology&)> change) {
    return [change](MapGlobeNetworkScene& scene) {
      app::MapNetworkRenderSymbology s = sceneTestSymbology();
      change(s);
      scene.setSymbology(s);
    };
  };
  const Case cases[] = {
      {"same geometry, new visual revision", false, false, false,
       [](MapGlobeNetworkScene& s) {
         // Revision 7 is the one the loop has already loaded, so only the visual revision differs.
         app::NetworkRenderSnapshot next = sceneTestSnapshot(7, false);
         next.visualRevision = 2;
         s.setNetworkSnapshot(next);
       },
       none},
      {"new geometry revision", false, false, false,
       [](MapGlobeNetworkScene& s) { s.setNetworkSnapshot(sceneTestSnapshot(8, false)); }, all},
      {"link thickness with attachments", true, false, false,
       withSymbology([](auto& s) { s.linkThicknessPixels = 5; }), all},
      {"link thickness without attachments", false, false, false,
       withSymbology([](auto& s) { s.linkThicknessPixels = 5; }), Counts{0, 0, 0, 0, 0, 1, 1}},
      {"link thickness in metres, NaN", false, false, false,
       withSymbology([](auto& s) { s.linkThicknessMetres = qQNaN(); }), Counts{0, 0, 0, 0, 0, 1, 1}},
      {"junction pixel size only", false, false, false, withSymbology([](auto& s) { s.nodeSizePixels = 30; }),
       none},
      {"junction size unit", false, false, false,
       withSymbology([](auto& s) { s.nodeSizeUnit = NetworkSymbologySizeUnit::Metres; }),
       Counts{0, 0, 0, 1, 0, 0, 0}},
      {"junction size unit with X-ray", false, false, true,
       withSymbology([](auto& s) { s.nodeSizeUnit = NetworkSymbologySizeUnit::Metres; }),
       Counts{0, 0, 0, 1, 1, 0, 0}},
      {"icon size", false, false, false, withSymbology([](auto& s) { s.iconSizePixels = 30; }),
       Counts{0, 1, 1, 0, 0, 0, 0}},
      {"icons hidden", false, false, false, withSymbology([](auto& s) { s.iconsVisible = false; }),
       Counts{0, 1, 1, 0, 0, 0, 0}},
      {"flow arrow size", false, false, false, withSymbology([](auto& s) { s.flowArrowSize = 14; }),
       Counts{0, 0, 0, 0, 0, 1, 0}},
      {"flow directions gone", false, false, false,
       withSymbology([](auto& s) { s.linkFlowDirections.clear(); }), Counts{0, 0, 0, 0, 0, 1, 0}},
      {"flow directions changed", false, false, false, withSymbology([](auto& s) {
         // The same number of directions with other signs rebuilds nothing, whereas the case
         // before it, which clears the list, rebuilds the arrows. What counts here is whether
         // directions exist, not which way they point.
         s.linkFlowDirections = {-1, -1, -1};
       }),
       none},
      {"junctions hidden", false, false, false, withSymbology([](auto& s) { s.nodesVisible = false; }),
       Counts{0, 0, 0, 0, 0, 0, 1}},
      {"colours only", false, false, false, withSymbology([](auto& s) {
         // Colours do not cause a rebuild of any counted part.
         s.fixedColors = {1, 2, 3};
       }),
       none},
      {"selection", false, false, false,
       [](MapGlobeNetworkScene& s) {
         // The setters report whether they changed anything. The expectation sits inside the
         // operation, so each case checks the return value along with the counters.
         EXPECT_TRUE(
             s.setSelectedEntity(InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1)));
       },
       Counts{0, 1, 1, 0, 0, 0, 1}},
      {"same selection", false, false, false,
       [](MapGlobeNetworkScene& s) {
         // No selection has been made in the fresh scene, so selecting nothing is no change and
         // returns false.
         EXPECT_FALSE(s.setSelectedEntity(InfrastructureEntity::None, QUuid()));
       },
       none},
      {"diagnostics, also unchanged", false, false, false,
       [](MapGlobeNetworkScene& s) { s.setSimulationErrorEntities({}, {}); }, Counts{0, 0, 0, 0, 0, 0, 1}},
      {"3D models", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_TRUE(s.setUse3dIconModels(true)); }, Counts{0, 1, 1, 0, 0, 0, 0}},
      {"flow scale", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_TRUE(s.setFlowDirectionPixelsPerMeter(0.75)); },
       Counts{0, 0, 0, 0, 0, 1, 0}},
      {"flow scale with models sized in pixels", false, true, false,
       [](MapGlobeNetworkScene& s) { EXPECT_TRUE(s.setFlowDirectionPixelsPerMeter(0.75)); },
       Counts{0, 0, 1, 0, 0, 1, 0}},
      {"same flow scale within tolerance", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_FALSE(s.setFlowDirectionPixelsPerMeter(0.5 + 1e-14)); }, none},
      {"hidden entity", false, false, false,
       [](MapGlobeNetworkScene&
              s) { EXPECT_TRUE(s.setHiddenEntityUuids({entityUuid(InfrastructureEntity::Pipe, 2)})); },
       all},
      {"same hidden set", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_FALSE(s.setHiddenEntityUuids({})); }, none},
      {"ground offset", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_TRUE(s.setGroundOffsetM(10.0)); }, all},
      {"ground offset clamped to the same", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_FALSE(s.setGroundOffsetM(-3.0)); }, none},
      {"ground offset not finite", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_FALSE(s.setGroundOffsetM(qInf())); }, none},
      {"vertical exaggeration", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_TRUE(s.setVerticalExaggeration(2.0)); }, all},
      {"declutter off", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_TRUE(s.setNodeDeclutteringEnabled(false)); }, all},
      {"origin offered after a snapshot", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_FALSE(s.setRenderOriginEcef(ecef(0, 0, 0))); }, none},
      {"X-ray on", false, false, false,
       [](MapGlobeNetworkScene& s) { EXPECT_TRUE(s.setUndergroundXRayEnabled(true)); },
       Counts{0, 0, 0, 0, 1, 0, 0}},
  };
  // Each case gets its own scene, so neither state nor counts leak from one row to the next.
  for (const Case& c : cases) {
    MapGlobeNetworkScene scene;
    // Flat terrain at height 0 with a spacing of 30, so heights in these cases do not depend on
    // any real terrain data.
    scene.setTerrainElevationResolver([](const model::CoordinateWGS84&, double* e, double* spacing) {
      *e = 0.0;
      *spacing = 30.0;
      return true;
    });
    scene.setSymbology(sceneTestSymbology());
    // This is the value the flow scale cases compare with: 0.75 is a change, while 0.5 + 1e-14 is
    // a different double that still falls within the tolerance and is ignored.
    scene.setFlowDirectionPixelsPerMeter(0.5);
    scene.setUse3dIconModels(c.models);
    scene.setUndergroundXRayEnabled(c.xray);
    // The snapshot comes last, so the case's models, X-ray and symbology settings are already in
    // place when the geometry is first built.
    scene.setNetworkSnapshot(sceneTestSnapshot(7, c.attachments));
    // Read after the setup, because the setup itself runs rebuilds that must not be charged to the
    // operation.
    const Counts before = scene.rebuildCounts();
    c.operation(scene);
    const Counts delta = countsDelta(scene.rebuildCounts(), before);
    EXPECT_EQ(delta, c.expected) << c.name << ": " << describeCounts(delta);
  }
}

TEST(MapGlobeNetworkScene, SnapshotRulesForOriginNamesAndClamps) {
  MapGlobeNetworkScene scene;
  // An origin is accepted only as long as no snapshot has been set. Afterwards the snapshot
  // decides, and the same call returns false, as the table in the test above expects.
  EXPECT_TRUE(scene.setRenderOriginEcef(ecef(5, 5, 0)));  // before any snapshot: no rebuild
  EXPECT_EQ(scene.rebuildCounts().geometry, 0);

  app::NetworkRenderSnapshot s = sceneTestSnapshot(1, false);
  // One NaN coordinate is enough to disqualify node 1, so node 2 at 10.01, 50.0 supplies the
  // origin. Its elevation of 110 is not used.
  s.nodes[0].coordinate.latitude_deg = qQNaN();
  // The first node is not finite: the origin is the first finite node, at height 0.
  scene.setNetworkSnapshot(s);
  const auto origin = scene.renderOriginEcef();
  const auto expected = ecef(10.01, 50.0, 0.0);
  EXPECT_NEAR(origin.x, expected.x, 1e-6);
  EXPECT_NEAR(origin.y, expected.y, 1e-6);
  EXPECT_NEAR(origin.z, expected.z, 1e-6);

  // No finite node at all: the first finite link point.
  app::NetworkRenderSnapshot linksOnly;
  linksOnly.geometryRevision = 2;
  // Without nodes the link points are searched in order. The first has a NaN longitude and is
  // skipped, so 20.0, 40.0 becomes the origin.
  linksOnly.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{qQNaN(), 1.0}, {20.0, 40.0}, {20.1, 40.0}})};
  scene.setNetworkSnapshot(linksOnly);
  const auto linkOrigin = ecef(20.0, 40.0, 0.0);
  EXPECT_NEAR(scene.renderOriginEcef().x, linkOrigin.x, 1e-6);
  EXPECT_NEAR(scene.renderOriginEcef().z, linkOrigin.z, 1e-6);

  // Nothing finite: the origin stays, the geometry is still rebuilt.
  app::NetworkRenderSnapshot nothing;
  nothing.geometryRevision = 3;
  nothing.nodes = {node(1, InfrastructureEntity::Junction, qInf(), 0.0)};
  // The counter is cumulative across the snapshots above, so the check compares with this reading
  // and expects exactly one more.
  const int rebuilds = scene.rebuildCounts().geometry;
  scene.setNetworkSnapshot(nothing);
  EXPECT_EQ(scene.rebuildCounts().geometry, rebuilds + 1);
  EXPECT_NEAR(scene.renderOriginEcef().x, linkOrigin.x, 1e-6);
  EXPECT_FALSE(scene.hasGeometry());
  // The revision is taken over even though the snapshot produced no geometry, so the scene does
  // not keep reporting the revision of the previous network.
  EXPECT_EQ(scene.geometryRevision(), 3u);

  // Same geometry revision: names follow only when both counts match, nothing is rebuilt.
  scene.setNetworkSnapshot(sceneTestSnapshot(4, false));
  // Repeats geometry revision 4, so the scene takes the path that keeps its geometry and only
  // copies names over.
  app::NetworkRenderSnapshot renamed = sceneTestSnapshot(4, false);
  renamed.visualRevision = 9;
  renamed.nodes[0].id = QStringLiteral("renamed");
  renamed.links[0].id = QStringLiteral("renamed link");
  const int before = scene.rebuildCounts().geometry;
  scene.setNetworkSnapshot(renamed);
  EXPECT_EQ(scene.retainedScene().nodes.at(0).id, QStringLiteral("renamed"));
  EXPECT_EQ(scene.retainedScene().links.at(0).id, QStringLiteral("renamed link"));
  app::NetworkRenderSnapshot fewer = renamed;
  fewer.visualRevision = 10;
  // Four nodes against the five retained: names are matched by position, so a differing count
  // means none of them is taken and the first node keeps the name from the previous snapshot.
  fewer.nodes.removeLast();
  fewer.nodes[0].id = QStringLiteral("not taken");
  scene.setNetworkSnapshot(fewer);
  EXPECT_EQ(scene.retainedScene().nodes.at(0).id, QStringLiteral("renamed"));
  // Covers both snapshots since the reading above, the one whose names were taken and the one
  // whose names were refused.
  EXPECT_EQ(scene.rebuildCounts().geometry, before);

  // Clamps.
  EXPECT_TRUE(scene.setGroundOffsetM(80.0));
  EXPECT_EQ(scene.groundOffsetM(), 50.0);
  EXPECT_TRUE(scene.setGroundOffsetM(-3.0));
  EXPECT_EQ(scene.groundOffsetM(), 0.0);
  EXPECT_TRUE(scene.setVerticalExaggeration(0.1));
  EXPECT_EQ(scene.verticalExaggeration(), 0.5);
  EXPECT_TRUE(scene.setVerticalExaggeration(9.0));
  EXPECT_EQ(scene.verticalExaggeration(), 5.0);
  // A value that is not finite is refused instead of clamped, and the current exaggeration stays.
  EXPECT_FALSE(scene.setVerticalExaggeration(qQNaN()));
  // The flow scale treats bad input differently: negative, NaN and infinite values all become 0
  // instead of being refused. It is set back to 1.0 before each one, since otherwise the second
  // bad value would find 0 already in place and return false.
  for (double bad : {-5.0, qQNaN(), qInf()}) {
    scene.setFlowDirectionPixelsPerMeter(1.0);
    EXPECT_TRUE(scene.setFlowDirectionPixelsPerMeter(bad));
    EXPECT_EQ(scene.flowDirectionPixelsPerMeter(), 0.0);
  }
}

TEST(MapGlobeNetworkIntake, InputsWaitForTheFrameAndNameTheirStreamGroups) {
  MapGlobeNetworkScene scene;
  MapGlobeNetworkIntake intake;
  // The intake only stores its inputs; the scene changes when synchronize is called. A later
  // snapshot replaces an earlier one that is still waiting, so revision 1 never reaches the scene.
  intake.setNetworkSnapshot(sceneTestSnapshot(1, false));
  intake.setNetworkSnapshot(sceneTestSnapshot(2, false));
  EXPECT_EQ(scene.rebuildCounts().geometry, 0);  // deferred
  MapGlobeNetworkIntake::Result r = intake.synchronize(scene);
  EXPECT_EQ(scene.rebuildCounts().geometry, 1);  // two snapshots, one rebuild
  EXPECT_EQ(scene.geometryRevision(), 2u);
  EXPECT_EQ(r.dirtyGroups, quint32(kMapGlobeGroupAll));
  EXPECT_TRUE(r.modelVerticesDirty);
  // The key combines kind and render id, because the id alone is ambiguous: link 3 is the pump,
  // while node 3 is a junction.
  EXPECT_EQ(intake.entityUuidByKey().value(mapGlobeEntityKey(quint8(InfrastructureEntity::Pump), 3)),
            entityUuid(InfrastructureEntity::Pump, 3));
  EXPECT_EQ(intake.entityUuidByKey().value(mapGlobeEntityKey(quint8(InfrastructureEntity::Tank), 4)),
            entityUuid(InfrastructureEntity::Tank, 4));

  // Synchronizing consumes the pending inputs, so a second call without new ones leaves nothing to
  // upload.
  r = intake.synchronize(scene);
  EXPECT_EQ(r.dirtyGroups, 0u);

  struct Case {
    const char* name;
    std::function<void(MapGlobeNetworkIntake&)> input;
    quint32 groups;
    bool models;
  };
  // The cases share one intake and one scene and build on each other, so their order matters. The
  // repeated symbology and the repeated selection expect 0 only because the case before each has
  // already applied the same value. The ground offset of 0.0 equals the starting value, and the
  // 5.0 after it moves everything.
  const Case cases[] = {
      {"first symbology", [](auto& in) { in.setSymbology(sceneTestSymbology()); }, 0x3E, true},
      {"same symbology again", [](auto& in) { in.setSymbology(sceneTestSymbology()); }, 0, false},
      {"flow arrow size",
       [](auto& in) {
         auto s = sceneTestSymbology();
         s.flowArrowSize = 16;
         in.setSymbology(s);
       },
       kMapGlobeGroupFlow, false},
      {"selection",
       [](auto& in) {
         in.setSelectedEntity(InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1));
       },
       kMapGlobeGroupHighlights | kMapGlobeGroupIconsAndModels, true},
      {"same selection",
       [](auto& in) {
         in.setSelectedEntity(InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1));
       },
       0, false},
      {"errors",
       [](auto& in) {
         in.setSimulationErrorEntities({{QUuid::createUuid(), InfrastructureEntity::Pipe}}, {});
       },
       kMapGlobeGroupHighlights, false},
      {"3D models", [](auto& in) { in.setUse3dIconModels(true); }, kMapGlobeGroupIconsAndModels, true},
      {"underground hidden", [](auto& in) { in.setUndergroundMode(1); },
       kMapGlobeGroupUnderground | kMapGlobeGroupJunctions, false},
      {"ground offset unchanged", [](auto& in) { in.setGroundOffsetM(0.0); }, 0, false},
      {"ground offset", [](auto& in) { in.setGroundOffsetM(5.0); }, kMapGlobeGroupAll, true},
  };
  for (const Case& c : cases) {
    c.input(intake);
    // Synchronized once per case, so the reported groups belong to that single input.
    r = intake.synchronize(scene);
    EXPECT_EQ(r.dirtyGroups, c.groups) << c.name;
    EXPECT_EQ(r.modelVerticesDirty, c.models) << c.name;
  }
}

TEST(MapGlobeNetworkIntake, FrameStepsFollowTerrainAndCamera) {
  MapGlobeNetworkScene scene;
  double surface = 300.0;
  // The resolver reads the variable by reference, so the test can raise the terrain later without
  // installing a new resolver.
  scene.setSurfaceHeightResolver([&surface](const model::CoordinateWGS84&, double* h) {
    *h = surface;
    return true;
  });
  MapGlobeNetworkIntake intake;
  app::NetworkRenderSnapshot s = sceneTestSnapshot(1, true);
  // Removes the bend together with its elevation, so that points and elevations stay the same
  // length.
  s.links[0].points.removeAt(1);  // no pipe bends: only the demand point is draped
  s.links[0].pointElevationsM.removeAt(1);
  intake.setNetworkSnapshot(s);
  MapGlobeCamera camera;
  camera.viewportSize = QSize(800, 600);
  camera.centerLon = 10.0;
  camera.centerLat = 50.0;
  camera.distanceM = 2000.0;
  camera.updateRenderOrigin();
  // The first frame applies the waiting snapshot and also derives the flow scale from the camera.
  // The last argument is the terrain revision.
  MapGlobeNetworkIntake::Result r = intake.prepareFrame(scene, camera, QSize(800, 600), 0);
  EXPECT_EQ(r.dirtyGroups, quint32(kMapGlobeGroupAll));
  // The snapshot decided the origin: the camera's offer is refused.
  EXPECT_NEAR(scene.renderOriginEcef().x, ecef(10, 50, 0).x, 1e-6);
  // The scale is the viewport height over the visible height at the orbit distance: 600 / (2000 *
  // 2 * 0.41421) is about 0.362 pixels per metre.
  EXPECT_NEAR(scene.flowDirectionPixelsPerMeter(), 600.0 / (2000.0 * 2.0 * 0.41421356237309503), 1e-9);

  // The same camera, size and terrain revision leave nothing to do, so an idle frame uploads
  // nothing.
  r = intake.prepareFrame(scene, camera, QSize(800, 600), 0);
  EXPECT_EQ(r.dirtyGroups, 0u);
  // A new terrain revision that moves the demand point but no bend.
  surface = 305.0;
  // Read before the terrain changes, to show that the demand point is moved without a geometry
  // rebuild. Flow, underground and junction streams are not marked, because nothing in them moved.
  const int rebuilds = scene.rebuildCounts().geometry;
  r = intake.prepareFrame(scene, camera, QSize(800, 600), 1);
  EXPECT_EQ(r.dirtyGroups,
            quint32(kMapGlobeGroupBase | kMapGlobeGroupHighlights | kMapGlobeGroupIconsAndModels));
  EXPECT_EQ(scene.rebuildCounts().geometry, rebuilds);
}

TEST(MapGlobeNetworkIntake, UploadsListExactlyTheDirtyGroupsStreams) {
  MapGlobeNetworkScene scene;
  // Symbology, flow scale and selection are set before the snapshot, so the flow and selected link
  // streams have content and the byte sums below mean something.
  scene.setSymbology(sceneTestSymbology());
  scene.setFlowDirectionPixelsPerMeter(0.5);
  scene.setSelectedEntity(InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1));
  scene.setNetworkSnapshot(sceneTestSnapshot(1, true));
  // One tank model's worth of vertices, but no reservoirs. The reservoir stream is still expected
  // in its group's list: an empty stream has to be listed too, with zero bytes.
  const QList<MapGlobeTankModelVertex> tanks(kMapGlobeTankModelVertexCount);
  const QList<MapGlobeReservoirModelVertex> reservoirs;
  using S = MapGlobeStream;
  struct Case {
    quint32 group;
    QList<S> streams;
  };
  const Case cases[] = {
      {kMapGlobeGroupBase, {S::Links, S::Nodes}},
      {kMapGlobeGroupHighlights,
       {S::SelectedLinks, S::SelectedNodes, S::DiagnosticLinks, S::DiagnosticNodes}},
      {kMapGlobeGroupFlow, {S::FlowDirections}},
      {kMapGlobeGroupIconsAndModels, {S::Icons, S::Tanks, S::Reservoirs}},
      {kMapGlobeGroupUnderground, {S::UndergroundLinks, S::UndergroundJunctions}},
      {kMapGlobeGroupJunctions, {S::Junctions}},
  };
  // Adds up the bytes of the groups requested one at a time. It must equal a single request for
  // all groups, which shows that no stream is missing or belongs to two groups.
  qint64 allBytes = 0;
  for (const Case& c : cases) {
    QList<MapGlobeJunctionVertex> under;
    QList<MapGlobeJunctionVertex> junctions;
    const QList<MapGlobeStreamUpload> uploads =
        mapGlobeStreamUploads(scene, c.group, tanks, reservoirs, &under, &junctions);
    QList<S> streams;
    for (const MapGlobeStreamUpload& u : uploads) {
      streams.append(u.stream);
      allBytes += u.bytes;
    }
    EXPECT_EQ(streams, c.streams) << c.group;
  }
  QList<MapGlobeJunctionVertex> under;
  QList<MapGlobeJunctionVertex> junctions;
  qint64 expected = 0;
  for (const MapGlobeStreamUpload& u :
       mapGlobeStreamUploads(scene, kMapGlobeGroupAll, tanks, reservoirs, &under, &junctions)) {
    expected += u.bytes;
  }
  EXPECT_EQ(allBytes, expected);
  // The byte count follows from the vertex sizes: 72 for link, flow and underground link vertices,
  // 52 for node and icon vertices, 40 for tank model and junction vertices. Junctions are held as
  // instances and expanded to six vertices each for the upload, hence the factor 6. A changed
  // vertex layout must be reflected here.
  EXPECT_EQ(expected, 72 * (scene.linkVertices().size() + scene.selectedLinkVertices().size() +
                            scene.diagnosticLinkVertices().size() + scene.flowDirectionVertices().size() +
                            scene.undergroundLinkVertices().size()) +
                          52 * (scene.nodeVertices().size() + scene.selectedNodeVertices().size() +
                                scene.diagnosticNodeVertices().size() + scene.iconVertices().size()) +
                          40 * (tanks.size() + 6 * scene.junctionInstances().size() +
                                6 * scene.undergroundJunctionInstances().size()));
  EXPECT_GT(scene.flowDirectionVertices().size(), 0);
  EXPECT_GT(scene.selectedLinkVertices().size(), 0);
  // Three of the five nodes are junctions, and each gives 6 vertices, so 18. Vertex 6 is the first
  // of the second junction and vertex 8 its third corner.
  ASSERT_EQ(junctions.size(), 18);
  EXPECT_EQ(junctions.at(6).color, QVector4D(2.0f, 0, 0, 1));
  EXPECT_EQ(junctions.at(8).corner, QVector2D(1, 1));
}

TEST(MapGlobeNetworkIntake, IconsDrawFarthestFirstWithTiesInListOrder) {
  QList<MapNetworkIconVertex> icons;
  // Seen from the origin the icons lie at distances 1, 5, 5 and 3. Icons 1 and 2 tie and keep
  // their list order, then come 3 and 0. Each icon owns six consecutive vertices, so the expected
  // indices run 6 to 11, 12 to 17, 18 to 23 and 0 to 5.
  for (float x : {1.0f, 5.0f, -5.0f, 3.0f}) {
    for (int j = 0; j < 6; ++j) {
      MapNetworkIconVertex v;
      v.position = QVector3D(x, 0, 0);
      icons.append(v);
    }
  }
  const QList<quint32> order = mapGlobeIconDrawOrder(icons, QVector3D(0, 0, 0));
  QList<quint32> expected;
  for (quint32 icon : {1u, 2u, 3u, 0u}) {
    for (quint32 j = 0; j < 6; ++j) {
      expected.append(6 * icon + j);
    }
  }
  EXPECT_EQ(order, expected);
  // 23 vertices are no longer whole icons of six, and the result is an empty order instead of a
  // partial one.
  icons.removeLast();
  EXPECT_TRUE(mapGlobeIconDrawOrder(icons, QVector3D()).isEmpty());
}

TEST(MapGlobeRenderFrame, FrameTakesTheScenesOriginAndSizes) {
  MapGlobeNetworkScene scene;
  app::MapNetworkRenderSymbology symbology = sceneTestSymbology();
  symbology.linkThicknessUnit = NetworkSymbologySizeUnit::Metres;
  symbology.iconSizePixels = 33;
  scene.setSymbology(symbology);
  scene.setNetworkSnapshot(sceneTestSnapshot(5, false));
  MapGlobeCamera camera;
  camera.viewportSize = QSize(640, 480);
  // The camera looks at another place than the network, so its own render origin differs from the
  // scene's. The vertices are relative to the scene's origin, and a matrix built for the camera's
  // would draw them displaced.
  camera.centerLon = 11.0;
  camera.centerLat = 49.0;
  camera.distanceM = 100.0;
  camera.updateRenderOrigin();
  // The frame receives a symbology that differs from the scene's only in junction visibility,
  // which shows that the flag is taken from the argument and not from the scene.
  app::MapNetworkRenderSymbology hiddenJunctions = symbology;
  hiddenJunctions.nodesVisible = false;

  MapGlobeRenderFrame frame =
      mapGlobeBuildRenderFrame(camera, scene, hiddenJunctions, QSize(640, 480), QSize(1280, 720));
  EXPECT_TRUE(frame.isValid());
  EXPECT_EQ(frame.renderOrigin.x, scene.renderOriginEcef().x);
  MapGlobeCameraBasis basis;
  EXPECT_EQ(frame.viewProjection, camera.viewProjectionMatrixForOrigin(scene.renderOriginEcef(), &basis));
  EXPECT_EQ(frame.basis.eye, basis.eye);
  // The distance of 100 set above does not reach the frame unchanged; the camera's minimum is used
  // in its place.
  EXPECT_EQ(frame.orbitDistanceM, MapGlobeCamera::kMinDistanceM);
  // The scale is the second size over the first, per axis: 1280 / 640 is 2.0 and 720 / 480 is 1.5.
  EXPECT_FLOAT_EQ(frame.pixelScaleX, 2.0f);
  EXPECT_FLOAT_EQ(frame.pixelScaleY, 1.5f);
  // The frame points at the scene's own lists instead of copying them, so it must not be used
  // after the scene is gone or its lists have been rebuilt.
  EXPECT_EQ(frame.resources.linkVertices, &scene.linkVertices());
  EXPECT_EQ(frame.resources.reservoirInstances, &scene.reservoirInstances());
  EXPECT_EQ(frame.linkThicknessUnit, NetworkSymbologySizeUnit::Metres);
  EXPECT_EQ(frame.iconSizePx, 33);
  EXPECT_EQ(frame.nodeSizeM, 25.0);
  EXPECT_FALSE(frame.junctionsVisible);
  EXPECT_EQ(frame.geometryRevision, 5u);

  // 320 / 640 would give 0.5, but the pixel scale does not go below 1.
  frame = mapGlobeBuildRenderFrame(camera, scene, symbology, QSize(640, 480), QSize(320, 240));
  EXPECT_FLOAT_EQ(frame.pixelScaleX, 1.0f);
  EXPECT_FLOAT_EQ(frame.pixelScaleY, 1.0f);
  EXPECT_TRUE(frame.junctionsVisible);
  // A negative width makes the frame invalid, whereas the zero size below is accepted.
  EXPECT_FALSE(mapGlobeBuildRenderFrame(camera, scene, symbology, QSize(-1, 480), QSize(0, 0)).isValid());
  // A scene without geometry still gives a valid frame of empty lists.
  const MapGlobeNetworkScene empty;
  EXPECT_TRUE(mapGlobeBuildRenderFrame(camera, empty, symbology, QSize(0, 0), QSize(0, 0)).isValid());
  // A default frame has not been filled from a scene, and this is how it is told apart from a
  // frame of an empty one.
  EXPECT_FALSE(MapGlobeRenderFrame{}.isValid());
}

}  // namespace
}  // namespace velto::map

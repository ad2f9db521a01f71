// The field edit of the network model: one edit names the entity, the table field and the value;
// a refusal says why and changes and emits nothing; the change kind is the table's; and the table
// itself is whole (one operation name per field, every field on a kind it can be written to).

#include <velto/app/hydraulic_data.h>
#include <velto/app/hydraulic_network_editor.h>
#include <velto/model/hydraulic_edit_fields.h>
#include <velto/model/model_edit_transaction.h>

#include "hydraulic_data_test_support.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <limits>

namespace {

using namespace velto::model;
namespace edit_fields = velto::model::hydraulic_fields;
using velto::app::HydraulicData;
using velto::app::HydraulicFieldEditResult;
using velto::test::SampleNetwork;
using velto::test::SignalLog;

class FieldEditTest : public ::testing::Test {
protected:
  HydraulicData data;
  SampleNetwork s = velto::test::buildSampleNetwork(data);
};

TEST_F(FieldEditTest, ARefusalGivesItsReasonAndChangesAndEmitsNothing) {
  const QUuid missing = QUuid::fromString(QStringLiteral("{0190a000-0000-7000-8000-00000000beef}"));
  struct Case {
    const char* what;
    std::function<HydraulicFieldEditResult()> edit;
    const char* reason;  // a word of the reason
  };
  const std::vector<Case> cases = {
      {"no such entity", [&] { return data.editField(missing, edit_fields::junctionElevationM, 1.0); },
       "UUID"},
      {"a field of another kind",
       [&] { return data.editField(s.tank, edit_fields::junctionElevationM, 1.0); }, "kind"},
      {"no demand entry there",
       [&] { return data.editDemandField(s.j2, 3, edit_fields::junctionDemandNote, QStringLiteral("n")); },
       "entry"},
      {"a demand field without an entry",
       [&] { return data.editField(s.j2, edit_fields::junctionDemandNote, QStringLiteral("n")); }, "entry"},
      {"an entry for a field of the entity",
       [&] { return data.editDemandField(s.j2, 0, edit_fields::junctionElevationM, 1.0); }, "demand entry"},
      {"a reference to the wrong library",
       [&] { return data.editField(s.tank, edit_fields::tankVolumeCurveUuid, s.pattern); }, "library"},
      {"a value the entity's other values exclude",
       [&] {
         return data.editField(s.pipe12, edit_fields::pipeRoughnessMode,
                               HydraulicPipeRoughnessMode::MaterialAge);
       },
       "other values"},
      {"a value without an image",
       [&] {
         return data.editField(s.valve, edit_fields::valveDiameterMm,
                               std::numeric_limits<double>::quiet_NaN());
       },
       "finite"},
  };
  data.setLogicalEditCaptureEnabled(true);
  const QByteArray before = velto::test::networkImage(data.networkHydraulic());
  const quint64 visual = data.visualRevision();
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    SignalLog log(data);
    const HydraulicFieldEditResult result = row.edit();
    EXPECT_FALSE(result.accepted);
    EXPECT_TRUE(result.reason().contains(QLatin1String(row.reason))) << result.reason().toStdString();
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(before, velto::test::networkImage(data.networkHydraulic()));
    EXPECT_EQ(visual, data.visualRevision());
  }
}

// A library reference names exactly one item: a UUID that two items of the library share is
// refused by the network model, its named setters and the network editor alike, and changes
// nothing; once the UUID is unique again the same edit goes through.
TEST_F(FieldEditTest, ALibraryReferenceMustNameExactlyOneItem) {
  NetworkHydraulic shared = data.networkHydraulic();
  HydraulicPatternTime twin = shared.patterns_time.constFirst();
  ASSERT_EQ(twin.uuid, s.pattern);
  twin.id = QStringLiteral("TWIN");
  shared.patterns_time.append(twin);
  const NetworkHydraulic unique = data.networkHydraulic();

  NetworkHydraulic edited = shared;
  velto::app::HydraulicNetworkEditor editor{edited};
  EXPECT_FALSE(editor.editField(s.reservoir, edit_fields::reservoirHeadPatternUuid, s.pattern));
  EXPECT_EQ(velto::test::networkImage(shared), velto::test::networkImage(edited));

  data.replaceNetworkHydraulic(shared, {});
  data.setLogicalEditCaptureEnabled(true);
  const QByteArray before = velto::test::networkImage(data.networkHydraulic());
  SignalLog log(data);
  const HydraulicFieldEditResult result =
      data.editField(s.reservoir, edit_fields::reservoirHeadPatternUuid, s.pattern);
  EXPECT_FALSE(result.accepted);
  EXPECT_TRUE(result.reason().contains(QLatin1String("single item"))) << result.reason().toStdString();
  EXPECT_FALSE(data.setReservoirHeadPatternUuid(s.reservoir, s.pattern));
  EXPECT_FALSE(
      data.setPumpEnergyPriceInput(s.pump, HydraulicLinkPumpEnergyPriceInputType::Pattern, s.pattern));
  EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(before, velto::test::networkImage(data.networkHydraulic()));

  NetworkHydraulic uniqueEdited = unique;
  velto::app::HydraulicNetworkEditor uniqueEditor{uniqueEdited};
  EXPECT_TRUE(uniqueEditor.editField(s.reservoir, edit_fields::reservoirHeadPatternUuid, s.pattern));
  data.replaceNetworkHydraulic(unique, {});
  data.setLogicalEditCaptureEnabled(true);
  EXPECT_TRUE(data.editField(s.reservoir, edit_fields::reservoirHeadPatternUuid, s.pattern).accepted);
}

// The edit marks the change its field names: Geometry moves the geometry revision and says so,
// Attribute only the visual one; the frame carries the field's operation name.
TEST_F(FieldEditTest, TheChangeKindAndTheOperationComeFromTheTable) {
  struct Case {
    const HydraulicEditFieldInfo& field;
    std::function<HydraulicFieldEditResult()> edit;
    const char* signal;
  };
  const std::vector<Case> cases = {
      {edit_fields::junctionElevationM.info,
       [&] { return data.editField(s.j1, edit_fields::junctionElevationM, 7.0); }, "node:1"},
      {edit_fields::tankBottomElevationM.info,
       [&] { return data.editField(s.tank, edit_fields::tankBottomElevationM, 4.0); }, "node:3"},
      {edit_fields::reservoirHeadPatternMode.info,
       [&] {
         return data.editField(s.reservoir, edit_fields::reservoirHeadPatternMode,
                               HydraulicTimePatternMode::TimePattern);
       },
       "node:2"},
      {edit_fields::pipeDiameterMm.info,
       [&] { return data.editField(s.pipe12, edit_fields::pipeDiameterMm, 250.0); }, "link:4"},
      {edit_fields::pumpConstantEfficiencyPercent.info,
       [&] { return data.editField(s.pump, edit_fields::pumpConstantEfficiencyPercent, 71.0); }, "link:5"},
      {edit_fields::nodeInitialWaterAgeH.info,
       [&] { return data.editField(s.tank, edit_fields::nodeInitialWaterAgeH, 2.0); }, "node:3"},
      {edit_fields::demandPointDemandNote.info,
       [&] {
         return data.editDemandField(s.demandPoint, 0, edit_fields::demandPointDemandNote,
                                     QStringLiteral("d"));
       },
       "demandPoint"},
  };
  data.setLogicalEditCaptureEnabled(true);
  for (const Case& row : cases) {
    SCOPED_TRACE(row.field.operation);
    SignalLog log(data);
    const quint64 geometry = data.geometryRevision();
    const quint64 visual = data.visualRevision();
    const HydraulicFieldEditResult result = row.edit();
    ASSERT_TRUE(result.accepted) << result.reason().toStdString();
    EXPECT_TRUE(result.reason().isEmpty());
    const bool moved = row.field.change == HydraulicFieldChange::Geometry;
    EXPECT_EQ(data.geometryRevision(), geometry + (moved ? 1 : 0));
    EXPECT_EQ(data.visualRevision(), visual + 1);
    EXPECT_EQ(log.entries.filter(QStringLiteral("geometry")).size(), moved ? 1 : 0);
    EXPECT_TRUE(log.entries.filter(QLatin1String(row.signal)).size() == 1)
        << log.entries.join(QLatin1Char(' ')).toStdString();
    ASSERT_EQ(log.frames.size(), 1);
    const auto transaction = ModelEditTransactionCodec::decode(log.frames.first());
    ASSERT_TRUE(transaction.has_value());
    EXPECT_EQ(transaction->operation, QLatin1String(row.field.operation));
  }
  EXPECT_EQ(data.pump(s.pump)->constant_efficiency_percent, 71.0);
}

// Every field has one operation name of its own, a kind it writes to, and flags that fit it.
TEST(FieldTableTest, EveryFieldHasItsOwnOperationAndAKindToWrite) {
  QSet<QString> operations;
  for (const HydraulicEditFieldInfo* field : edit_fields::kAll) {
    const QString operation = QLatin1String(field->operation);
    SCOPED_TRACE(operation.toStdString());
    EXPECT_TRUE(asciiIdentifier(operation) && operation.startsWith(QLatin1String("hydraulic.")));
    EXPECT_FALSE(operations.contains(operation));
    operations.insert(operation);
    const bool nodes = bool(field->junction) || bool(field->reservoir) || bool(field->tank);
    const bool links = bool(field->pipe) || bool(field->pump) || bool(field->valve);
    const bool points = bool(field->demandPoint);
    EXPECT_EQ(int(nodes) + int(links) + int(points), 1) << "one group of kinds";
    // Only the kinds with demand entries have demand fields.
    if (field->demandEntry) {
      EXPECT_FALSE(field->reservoir || field->tank || links);
    }
    // A kind open to physical edits has the field, and a copy of it.
    const auto physicalFits = [](const auto& on) { return !on.physical || (on && on.copy != nullptr); };
    EXPECT_TRUE(physicalFits(field->reservoir) && physicalFits(field->tank) && physicalFits(field->pump) &&
                physicalFits(field->valve));
    EXPECT_FALSE(field->junction.physical || field->demandPoint.physical || field->pipe.physical);
    // Geometry is the height of a node: no link or demand point field moves the drawn network.
    if (field->change == HydraulicFieldChange::Geometry) {
      EXPECT_TRUE(nodes);
    }
  }
  EXPECT_EQ(operations.size(), qsizetype(std::size(edit_fields::kAll)));
}

}  // namespace

// The demand point inspector: what each attachment shows, the tag rules, one edit per user action,
// the water meter edited as a whole value, and the panel walked in the dock.

#include <velto/app/widgets/entity_details_demand_point.h>
#include <velto/app/widgets/entity_details_dock.h>
#include <velto/app/widgets/group_box_collapsible.h>
#include <velto/config/gui_language.h>
#include <velto/model/model_codec.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

#include "entity_details_test_support.h"
#include "settings_test_support.h"

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace {

using namespace velto::app;
using velto::model::HydraulicDemandPoint;
using velto::model::HydraulicDemandPointAttachmentType;
using velto::model::HydraulicDemandPointPipeAllocationMode;
using velto::model::NetworkHydraulic;
using velto::test::child;
using velto::test::EditLog;

const QString kDash = QStringLiteral("\u2014");

class DemandPointInspector : public ::testing::Test {
protected:
  void SetUp() override {
    velto::test::useMemoryGuiStore();
    QLocale::setDefault(QLocale::c());
    velto::test::useUnits(velto::test::metricUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
  void TearDown() override { SetUp(); }
};

QString bare(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

// Junctions J1 and J2 and a tank T1; pipes P1 (J1-J2), P2 (J1-T1), P3 (a loop at J1), one
// without id and one whose id looks like markup; demand points as `attachments` give them.
struct Fixture {
  NetworkHydraulic network;
  QUuid j1, j2, tank, p1, p2, p3, unnamed, markup, tankLoop;

  Fixture() {
    velto::test::addTwoJunctions(network);
    j1 = network.nodes_junctions.at(0).uuid;
    j2 = network.nodes_junctions.at(1).uuid;
    velto::model::HydraulicNodeTank t1;
    t1.id = QStringLiteral("T1");
    t1.uuid = tank = QUuid::createUuid();
    t1.coordinate_wgs84 = {8.27, 47.1, std::nullopt};
    network.nodes_tanks << t1;
    const auto pipe = [&](const char* id, const QUuid& from, const QUuid& to) {
      velto::model::HydraulicLinkPipe p;
      p.id = QString::fromLatin1(id);
      p.uuid = QUuid::createUuid();
      p.node_uuid_from = from;
      p.node_uuid_to = to;
      network.links_pipes << p;
      return p.uuid;
    };
    p1 = pipe("P1", j1, j2);
    p2 = pipe("P2", j1, tank);
    p3 = pipe("P3", j1, j1);
    unnamed = pipe("", j1, j2);
    markup = pipe("<b>P5</b>", j1, j2);
    tankLoop = pipe("P6", tank, tank);
  }

  QUuid addPoint(const velto::model::HydraulicDemandPointAttachment& attachment) {
    HydraulicDemandPoint point;
    point.id = QStringLiteral("DP%1").arg(network.demand_points.size());
    point.uuid = QUuid::createUuid();
    point.coordinate_wgs84 = {8.255, 47.1, std::nullopt};
    point.attachment = attachment;
    network.demand_points << point;
    return point.uuid;
  }
};

velto::model::HydraulicDemandPointAttachment onPipe(const QUuid& pipe, double position, int mode = 0,
                                                    const QUuid& assigned = {}) {
  velto::model::HydraulicDemandPointAttachment attachment;
  attachment.type = HydraulicDemandPointAttachmentType::Pipe;
  attachment.pipe_uuid = pipe;
  attachment.pipe_position = position;
  attachment.pipe_allocation_mode = HydraulicDemandPointPipeAllocationMode(mode);
  attachment.pipe_assigned_junction_uuid = assigned;
  return attachment;
}

TEST_F(DemandPointInspector, EachAttachmentStateShowsItsTextsRowsAndButtons) {
  Fixture f;
  velto::model::HydraulicDemandPointAttachment atJunction;
  atJunction.type = HydraulicDemandPointAttachmentType::Junction;
  atJunction.junction_uuid = f.j2;
  const QUuid missingPipe = QUuid::createUuid();
  struct Case {
    const char* what;
    velto::model::HydraulicDemandPointAttachment attachment;
    QString type, target, position;
    bool allocationShown, assignedShown, assignedEnabled, findEnabled;
    QStringList junctions;
    int assignedIndex;
  };
  const Case cases[] = {
      {"unattached", {}, "Unattached", kDash, kDash, false, false, false, false, {}, -1},
      {"pipe, split",
       onPipe(f.p1, 0.375),
       "Pipe",
       "P1",
       "37.50 %",
       true,
       false,
       false,
       true,
       {"J1", "J2"},
       -1},
      {"pipe end, assigned",
       onPipe(f.p1, 1.0, 1, f.j2),
       "Pipe",
       "P1",
       "100.00 %",
       true,
       true,
       true,
       true,
       {"J1", "J2"},
       1},
      {"junction-tank pipe",
       onPipe(f.p2, 0.0, 1, f.j1),
       "Pipe",
       "P2",
       "0.00 %",
       true,
       true,
       true,
       true,
       {"J1"},
       0},
      {"loop pipe", onPipe(f.p3, 0.5, 1, f.j1), "Pipe", "P3", "50.00 %", true, true, true, true, {"J1"}, 0},
      {"missing pipe",
       onPipe(missingPipe, 0.25, 1, f.j1),
       "Pipe",
       bare(missingPipe),
       "25.00 %",
       true,
       true,
       false,
       true,
       {},
       -1},
      {"pipe without id",
       onPipe(f.unnamed, 0.5),
       "Pipe",
       bare(f.unnamed),
       "50.00 %",
       true,
       false,
       false,
       true,
       {"J1", "J2"},
       -1},
      {"id like markup",
       onPipe(f.markup, 0.5),
       "Pipe",
       "<b>P5</b>",
       "50.00 %",
       true,
       false,
       false,
       true,
       {"J1", "J2"},
       -1},
      {"junction", atJunction, "Junction", "J2", kDash, false, false, false, true, {}, -1},
  };
  QList<QUuid> points;
  for (const Case& c : cases) {
    points << f.addPoint(c.attachment);
  }
  const auto data = velto::test::modelOf(f.network);
  EditLog log(*data);
  QWidget host;
  host.resize(420, 1000);
  host.show();
  for (qsizetype i = 0; i < points.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    EntityInspectorDemandPoint inspector(data.get(), points.at(i), &host);
    inspector.resize(420, 1000);
    inspector.show();
    inspector.setCurrentTabIndex(1);
    QCoreApplication::processEvents();
    auto* target = child<QLabel>(inspector, "entityInspectorDemandPointAttachmentTarget");
    EXPECT_EQ(c.type, child<QLabel>(inspector, "entityInspectorDemandPointAttachmentType")->text());
    EXPECT_EQ(c.target, target->text());
    EXPECT_EQ(Qt::PlainText, target->textFormat());  // an id is shown as it is, never as markup
    EXPECT_EQ(c.position, child<QLabel>(inspector, "entityInspectorDemandPointPipePosition")->text());
    auto* mode = child<QComboBox>(inspector, "entityInspectorDemandPointAllocationMode");
    auto* assigned = child<QComboBox>(inspector, "entityInspectorDemandPointAssignedJunction");
    EXPECT_EQ(c.allocationShown, mode->isVisible());
    EXPECT_EQ(c.assignedShown, assigned->isVisible());
    EXPECT_EQ(c.assignedEnabled, assigned->isEnabled());
    QStringList offered;
    for (int item = 0; item < assigned->count(); ++item) {
      offered << assigned->itemText(item);
    }
    EXPECT_EQ(c.junctions, offered);
    EXPECT_EQ(c.assignedIndex, assigned->currentIndex());
    EXPECT_EQ(c.findEnabled,
              child<QPushButton>(inspector, "entityInspectorDemandPointFindAttachment")->isEnabled());
    EXPECT_EQ(c.findEnabled, child<QPushButton>(inspector, "entityInspectorDemandPointDetach")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(inspector, "entityInspectorDemandPointAttach")->isEnabled());
  }
  EXPECT_TRUE(log.operations.isEmpty());
}

TEST(DemandPointTags, CommaSeparatedTextFollowsTheTagRules) {
  struct Case {
    const char* text;
    QStringList tags;
  };
  const Case cases[] = {
      {"", {}},
      {" , ,", {}},
      {"school", {"school"}},
      {"a,,b", {"a", "b"}},
      {"school , school,School", {"school", "School"}},
      {"  irrigation  ,household, irrigation", {"irrigation", "household"}},
      {"b, a, B, a", {"b", "a", "B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(c.tags, parseTagText(QString::fromLatin1(c.text)));
  }
}

struct Shown {
  std::unique_ptr<HydraulicData> data;
  QUuid uuid;
  QWidget window;
  EntityInspectorDemandPoint* inspector = nullptr;

  Shown(const NetworkHydraulic& network, const QUuid& point)
      : data(velto::test::modelOf(network)), uuid(point) {
    window.resize(420, 1000);
    inspector = new EntityInspectorDemandPoint(data.get(), uuid, &window);
    inspector->resize(420, 1000);
    window.show();
  }
  HydraulicDemandPoint point() const { return *data->demandPoint(uuid); }
  template <class T>
  T* get(const char* name) {
    return child<T>(*inspector, name);
  }
};

TEST_F(DemandPointInspector, EveryUserActionIsOneEditAndChangesFromElsewhereShowAtOnce) {
  Fixture f;
  const QUuid uuid = f.addPoint(onPipe(f.p1, 0.375));
  Shown shown(f.network, uuid);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  shown.inspector->setCurrentTabIndex(1);
  EditLog log(*shown.data);
  QSignalSpy attachRequests(shown.data.get(), &HydraulicData::signalDemandPointAttachmentSelectionRequested);
  QSignalSpy locates(shown.data.get(), &HydraulicData::signalEntityLocateRequested);
  auto* description = shown.get<QPlainTextEdit>("entityInspectorDemandPointDescription");
  struct Row {
    const char* what;
    std::function<void()> act;
    QStringList operations;
    std::function<bool()> stored;
  };
  const std::vector<Row> rows = {
      {"description, one edit per keystroke",
       [&] {
         description->setFocus();
         QTest::keyClicks(description, QStringLiteral("abc"));
       },
       {"hydraulic.setDemandPointDescription", "hydraulic.setDemandPointDescription",
        "hydraulic.setDemandPointDescription"},
       [&] {
         return shown.point().metadata.description == "abc" && description->textCursor().position() == 3;
       }},
      {"tags on Return",
       [&] {
         auto* tags = shown.get<QLineEdit>("entityInspectorDemandPointTags");
         tags->setFocus();
         QTest::keyClicks(tags, QStringLiteral("school,, school , School"));
         QTest::keyClick(tags, Qt::Key_Return);
       },
       {"hydraulic.setDemandPointTags"},
       [&] {
         return shown.point().metadata.tags == QStringList({"school", "School"}) &&
                shown.get<QLineEdit>("entityInspectorDemandPointTags")->text() == "school, School";
       }},
      {"comment",
       [&] {
         auto* comment = shown.get<QPlainTextEdit>("entityInspectorDemandPointComment");
         comment->setFocus();
         QTest::keyClicks(comment, QStringLiteral("x"));
       },
       {"hydraulic.setDemandPointComment"},
       [&] { return shown.point().metadata.comment == "x"; }},
      {"assigned junction allocation",
       [&] {
         QTest::keyClick(shown.get<QComboBox>("entityInspectorDemandPointAllocationMode"), Qt::Key_Down);
       },
       {"hydraulic.setDemandPointPipeAllocationMode"},
       [&] {
         // The model chose the nearer end; the row shows it selected.
         auto* assigned = shown.get<QComboBox>("entityInspectorDemandPointAssignedJunction");
         return shown.point().attachment.pipe_assigned_junction_uuid == f.j1 && assigned->isVisible() &&
                assigned->currentData().toUuid() == f.j1;
       }},
      {"assigned junction",
       [&] {
         QTest::keyClick(shown.get<QComboBox>("entityInspectorDemandPointAssignedJunction"), Qt::Key_Down);
       },
       {"hydraulic.setDemandPointPipeAssignedJunction"},
       [&] { return shown.point().attachment.pipe_assigned_junction_uuid == f.j2; }},
      {"attach asks the map, records nothing",
       [&] { QTest::mouseClick(shown.get<QPushButton>("entityInspectorDemandPointAttach"), Qt::LeftButton); },
       {},
       [&] { return attachRequests.count() == 1 && attachRequests.at(0).at(0).toUuid() == uuid; }},
      {"find locates the pipe",
       [&] {
         QTest::mouseClick(shown.get<QPushButton>("entityInspectorDemandPointFindAttachment"),
                           Qt::LeftButton);
       },
       {},
       [&] {
         return locates.count() == 1 &&
                locates.at(0).at(0).value<InfrastructureEntity>() == InfrastructureEntity::Pipe &&
                locates.at(0).at(1).toUuid() == f.p1;
       }},
      {"detach",
       [&] { QTest::mouseClick(shown.get<QPushButton>("entityInspectorDemandPointDetach"), Qt::LeftButton); },
       {"hydraulic.clearDemandPointAttachment"},
       [&] {
         return shown.point().attachment.type == HydraulicDemandPointAttachmentType::Unattached &&
                shown.get<QLabel>("entityInspectorDemandPointAttachmentType")->text() == "Unattached" &&
                shown.get<QLabel>("entityInspectorDemandPointAttachmentTarget")->text() == kDash &&
                shown.get<QLabel>("entityInspectorDemandPointPipePosition")->text() == kDash &&
                !shown.get<QComboBox>("entityInspectorDemandPointAllocationMode")->isVisible() &&
                !shown.get<QComboBox>("entityInspectorDemandPointAssignedJunction")->isVisible() &&
                !shown.get<QPushButton>("entityInspectorDemandPointFindAttachment")->isEnabled() &&
                !shown.get<QPushButton>("entityInspectorDemandPointDetach")->isEnabled();
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    EXPECT_EQ(row.operations, log.take());
    EXPECT_TRUE(row.stored());
  }

  // Another view's edits show at once; an attachment made on the map arrives the same way.
  ASSERT_TRUE(shown.data->setDemandPointDescription(uuid, QStringLiteral("from the table")));
  EXPECT_EQ(QStringLiteral("from the table"), description->toPlainText());
  ASSERT_TRUE(shown.data->attachDemandPointToJunction(uuid, f.j2));
  EXPECT_EQ(QStringLiteral("Junction"),
            shown.get<QLabel>("entityInspectorDemandPointAttachmentType")->text());
  QTest::mouseClick(shown.get<QPushButton>("entityInspectorDemandPointFindAttachment"), Qt::LeftButton);
  ASSERT_EQ(2, locates.count());
  EXPECT_EQ(InfrastructureEntity::Junction, locates.at(1).at(0).value<InfrastructureEntity>());
  EXPECT_EQ(QStringList({"hydraulic.setDemandPointDescription", "hydraulic.attachDemandPointToJunction"}),
            log.take());
}

TEST_F(DemandPointInspector, ARefusedAllocationShowsTheStoredModeAgain) {
  Fixture f;
  const QUuid uuid = f.addPoint(onPipe(f.tankLoop, 0.5));  // no junction at either end
  Shown shown(f.network, uuid);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  shown.inspector->setCurrentTabIndex(1);
  EditLog log(*shown.data);
  auto* mode = shown.get<QComboBox>("entityInspectorDemandPointAllocationMode");
  auto* assigned = shown.get<QComboBox>("entityInspectorDemandPointAssignedJunction");
  EXPECT_EQ(0, assigned->count());
  QTest::keyClick(mode, Qt::Key_Down);
  EXPECT_EQ(0, mode->currentIndex());
  EXPECT_FALSE(assigned->isVisible());
  EXPECT_EQ(HydraulicDemandPointPipeAllocationMode::SplitByPipePosition,
            shown.point().attachment.pipe_allocation_mode);
  EXPECT_TRUE(log.operations.isEmpty());
}

TEST_F(DemandPointInspector, TheWaterMeterIsAddedEditedFieldByFieldAndRemoved) {
  Fixture f;
  const QUuid uuid = f.addPoint({});
  Shown shown(f.network, uuid);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.window));
  shown.inspector->setCurrentTabIndex(2);
  EditLog log(*shown.data);
  auto* uuidLabel = shown.get<QLabel>("entityInspectorMeterUuid");
  auto* add = shown.get<QPushButton>("entityInspectorMeterAdd");
  auto* remove = shown.get<QPushButton>("entityInspectorMeterRemove");
  auto* details = shown.get<QWidget>("entityInspectorMeterDetails");
  EXPECT_EQ(kDash, uuidLabel->text());
  EXPECT_TRUE(add->isVisible());
  EXPECT_FALSE(remove->isVisible());
  EXPECT_FALSE(details->isVisible());

  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(QStringList({"hydraulic.addDemandPointMeter"}), log.take());
  ASSERT_TRUE(shown.point().meter.has_value());
  EXPECT_EQ(bare(shown.point().meter->uuid), uuidLabel->text());
  EXPECT_FALSE(add->isVisible());
  EXPECT_TRUE(remove->isVisible());
  EXPECT_TRUE(details->isVisible());
  EXPECT_EQ(QStringLiteral("M1"), shown.get<QLineEdit>("entityInspectorMeterId")->text());
  EXPECT_TRUE(shown.get<QCheckBox>("entityInspectorMeterEnabled")->isChecked());
  EXPECT_EQ(QDate::currentDate(), shown.get<QDateEdit>("entityInspectorMeterDateAdded")->date());
  auto* installed = shown.get<QDateEdit>("entityInspectorMeterDateInstalled");
  EXPECT_EQ(QStringLiteral("[Not set]"), installed->text());

  // Three keystrokes, three edits, each the whole meter with only the serial number changed.
  auto* serial = shown.get<QLineEdit>("entityInspectorMeterSerialNumber");
  serial->setFocus();
  velto::model::WaterMeter before = *shown.point().meter;
  for (const QString& typed : {QStringLiteral("S"), QStringLiteral("S7"), QStringLiteral("S7x")}) {
    SCOPED_TRACE(typed.toStdString());
    QTest::keyClick(serial, typed.back().toLatin1());
    velto::model::WaterMeter expected = before;
    expected.serial_number = typed;
    const velto::model::WaterMeter stored = *shown.point().meter;
    EXPECT_EQ(velto::model::ModelCodec<velto::model::WaterMeter>::encode(expected),
              velto::model::ModelCodec<velto::model::WaterMeter>::encode(stored));
    EXPECT_EQ(typed.size(), serial->cursorPosition());
    before = stored;
  }
  EXPECT_EQ(QStringList(3, QStringLiteral("hydraulic.setDemandPointMeter")), log.take());

  struct Row {
    const char* what;
    std::function<void()> act;
    std::function<bool(const velto::model::WaterMeter&)> stored;
  };
  const std::vector<Row> rows = {
      {"id", [&] { QTest::keyClick(shown.get<QLineEdit>("entityInspectorMeterId"), Qt::Key_9); },
       [](const auto& meter) { return meter.id == "M19"; }},
      {"enabled",
       [&] {
         auto* enabled = shown.get<QCheckBox>("entityInspectorMeterEnabled");
         QTest::mouseClick(enabled, Qt::LeftButton, {}, QPoint(8, enabled->height() / 2));
       },
       [](const auto& meter) { return !meter.metadata.enabled; }},
      {"model role",
       [&] { QTest::keyClick(shown.get<QComboBox>("entityInspectorMeterModelRole"), Qt::Key_Down); },
       [](const auto& meter) { return meter.metadata.model_role == velto::model::EntityModelRole(1); }},
      {"installation date", [&] { installed->setDate(QDate(2024, 5, 17)); },
       [](const auto& meter) { return meter.metadata.date_installed == QDate(2024, 5, 17); }},
      {"installation date unset", [&] { installed->setDate(installed->minimumDate()); },
       [](const auto& meter) { return !meter.metadata.date_installed.has_value(); }},
      {"manufacturer",
       [&] { QTest::keyClicks(shown.get<QLineEdit>("entityInspectorMeterManufacturer"), "A"); },
       [](const auto& meter) { return meter.manufacturer == "A"; }},
      {"model", [&] { QTest::keyClicks(shown.get<QLineEdit>("entityInspectorMeterModel"), "B"); },
       [](const auto& meter) { return meter.model == "B"; }},
      {"description",
       [&] { QTest::keyClicks(shown.get<QPlainTextEdit>("entityInspectorMeterDescription"), "d"); },
       [](const auto& meter) { return meter.metadata.description == "d"; }},
      {"comment", [&] { QTest::keyClicks(shown.get<QPlainTextEdit>("entityInspectorMeterComment"), "c"); },
       [](const auto& meter) { return meter.metadata.comment == "c"; }},
      {"tags on Return",
       [&] {
         auto* tags = shown.get<QLineEdit>("entityInspectorMeterTags");
         QTest::keyClicks(tags, "billing,,billing, lorawan");
         QTest::keyClick(tags, Qt::Key_Return);
       },
       [](const auto& meter) {
         return meter.metadata.tags == QStringList({"billing", "lorawan"});
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    shown.get<QLineEdit>("entityInspectorMeterId")->setFocus();
    row.act();
    EXPECT_EQ(QStringList({"hydraulic.setDemandPointMeter"}), log.take());
    EXPECT_TRUE(row.stored(*shown.point().meter));
  }
  EXPECT_EQ(QStringLiteral("[Not set]"), installed->text());

  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(QStringList({"hydraulic.removeDemandPointMeter"}), log.take());
  EXPECT_FALSE(shown.point().meter.has_value());
  EXPECT_EQ(kDash, uuidLabel->text());
  EXPECT_TRUE(add->isVisible());
  EXPECT_FALSE(remove->isVisible());
  EXPECT_FALSE(details->isVisible());

  // A role outside the seven is refused by the model: the box and the stored role stay.
  QTest::mouseClick(add, Qt::LeftButton);
  EXPECT_EQ(QStringLiteral("M1"), shown.get<QLineEdit>("entityInspectorMeterId")->text());
  auto* role = shown.get<QComboBox>("entityInspectorMeterModelRole");
  role->setCurrentIndex(3);
  velto::model::WaterMeter odd = *shown.point().meter;
  EXPECT_EQ(velto::model::EntityModelRole(3), odd.metadata.model_role);
  odd.metadata.model_role = velto::model::EntityModelRole(9);
  log.take();
  EXPECT_FALSE(shown.data->setDemandPointMeter(uuid, odd));
  EXPECT_EQ(3, role->currentIndex());
  EXPECT_EQ(velto::model::EntityModelRole(3), shown.point().meter->metadata.model_role);
  QTest::mouseClick(remove, Qt::LeftButton);
  EXPECT_EQ(QStringList({"hydraulic.removeDemandPointMeter"}), log.take());
}

TEST_F(DemandPointInspector, OpeningBrowsingAndSwitchingUnitsOrLanguageRecordsNoEdit) {
  Fixture f;
  for (const QUuid& pipe : {f.p1, f.p2, f.p3, QUuid::createUuid()}) {
    f.addPoint(onPipe(pipe, 0.5, 1, f.j1));
  }
  HydraulicDemandPoint& metered = f.network.demand_points.first();
  metered.meter = velto::model::WaterMeter{QStringLiteral("M4"), QUuid::createUuid(), "Acme", "X", "1", {}};
  velto::model::HydraulicDemand demand;
  demand.base_demand_m3_per_h = 2.0;
  demand.pattern_mode = velto::model::HydraulicTimePatternMode(1);
  demand.pattern_uuid = QUuid::createUuid();  // no such pattern
  metered.demands << demand;
  const auto data = velto::test::modelOf(f.network);
  const QByteArray before = velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic());
  EditLog log(*data);
  QWidget host;
  host.show();
  for (const HydraulicDemandPoint& point : data->networkHydraulic().demand_points) {
    EntityInspectorDemandPoint inspector(data.get(), point.uuid, &host);
    inspector.show();
    for (int tab = 0; tab < 5; ++tab) {
      inspector.setCurrentTabIndex(tab);
      QCoreApplication::processEvents();
    }
    velto::test::useUnits(velto::test::usUnits());
    ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
    velto::test::deliverLanguageChange();
    velto::test::useUnits(velto::test::metricUnits());
    velto::config::GuiLanguage::instance().activate(QStringLiteral("en"));
    velto::test::deliverLanguageChange();
  }
  EXPECT_TRUE(log.operations.isEmpty());
  EXPECT_EQ(before, velto::model::ModelCodec<NetworkHydraulic>::encode(data->networkHydraulic()));
}

TEST_F(DemandPointInspector, TheDockShowsASelectedDemandPointInSiUsAndArabicAndGermanKeepsTypedText) {
  Fixture f;
  const QUuid uuid = f.addPoint(onPipe(f.p1, 0.375));
  const auto data = velto::test::modelOf(f.network);
  QMainWindow window;
  window.resize(1000, 1000);
  auto* dock = new EntityInspectorDock(data.get(), &window);
  window.addDockWidget(Qt::RightDockWidgetArea, dock);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  data->setSelectedUuid(InfrastructureEntity::DemandPoint, uuid);
  auto* inspector = qobject_cast<EntityInspectorDemandPoint*>(dock->currentInspector());
  ASSERT_NE(nullptr, inspector);
  EditLog log(*data);
  QTabBar* bar = inspector->tabs()->tabBar();
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
  auto* tags = child<QLineEdit>(*inspector, "entityInspectorDemandPointTags");
  ASSERT_TRUE(tags->isVisible());
  QTest::mouseClick(tags, Qt::LeftButton);
  QTest::keyClicks(tags, QStringLiteral("school, irrigation"));
  QTest::keyClick(tags, Qt::Key_Tab);  // focus loss writes
  EXPECT_EQ(QStringList({"hydraulic.setDemandPointTags"}), log.take());
  EXPECT_EQ(QStringList({"school", "irrigation"}), data->demandPoint(uuid)->metadata.tags);

  const auto shoot = [&](const char* name) {
    EXPECT_TRUE(velto::test::saveArtifact(
        window, QStringLiteral("entity_details_demand_point_") + QLatin1String(name)));
  };
  shoot("si");
  velto::test::useUnits(velto::test::usUnits());
  shoot("us");
  velto::test::useUnits(velto::test::metricUnits());

  auto* comment = child<QPlainTextEdit>(*inspector, "entityInspectorDemandPointComment");
  QTest::mouseClick(comment->viewport(), Qt::LeftButton);
  QTest::keyClicks(comment, QStringLiteral("typed"));
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("de")));
  velto::test::deliverLanguageChange();
  EXPECT_EQ(QStringLiteral("typed"), comment->toPlainText());
  EXPECT_EQ(5, comment->textCursor().position());
  EXPECT_NE(
      QStringLiteral("Network Attachment"),
      inspector->findChild<GroupBoxCollapsible*>(QStringLiteral("entityInspectorDemandPointAttachmentGroup"))
          ->title());
  EXPECT_EQ(QStringList(5, QStringLiteral("hydraulic.setDemandPointComment")), log.take());

  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate(QStringLiteral("ar")));
  velto::test::deliverLanguageChange();
  EXPECT_TRUE(inspector->isRightToLeft());
  shoot("ar");
  EXPECT_TRUE(log.operations.isEmpty());
}

}  // namespace

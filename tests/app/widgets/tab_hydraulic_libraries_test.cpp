// The "Hydraulic Libraries" page over a real network model, driven with real input: rows and
// selection by UUID, one captured edit per save or delete with its operation name, and saves or
// deletes the network or the model's value rules refuse leaving everything as it was.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/tab_hydraulic_libraries_widget.h>
#include <velto/model/uuid.h>

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include "qt_printers.h"

#include <gtest/gtest.h>

#include "hydraulic_data_test_support.h"
#include "library_editors_test_support.h"

namespace {

using namespace velto::app;
using velto::model::NetworkHydraulic;
using velto::test::answerMessage;
using velto::test::dialogButton;
using velto::test::operationsOf;
using velto::test::typeLines;
using velto::test::whenModal;

class LibrariesPage : public ::testing::Test {
protected:
  void SetUp() override {
    sample = velto::test::buildSampleNetwork(data);
    data.setLogicalEditCaptureEnabled(true);
    page = std::make_unique<HydraulicLibrariesWidget>(&data, nullptr);
    page->resize(700, 500);
    page->show();
    // The platform's own show events come before the test acts.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QTest::qWait(20);
    log = std::make_unique<velto::test::SignalLog>(data);
  }
  void TearDown() override { velto::test::cancelModalWaits(); }

  template <typename T>
  T* child(const char* name) {
    auto* found = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  QComboBox* collection() { return child<QComboBox>("hydraulicLibraryCollection"); }
  QListWidget* rows() { return child<QListWidget>("hydraulicLibraryList"); }
  QPushButton* button(const char* name) { return child<QPushButton>(name); }
  QStringList rowTexts() {
    QStringList texts;
    for (int i = 0; i < rows()->count(); ++i) {
      texts << rows()->item(i)->text();
    }
    return texts;
  }
  void selectRow(int row) {
    const QRect rect = rows()->visualItemRect(rows()->item(row));
    QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, rect.center());
  }
  std::string operations() const { return operationsOf(log->frames).join(QLatin1Char(' ')).toStdString(); }

  // Opens the entry dialog with button, types into it and presses Save; act then sees the
  // dialog after Save (still open when the save was refused) and must end it.
  void runDialog(QPushButton* opener, const QString& id, const QStringList& dataLines,
                 const std::function<void(QDialog*)>& after) {
    whenModal<QDialog>(QStringLiteral("hydraulicLibraryItemDialog"), [=](QDialog* dialog) {
      auto* idEdit = dialog->findChild<QLineEdit*>(QStringLiteral("hydraulicLibraryItemId"));
      auto* dataEdit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData"));
      if (!id.isNull()) {
        idEdit->clear();
        QTest::keyClicks(idEdit, id);
      }
      if (!dataLines.isEmpty()) {
        dataEdit->clear();
        typeLines(dataEdit, dataLines);
      }
      QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Save), Qt::LeftButton);
      after(dialog);
      if (dialog->isVisible()) {
        dialog->reject();  // refused: the test goes on and reports it
      }
    });
    QTest::mouseClick(opener, Qt::LeftButton);
  }

  HydraulicData data;
  velto::test::SampleNetwork sample;
  std::unique_ptr<HydraulicLibrariesWidget> page;
  std::unique_ptr<velto::test::SignalLog> log;
};

TEST_F(LibrariesPage, ListsACollectionByIdAndKeepsTheSelectionByUuid) {
  HydraulicData empty;
  HydraulicLibrariesWidget fresh(&empty, nullptr);
  auto* freshCollection = fresh.findChild<QComboBox*>(QStringLiteral("hydraulicLibraryCollection"));
  EXPECT_EQ(freshCollection->count(), 8);
  EXPECT_EQ(freshCollection->currentText(), QStringLiteral("Pipe materials"));
  EXPECT_EQ(fresh.findChild<QListWidget*>()->count(), 0);
  EXPECT_FALSE(fresh.findChild<QPushButton*>(QStringLiteral("hydraulicLibraryEdit"))->isEnabled());
  EXPECT_FALSE(fresh.findChild<QPushButton*>(QStringLiteral("hydraulicLibraryDelete"))->isEnabled());

  // Two patterns with one ID, as a network read from elsewhere may hold them (the page's own Save
  // refuses the second), are two rows told apart by their UUIDs.
  NetworkHydraulic twins = data.networkHydraulic();
  const QUuid twin = QUuid::createUuid();
  twins.patterns_time.append({QStringLiteral("PAT"), twin, {2.0}, {}});
  data.replaceNetworkHydraulic(twins, {});
  collection()->setCurrentIndex(HydraulicLibrariesWidget::TimePatterns);
  EXPECT_EQ(rowTexts(), (QStringList{QStringLiteral("PAT"), QStringLiteral("PAT")}));
  EXPECT_EQ(rows()->item(0)->toolTip(), sample.pattern.toString(QUuid::WithoutBraces));
  EXPECT_EQ(rows()->item(1)->toolTip(), twin.toString(QUuid::WithoutBraces));
  EXPECT_FALSE(button("hydraulicLibraryEdit")->isEnabled());
  selectRow(1);
  EXPECT_EQ(page->selectedUuid(), twin);
  EXPECT_TRUE(button("hydraulicLibraryEdit")->isEnabled());
  EXPECT_TRUE(button("hydraulicLibraryDelete")->isEnabled());

  // The same network loaded again keeps the entry; another collection keeps none.
  NetworkHydraulic same = data.networkHydraulic();
  data.replaceNetworkHydraulic(same, {});
  EXPECT_EQ(page->selectedUuid(), twin);
  collection()->setCurrentIndex(HydraulicLibrariesWidget::GenericCurves);
  EXPECT_EQ(rowTexts(), QStringList{QStringLiteral("G")});
  EXPECT_TRUE(page->selectedUuid().isNull());
  EXPECT_FALSE(button("hydraulicLibraryDelete")->isEnabled());
  EXPECT_TRUE(log->frames.isEmpty());
}

TEST_F(LibrariesPage, EachSavedNewEntryIsOneCapturedCreateListedLastAndSelected) {
  struct SaveCase {
    int collection;
    QStringList lines;
    const char* operation;
    QString edited;  // the saved entry's data text
  };
  const QList<SaveCase> cases{
      {0,
       {QStringLiteral("5, 130 - -"), QStringLiteral("10;120;0.2;-")},
       "hydraulic.library.pipe_materials.create",
       QStringLiteral("5, 130, -, -\n10, 120, 0.20000000000000001, -")},
      {0, {}, "hydraulic.library.pipe_materials.create", QString()},
      {1,
       {QStringLiteral("1"), QString(), QStringLiteral("0.5"), QStringLiteral("-0.5")},
       "hydraulic.library.patterns_time.create",
       QStringLiteral("1\n0.5\n-0.5")},
      {2,
       {QStringLiteral("0 0"), QStringLiteral("2 50")},
       "hydraulic.library.curves_tank_volume.create",
       QStringLiteral("0, 0\n2, 50")},
      {3, {QStringLiteral("1;2")}, "hydraulic.library.curves_pump_head.create", QStringLiteral("1, 2")},
      {4,
       {QStringLiteral("10 75")},
       "hydraulic.library.curves_pump_efficiency.create",
       QStringLiteral("10, 75")},
      {5,
       {QStringLiteral("1 0.5")},
       "hydraulic.library.curves_valve_headloss.create",
       QStringLiteral("1, 0.5")},
      {6,
       {QStringLiteral("0 0"), QStringLiteral("100 100")},
       "hydraulic.library.curves_valve_characteristic.create",
       QStringLiteral("0, 0\n100, 100")},
      {7,
       {QStringLiteral("-3 -4"), QStringLiteral("5 -6")},
       "hydraulic.library.curves_generic.create",
       QStringLiteral("-3, -4\n5, -6")},
  };
  // Every entry an ID of its own: the curve kinds share one name space in a run.
  int made = 0;
  for (const SaveCase& c : cases) {
    SCOPED_TRACE(c.operation);
    collection()->setCurrentIndex(c.collection);
    log->clear();
    const int before = rows()->count();
    bool closed = false;
    ++made;
    runDialog(button("hydraulicLibraryAdd"), QStringLiteral("  NEW%1 ").arg(made), c.lines,
              [&closed](QDialog* dialog) { closed = !dialog->isVisible(); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(operations(), std::string(c.operation));
    ASSERT_EQ(rows()->count(), before + 1);
    EXPECT_EQ(rows()->currentRow(), before);
    EXPECT_EQ(rows()->item(before)->text(), QStringLiteral("NEW%1").arg(made));  // trimmed
    // Reopened, the saved entry shows the same data text.
    QString shown;
    runDialog(button("hydraulicLibraryEdit"), QString(), {}, [&shown](QDialog* dialog) {
      shown = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData"))->toPlainText();
    });
    EXPECT_EQ(shown, c.edited);
    EXPECT_EQ(operations(), std::string(c.operation));  // an unchanged save records nothing
  }
}

TEST_F(LibrariesPage, TheFreeTextIsSavedAsTypedAndTheIdTrimmed) {
  for (const int index :
       {int(HydraulicLibrariesWidget::PipeMaterials), int(HydraulicLibrariesWidget::GenericCurves)}) {
    SCOPED_TRACE(index);
    collection()->setCurrentIndex(index);
    QString label;
    whenModal<QDialog>(QStringLiteral("hydraulicLibraryItemDialog"), [&label, index](QDialog* dialog) {
      // A blank inside an ID is not one the run takes: the curve's ID has none.
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("hydraulicLibraryItemId")),
                       QStringLiteral(" A_B "));
      if (index == HydraulicLibrariesWidget::GenericCurves) {
        typeLines(dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData")),
                  {QStringLiteral("0 1")});  // a curve without points no run takes
      }
      auto* text = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemText"));
      label = qobject_cast<QLabel*>(dialog->findChild<QFormLayout*>()->labelForField(text))->text();
      typeLines(text, {QStringLiteral("  two"), QStringLiteral("lines  ")});
      QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Save), Qt::LeftButton);
    });
    QTest::mouseClick(button("hydraulicLibraryAdd"), Qt::LeftButton);
    const NetworkHydraulic& network = data.networkHydraulic();
    if (index == HydraulicLibrariesWidget::PipeMaterials) {
      EXPECT_EQ(label, QStringLiteral("Description:"));
      EXPECT_EQ(network.pipe_materials.last().id, QStringLiteral("A_B"));
      EXPECT_EQ(network.pipe_materials.last().description, QStringLiteral("  two\nlines  "));
    } else {
      EXPECT_EQ(label, QStringLiteral("Comment:"));
      EXPECT_EQ(network.curves_generic.last().id, QStringLiteral("A_B"));
      EXPECT_EQ(network.curves_generic.last().comment, QStringLiteral("  two\nlines  "));
    }
  }
  EXPECT_EQ(operations(), "hydraulic.library.pipe_materials.create hydraulic.library.curves_generic.create");
}

TEST_F(LibrariesPage, RefusedTextsAndValuesWarnKeepTheDialogAndCaptureNothing) {
  struct RefusedCase {
    int collection;
    QString id;
    QStringList lines;
    QString title;
    QString textPart;  // the warning's text contains it
  };
  const QString cannot = QStringLiteral("Cannot save library item");
  const QList<RefusedCase> cases{
      {1,
       QStringLiteral("   "),
       {QStringLiteral("1")},
       QStringLiteral("Invalid ID"),
       QStringLiteral("The library item ID cannot be empty.")},
      {0,
       QStringLiteral("M"),
       {QStringLiteral("5 130")},
       cannot,
       QStringLiteral("Material row 1 needs age, HW, DW, CM (use - for unset).")},
      {0,
       QStringLiteral("M"),
       {QStringLiteral("0 1 1 1"), QString(), QStringLiteral("x")},
       cannot,
       QStringLiteral("Material row 2 needs")},
      {0,
       QStringLiteral("M"),
       {QStringLiteral("0 -5 - -")},
       cannot,
       QStringLiteral("Invalid roughness in row 1, column 2.")},
      {1,
       QStringLiteral("P"),
       {QStringLiteral("1, 2")},
       cannot,
       QStringLiteral("Invalid multiplier on row 1.")},
      {3,
       QStringLiteral("C"),
       {QStringLiteral("1 2 3")},
       cannot,
       QStringLiteral("Point row 1 needs two finite numbers.")},
      // Read by the grammar but refused by the model's value rules.
      {0, QStringLiteral("M"), {QStringLiteral("0 0 0 0")}, cannot, QStringLiteral("|Row 1, column 2: ")},
      {0,
       QStringLiteral("M"),
       {QStringLiteral("0 1 1 1"), QStringLiteral("0 - 1 -")},
       cannot,
       QStringLiteral("|Row 2: ages must strictly increase")},
      {0, QStringLiteral("M"), {QStringLiteral("0 - - 0")}, cannot, QStringLiteral("|Row 1, column 4: ")},
      {3,
       QStringLiteral("C"),
       {QStringLiteral("10 5"), QStringLiteral("5 8")},
       cannot,
       QStringLiteral("|Row 2: curve x values must strictly increase")},
      {4, QStringLiteral("E"), {QStringLiteral("10 101")}, cannot, QStringLiteral("|Row 1, column 2: ")},
      {2,
       QStringLiteral("V"),
       {QStringLiteral("0 10"), QStringLiteral("1 5")},
       cannot,
       QStringLiteral("|Row 2: tank volume must not decrease with level")},
      // Read and within the value rules, but an ID the run's name space already holds: the
      // sample's pattern and its head curve, whose name space every curve kind shares.
      {1,
       QStringLiteral("PAT"),
       {QStringLiteral("1")},
       cannot,
       QStringLiteral("|Time pattern ID is duplicated in the EPANET pattern namespace\nDuplicate ID: PAT")},
      {7,
       QStringLiteral("HC"),
       {},
       cannot,
       QStringLiteral("|Generic curve ID is duplicated in the EPANET curve namespace\nDuplicate ID: HC")},
      // Within the value rules, but what the run's builder refuses: an ID the toolkit does not
      // take, and points its curve kind does not allow.
      {1,
       QStringLiteral("P 2"),
       {QStringLiteral("1")},
       cannot,
       QStringLiteral(
           "|Time pattern ID is not a valid EPANET ID\nAn ID has 1 to 31 bytes and no spaces, tabs, "
           "double quotes or semicolons\nInvalid ID: P 2")},
      {1,
       QString(40, QLatin1Char('P')),
       {QStringLiteral("1")},
       cannot,
       QStringLiteral("|Time pattern ID is not a valid EPANET ID\n")},
      {3,
       QStringLiteral("C2"),
       {QStringLiteral("100 90"), QStringLiteral("200 95")},
       cannot,
       QStringLiteral("|Pump curve heads must decrease")},
      {2,
       QStringLiteral("V2"),
       {QStringLiteral("0 10"), QStringLiteral("1 10")},
       cannot,
       QStringLiteral("|Tank volume curve volumes must increase")},
  };
  const QByteArray before = velto::test::networkImage(data.networkHydraulic());
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.textPart.toStdString());
    collection()->setCurrentIndex(c.collection);
    QStringList warnings;
    bool stayedOpen = false;
    QString keptText;
    whenModal<QDialog>(QStringLiteral("hydraulicLibraryItemDialog"), [&](QDialog* dialog) {
      QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("hydraulicLibraryItemId")), c.id);
      auto* dataEdit = dialog->findChild<QPlainTextEdit*>(QStringLiteral("hydraulicLibraryItemData"));
      typeLines(dataEdit, c.lines);
      answerMessage(&warnings);
      QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Save), Qt::LeftButton);
      stayedOpen = dialog->isVisible();
      keptText = dataEdit->toPlainText();
      QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    QTest::mouseClick(button("hydraulicLibraryAdd"), Qt::LeftButton);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(c.title + QLatin1Char('|'))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(c.textPart)) << warnings[0].toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(keptText, c.lines.join(QLatin1Char('\n')));
  }
  EXPECT_TRUE(log->frames.isEmpty());
  EXPECT_EQ(velto::test::networkImage(data.networkHydraulic()), before);
}

TEST_F(LibrariesPage, EditsRecordAnUpdateOnlyForAChangeAndRefuseAVanishedEntry) {
  collection()->setCurrentIndex(HydraulicLibrariesWidget::TimePatterns);
  selectRow(0);
  runDialog(button("hydraulicLibraryEdit"), QString(), {}, [](QDialog*) {});
  EXPECT_EQ(operations(), "");
  EXPECT_EQ(page->selectedUuid(), sample.pattern);

  runDialog(button("hydraulicLibraryEdit"), QStringLiteral("PAT"),
            {QStringLiteral("1"), QStringLiteral("0.25")}, [](QDialog*) {});
  EXPECT_EQ(operations(), "hydraulic.library.patterns_time.update");
  EXPECT_EQ(data.networkHydraulic().patterns_time[0].multipliers, (QList<double>{1.0, 0.25}));

  // The entry removed by another road while its dialog is open.
  log->clear();
  QStringList warnings;
  bool stayedOpen = false;
  whenModal<QDialog>(QStringLiteral("hydraulicLibraryItemDialog"), [&](QDialog* dialog) {
    data.setLogicalEditCaptureEnabled(false);
    ASSERT_TRUE(data.removePatternTime(sample.pattern));
    answerMessage(&warnings);
    QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Save), Qt::LeftButton);
    stayedOpen = dialog->isVisible();
    dialog->reject();
  });
  QTest::mouseClick(button("hydraulicLibraryEdit"), Qt::LeftButton);
  EXPECT_EQ(warnings,
            QStringList{QStringLiteral("Cannot save library item|The network rejected this edit.")});
  EXPECT_TRUE(stayedOpen);
}

// Three head points run as a power curve only from zero flow, else point by point: the pump's
// definition must say which, and Save refuses exactly what the run would.
TEST_F(LibrariesPage, SavesThreeHeadPointsOnlyAsThePumpUsingThemRunsThem) {
  using Def = velto::model::HydraulicLinkPumpDefinitionType;
  const QStringList fromZero{QStringLiteral("0 300"), QStringLiteral("1500 250"), QStringLiteral("2500 120")};
  const QStringList fromAbove{QStringLiteral("500 300"), QStringLiteral("1500 250"),
                              QStringLiteral("2500 120")};
  struct Case {
    Def definition;
    QStringList lines;
    QString refusal;  // empty: saved
  };
  const QList<Case> cases{
      {Def::ThreePointCurve, fromAbove, QStringLiteral("Three-point pump curve must start at zero flow")},
      {Def::ThreePointCurve, fromZero, {}},
      {Def::MultiPointCurve, fromZero,
       QStringLiteral("Multi-point pump definition requires two or at least four head-curve points, or three "
                      "from a flow above zero")},
      {Def::MultiPointCurve, fromAbove, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.join(QLatin1Char(',')).toStdString() + " for " + std::to_string(int(c.definition)));
    // The sample's pump on its head curve, which holds points its definition runs.
    NetworkHydraulic network = data.networkHydraulic();
    network.links_pumps[0].definition_type = c.definition;
    network.links_pumps[0].head_curve_uuid = sample.pumpHeadCurve;
    network.curves_pump_head[0].points =
        c.definition == Def::ThreePointCurve
            ? QList<velto::model::HydraulicCurvePumpHeadPoint>{{0, 40}, {10, 30}, {20, 10}}
            : QList<velto::model::HydraulicCurvePumpHeadPoint>{{10, 30}, {20, 10}};
    data.replaceNetworkHydraulic(network, {});
    data.setLogicalEditCaptureEnabled(true);
    log->clear();
    const QByteArray before = velto::test::networkImage(data.networkHydraulic());
    collection()->setCurrentIndex(HydraulicLibrariesWidget::PumpHeadCurves);
    selectRow(0);
    QStringList warnings;
    if (!c.refusal.isEmpty()) {
      answerMessage(&warnings);
    }
    bool stayedOpen = false;
    runDialog(button("hydraulicLibraryEdit"), QString(), c.lines,
              [&stayedOpen](QDialog* dialog) { stayedOpen = dialog->isVisible(); });
    if (c.refusal.isEmpty()) {
      EXPECT_EQ(operations(), "hydraulic.library.curves_pump_head.update");
      EXPECT_FALSE(stayedOpen);
      EXPECT_EQ(data.networkHydraulic().curves_pump_head[0].points.size(), 3);
    } else {
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Cannot save library item|")))
          << warnings[0].toStdString();
      EXPECT_TRUE(warnings[0].contains(c.refusal)) << warnings[0].toStdString();
      EXPECT_TRUE(stayedOpen);
      EXPECT_EQ(operations(), "");
      EXPECT_EQ(velto::test::networkImage(data.networkHydraulic()), before);
    }
  }
  // A curve no pump uses yet saves either way: the toolkit runs both.
  log->clear();
  runDialog(button("hydraulicLibraryAdd"), QStringLiteral("FREE"), fromAbove, [](QDialog*) {});
  EXPECT_EQ(operations(), "hydraulic.library.curves_pump_head.create");
}

TEST_F(LibrariesPage, DeletesReferencedEntriesNeverAndOthersAsOneCapturedDelete) {
  // References: the material by a pipe, a pattern by a demand, another by a pump's prices, the
  // head curve by the pump.
  NetworkHydraulic network = data.networkHydraulic();
  network.links_pipes[0].material_uuid = sample.material;
  network.nodes_junctions[1].demands[0].pattern_uuid = sample.pattern;
  network.patterns_time.append({QStringLiteral("PRICE"), velto::model::createUuidV7(), {1.0}, {}});
  network.links_pumps[0].price_pattern_uuid = network.patterns_time.last().uuid;
  network.links_pumps[0].head_curve_uuid = sample.pumpHeadCurve;
  data.replaceNetworkHydraulic(network, {});
  data.setLogicalEditCaptureEnabled(true);  // a loaded network starts without capture
  const QByteArray before = velto::test::networkImage(data.networkHydraulic());

  struct DeleteCase {
    int collection;
    int row;
  };
  for (const DeleteCase c : {DeleteCase{0, 0}, DeleteCase{1, 0}, DeleteCase{1, 1}, DeleteCase{3, 0}}) {
    SCOPED_TRACE(c.collection * 10 + c.row);
    collection()->setCurrentIndex(c.collection);
    selectRow(c.row);
    const QUuid selected = page->selectedUuid();
    QStringList messages;
    whenModal<QMessageBox>({}, [&messages](QMessageBox* box) {
      messages.append(box->windowTitle() + QLatin1Char('|') + box->text());
      answerMessage(&messages);  // the warning that follows
      QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(button("hydraulicLibraryDelete"), Qt::LeftButton);
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("Delete library item|Delete the selected library entry? Referenced "
                                          "entries cannot be deleted."),
                           QStringLiteral("Cannot delete library item|The entry is still referenced or its "
                                          "UUID is invalid.")}));
    EXPECT_EQ(page->selectedUuid(), selected);
  }
  EXPECT_TRUE(log->frames.isEmpty());
  EXPECT_EQ(velto::test::networkImage(data.networkHydraulic()), before);

  // Declined or closed, the question deletes nothing; Yes deletes one free entry.
  collection()->setCurrentIndex(HydraulicLibrariesWidget::GenericCurves);
  selectRow(0);
  QStringList asked;
  answerMessage(&asked, QMessageBox::No);
  QTest::mouseClick(button("hydraulicLibraryDelete"), Qt::LeftButton);
  whenModal<QMessageBox>({}, [&asked](QMessageBox* box) {
    asked << box->windowTitle();
    box->close();
  });
  QTest::mouseClick(button("hydraulicLibraryDelete"), Qt::LeftButton);
  EXPECT_EQ(asked.size(), 2);
  EXPECT_EQ(rows()->count(), 1);
  EXPECT_EQ(operations(), "");
  EXPECT_EQ(page->selectedUuid(), sample.genericCurve);
  answerMessage(&asked, QMessageBox::Yes);
  QTest::mouseClick(button("hydraulicLibraryDelete"), Qt::LeftButton);
  EXPECT_EQ(operations(), "hydraulic.library.curves_generic.delete");
  EXPECT_EQ(rows()->count(), 0);
  EXPECT_TRUE(page->selectedUuid().isNull());
  EXPECT_FALSE(button("hydraulicLibraryEdit")->isEnabled());
}

}  // namespace

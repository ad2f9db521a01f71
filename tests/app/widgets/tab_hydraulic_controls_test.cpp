// The "Controls & Map Labels" page and its rule, premise, action and label dialogs over a real
// network model, driven with real input: one captured edit per save or delete with its operation
// name, the dialogs' checks (the model's value rules among them), and a refused save reopening its
// dialog on the user's values.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/tab_hydraulic_controls_widget.h>
#include <velto/model/model_codec.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "qt_printers.h"

#include <gtest/gtest.h>

#include "hydraulic_data_test_support.h"
#include "library_editors_test_support.h"

namespace {

using namespace velto::app;
using velto::model::HydraulicControlRule;
using velto::model::HydraulicControlRuleAction;
using velto::model::HydraulicControlRulePremise;
using velto::model::HydraulicMapLabel;
using velto::model::NetworkHydraulic;
using velto::test::answerMessage;
using velto::test::dialogButton;
using velto::test::operationsOf;
using velto::test::whenModal;

// Moves a combo box to index with the arrow keys, as a user would.
void chooseWithKeys(QComboBox* box, int index) {
  box->setFocus();
  // Each loop ends only when the index is reached, so it must be an entry the arrow keys can get
  // to. A -1 from itemOf() is not one, which means the wanted entry has to exist.
  while (box->currentIndex() < index) {
    QTest::keyClick(box, Qt::Key_Down);
  }
  while (box->currentIndex() > index) {
    QTest::keyClick(box, Qt::Key_Up);
  }
}

// Finds an entry by the UUID in its user data, or gives -1. An entry without a UUID reads as the
// null one.
int itemOf(QComboBox* box, const QUuid& uuid) {
  for (int i = 0; i < box->count(); ++i) {
    if (box->itemData(i, Qt::UserRole).toUuid() == uuid) {
      return i;
    }
  }
  return -1;
}

// The old text is deleted before typing, so passing an empty text leaves the field empty. The rest
// arrives as key presses, subject to whatever the field lets a user type.
void typeInto(QLineEdit* edit, const QString& text) {
  edit->selectAll();
  QTest::keyClick(edit, Qt::Key_Delete);
  QTest::keyClicks(edit, text);
}

template <typename T>
T* named(QWidget* root, const char* name) {
  // Searches the whole subtree by object name and type together, so a widget of another type under
  // the same name is a miss too. The failure gives the name before null is returned.
  auto* found = root->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(found, nullptr) << name;
  return found;
}

void clickSave(QDialog* dialog) {
  // Save can bring up a message box or another modal dialog. Whatever has to answer that one must
  // be registered before this call.
  QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Save), Qt::LeftButton);
}
void clickCancel(QDialog* dialog) {
  QTest::mouseClick(dialogButton(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
}

// For buttons identified by their caption; the first exact match in the subtree is taken.
QPushButton* captioned(QWidget* root, const QString& text) {
  for (QPushButton* button : root->findChildren<QPushButton*>()) {
    if (button->text() == text) {
      return button;
    }
  }
  ADD_FAILURE() << "no button " << text.toStdString();
  return nullptr;
}

// Holds a sample network, the page over it and a log of captured edits. The dialogs are modal and
// block the click that opens them, so a test registers a handler with whenModal() first and clicks
// afterwards; the handler then works inside the dialog and has to close it. Code written inside a
// handler thus runs later than the lines that follow its registration.
class ControlsPage : public ::testing::Test {
protected:
  void SetUp() override {
    // The sample is built before capture is switched on, and the log is created last, so the log
    // starts without the edits that set up the network.
    sample = velto::test::buildSampleNetwork(data);
    data.setLogicalEditCaptureEnabled(true);
    page = std::make_unique<HydraulicControlsWidget>(&data, nullptr);
    page->resize(700, 500);
    page->show();
    // The platform's own show events come before the test acts.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    QTest::qWait(20);
    log = std::make_unique<velto::test::SignalLog>(data);
  }
  // Drops handlers still waiting for a dialog that did not open, so that they cannot act on a
  // dialog of the next test.
  void TearDown() override { velto::test::cancelModalWaits(); }
  QComboBox* collection() { return named<QComboBox>(page.get(), "hydraulicControlsCollection"); }
  QListWidget* rows() { return named<QListWidget>(page.get(), "hydraulicControlsList"); }
  QPushButton* button(const char* name) { return named<QPushButton>(page.get(), name); }
  void selectRow(int row) {
    // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not to
    // the list. The row must exist and be scrolled into view.
    QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {},
                      rows()->visualItemRect(rows()->item(row)).center());
  }
  // Joins the captured operation names in order with blanks. One comparison then checks which
  // edits were made, how many and in what order, and an empty string means none.
  std::string operations() const { return operationsOf(log->frames).join(QLatin1Char(' ')).toStdString(); }

  // Declared first and so destroyed last: the page and the log both refer to it.
  HydraulicData data;
  velto::test::SampleNetwork sample;
  std::unique_ptr<HydraulicControlsWidget> page;
  std::unique_ptr<velto::test::SignalLog> log;
};

TEST_F(ControlsPage, ListsRulesAndLabelsByIdWithTheirTooltips) {
  // A page without entries starts on the rules, with Edit and Delete disabled because there is no
  // current row.
  HydraulicData empty;
  HydraulicControlsWidget fresh(&empty, nullptr);
  EXPECT_EQ(fresh.findChild<QComboBox*>()->currentText(), QStringLiteral("Rule controls"));
  EXPECT_EQ(fresh.findChild<QListWidget*>()->count(), 0);
  EXPECT_FALSE(fresh.findChild<QPushButton*>(QStringLiteral("hydraulicControlsEdit"))->isEnabled());
  EXPECT_FALSE(fresh.findChild<QPushButton*>(QStringLiteral("hydraulicControlsDelete"))->isEnabled());

  ASSERT_EQ(rows()->count(), 1);
  EXPECT_EQ(rows()->item(0)->text(), QStringLiteral("R1"));
  EXPECT_EQ(rows()->item(0)->toolTip(), sample.rule.toString(QUuid::WithoutBraces));
  selectRow(0);
  EXPECT_TRUE(button("hydraulicControlsEdit")->isEnabled());
  // Changing the collection drops the current row, even though the new list has a row at the same
  // position.
  chooseWithKeys(collection(), HydraulicControlsWidget::MapLabels);
  ASSERT_EQ(rows()->count(), 1);
  // The tooltip of a label has its text on the first line and the UUID on the second, while a rule
  // shows the UUID alone.
  EXPECT_EQ(rows()->item(0)->toolTip(),
            QStringLiteral("Tank\n") + sample.label.toString(QUuid::WithoutBraces));
  EXPECT_TRUE(page->selectedUuid().isNull());
  EXPECT_FALSE(button("hydraulicControlsDelete")->isEnabled());
  selectRow(0);
  // Even an identical network counts as newly loaded, so the selection must not survive the
  // replacement.
  NetworkHydraulic same = data.networkHydraulic();
  data.replaceNetworkHydraulic(same, {});
  EXPECT_TRUE(page->selectedUuid().isNull());  // a loaded network starts without a current row
}

TEST_F(ControlsPage, ARuleBuiltThroughItsDialogsIsOneCapturedCreateAndItsDeleteOneDelete) {
  QStringList warnings;
  QStringList premiseStart;
  // Nothing in here runs until the Add button is clicked further down. The handlers for the
  // premise and the action are nested because their dialogs open while the rule dialog is still
  // executing.
  whenModal<QDialog>(QStringLiteral("ruleDialog"), [&](QDialog* rule) {
    // The blanks around the id and the priority are trimmed: the rule is saved as "HIGH_TANK" with
    // priority 2.5.
    typeInto(named<QLineEdit>(rule, "ruleId"), QStringLiteral("  HIGH_TANK "));
    typeInto(named<QLineEdit>(rule, "rulePriority"), QStringLiteral(" 2.5 "));
    // Save at once: incomplete, whatever the priority holds.
    answerMessage(&warnings);
    clickSave(rule);
    whenModal<QDialog>(QStringLiteral("rulePremiseDialog"), [&](QDialog* premise) {
      for (QComboBox* box : premise->findChildren<QComboBox*>()) {
        // Collects the initial state of a new premise: the text of every box in child order, then
        // the number of line edits. An edit that is not empty, or lacks the "Unset" placeholder,
        // adds an entry and so breaks the comparison below.
        premiseStart << box->currentText();
      }
      premiseStart << QString::number(premise->findChildren<QLineEdit*>().size());
      for (QLineEdit* edit : premise->findChildren<QLineEdit*>()) {
        if (!edit->text().isEmpty() || edit->placeholderText() != QStringLiteral("Unset")) {
          premiseStart << QStringLiteral("filled ") + edit->objectName();
        }
      }
      answerMessage(&warnings);
      // No object is chosen yet, so this Save is refused. The dialog stays open, and the same
      // handler goes on to fill it in.
      clickSave(premise);
      auto* object = named<QComboBox>(premise, "premiseObjectUuid");
      chooseWithKeys(object, itemOf(object, sample.tank));
      chooseWithKeys(named<QComboBox>(premise, "premiseVariable"), 3);  // Level
      // This field is the water level that the Level variable reads. The exponent form is
      // accepted, and 1e1 is saved as 10.
      typeInto(named<QLineEdit>(premise, "premiseNumber2"), QStringLiteral("1e1"));
      clickSave(premise);
    });
    QTest::mouseClick(captioned(rule, QStringLiteral("+ Premise")), Qt::LeftButton);
    whenModal<QDialog>(QStringLiteral("ruleActionDialog"), [&](QDialog* action) {
      answerMessage(&warnings);
      // The same pattern for the action: refused without a link, then completed in the open
      // dialog.
      clickSave(action);
      auto* link = named<QComboBox>(action, "actionLink");
      chooseWithKeys(link, itemOf(link, sample.pipe12));
      // Entry 2 is Closed, as the saved action shows.
      chooseWithKeys(named<QComboBox>(action, "actionStatus"), 2);
      clickSave(action);
    });
    QTest::mouseClick(captioned(rule, QStringLiteral("+ Action")), Qt::LeftButton);
    // The second Save of the rule succeeds because it now has one premise and one THEN action.
    clickSave(rule);
  });
  QTest::mouseClick(button("hydraulicControlsAdd"), Qt::LeftButton);

  EXPECT_EQ(premiseStart, (QStringList{QStringLiteral("IF"), QStringLiteral("Node"), QStringLiteral("(none)"),
                                       QStringLiteral("Pressure"), QStringLiteral(">"),
                                       QStringLiteral("(unset)"), QStringLiteral("15")}));
  // Each message is recorded as its title, a bar and its text. The order shows that the check of
  // the rule came before those of its parts.
  EXPECT_EQ(warnings,
            (QStringList{
                QStringLiteral("Incomplete rule|A rule needs at least one premise and one THEN action."),
                QStringLiteral("Invalid premise|Select an existing node or link."),
                QStringLiteral("Invalid action|Select a valid link and enter finite setting values."),
            }));
  // Saving the premise and the action changes only the rule being edited, so the network sees a
  // single create.
  EXPECT_EQ(operations(), "hydraulic.controls.rules.create");
  ASSERT_EQ(rows()->count(), 2);
  // The new rule is appended and becomes the current row, which lets the Edit clicks below act on
  // it without a selection.
  EXPECT_EQ(rows()->currentRow(), 1);
  const HydraulicControlRule saved = data.networkHydraulic().controls_rules.last();
  EXPECT_EQ(saved.id, QStringLiteral("HIGH_TANK"));
  EXPECT_EQ(saved.priority, 2.5);
  ASSERT_EQ(saved.premises.size(), 1);
  EXPECT_EQ(saved.premises[0].object_uuid, sample.tank);
  EXPECT_EQ(saved.premises[0].water_level_m, 10.0);
  ASSERT_EQ(saved.actions_then.size(), 1);
  EXPECT_EQ(saved.actions_then[0].link_uuid, sample.pipe12);
  EXPECT_EQ(saved.actions_then[0].status, velto::model::HydraulicControlRuleStatus::Closed);
  EXPECT_TRUE(saved.actions_else.isEmpty());

  // Saved unchanged: no edit, the row stays current, no message.
  whenModal<QDialog>(QStringLiteral("ruleDialog"), [](QDialog* rule) { clickSave(rule); });
  QTest::mouseClick(button("hydraulicControlsEdit"), Qt::LeftButton);
  EXPECT_EQ(operations(), "hydraulic.controls.rules.create");
  EXPECT_EQ(rows()->currentRow(), 1);

  // Disabled and saved: one update.
  whenModal<QDialog>(QStringLiteral("ruleDialog"), [](QDialog* rule) {
    auto* enabled = named<QCheckBox>(rule, "ruleEnabled");
    enabled->setFocus();
    // Space toggles the focused check box, which is checked in a new rule.
    QTest::keyClick(enabled, Qt::Key_Space);
    clickSave(rule);
  });
  QTest::mouseClick(button("hydraulicControlsEdit"), Qt::LeftButton);
  EXPECT_EQ(operations(), "hydraulic.controls.rules.create hydraulic.controls.rules.update");
  EXPECT_FALSE(data.networkHydraulic().controls_rules.last().enabled);

  QStringList asked;
  answerMessage(&asked, QMessageBox::Yes);
  QTest::mouseClick(button("hydraulicControlsDelete"), Qt::LeftButton);
  EXPECT_EQ(
      asked,
      QStringList{QStringLiteral("Delete hydraulic entity|Delete the selected entry from this network?")});
  EXPECT_EQ(
      operations(),
      "hydraulic.controls.rules.create hydraulic.controls.rules.update hydraulic.controls.rules.delete");
  EXPECT_EQ(rows()->count(), 1);
  // No other row takes over as current after a delete.
  EXPECT_EQ(rows()->currentRow(), -1);
}

TEST_F(ControlsPage, ARefusedLabelReopensItsDialogOnTheTypedValuesUntilTheNetworkTakesIt) {
  // A junction with nothing attached, created only to serve as an anchor that can be deleted
  // later.
  const QUuid lone = data.addJunction({0.004, 0.004, {}}, std::nullopt);
  chooseWithKeys(collection(), HydraulicControlsWidget::MapLabels);
  // Adding the junction was captured too; it is dropped here so that the log shows only what the
  // page does.
  log->clear();
  QStringList warnings;
  QStringList reopened;
  whenModal<QDialog>(QStringLiteral("mapLabelDialog"), [&](QDialog* label) {
    typeInto(named<QLineEdit>(label, "labelId"), QStringLiteral(" L2 "));
    typeInto(named<QLineEdit>(label, "labelText"), QStringLiteral(" Valve house "));
    typeInto(named<QLineEdit>(label, "labelLatitude"), QStringLiteral("90.5"));
    typeInto(named<QLineEdit>(label, "labelLongitude"), QStringLiteral("-180"));
    auto* anchor = named<QComboBox>(label, "labelAnchor");
    chooseWithKeys(anchor, itemOf(anchor, lone));
    answerMessage(&warnings);
    // 90.5 is refused inside the dialog, which stays open with the other fields as typed. The
    // longitude of -180 is a bound and is accepted.
    clickSave(label);  // latitude out of range
    typeInto(named<QLineEdit>(label, "labelLatitude"), QStringLiteral("90"));
    // The anchor disappears by another road before Save: the network refuses the label.
    data.setLogicalEditCaptureEnabled(false);
    // Capture is off around this deletion, so it does not appear among the operations of the page.
    ASSERT_TRUE(data.deleteJunction(lone));
    data.setLogicalEditCaptureEnabled(true);
    // Both handlers have to be in place before the last Save: the message about the refused edit
    // comes first, then the dialog opens again.
    answerMessage(&warnings);
    whenModal<QDialog>(QStringLiteral("mapLabelDialog"), [&](QDialog* again) {
      reopened << named<QLineEdit>(again, "labelId")->text() << named<QLineEdit>(again, "labelText")->text()
               << named<QLineEdit>(again, "labelLatitude")->text()
               << named<QLineEdit>(again, "labelLongitude")->text()
               << named<QComboBox>(again, "labelAnchor")->currentText();
      // Saved as it stands. The anchor has fallen back to "(none)", so the network now accepts the
      // label.
      clickSave(again);
    });
    clickSave(label);
  });
  QTest::mouseClick(button("hydraulicControlsAdd"), Qt::LeftButton);
  EXPECT_EQ(
      warnings,
      (QStringList{
          QStringLiteral("Invalid coordinates|Provide finite latitude [-90,90], longitude [-180,180], and "
                         "optional altitude."),
          QStringLiteral("Cannot save hydraulic edit|The edit was rejected. Check entity references, "
                         "coordinates and the active network.")}));
  // The typed values come back; the vanished anchor shows "(none)".
  EXPECT_EQ(reopened, (QStringList{QStringLiteral("L2"), QStringLiteral(" Valve house "),
                                   QStringLiteral("90"), QStringLiteral("-180"), QStringLiteral("(none)")}));
  // The refused attempt leaves no trace in the log; only the accepted one is captured.
  EXPECT_EQ(operations(), "hydraulic.map.labels.create");
  ASSERT_EQ(rows()->count(), 2);
  EXPECT_EQ(rows()->currentRow(), 1);
  const HydraulicMapLabel saved = data.networkHydraulic().map_labels.last();
  // The blanks around the text are kept, unlike those around the id, which came back as "L2".
  EXPECT_EQ(saved.text, QStringLiteral(" Valve house "));
  EXPECT_TRUE(saved.anchor_node_uuid.isNull());
  // An altitude left empty is saved as having no value, not as zero.
  EXPECT_FALSE(saved.coordinate_wgs84.altitude_m.has_value());

  QStringList asked;
  answerMessage(&asked, QMessageBox::Yes);
  QTest::mouseClick(button("hydraulicControlsDelete"), Qt::LeftButton);
  EXPECT_EQ(operations(), "hydraulic.map.labels.create hydraulic.map.labels.delete");
}

TEST_F(ControlsPage, DeletingAnEntryGoneMeanwhileWarnsAndEditingItDoesNothing) {
  // The row is selected before the rule is removed behind the page. It stays current, which is why
  // Delete can still ask its question below.
  selectRow(0);
  data.setLogicalEditCaptureEnabled(false);
  ASSERT_TRUE(data.removeRuleControl(sample.rule));
  data.setLogicalEditCaptureEnabled(true);
  bool opened = false;
  whenModal<QDialog>(QStringLiteral("ruleDialog"), [&opened](QDialog* rule) {
    opened = true;
    rule->reject();
  });
  QTest::mouseClick(button("hydraulicControlsEdit"), Qt::LeftButton);
  // Gives an unwanted dialog time to appear before the flag is read. The handler is cancelled
  // afterwards because it was never used.
  QTest::qWait(50);
  EXPECT_FALSE(opened);
  velto::test::cancelModalWaits();
  QStringList messages;
  // Answers two boxes in a row. The reply to the second one is registered before Yes is clicked,
  // since that click leads to the warning. Only the title of the question is recorded, but the
  // title and text of the warning.
  whenModal<QMessageBox>({}, [&messages](QMessageBox* box) {
    messages << box->windowTitle();
    answerMessage(&messages);
    QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
  });
  QTest::mouseClick(button("hydraulicControlsDelete"), Qt::LeftButton);
  EXPECT_EQ(messages,
            (QStringList{QStringLiteral("Delete hydraulic entity"),
                         QStringLiteral("Cannot delete|The entry could not be removed from the current "
                                        "network.")}));
  // A delete that found nothing must not be captured as an edit.
  EXPECT_EQ(operations(), "");
}

// Shares the set-up of the page tests, but most tests here call the control_editor functions
// directly with the page as parent. That lets them check the returned flag and the edited object
// without saving to the network.
class ControlDialogs : public ControlsPage {};

TEST_F(ControlDialogs, PremiseChecksReadersValueRulesAndRelistsTheObjects) {
  using Variable = velto::model::HydraulicControlRuleVariable;
  // One field to fill in and the warning expected from it. The premise starts as a pressure
  // premise on a junction unless the case names another variable.
  struct PremiseCase {
    const char* field;
    const char* text;
    QString warningPart;                     // empty: saved
    Variable variable = Variable::Pressure;  // of junction J2; Time is the system's
  };
  const QString numeric = QStringLiteral(
      "Numerical fields must contain finite numbers, and times must be non-negative integers.");
  // The first rows test parsing: a quantity accepts "1e3", but a time must be a plain whole
  // number, so the same text is refused there. Then come limits, such as 90000 s for a time of day
  // when a day has 86400. The last rows test that exactly the value read by the variable is filled
  // in: pressure with no value, pressure with a demand, and level with a pressure head.
  const QList<PremiseCase> cases{
      {"premiseNumber3", "1e3", {}},
      {"premiseNumber0", "inf", numeric},
      {"premiseNumber4", "nan", numeric},
      {"premiseNumber5", "word", numeric},
      {"premiseElapsedTime", "3600", {}, Variable::Time},
      {"premiseElapsedTime", "-5", numeric},
      {"premiseTime2", "3.5", numeric},
      {"premiseTime3", "1e3", numeric},
      // The value rules, by the row the user sees.
      {"premiseNumber2", "-1", QStringLiteral("|Water level (m): ")},
      {"premiseTime1", "90000", QStringLiteral("|Time of day (s): ")},
      {"premiseNumber5", "-2", QStringLiteral("|Power (kW): ")},
      // The run's own checks: the value its variable needs, named by the row it goes in, and one
      // value only.
      {"premiseNumber3", "", QStringLiteral("|Enter the value in \u201cPressure head (m)\u201d.")},
      {"premiseNumber0", "5",
       QStringLiteral("|The value belongs in \u201cPressure head (m)\u201d; \u201cDemand (m\u00b3/h)\u201d "
                      "does not apply here.")},
      {"premiseNumber3", "5",
       QStringLiteral("|The value belongs in \u201cWater level (m)\u201d; \u201cPressure head (m)\u201d "
                      "does not apply here."),
       Variable::Level},
  };
  for (const PremiseCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.text);
    HydraulicControlRulePremise premise;
    premise.variable = c.variable;
    // Time belongs to the system and takes no object; the other variables refer to the junction.
    if (c.variable == Variable::Time) {
      premise.object_type = velto::model::HydraulicControlRuleObject::System;
    } else {
      premise.object_uuid = sample.j2;
    }
    // The encoded bytes stand for the whole premise, so a change in any encoded field shows up in
    // the comparison after a refused save. The codec works on rules, hence the wrapper around the
    // premise.
    const QByteArray before =
        velto::model::ModelCodec<HydraulicControlRule>::encode({{}, {}, {premise}, {}, {}, 0, true});
    QStringList warnings;
    whenModal<QDialog>(QStringLiteral("rulePremiseDialog"), [&](QDialog* dialog) {
      typeInto(named<QLineEdit>(dialog, c.field), QString::fromLatin1(c.text));
      answerMessage(&warnings);
      clickSave(dialog);
      // A refused Save leaves the dialog open. It has to be cancelled here, or editPremise() below
      // would not return.
      if (dialog->isVisible()) {
        clickCancel(dialog);
      }
    });
    const bool saved = control_editor::editPremise(page.get(), data.networkHydraulic(), &premise);
    // A case that saves shows no message, so its answerMessage() is still waiting. It must not
    // carry over into the next case.
    velto::test::cancelModalWaits();
    if (c.warningPart.isEmpty()) {
      EXPECT_TRUE(saved);
      EXPECT_TRUE(warnings.isEmpty());
    } else {
      EXPECT_FALSE(saved);
      // One warning exactly: the first problem stops the save, and no further message follows it.
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Invalid premise|"))) << warnings[0].toStdString();
      EXPECT_TRUE(warnings[0].contains(c.warningPart)) << warnings[0].toStdString();
      EXPECT_FALSE(warnings[0].contains(QLatin1Char('['))) << warnings[0].toStdString();
      EXPECT_EQ(velto::model::ModelCodec<HydraulicControlRule>::encode({{}, {}, {premise}, {}, {}, 0, true}),
                before);
      // A warning after a dismissed message box would have been one more entry.
    }
    // The views compare the characters; comparing the two const char pointers would compare
    // addresses.
    if (QByteArrayView(c.text) == "1e3" && QByteArrayView(c.field) == "premiseNumber3") {
      EXPECT_EQ(premise.pressure_head_m, 1000.0);
    }
    // The case with "-5" uses the same field, so the check is limited to the one that was saved.
    if (QByteArrayView(c.field) == "premiseElapsedTime" && saved) {
      EXPECT_EQ(premise.elapsed_time_s, 3600u);
    }
  }

  // System disables the object box and saves no object; Link lists links; Node again reselects the
  // node the premise was opened with.
  HydraulicControlRulePremise premise;
  premise.object_uuid = sample.j2;
  QStringList seen;
  // Records what the object box shows after each change of type. The order of the steps matters,
  // because each entry depends on the selection made before it.
  whenModal<QDialog>(QStringLiteral("rulePremiseDialog"), [&](QDialog* dialog) {
    auto* type = named<QComboBox>(dialog, "premiseObject");
    auto* object = named<QComboBox>(dialog, "premiseObjectUuid");
    seen << object->currentText();
    // Chooses the tank before the type changes. When Node comes back the box shows J2 again, so
    // the reselection uses the object the premise was opened with and not the last choice.
    chooseWithKeys(object, itemOf(object, sample.tank));
    chooseWithKeys(type, 1);
    // Entry 1 is the first pipe, which shows that the list was replaced. The current entry is
    // "(none)", since a node cannot be selected among the links.
    seen << object->itemText(1) << object->currentText();
    chooseWithKeys(type, 2);
    seen << QString::number(object->isEnabled());
    chooseWithKeys(type, 0);
    seen << object->currentText() << QString::number(object->isEnabled());
    // The premise is finally saved as a system premise, so the junction it came with must be gone
    // from the result.
    chooseWithKeys(type, 2);
    chooseWithKeys(named<QComboBox>(dialog, "premiseVariable"), 9);  // Time, a system variable
    typeInto(named<QLineEdit>(dialog, "premiseElapsedTime"), QStringLiteral("60"));
    clickSave(dialog);
  });
  ASSERT_TRUE(control_editor::editPremise(page.get(), data.networkHydraulic(), &premise));
  const QString j2 = data.networkHydraulic().nodes_junctions[1].id;
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Junction: ") + j2,
                               QStringLiteral("Pipe: ") + data.networkHydraulic().links_pipes[0].id,
                               QStringLiteral("(none)"), QStringLiteral("0"),
                               QStringLiteral("Junction: ") + j2, QStringLiteral("1")}));
  EXPECT_EQ(premise.object_type, velto::model::HydraulicControlRuleObject::System);
  EXPECT_TRUE(premise.object_uuid.isNull());
}

TEST_F(ControlDialogs, ActionsSaveOnlyWithALinkAndFiniteSettings) {
  // The status is an index into the box: 0 leaves it unset and 2 is Closed. The setting is typed
  // into the pump speed field unless the case names another one.
  struct ActionCase {
    int status;
    const char* setting;
    bool saved;
    QString warningPart;
    const char* field = "actionSetting0";  // pump speed ratio
  };
  // An action holds either a status or one setting. Closed alone and a speed of 1.5 alone are
  // saved; neither of them and both together are refused. A setting is also refused when it is not
  // finite, is negative, or stands in a row that a pump does not use.
  const QList<ActionCase> cases{
      {2, "", true, {}},
      {0, "1.5", true, {}},
      {0, "inf", false, QStringLiteral("Select a valid link and enter finite setting values.")},
      {0, "-1", false, QStringLiteral("|Pump speed ratio: ")},
      // The run's own check: a status or a setting, one of them.
      {0, "", false,
       QStringLiteral("|A control-rule action must define exactly one status or quantity-specific setting")},
      {2, "1.5", false,
       QStringLiteral("|A control-rule action must define exactly one status or quantity-specific setting")},
      // One setting, in a row the pump does not read: the row it reads is named.
      {0, "30", false,
       QStringLiteral(
           "|The value belongs in \u201cPump speed ratio\u201d; \u201cValve pressure head (m)\u201d "
           "does not apply here."),
       "actionSetting1"},
  };
  for (const ActionCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.setting);
    HydraulicControlRuleAction action{sample.pump, {}, {}};
    QStringList warnings;
    whenModal<QDialog>(QStringLiteral("ruleActionDialog"), [&](QDialog* dialog) {
      chooseWithKeys(named<QComboBox>(dialog, "actionStatus"), c.status);
      typeInto(named<QLineEdit>(dialog, c.field), QString::fromLatin1(c.setting));
      answerMessage(&warnings);
      clickSave(dialog);
      // A refused action dialog is still open and has to be closed for editAction() to return.
      if (dialog->isVisible()) {
        clickCancel(dialog);
      }
    });
    EXPECT_EQ(control_editor::editAction(page.get(), data.networkHydraulic(), &action), c.saved);
    velto::test::cancelModalWaits();
    if (c.saved) {
      EXPECT_TRUE(warnings.isEmpty());
      // In the saved cases the status is present exactly when an entry other than "(unset)" was
      // chosen.
      EXPECT_EQ(action.status.has_value(), c.status != 0);
      if (c.status == 2) {
        EXPECT_EQ(action.status, velto::model::HydraulicControlRuleStatus::Closed);
      }
      // An empty field has to be saved as no setting and not as zero, or the action would count as
      // having both a status and a setting.
      EXPECT_EQ(action.setting.pump_speed_ratio.has_value(), c.setting[0] != '\0');
      EXPECT_FALSE(action.setting.valve_flow_m3_per_h.has_value());
    } else {
      ASSERT_EQ(warnings.size(), 1);
      EXPECT_TRUE(warnings[0].startsWith(QStringLiteral("Invalid action|"))) << warnings[0].toStdString();
      EXPECT_TRUE(warnings[0].contains(c.warningPart)) << warnings[0].toStdString();
      EXPECT_FALSE(warnings[0].contains(QLatin1Char('['))) << warnings[0].toStdString();
    }
  }
}

TEST_F(ControlDialogs, CancelAfterClauseEditsLeavesTheRuleAsItWas) {
  // A copy of the stored rule, handed to the editor by pointer. The dialog may write to it only
  // when it is saved.
  HydraulicControlRule rule = data.networkHydraulic().controls_rules[0];
  const QByteArray before = velto::model::ModelCodec<HydraulicControlRule>::encode(rule);
  whenModal<QDialog>(QStringLiteral("ruleDialog"), [&](QDialog* dialog) {
    typeInto(named<QLineEdit>(dialog, "ruleId"), QStringLiteral("changed"));
    auto* premises = named<QListWidget>(dialog, "Premises (IF / AND / OR)");
    // The remove button works on the current row, so a row is clicked first. The sample rule must
    // have a premise here and an ELSE action further down.
    QTest::mouseClick(premises->viewport(), Qt::LeftButton, {},
                      premises->visualItemRect(premises->item(0)).center());
    QTest::mouseClick(captioned(dialog, QStringLiteral("Remove Premise")), Qt::LeftButton);
    EXPECT_EQ(premises->count(), 0);
    // Removing leaves no current row, which sets up the Edit click that follows. An editor opened
    // by that click would be modal and block the test.
    EXPECT_EQ(premises->currentRow(), -1);
    // Edit with no current row does nothing.
    QTest::mouseClick(captioned(dialog, QStringLiteral("Edit Premise")), Qt::LeftButton);
    auto* elseActions = named<QListWidget>(dialog, "ELSE actions");
    QTest::mouseClick(elseActions->viewport(), Qt::LeftButton, {},
                      elseActions->visualItemRect(elseActions->item(0)).center());
    QTest::mouseClick(captioned(dialog, QStringLiteral("Remove Action")), Qt::LeftButton);
    clickCancel(dialog);
  });
  // The id was changed and clauses were removed in the dialog, yet the result is false and the
  // encoded rule is the same as before.
  EXPECT_FALSE(control_editor::editRule(page.get(), data.networkHydraulic(), &rule));
  EXPECT_EQ(velto::model::ModelCodec<HydraulicControlRule>::encode(rule), before);
}

TEST_F(ControlDialogs, LabelCoordinatesAreCheckedWithTheirBoundsIncluded) {
  struct LabelCase {
    const char* latitude;
    const char* longitude;
    const char* altitude;
    bool saved;
  };
  // Both bounds of each coordinate are valid, and half a degree beyond is not. Latitude and
  // longitude are required, with a blank treated like an empty field. The altitude may be left
  // out, but when given it has to be a finite number.
  const QList<LabelCase> cases{
      {"90", "180", "", true},    {"-90", "-180", "12.5", true}, {"90.5", "0", "", false},
      {"0", "-180.5", "", false}, {"", "0", "", false},          {"0", " ", "", false},
      {"0", "0", "high", false},  {"nan", "0", "", false},       {"0", "0", "inf", false},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(std::string(c.latitude) + " " + c.longitude + " " + c.altitude);
    HydraulicMapLabel label;
    label.anchor_node_uuid = QUuid::createUuid();  // gone from the network: shown as "(none)"
    QStringList warnings;
    QString anchorShown;
    whenModal<QDialog>(QStringLiteral("mapLabelDialog"), [&](QDialog* dialog) {
      anchorShown = named<QComboBox>(dialog, "labelAnchor")->currentText();
      typeInto(named<QLineEdit>(dialog, "labelLatitude"), QString::fromLatin1(c.latitude));
      typeInto(named<QLineEdit>(dialog, "labelLongitude"), QString::fromLatin1(c.longitude));
      typeInto(named<QLineEdit>(dialog, "labelAltitude"), QString::fromLatin1(c.altitude));
      answerMessage(&warnings);
      clickSave(dialog);
      // Closes the dialog after a refused save so that editLabel() can return.
      if (dialog->isVisible()) {
        clickCancel(dialog);
      }
    });
    EXPECT_EQ(control_editor::editLabel(page.get(), data.networkHydraulic(), &label), c.saved);
    velto::test::cancelModalWaits();
    EXPECT_EQ(anchorShown, QStringLiteral("(none)"));
    if (c.saved) {
      EXPECT_TRUE(warnings.isEmpty());
      EXPECT_EQ(label.coordinate_wgs84.latitude_deg, QString::fromLatin1(c.latitude).toDouble());
      // The altitude is present exactly when something was typed for it.
      EXPECT_EQ(label.coordinate_wgs84.altitude_m.has_value(), c.altitude[0] != '\0');
      EXPECT_TRUE(label.anchor_node_uuid.isNull());  // saving drops the vanished anchor
    } else {
      EXPECT_EQ(warnings,
                QStringList{QStringLiteral("Invalid coordinates|Provide finite latitude [-90,90], longitude "
                                           "[-180,180], and optional altitude.")});
      // A refused and cancelled edit leaves the stale anchor in place; only a save replaces it.
      EXPECT_FALSE(label.anchor_node_uuid.isNull());
    }
  }
}

TEST_F(ControlDialogs, ANewActionOpensWithoutLinkStatusOrSetting) {
  QStringList shown;
  whenModal<QDialog>(QStringLiteral("ruleDialog"), [&](QDialog* rule) {
    // Registered from inside the rule handler, because the action dialog opens on top of the
    // running rule dialog.
    whenModal<QDialog>(QStringLiteral("ruleActionDialog"), [&](QDialog* action) {
      shown << named<QComboBox>(action, "actionLink")->currentText()
            << named<QComboBox>(action, "actionStatus")->currentText();
      // A new action has five setting fields, all of which have to be empty, not filled with
      // zeros.
      for (QLineEdit* edit : action->findChildren<QLineEdit*>()) {
        shown << edit->text();
      }
      clickCancel(action);
    });
    QTest::mouseClick(captioned(rule, QStringLiteral("+ Action")), Qt::LeftButton);
    clickCancel(rule);
  });
  HydraulicControlRule rule;
  // Both dialogs are cancelled, so the editor reports that nothing was saved.
  EXPECT_FALSE(control_editor::editRule(page.get(), data.networkHydraulic(), &rule));
  EXPECT_EQ(shown, (QStringList{QStringLiteral("(none)"), QStringLiteral("(unset)"), QString(), QString(),
                                QString(), QString(), QString()}));
}

// Calls the helpers behind the dialogs directly, without the page: the one-line summaries of
// clauses and the box that lists nodes or links.
TEST(ControlEditorBlocks, SummariesAndReferenceChoices) {
  using velto::model::HydraulicControlRuleLogicalOperator;
  using velto::model::HydraulicControlRuleObject;
  using velto::model::HydraulicControlRuleStatus;
  using velto::model::HydraulicControlRuleVariable;
  // A fixed UUID lets the expected summaries be written out as plain text.
  const QUuid object = QUuid::fromString(QStringLiteral("{01890000-0000-7000-8000-000000000001}"));
  HydraulicControlRulePremise premise;
  premise.logical_operator = HydraulicControlRuleLogicalOperator::And;
  premise.object_type = HydraulicControlRuleObject::Link;
  premise.object_uuid = object;
  premise.variable = HydraulicControlRuleVariable::Flow;
  // The comparison and the value are set to show that the summary leaves them out and ends with
  // the variable.
  premise.comparison = velto::model::HydraulicControlRuleOperator::Below;
  premise.flow_m3_per_h = 3.0;
  EXPECT_EQ(control_editor::premiseSummary(premise),
            QStringLiteral("AND | Link | 01890000-0000-7000-8000-000000000001 | Flow"));
  // A number without a named variable gives an empty last part; the separator before it remains.
  premise.variable = static_cast<HydraulicControlRuleVariable>(13);
  EXPECT_EQ(control_editor::premiseSummary(premise),
            QStringLiteral("AND | Link | 01890000-0000-7000-8000-000000000001 | "));
  struct ActionRow {
    std::optional<HydraulicControlRuleStatus> status;
    const char* summary;
  };
  // An action without a status is summed up as "Setting". The last entry is a number without a
  // named status and gives an empty text.
  for (const ActionRow& row :
       {ActionRow{std::nullopt, "Setting"}, ActionRow{HydraulicControlRuleStatus::Open, "Open"},
        ActionRow{HydraulicControlRuleStatus::Closed, "Closed"},
        ActionRow{HydraulicControlRuleStatus::Active, "Active"},
        ActionRow{static_cast<HydraulicControlRuleStatus>(3), ""}}) {
    EXPECT_EQ(
        control_editor::actionSummary({object, row.status, {}}),
        QStringLiteral("Link: 01890000-0000-7000-8000-000000000001 | ") + QString::fromLatin1(row.summary));
  }

  // References: "(none)" first, the kinds in order, twins told apart by UUID, demand points never,
  // a stale or foreign UUID selects "(none)".
  HydraulicData data;
  const velto::test::SampleNetwork sample = velto::test::buildSampleNetwork(data);
  NetworkHydraulic network = data.networkHydraulic();
  // Gives the tank the id of the first junction, so that only the kind in front and the UUID
  // behind the entries tell them apart. The change is made in a copy and does not touch the data.
  network.nodes_tanks[0].id = network.nodes_junctions[0].id;
  QWidget parent;
  const auto texts = [](QComboBox* box) {
    QStringList all;
    for (int i = 0; i < box->count(); ++i) {
      all << box->itemText(i);
    }
    return all;
  };
  // Without any entries the box still offers "(none)", so there is always something to select.
  QComboBox* empty = control_editor::referenceSelector(&parent, NetworkHydraulic{}, false, QUuid());
  EXPECT_EQ(texts(empty), QStringList{QStringLiteral("(none)")});
  QComboBox* nodes = control_editor::referenceSelector(&parent, network, false, sample.tank);
  QStringList expected{QStringLiteral("(none)")};
  for (const auto& j : network.nodes_junctions) {
    expected << QStringLiteral("Junction: ") + j.id;
  }
  expected << QStringLiteral("Reservoir: ") + network.nodes_reservoirs[0].id
           << QStringLiteral("Tank: ") + network.nodes_junctions[0].id;
  EXPECT_EQ(texts(nodes), expected);
  EXPECT_EQ(nodes->currentData(Qt::UserRole).toUuid(), sample.tank);
  // Entry 1 is the first junction and the last one is the tank: the same id, but different UUIDs.
  EXPECT_NE(nodes->itemData(1, Qt::UserRole), nodes->itemData(nodes->count() - 1, Qt::UserRole));
  // A demand point must not be on offer as a node reference.
  EXPECT_EQ(itemOf(nodes, sample.demandPoint), -1);
  // The pipe exists, but the box lists nodes, so its UUID selects "(none)" just as an unknown one
  // does.
  EXPECT_EQ(control_editor::referenceSelector(&parent, network, false, sample.pipe12)->currentIndex(), 0);
  EXPECT_EQ(control_editor::referenceSelector(&parent, network, true, QUuid::createUuid())->currentIndex(),
            0);
  QComboBox* links = control_editor::referenceSelector(&parent, network, true, sample.valve);
  // "(none)" plus six links of the sample network.
  EXPECT_EQ(links->count(), 1 + 4 + 1 + 1);
  EXPECT_EQ(links->currentText(), QStringLiteral("Valve: ") + network.links_valves[0].id);
}

}  // namespace

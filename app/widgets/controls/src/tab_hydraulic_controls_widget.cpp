/*
 * Lists the rule controls and map labels of the loaded hydraulic network and edits them in modal
 * dialogs. The widget finds an entry by its UUID, hands a copy to editRule or editLabel and gives
 * the saved result to HydraulicData, reopening the dialog when that refuses it. editRule holds a
 * working copy whose premises and actions are edited through editPremise and editAction. Each
 * dialog writes to the caller's object only after Save has passed its checks, so a cancel leaves
 * that object as it was. The name tables are indexed by enum values or run parallel to member
 * tables.
 */
#include <velto/app/widgets/tab_hydraulic_controls_widget.h>
#include <velto/app/widgets/tab_hydraulic_libraries_widget.h>

#include <velto/app/hydraulic_data.h>
#include <velto/app/live_ui_text.h>
#include <velto/model/model_value_validation.h>

#include <QCheckBox>
#include "collection_list_page.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QShowEvent>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <array>
#include <cmath>

namespace velto::app {

namespace {

// Leaves a text that equals the typed one as it is (a stored null text stays null), so that an
// untouched record keeps its image.
void assignControlText(QString& field, const QString& typed) {
  if (field != typed) {
    field = typed;
  }
}

// The tables hold untranslated source texts and are translated here at each use. The context must
// be the one the QT_TRANSLATE_NOOP marks carry; under another context translate() finds nothing
// and gives the source text back.
QString controlTr(const char* text) {
  return QCoreApplication::translate("HydraulicControlsWidget", text);
}

// Indexed by the numeric value of the logical operator, both for the summaries and for the combo
// box, whose row is cast back to the enum on Save. The order must therefore follow the
// enumerators; a swapped pair would store the wrong operator. The same goes for the object,
// variable and comparison tables below.
constexpr std::array<const char*, 3> control_logic_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "IF"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "AND"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "OR"),
};
// editPremise also relies on the positions here: row 1 makes it list links, and row 2 turns the
// object box off.
constexpr std::array<const char*, 3> control_object_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Node"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Link"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "System"),
};
constexpr std::array<const char*, 13> control_variable_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Demand"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Head"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Grade"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Level"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Pressure"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Flow"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Status"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Setting"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Power"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Time"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Clock Time"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Fill Time"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Drain Time"),
};
constexpr std::array<const char*, 10> control_comparison_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "="),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "!="),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "<="),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", ">="),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "<"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", ">"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "IS"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "IS NOT"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "BELOW"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "ABOVE"),
};
// Shifted by one against the status enum, because row 0 stands for no status: the status with
// value 0 is row 1, "Open". statusIndex and statusFromIndex make the shift for the box, and
// actionSummary adds the 1 itself.
constexpr std::array<const char*, 4> control_status_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "(unset)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Open"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Closed"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Active"),
};
// Runs parallel to numberMembers in editPremise, where entry i labels the field for member i.
// controlFieldLabel names the same entries by index, so inserting one means changing all three
// places.
constexpr std::array<const char*, 6> control_numeric_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Demand (m³/h)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Hydraulic head (m)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Water level (m)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Pressure head (m)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Flow (m³/h)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Power (kW)"),
};
// Entry i labels timeMembers[i] in editPremise. The unit is part of the label, since readTime
// takes a plain whole number and converts nothing.
constexpr std::array<const char*, 4> control_time_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Elapsed time (s)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Time of day (s)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Fill time (s)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Drain time (s)"),
};
// Same order as control_setting_members; addSettingFields pairs the two by index, and a mismatch
// would put a value under another quantity's label.
constexpr std::array<const char*, 5> control_setting_names{
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Pump speed ratio"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Valve pressure head (m)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Valve flow (m³/h)"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Valve loss coefficient"),
    QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Valve position (%)"),
};

// An index outside the table gives an empty text rather than a read past its end, so a summary can
// still be made for a rule with an enum value the table does not know.
template <std::size_t N>
QString controlName(const std::array<const char*, N>& names, qint64 index) {
  return index >= 0 && index < static_cast<qint64>(N) ? controlTr(names[static_cast<std::size_t>(index)])
                                                      : QString();
}

// Save and Cancel captions that follow the interface language.
class ControlDialogButtons : public QDialogButtonBox {
public:
  using QDialogButtonBox::QDialogButtonBox;
  ~ControlDialogButtons() override = default;

  void retranslate() {
    if (QPushButton* save = button(QDialogButtonBox::Save)) {
      save->setText(controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Save")));
    }
    if (QPushButton* cancel = button(QDialogButtonBox::Cancel)) {
      cancel->setText(controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Cancel")));
    }
  }

protected:
  // The base class goes first because on a language change it writes Qt's own captions for the
  // standard buttons; retranslate then puts these back over them. In the other order the Qt texts
  // would stay.
  bool event(QEvent* event) override {
    const bool result = QDialogButtonBox::event(event);
    if (event->type() == QEvent::LanguageChange) {
      retranslate();
    }
    return result;
  }
};

// Only Cancel is wired here. Save is left to the caller, which connects accepted() to its checks
// and closes the dialog itself; connecting it to accept() here would close the dialog on values
// that fail them. The captions are set once by hand because creating the box brings no language
// change event.
QDialogButtonBox* addDialogButtons(QDialog* dialog, QVBoxLayout* layout) {
  auto* box = new ControlDialogButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel, dialog);
  box->retranslate();
  layout->addWidget(box, 0);
  QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return box;
}

// The binding keeps the bare pointer, not a copy of the text, so the title has to be a string
// literal or something else that lives as long as the dialog. The same holds for the labels given
// to localizeRow.
void localizeTitle(QDialog* dialog, const char* title) {
  LiveUiText::bind(dialog, [dialog, title] { dialog->setWindowTitle(controlTr(title)); });
}

void localizeRow(QFormLayout* form, QWidget* field, const char* label, QWidget* parent) {
  auto* caption = new QLabel(parent);
  LiveUiText::bind(caption, [caption, label] { caption->setText(controlTr(label)); });
  form->addRow(caption, field);
}

void localizePlaceholder(QLineEdit* edit) {
  LiveUiText::bind(edit, [edit] {
    edit->setPlaceholderText(controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Unset")));
  });
}

// Lets a long form scroll while the buttons added below it stay in view. The scroll area takes
// ownership of the inner widget; callers reach it as form->parentWidget() and make their fields
// its children.
QFormLayout* scrollingForm(QDialog* dialog, QVBoxLayout* layout) {
  auto* scroll = new QScrollArea(dialog);
  scroll->setWidgetResizable(true);
  auto* inner = new QWidget;
  auto* form = new QFormLayout(inner);
  scroll->setWidget(inner);
  layout->addWidget(scroll, 1);
  return form;
}

// A value outside the table selects no row (index -1) instead of a wrong one. The binding holds a
// reference to the table, so the table must outlive the box; those above are at namespace scope
// and do.
template <std::size_t N>
QComboBox* enumeration(QWidget* parent, const std::array<const char*, N>& names, int current) {
  auto* box = new QComboBox(parent);
  for (const char* name : names) {
    box->addItem(controlTr(name));
  }
  box->setCurrentIndex(current >= 0 && current < static_cast<int>(N) ? current : -1);
  LiveUiText::bind(box, [box, &names] {
    const QSignalBlocker blocker(box);
    for (int i = 0; i < static_cast<int>(N) && i < box->count(); ++i) {
      box->setItemText(i, controlTr(names[static_cast<std::size_t>(i)]));
    }
  });
  return box;
}

// The item texts in the current language: each item's format translated (once per format) and
// filled with its ID. The model announces the new texts once, not item by item.
void localizeReferences(QComboBox* box) {
  const QSignalBlocker blocker(box);
  QAbstractItemModel* items = box->model();
  const int count = items->rowCount();
  QHash<QString, QString> translated;
  {
    // QStandardItemModel would announce each setData on its own. This inner scope ends before the
    // one dataChanged below, which the blocker would otherwise swallow as well.
    const QSignalBlocker quiet(items);
    for (int i = 0; i < count; ++i) {
      const QModelIndex index = items->index(i, box->modelColumn());
      const QString format = index.data(Qt::UserRole + 1).toString();
      auto found = translated.find(format);
      // A list has at most four formats, "(none)" and three kinds of node or link, so a large
      // network costs four lookups in the translation and not one per item.
      if (found == translated.end()) {
        const QByteArray source = format.toUtf8();
        found = translated.insert(format,
                                  QCoreApplication::translate("HydraulicControlsWidget", source.constData()));
      }
      // The first item is "(none)" and has no place for an ID. The others combine format and ID
      // anew: "Pump: %1" with the ID P7 gives "Pump: P7" in English.
      items->setData(index, i == 0 ? *found : found->arg(index.data(Qt::UserRole + 2).toString()),
                     Qt::DisplayRole);
    }
  }
  if (count > 0) {
    emit items->dataChanged(items->index(0, box->modelColumn()), items->index(count - 1, box->modelColumn()),
                            {Qt::DisplayRole});
  }
  box->update();
}

// An unset value becomes an empty text, which readNumber turns back into unset; a stored 0 is a
// value like any other and is not treated as unset.
QLineEdit* numberField(QWidget* parent, const std::optional<double>& value) {
  return new QLineEdit(value ? library_text::numberText(*value) : QString(), parent);
}

// The Status box's index of an optional status: 0 for unset, the status value + 1 otherwise.
int statusIndex(const std::optional<model::HydraulicControlRuleStatus>& status) {
  return status ? static_cast<int>(*status) + 1 : 0;
}

// Inverse of statusIndex: row 2 gives the status with value 1. Row 0 and -1, which means that
// nothing is selected, both give unset.
std::optional<model::HydraulicControlRuleStatus> statusFromIndex(int index) {
  if (index <= 0) {
    return std::nullopt;
  }
  return static_cast<model::HydraulicControlRuleStatus>(index - 1);
}

using SettingMember = std::optional<double> model::HydraulicControlLinkSetting::*;
constexpr std::array<SettingMember, 5> control_setting_members{
    &model::HydraulicControlLinkSetting::pump_speed_ratio,
    &model::HydraulicControlLinkSetting::valve_pressure_head_m,
    &model::HydraulicControlLinkSetting::valve_flow_m3_per_h,
    &model::HydraulicControlLinkSetting::valve_loss_coefficient,
    &model::HydraulicControlLinkSetting::valve_position_percent,
};

// Appends the fields in member order, and readSettingFields counts on finding just these in the
// list. Pass an empty list: fields already in it would shift the indices and fail the size check
// there.
void addSettingFields(QFormLayout* form, QWidget* parent, const model::HydraulicControlLinkSetting& setting,
                      QList<QLineEdit*>* edits) {
  for (std::size_t i = 0; i < control_setting_members.size(); ++i) {
    QLineEdit* edit = numberField(parent, setting.*control_setting_members[i]);
    localizePlaceholder(edit);
    localizeRow(form, edit, control_setting_names[i], parent);
    edits->append(edit);
  }
}

bool readSettingFields(const QList<QLineEdit*>& edits, model::HydraulicControlLinkSetting* setting) {
  if (edits.size() != static_cast<qsizetype>(control_setting_members.size())) {
    return false;
  }
  // Reads into a copy so that a bad third field does not leave the first two changed in *setting.
  // The copy starts from the old values, but an emptied field is still read as unset.
  model::HydraulicControlLinkSetting read = *setting;
  for (std::size_t i = 0; i < control_setting_members.size(); ++i) {
    if (!control_editor::readNumber(edits[static_cast<qsizetype>(i)], &(read.*control_setting_members[i]))) {
      return false;
    }
  }
  *setting = read;
  return true;
}

// The field a value rule names (the last part of its path) by the row label the user sees.
QString controlFieldLabel(const QString& field) {
  // Built once, with untranslated labels; the translation is done on each call, so the label is in
  // the language of the moment. The keys must match the last part of the paths in the validation
  // issues and the field names in the run's refusals. A field not listed gives an empty text, and
  // the callers test for that before they use it as the place of the error.
  static const QHash<QString, const char*> labels{
      {QStringLiteral("demand_m3_per_h"), control_numeric_names[0]},
      {QStringLiteral("hydraulic_head_m"), control_numeric_names[1]},
      {QStringLiteral("water_level_m"), control_numeric_names[2]},
      {QStringLiteral("pressure_head_m"), control_numeric_names[3]},
      {QStringLiteral("flow_m3_per_h"), control_numeric_names[4]},
      {QStringLiteral("power_kw"), control_numeric_names[5]},
      {QStringLiteral("elapsed_time_s"), control_time_names[0]},
      {QStringLiteral("time_of_day_s"), control_time_names[1]},
      {QStringLiteral("fill_time_s"), control_time_names[2]},
      {QStringLiteral("drain_time_s"), control_time_names[3]},
      {QStringLiteral("pump_speed_ratio"), control_setting_names[0]},
      {QStringLiteral("valve_pressure_head_m"), control_setting_names[1]},
      {QStringLiteral("valve_flow_m3_per_h"), control_setting_names[2]},
      {QStringLiteral("valve_loss_coefficient"), control_setting_names[3]},
      {QStringLiteral("valve_position_percent"), control_setting_names[4]},
      {QStringLiteral("priority"), QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Priority")},
  };
  const char* label = labels.value(field, nullptr);
  return label != nullptr ? controlTr(label) : QString();
}

// A value rule's finding as the dialog's user reads it: the premise or action as the user counts
// it (from 1; left out inside the one clause's own dialog), the row label and the rule's message.
QString controlIssueText(const model::ModelValidationIssue& issue, bool namesClause) {
  // Example: a path ending in .premises[2].water_level_m matches with the list premises and the
  // number 2, shown as Premise 3, and the last part gives Water level (m), so the text begins
  // "Premise 3, Water level (m): " in English. With namesClause false only the label and the
  // message are left.
  static const QRegularExpression clause(
      QStringLiteral("\\.(premises|actions_then|actions_else)\\[(\\d+)\\]"));
  QStringList where;
  const QRegularExpressionMatch match = clause.match(issue.path);
  if (namesClause && match.hasMatch()) {
    const QString list = match.captured(1);
    const char* format = list == QLatin1String("premises")
                             ? QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Premise %1")
                         : list == QLatin1String("actions_then")
                             ? QT_TRANSLATE_NOOP("HydraulicControlsWidget", "THEN action %1")
                             : QT_TRANSLATE_NOOP("HydraulicControlsWidget", "ELSE action %1");
    where.append(controlTr(format).arg(match.captured(2).toLongLong() + 1));
  }
  const QString field = controlFieldLabel(issue.path.section(QLatin1Char('.'), -1));
  if (!field.isEmpty()) {
    where.append(field);
  }
  return where.isEmpty() ? issue.message
                         : QStringLiteral("%1: %2").arg(where.join(QStringLiteral(", ")), issue.message);
}

QString firstControlIssue(const model::HydraulicControlRule& rule, bool namesClause) {
  const model::ModelValidationReport report = model::validateHydraulicEntityValues(rule);
  return report.issues.isEmpty() ? QString() : controlIssueText(report.issues.constFirst(), namesClause);
}

// The run's refusal of a clause in the dialog's words: a value the clause's variable or link does
// not read names the row it must go in and the rows that hold values instead. An action without
// any value may take a status instead: the run's words say so.
QString clauseRefusalText(const HydraulicClauseRunRefusal& refusal, bool statusWouldDo) {
  const QString field = controlFieldLabel(refusal.field);
  if (field.isEmpty() || (statusWouldDo && refusal.filled.isEmpty())) {
    return refusal.message;
  }
  // Example: the field pressure_head_m with water_level_m in filled says that the value belongs in
  // "Pressure head (m)" and that "Water level (m)" does not apply here.
  QStringList filled;
  for (const QString& name : refusal.filled) {
    filled.append(QStringLiteral("\u201c%1\u201d").arg(controlFieldLabel(name)));
  }
  const QString wanted = QStringLiteral("\u201c%1\u201d").arg(field);
  if (filled.isEmpty()) {
    return controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Enter the value in %1.")).arg(wanted);
  }
  return controlTr(
             QT_TRANSLATE_NOOP("HydraulicControlsWidget", "The value belongs in %1; %2 does not apply here."))
      .arg(wanted, filled.join(QStringLiteral(", ")));
}

// The first value issue of a rule holding only this clause, or else the run's refusal of it;
// empty when there is none.
QString premiseValueIssue(const model::NetworkHydraulic& network,
                          const model::HydraulicControlRulePremise& premise) {
  // The validator takes whole rules, so the premise is wrapped in an otherwise blank one. The
  // clause number is left out of the text, since it would be 1 whichever row is being edited. The
  // run's check comes second, on values that have already passed the value rules.
  model::HydraulicControlRule probe;
  probe.premises.append(premise);
  const QString issue = firstControlIssue(probe, false);
  return issue.isEmpty() ? clauseRefusalText(hydraulicRulePremiseRunRefusal(network, premise), false) : issue;
}

QString actionValueIssue(const model::NetworkHydraulic& network,
                         const model::HydraulicControlRuleAction& action) {
  // ELSE actions are checked here too; placing them in the THEN list does not show, as the text
  // names no clause.
  model::HydraulicControlRule probe;
  probe.actions_then.append(action);
  const QString issue = firstControlIssue(probe, false);
  return issue.isEmpty() ? clauseRefusalText(hydraulicRuleActionRunRefusal(network, action), true) : issue;
}

// Chooses by clause type at compile time, so clauseEditor can be written once for premises and
// actions. A type other than the premise goes to the action branch.
template <typename Clause>
QString clauseSummary(const Clause& clause) {
  if constexpr (std::is_same_v<Clause, model::HydraulicControlRulePremise>) {
    return control_editor::premiseSummary(clause);
  } else {
    return control_editor::actionSummary(clause);
  }
}

template <typename Clause>
bool editClause(QWidget* parent, const model::NetworkHydraulic& network, Clause* clause) {
  if constexpr (std::is_same_v<Clause, model::HydraulicControlRulePremise>) {
    return control_editor::editPremise(parent, network, clause);
  } else {
    return control_editor::editAction(parent, network, clause);
  }
}

// One clause list of the rule dialog, editing *clauses in place while the dialog lives.
template <typename Clause>
void clauseEditor(QDialog* dialog, QVBoxLayout* layout, const char* title,
                  const model::NetworkHydraulic& network, QList<Clause>* clauses) {
  // The buttons' handlers and the language binding keep the pointer to the list, and the handlers
  // a reference to the network, so both must outlive the dialog's use; editRule passes lists of
  // its local copy and runs the dialog before returning.
  constexpr bool premises = std::is_same_v<Clause, model::HydraulicControlRulePremise>;
  auto* label = new QLabel(dialog);
  LiveUiText::bind(label, [label, title] { label->setText(controlTr(title)); });
  auto* rows = new QListWidget(dialog);
  rows->setObjectName(QString::fromUtf8(title));
  layout->addWidget(label);
  layout->addWidget(rows);
  auto* buttons = new QHBoxLayout;
  auto* add = LiveUiText::caption<QPushButton>(
      premises ? QT_TRANSLATE_NOOP("LiveUiText", "+ Premise") : QT_TRANSLATE_NOOP("LiveUiText", "+ Action"),
      dialog);
  auto* edit = LiveUiText::caption<QPushButton>(premises ? QT_TRANSLATE_NOOP("LiveUiText", "Edit Premise")
                                                         : QT_TRANSLATE_NOOP("LiveUiText", "Edit Action"),
                                                dialog);
  auto* remove = LiveUiText::caption<QPushButton>(premises ? QT_TRANSLATE_NOOP("LiveUiText", "Remove Premise")
                                                           : QT_TRANSLATE_NOOP("LiveUiText", "Remove Action"),
                                                  dialog);
  buttons->addWidget(add);
  buttons->addWidget(edit);
  buttons->addWidget(remove);
  layout->addLayout(buttons);

  for (const Clause& clause : *clauses) {
    rows->addItem(clauseSummary(clause));
  }
  // Rewrites the rows in place, which keeps the current row; refill would clear it. Row i shows
  // clause i, and both counts are tested so that neither side is read past its end.
  LiveUiText::bind(rows, [rows, clauses] {
    const QSignalBlocker blocker(rows);
    for (int i = 0; i < rows->count() && i < clauses->size(); ++i) {
      rows->item(i)->setText(clauseSummary(clauses->at(i)));
    }
  });
  // Clearing drops the current row, so the caller names the row to select again; -1 asks for none,
  // as after a removal. All rows are rebuilt, which keeps row numbers and list indices equal for
  // the handlers below.
  const auto refill = [rows, clauses](int current) {
    rows->clear();
    for (const Clause& clause : *clauses) {
      rows->addItem(clauseSummary(clause));
    }
    if (current >= 0 && current < rows->count()) {
      rows->setCurrentRow(current);
    }
  };
  QObject::connect(add, &QPushButton::clicked, dialog, [dialog, &network, clauses, refill] {
    Clause clause{};
    if (editClause(dialog, network, &clause)) {
      clauses->append(clause);
      refill(static_cast<int>(clauses->size()) - 1);
    }
  });
  QObject::connect(edit, &QPushButton::clicked, dialog, [dialog, &network, clauses, rows, refill] {
    const int row = rows->currentRow();
    if (row < 0 || row >= clauses->size()) {
      return;
    }
    // Edits a copy and writes it back only after a save, so a cancelled dialog leaves the list
    // alone.
    Clause copy = clauses->at(row);
    if (editClause(dialog, network, &copy)) {
      (*clauses)[row] = copy;
      refill(row);
    }
  });
  QObject::connect(remove, &QPushButton::clicked, dialog, [clauses, rows, refill] {
    const int row = rows->currentRow();
    if (row < 0 || row >= clauses->size()) {
      return;
    }
    clauses->removeAt(row);
    refill(-1);
  });
  QObject::connect(rows, &QListWidget::itemDoubleClicked, edit, [edit] { edit->click(); });
}

}  // namespace

namespace control_editor {

// Makes one item per node or link after a leading "(none)" item. Each item carries its UUID, the
// untranslated format and the ID in three roles: Save reads the first, and localizeReferences
// rebuilds the text from the other two. A selected UUID that is null or not in the network leaves
// "(none)" chosen, so a reference to a deleted entry opens as unset.
QComboBox* referenceSelector(QWidget* parent, const model::NetworkHydraulic& network, bool links,
                             const QUuid& selected) {
  auto* box = new QComboBox(parent);
  // A network of 100,000 nodes: the items are made in one list and handed to the model at once,
  // with their texts, and the box never measures them all for its width.
  box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  box->setMinimumContentsLength(24);
  QList<QStandardItem*> items;
  int current = 0;
  const auto add = [&items, &current, &selected](const char* format, const QString& id, const QUuid& uuid) {
    const QString translated = QCoreApplication::translate("HydraulicControlsWidget", format);
    auto* item = new QStandardItem(items.isEmpty() ? translated : translated.arg(id));
    item->setData(QVariant::fromValue(uuid), Qt::UserRole);
    item->setData(QString::fromUtf8(format), Qt::UserRole + 1);
    item->setData(id, Qt::UserRole + 2);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    // The test on current keeps the first match, and the first item is skipped because 0 already
    // stands for it.
    if (current == 0 && !items.isEmpty() && uuid == selected) {
      current = static_cast<int>(items.size());
    }
    items.append(item);
  };
  const auto addAll = [&add](const auto& entries, const char* format) {
    for (const auto& entry : entries) {
      add(format, entry.id, entry.uuid);
    }
  };
  // Must be added before any entry: localizeReferences and the index 0 used for no match both take
  // item 0 to be this one.
  add(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "(none)"), QString(), QUuid());
  if (links) {
    items.reserve(1 + network.links_pipes.size() + network.links_pumps.size() + network.links_valves.size());
    addAll(network.links_pipes, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Pipe: %1"));
    addAll(network.links_pumps, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Pump: %1"));
    addAll(network.links_valves, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Valve: %1"));
  } else {
    items.reserve(1 + network.nodes_junctions.size() + network.nodes_reservoirs.size() +
                  network.nodes_tanks.size());
    addAll(network.nodes_junctions, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Junction: %1"));
    addAll(network.nodes_reservoirs, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Reservoir: %1"));
    addAll(network.nodes_tanks, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Tank: %1"));
  }
  auto* model = new QStandardItemModel(box);
  model->appendColumn(items);
  box->setModel(model);
  box->setCurrentIndex(current);
  // The texts are set already; the binding retranslates them at each language change.
  LiveUiText::bind(box, [box, made = true]() mutable {
    if (made) {
      made = false;
      return;
    }
    localizeReferences(box);
  });
  return box;
}

bool readNumber(QLineEdit* edit, std::optional<double>* value) {
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) {
    value->reset();
    return true;
  }
  bool ok = false;
  const double read = text.toDouble(&ok);
  if (!ok || !std::isfinite(read)) {
    return false;
  }
  *value = read;
  return true;
}

// For fields that must hold a number: an empty text fails the conversion. Both bounds are allowed
// values, so a maximum of 90 takes 90 and refuses 90.5. NaN needs the finite test, because it
// compares false against either bound.
bool readFinite(QLineEdit* edit, double* value, double minimum, double maximum) {
  bool ok = false;
  const double read = edit->text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(read) || read < minimum || read > maximum) {
    return false;
  }
  *value = read;
  return true;
}

// A whole number in base 10, or empty for unset. 90 is read as 90; 1.5, 1e3 and a number too large
// for 64 bits fail the conversion, and *value then keeps what it had.
bool readTime(QLineEdit* edit, std::optional<quint64>* value) {
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) {
    value->reset();
    return true;
  }
  // A minus sign never makes a time, whatever the conversion makes of it.
  if (text.startsWith(QLatin1Char('-'))) {
    return false;
  }
  bool ok = false;
  const quint64 read = text.toULongLong(&ok, 10);
  if (!ok) {
    return false;
  }
  *value = read;
  return true;
}

// Gives a line such as "IF | Node | UUID | Pressure", with the object's UUID in the third place,
// as no network is at hand here to look up an ID. The comparison and the value are not part of it,
// so premises that differ only there read the same.
QString premiseSummary(const model::HydraulicControlRulePremise& premise) {
  return QStringLiteral("%1 | %2 | %3 | %4")
      .arg(controlName(control_logic_names, static_cast<qint64>(premise.logical_operator)),
           controlName(control_object_names, static_cast<qint64>(premise.object_type)),
           premise.object_uuid.toString(QUuid::WithoutBraces),
           controlName(control_variable_names, static_cast<qint64>(premise.variable)));
}

// An action with a status shows that status, even when it also has settings; without one the word
// Setting stands in and the setting's values are not listed. The 1 skips the "(unset)" row of the
// table.
QString actionSummary(const model::HydraulicControlRuleAction& action) {
  const QString state = action.status
                            ? controlName(control_status_names, static_cast<qint64>(*action.status) + 1)
                            : controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Setting"));
  return controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Link: %1 | %2"))
      .arg(action.link_uuid.toString(QUuid::WithoutBraces), state);
}

// Runs the dialog to its end before returning, which is why the handlers can hold references to
// the local widgets and to the premise. Returns true only after a Save that passed all checks;
// *premise is written just before the dialog is accepted.
bool editPremise(QWidget* parent, const model::NetworkHydraulic& network,
                 model::HydraulicControlRulePremise* premise) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("rulePremiseDialog"));
  localizeTitle(&dialog, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Rule premise"));
  dialog.resize(545, 670);
  auto* layout = new QVBoxLayout(&dialog);
  QFormLayout* form = scrollingForm(&dialog, layout);
  QWidget* fields = form->parentWidget();

  QComboBox* logic = enumeration(fields, control_logic_names, static_cast<int>(premise->logical_operator));
  logic->setObjectName(QStringLiteral("premiseLogic"));
  QComboBox* objectType = enumeration(fields, control_object_names, static_cast<int>(premise->object_type));
  objectType->setObjectName(QStringLiteral("premiseObject"));
  auto* object = new QComboBox(fields);
  object->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  object->setMinimumContentsLength(24);
  object->setObjectName(QStringLiteral("premiseObjectUuid"));
  // The object the premise had when the dialog opened. Each relisting selects it again if the new
  // list has it, so switching from Node to Link and back returns to it and not to a choice made in
  // between.
  const QUuid opened = premise->object_uuid;
  // Refills the object box for the chosen type: links for row 1, nodes for the others. For System
  // the box is only disabled; its list still holds nodes, and Save stores a null UUID whatever is
  // selected there.
  const auto relist = [object, objectType, &network, opened] {
    QComboBox* temporary = referenceSelector(nullptr, network, objectType->currentIndex() == 1, opened);
    const int current = temporary->currentIndex();
    // The temporary box's model with its items moves over whole; the box itself goes.
    QAbstractItemModel* items = temporary->model();
    // The new owner must be set before the temporary box is deleted; otherwise the model would go
    // with it and the object box would be left without its list.
    items->setParent(object);
    {
      const QSignalBlocker blocker(object);
      object->setModel(items);  // deletes the previous list, a child of the box
      object->setCurrentIndex(current);
    }
    object->setEnabled(objectType->currentIndex() != 2);
    delete temporary;
  };
  relist();
  // The relisted items carry their texts; the binding retranslates them at a language change.
  LiveUiText::bind(object, [object, made = true]() mutable {
    if (made) {
      made = false;
      return;
    }
    localizeReferences(object);
  });
  QObject::connect(objectType, &QComboBox::currentIndexChanged, &dialog, relist);
  QComboBox* variable = enumeration(fields, control_variable_names, static_cast<int>(premise->variable));
  variable->setObjectName(QStringLiteral("premiseVariable"));
  QComboBox* comparison =
      enumeration(fields, control_comparison_names, static_cast<int>(premise->comparison));
  QComboBox* status = enumeration(fields, control_status_names, statusIndex(premise->status));
  status->setObjectName(QStringLiteral("premiseStatus"));
  localizeRow(form, logic, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Logic"), fields);
  localizeRow(form, objectType, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Object type"), fields);
  localizeRow(form, object, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Object"), fields);
  localizeRow(form, variable, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Variable"), fields);
  localizeRow(form, comparison, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Comparison"), fields);
  localizeRow(form, status, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Status"), fields);

  using NumberMember = std::optional<double> model::HydraulicControlRulePremise::*;
  constexpr std::array<NumberMember, 6> numberMembers{
      &model::HydraulicControlRulePremise::demand_m3_per_h,
      &model::HydraulicControlRulePremise::hydraulic_head_m,
      &model::HydraulicControlRulePremise::water_level_m,
      &model::HydraulicControlRulePremise::pressure_head_m,
      &model::HydraulicControlRulePremise::flow_m3_per_h,
      &model::HydraulicControlRulePremise::power_kw,
  };
  QList<QLineEdit*> numbers;
  for (std::size_t i = 0; i < numberMembers.size(); ++i) {
    QLineEdit* edit = numberField(fields, (*premise).*numberMembers[i]);
    edit->setObjectName(QStringLiteral("premiseNumber%1").arg(i));
    localizePlaceholder(edit);
    localizeRow(form, edit, control_numeric_names[i], fields);
    numbers.append(edit);
  }
  QList<QLineEdit*> settings;
  addSettingFields(form, fields, premise->link_setting, &settings);
  using TimeMember = std::optional<quint64> model::HydraulicControlRulePremise::*;
  constexpr std::array<TimeMember, 4> timeMembers{
      &model::HydraulicControlRulePremise::elapsed_time_s,
      &model::HydraulicControlRulePremise::time_of_day_s,
      &model::HydraulicControlRulePremise::fill_time_s,
      &model::HydraulicControlRulePremise::drain_time_s,
  };
  QList<QLineEdit*> times;
  for (std::size_t i = 0; i < timeMembers.size(); ++i) {
    const std::optional<quint64>& value = (*premise).*timeMembers[i];
    auto* edit = new QLineEdit(value ? QString::number(*value) : QString(), fields);
    edit->setObjectName(i == 0 ? QStringLiteral("premiseElapsedTime")
                               : QStringLiteral("premiseTime%1").arg(i));
    localizePlaceholder(edit);
    localizeRow(form, edit, control_time_names[i], fields);
    times.append(edit);
  }

  QDialogButtonBox* buttons = addDialogButtons(&dialog, layout);
  // Save works on a copy and goes from plain to deeper checks: the fields must parse, an object
  // must be chosen, then the value rules and the run's checks follow. Each refusal returns with
  // the dialog still open and *premise unchanged, so the user can correct the entry. The order
  // matters, since the later checks judge values that the earlier steps have read.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    model::HydraulicControlRulePremise working = *premise;
    working.logical_operator = static_cast<model::HydraulicControlRuleLogicalOperator>(logic->currentIndex());
    working.object_type = static_cast<model::HydraulicControlRuleObject>(objectType->currentIndex());
    working.object_uuid =
        objectType->currentIndex() == 2 ? QUuid() : object->currentData(Qt::UserRole).toUuid();
    working.variable = static_cast<model::HydraulicControlRuleVariable>(variable->currentIndex());
    working.comparison = static_cast<model::HydraulicControlRuleOperator>(comparison->currentIndex());
    working.status = statusFromIndex(status->currentIndex());
    bool read = true;
    // Stops at the first field that does not parse; one message covers numbers, settings and
    // times, so which one failed is not said. Empty fields pass and store unset.
    for (std::size_t i = 0; read && i < numberMembers.size(); ++i) {
      read = readNumber(numbers[static_cast<qsizetype>(i)], &(working.*numberMembers[i]));
    }
    read = read && readSettingFields(settings, &working.link_setting);
    for (std::size_t i = 0; read && i < timeMembers.size(); ++i) {
      read = readTime(times[static_cast<qsizetype>(i)], &(working.*timeMembers[i]));
    }
    if (!read) {
      QMessageBox::warning(
          &dialog, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid premise")),
          controlTr(QT_TRANSLATE_NOOP(
              "HydraulicControlsWidget",
              "Numerical fields must contain finite numbers, and times must be non-negative integers.")),
          QMessageBox::Ok);
      return;
    }
    // The "(none)" item carries a null UUID, so this catches a premise whose object was not chosen
    // or is no longer in the network.
    if (working.object_type != model::HydraulicControlRuleObject::System && working.object_uuid.isNull()) {
      QMessageBox::warning(
          &dialog, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid premise")),
          controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Select an existing node or link.")),
          QMessageBox::Ok);
      return;
    }
    // The model's value rules (a level below 0, a clock time past the day ...) and the run's
    // checks of a premise (the value its variable needs ...), which the draft or every later run
    // would refuse.
    const QString issue = premiseValueIssue(network, working);
    if (!issue.isEmpty()) {
      QMessageBox::warning(&dialog,
                           controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid premise")), issue,
                           QMessageBox::Ok);
      return;
    }
    *premise = working;
    dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted;
}

// Built like editPremise: fields filled from *action, checks on a copy, *action written only when
// they pass. The target is a link in every case, so the selector is filled once.
bool editAction(QWidget* parent, const model::NetworkHydraulic& network,
                model::HydraulicControlRuleAction* action) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("ruleActionDialog"));
  localizeTitle(&dialog, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Rule action"));
  dialog.resize(490, 470);
  auto* layout = new QVBoxLayout(&dialog);
  QFormLayout* form = scrollingForm(&dialog, layout);
  QWidget* fields = form->parentWidget();
  QComboBox* link = referenceSelector(fields, network, true, action->link_uuid);
  link->setObjectName(QStringLiteral("actionLink"));
  QComboBox* status = enumeration(fields, control_status_names, statusIndex(action->status));
  status->setObjectName(QStringLiteral("actionStatus"));
  localizeRow(form, link, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Target link"), fields);
  localizeRow(form, status, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Status"), fields);
  QList<QLineEdit*> settings;
  addSettingFields(form, fields, action->setting, &settings);
  for (qsizetype i = 0; i < settings.size(); ++i) {
    settings[i]->setObjectName(QStringLiteral("actionSetting%1").arg(i));
  }

  QDialogButtonBox* buttons = addDialogButtons(&dialog, layout);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    model::HydraulicControlRuleAction working = *action;
    working.link_uuid = link->currentData(Qt::UserRole).toUuid();
    working.status = statusFromIndex(status->currentIndex());
    if (working.link_uuid.isNull() || !readSettingFields(settings, &working.setting)) {
      QMessageBox::warning(
          &dialog, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid action")),
          controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget",
                                      "Select a valid link and enter finite setting values.")),
          QMessageBox::Ok);
      return;
    }
    const QString issue = actionValueIssue(network, working);
    if (!issue.isEmpty()) {
      QMessageBox::warning(&dialog, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid action")),
                           issue, QMessageBox::Ok);
      return;
    }
    *action = working;
    dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted;
}

bool editRule(QWidget* parent, const model::NetworkHydraulic& network, model::HydraulicControlRule* rule) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("ruleDialog"));
  localizeTitle(&dialog, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Hydraulic rule control"));
  dialog.resize(690, 720);
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* id = new QLineEdit(rule->id, &dialog);
  id->setObjectName(QStringLiteral("ruleId"));
  auto* priority = new QLineEdit(library_text::numberText(rule->priority), &dialog);
  priority->setObjectName(QStringLiteral("rulePriority"));
  auto* enabled = new QCheckBox(&dialog);
  enabled->setObjectName(QStringLiteral("ruleEnabled"));
  enabled->setChecked(rule->enabled);
  localizeRow(form, id, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "ID"), &dialog);
  localizeRow(form, priority, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Priority"), &dialog);
  localizeRow(form, enabled, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Enabled"), &dialog);
  layout->addLayout(form);

  // The clause lists are edited straight in this copy, through pointers the clause editors keep,
  // while ID, priority and the enabled mark stay in their widgets until Save. A cancel throws the
  // copy away, with every premise and action changed since the dialog opened.
  model::HydraulicControlRule working = *rule;
  clauseEditor(&dialog, layout, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Premises (IF / AND / OR)"),
               network, &working.premises);
  clauseEditor(&dialog, layout, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "THEN actions"), network,
               &working.actions_then);
  clauseEditor(&dialog, layout, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "ELSE actions"), network,
               &working.actions_else);

  QDialogButtonBox* buttons = addDialogButtons(&dialog, layout);
  // Checks run in order: the lists, the priority, the value rules, the run's refusal. The ELSE
  // list may stay empty. Each refusal leaves the dialog open with the clauses as edited, since
  // working is not changed here.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    if (working.premises.isEmpty() || working.actions_then.isEmpty()) {
      QMessageBox::warning(
          &dialog, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Incomplete rule")),
          controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget",
                                      "A rule needs at least one premise and one THEN action.")),
          QMessageBox::Ok);
      return;
    }
    bool ok = false;
    const double value = priority->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) {
      QMessageBox::warning(
          &dialog, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid priority")),
          controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Priority must be a finite number.")),
          QMessageBox::Ok);
      return;
    }
    model::HydraulicControlRule saved = working;
    assignControlText(saved.id, id->text().trimmed());
    saved.priority = value;
    saved.enabled = enabled->isChecked();
    // Here the clause number is named, because the whole rule is on screen: a finding in the
    // second ELSE action reads "ELSE action 2".
    const QString issue = firstControlIssue(saved, true);
    if (!issue.isEmpty()) {
      QMessageBox::warning(&dialog,
                           controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Incomplete rule")), issue,
                           QMessageBox::Ok);
      return;
    }
    // What every later run would refuse (an ID another rule has, premises in an order the rule
    // language cannot say ...), refused here with the run's reason while the rule is still open.
    const QString refusal = hydraulicRunRefusal(network, saved);
    if (!refusal.isEmpty()) {
      QMessageBox::warning(&dialog, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid rule")),
                           refusal, QMessageBox::Ok);
      return;
    }
    *rule = saved;
    dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted;
}

// Same pattern as the rule dialog, with one difference in the checks: a map label is judged by the
// coordinate ranges and the model's value rules alone, and the run is not asked.
bool editLabel(QWidget* parent, const model::NetworkHydraulic& network, model::HydraulicMapLabel* label) {
  QDialog dialog(parent);
  dialog.setObjectName(QStringLiteral("mapLabelDialog"));
  localizeTitle(&dialog, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Hydraulic map label"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  layout->addLayout(form);
  auto* id = new QLineEdit(label->id, &dialog);
  id->setObjectName(QStringLiteral("labelId"));
  auto* text = new QLineEdit(label->text, &dialog);
  text->setObjectName(QStringLiteral("labelText"));
  auto* latitude = new QLineEdit(library_text::numberText(label->coordinate_wgs84.latitude_deg), &dialog);
  latitude->setObjectName(QStringLiteral("labelLatitude"));
  auto* longitude = new QLineEdit(library_text::numberText(label->coordinate_wgs84.longitude_deg), &dialog);
  longitude->setObjectName(QStringLiteral("labelLongitude"));
  QLineEdit* altitude = numberField(&dialog, label->coordinate_wgs84.altitude_m);
  altitude->setObjectName(QStringLiteral("labelAltitude"));
  // Lists nodes only. The anchor is optional, so the null UUID of "(none)" is taken over as it is,
  // without a test in this dialog.
  QComboBox* anchor = referenceSelector(&dialog, network, false, label->anchor_node_uuid);
  anchor->setObjectName(QStringLiteral("labelAnchor"));
  localizeRow(form, id, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "ID"), &dialog);
  localizeRow(form, text, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Text"), &dialog);
  localizeRow(form, latitude, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Latitude (°)"), &dialog);
  localizeRow(form, longitude, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Longitude (°)"), &dialog);
  localizeRow(form, altitude, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Altitude (m; optional)"),
              &dialog);
  localizeRow(form, anchor, QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Anchor node (optional)"), &dialog);

  QDialogButtonBox* buttons = addDialogButtons(&dialog, layout);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    model::HydraulicMapLabel working = *label;
    const auto refuse = [&dialog](const QString& message) {
      QMessageBox::warning(&dialog,
                           controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Invalid coordinates")),
                           message, QMessageBox::Ok);
    };
    // The first field that fails ends the reading. Latitude and longitude are required, while an
    // empty altitude is stored as unset. Values read before a failure are only in working, which
    // is made anew at the next Save.
    if (!readFinite(latitude, &working.coordinate_wgs84.latitude_deg, -90.0, 90.0) ||
        !readFinite(longitude, &working.coordinate_wgs84.longitude_deg, -180.0, 180.0) ||
        !readNumber(altitude, &working.coordinate_wgs84.altitude_m)) {
      refuse(controlTr(QT_TRANSLATE_NOOP(
          "HydraulicControlsWidget",
          "Provide finite latitude [-90,90], longitude [-180,180], and optional altitude.")));
      return;
    }
    assignControlText(working.id, id->text().trimmed());
    // Unlike the ID, the text is not trimmed, so leading and trailing blanks are kept.
    assignControlText(working.text, text->text());
    working.anchor_node_uuid = anchor->currentData(Qt::UserRole).toUuid();
    const QString issue = model::validateHydraulicEntityValues(working).summary();
    if (!issue.isEmpty()) {
      refuse(issue);
      return;
    }
    *label = working;
    dialog.accept();
  });
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace control_editor

// The list, its buttons and the collection box come from buildCollectionListPage, which gets this
// class's reactions as callbacks. The pointers are null until its page is copied over below, so
// refresh, updateButtons and selectedUuid can be used only after that; the first refresh is the
// last step for this reason.
HydraulicControlsWidget::HydraulicControlsWidget(HydraulicData* data, QWidget* parent)
    : QWidget(parent),
      data(data),
      collection(nullptr),
      list(nullptr),
      editButton(nullptr),
      deleteButton(nullptr) {
  auto* layout = new QVBoxLayout(this);
  auto* caption = LiveUiText::caption<QLabel>(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "Rule controls and map labels belong to the currently loaded hydraulic network. "
                        "Changes use its durable working-copy autosave transactions."),
      this);
  caption->setWordWrap(true);
  layout->addWidget(caption, 0);

  // The order gives the index that refresh, editEntry and deleteEntry compare with RuleControls,
  // so a new collection needs a branch in each of them.
  static constexpr std::array<const char*, 2> collection_names{
      QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Rule controls"),
      QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Map labels"),
  };
  const CollectionListPage page = buildCollectionListPage(
      this, layout, QStringLiteral("hydraulicControls"), "HydraulicControlsWidget", collection_names,
      {[this] { refresh(QUuid()); }, [this] { updateButtons(); }, [this](bool create) { editEntry(create); },
       [this] { deleteEntry(); }});
  collection = page.collection;
  list = page.list;
  editButton = page.editButton;
  deleteButton = page.deleteButton;
  connect(data, &HydraulicData::signalNetworkLoaded, this, [this] { refresh(QUuid()); });
  refresh(QUuid());
}

// Rebuilds the list from the network for the chosen collection, then asks for the entry with the
// UUID keep to be selected; a null UUID asks for none. Rows are not updated one by one, so this
// runs after each edit or removal the network has taken.
void HydraulicControlsWidget::refresh(const QUuid& keep) {
  list->clear();
  const model::NetworkHydraulic& network = data->networkHydraulic();
  if (collection->currentIndex() == RuleControls) {
    for (const model::HydraulicControlRule& rule : network.controls_rules) {
      auto* item = new QListWidgetItem(rule.id);
      item->setData(Qt::UserRole, QVariant::fromValue(rule.uuid));
      item->setToolTip(rule.uuid.toString(QUuid::WithoutBraces));
      list->addItem(item);
    }
  } else {
    for (const model::HydraulicMapLabel& label : network.map_labels) {
      auto* item = new QListWidgetItem(label.id);
      item->setData(Qt::UserRole, QVariant::fromValue(label.uuid));
      item->setToolTip(label.text + QLatin1Char('\n') + label.uuid.toString(QUuid::WithoutBraces));
      list->addItem(item);
    }
  }
  selectCollectionEntry(list, keep);
  updateButtons();
}

QUuid HydraulicControlsWidget::selectedUuid() const {
  return currentCollectionEntryUuid(list);
}

void HydraulicControlsWidget::updateButtons() {
  enableEntryButtons({collection, nullptr, editButton, deleteButton, list});
}

void HydraulicControlsWidget::deleteEntry() {
  // Read before the question is shown, so the entry asked about is the one removed.
  const QUuid uuid = selectedUuid();
  if (list->currentItem() == nullptr || uuid.isNull()) {
    return;
  }
  if (QMessageBox::question(
          this, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Delete hydraulic entity")),
          controlTr(
              QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Delete the selected entry from this network?")),
          QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // The collection decides which list of the network the UUID is removed from. On failure the list
  // is left as it stands and the user is told.
  const bool removed =
      collection->currentIndex() != RuleControls ? data->removeMapLabel(uuid) : data->removeRuleControl(uuid);
  if (removed) {
    refresh(QUuid());
    return;
  }
  QMessageBox::warning(
      this, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Cannot delete")),
      controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget",
                                  "The entry could not be removed from the current network.")),
      QMessageBox::Ok);
}

// Creates an entry or edits the selected one, in the collection shown. A new entry starts from a
// default-made rule or label; an existing one is copied out of the network by UUID, so the dialog
// works on a copy and not on the stored object.
void HydraulicControlsWidget::editEntry(bool create) {
  const QUuid current = create ? QUuid() : selectedUuid();
  if (!create && current.isNull()) {
    return;
  }
  const bool rules = collection->currentIndex() == RuleControls;
  model::HydraulicControlRule rule;
  model::HydraulicMapLabel label;
  if (!create) {
    bool found = false;
    if (rules) {
      for (const model::HydraulicControlRule& stored : data->networkHydraulic().controls_rules) {
        if (stored.uuid == current) {
          rule = stored;
          found = true;
          break;
        }
      }
    } else {
      for (const model::HydraulicMapLabel& stored : data->networkHydraulic().map_labels) {
        if (stored.uuid == current) {
          label = stored;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      return;
    }
  }
  // A refused edit reopens the dialog on the user's values until the network takes it or the
  // user cancels.
  for (;;) {
    // Null at the start of each pass and filled only when the network takes the entry, which makes
    // it the sign of success for all four calls below. Adding returns the UUID; updating returns a
    // bool, so there the entry's own UUID is used.
    QUuid saved;
    if (rules) {
      if (!control_editor::editRule(this, data->networkHydraulic(), &rule)) {
        return;
      }
      if (create) {
        saved = data->addRuleControl(rule);
      } else if (data->updateRuleControl(rule)) {
        saved = rule.uuid;
      }
    } else {
      if (!control_editor::editLabel(this, data->networkHydraulic(), &label)) {
        return;
      }
      if (create) {
        saved = data->addMapLabel(label);
      } else if (data->updateMapLabel(label)) {
        saved = label.uuid;
      }
    }
    if (!saved.isNull()) {
      refresh(saved);
      return;
    }
    QMessageBox::warning(
        this, controlTr(QT_TRANSLATE_NOOP("HydraulicControlsWidget", "Cannot save hydraulic edit")),
        controlTr(QT_TRANSLATE_NOOP(
            "HydraulicControlsWidget",
            "The edit was rejected. Check entity references, coordinates and the active network.")),
        QMessageBox::Ok);
  }
}

void HydraulicControlsWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Picks up changes made to the network while the page was hidden. selectedUuid() returns a
  // value, taken before refresh clears the list, so the entry to select again is still known after
  // the rebuild.
  refresh(selectedUuid());
}

}  // namespace velto::app

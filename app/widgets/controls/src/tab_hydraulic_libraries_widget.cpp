/*
 * Lets the user list, add, edit and delete the reusable hydraulic records of a network: pipe
 * materials, time patterns and six kinds of curve. The combo box index drives everything:
 * withLibraryCollection turns it into the record type, its list, its HydraulicData operations and
 * a reader and writer of its data text, and hands these to a generic lambda. Writers turn a record
 * into one line per row for the dialog, and readers turn the typed lines back, counting rows as
 * the error messages do. On save a record is read, then checked by the value rules, then by the
 * run's own checks, and only then passed to HydraulicData. The list is refilled from the network
 * after a change, and selection is carried over by UUID.
 */
#include <velto/app/widgets/tab_hydraulic_libraries_widget.h>

#include <velto/app/hydraulic_data.h>
#include <velto/app/live_ui_text.h>
#include <velto/model/model_value_validation.h>

#include "collection_list_page.h"

#include <QComboBox>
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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QVBoxLayout>

#include <array>
#include <limits>

namespace velto::app {

namespace library_text {

// Blank lines are dropped before anyone counts rows, so row numbers in messages count filled lines
// only: in "1", "", "x" the bad entry is on row 2, not 3.
QStringList dataLines(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const QString trimmed = line.trimmed();
    if (!trimmed.isEmpty()) {
      lines.append(trimmed);
    }
  }
  return lines;
}

// A run of separators counts as one, so an empty cell vanishes instead of being kept: "10,,0.1"
// gives two cells. That is why an unset value needs a visible "-".
QStringList cells(const QString& line) {
  static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
  return line.split(separators, Qt::SkipEmptyParts);
}

bool finiteNumber(const QString& text, double* value) {
  bool ok = false;
  const double read = text.trimmed().toDouble(&ok);
  // The words "inf" and "nan" convert successfully, so the conversion flag alone would let them
  // into the records.
  if (!ok || !std::isfinite(read)) {
    return false;
  }
  *value = read;
  return true;
}

// Seventeen significant digits are enough for any double to be read back exactly, so opening and
// saving an untouched entry does not shift its values. The cost is text such as
// 0.10000000000000001 for 0.1. Negative zero is spelled out so that its sign is kept in the text.
QString numberText(double value) {
  return value == 0.0 && std::signbit(value) ? QStringLiteral("-0") : QString::number(value, 'g', 17);
}

// Rows are collected in a local list and moved into the material only after the last one passes,
// so a failure leaves the material as it was. Empty text is valid and gives an empty table. The
// error pointer may be null.
bool readMaterial(const QString& text, model::HydraulicPipeMaterial* material, QString* error) {
  const auto fail = [error](const QString& message) {
    if (error != nullptr) {
      *error = message;
    }
    return false;
  };
  QList<model::HydraulicPipeMaterialRoughnessAtAge> rows;
  const QStringList lines = dataLines(text);
  for (qsizetype row = 0; row < lines.size(); ++row) {
    const QStringList parts = cells(lines[row]);
    // Exactly four cells are required. Since empty cells vanish, "10,,0.1,0.01" arrives as three
    // and is refused here, rather than having its values slide into the wrong columns.
    if (parts.size() != 4) {
      return fail(QCoreApplication::translate("HydraulicLibrariesWidget",
                                              "Material row %1 needs age, HW, DW, CM (use - for unset).")
                      .arg(row + 1));
    }
    model::HydraulicPipeMaterialRoughnessAtAge entry;
    bool ok = false;
    // Only whole years pass: "10.5" or a number too large for int clears the flag and is refused
    // like a negative age.
    const int age = parts[0].toInt(&ok, 10);
    if (!ok || age < 0) {
      return fail(
          QCoreApplication::translate("HydraulicLibrariesWidget", "Invalid non-negative age in row %1.")
              .arg(row + 1));
    }
    entry.age_years = age;
    // The pointers refer to this row's entry, so the array has to be built anew for each row.
    // Their order is the column order of the text and must match materialText.
    std::array<std::optional<double>*, 3> targets{
        &entry.roughness_hazen_williams, &entry.roughness_darcy_weisbach_mm, &entry.roughness_chezy_manning};
    // Column 0 is the age, so text column 2 (index 1) goes to targets[0]. Messages count from 1: a
    // bad third cell has index 2 and is reported as column 3.
    for (int column = 1; column <= 3; ++column) {
      if (parts[column] == QLatin1String("-")) {
        // Skipping keeps the value unset, which is different from a typed 0.
        continue;
      }
      double value = 0.0;
      if (!finiteNumber(parts[column], &value) || value < 0.0) {
        return fail(
            QCoreApplication::translate("HydraulicLibrariesWidget", "Invalid roughness in row %1, column %2.")
                .arg(row + 1)
                .arg(column + 1));
      }
      *targets[static_cast<std::size_t>(column - 1)] = value;
    }
    rows.append(entry);
  }
  material->roughness_by_age = std::move(rows);
  return true;
}

// Each filled line must be one number as a whole, so "1.0 1.2" on a single line is refused.
// Negative values pass here and are left to the value rules that run on save. As in readMaterial,
// the output changes only when every row is good.
bool readMultipliers(const QString& text, QList<double>* multipliers, QString* error) {
  QList<double> read;
  const QStringList lines = dataLines(text);
  read.reserve(lines.size());
  for (qsizetype row = 0; row < lines.size(); ++row) {
    double value = 0.0;
    if (!finiteNumber(lines[row], &value)) {
      if (error != nullptr) {
        *error = QCoreApplication::translate("HydraulicLibrariesWidget", "Invalid multiplier on row %1.")
                     .arg(row + 1);
      }
      return false;
    }
    read.append(value);
  }
  *multipliers = std::move(read);
  return true;
}

namespace {
// Writes the same "-" that readMaterial takes as unset, which keeps the two directions in step.
QString libraryOptionalNumber(const std::optional<double>& value) {
  return value ? numberText(*value) : QStringLiteral("-");
}
}  // namespace

// Inverse of readMaterial, one line per row. Age 10 with Hazen-Williams 130, no Darcy-Weisbach and
// Chezy-Manning 0.5 becomes "10, 130, -, 0.5". A change to the columns here needs the same change
// in readMaterial and libraryFieldColumn.
QString materialText(const model::HydraulicPipeMaterial& material) {
  QStringList lines;
  lines.reserve(material.roughness_by_age.size());
  for (const model::HydraulicPipeMaterialRoughnessAtAge& row : material.roughness_by_age) {
    lines.append(QStringList{QString::number(row.age_years),
                             libraryOptionalNumber(row.roughness_hazen_williams),
                             libraryOptionalNumber(row.roughness_darcy_weisbach_mm),
                             libraryOptionalNumber(row.roughness_chezy_manning)}
                     .join(QStringLiteral(", ")));
  }
  return lines.join(QLatin1Char('\n'));
}

// Inverse of readMultipliers: one value per line in stored order, so row 1 is the first
// multiplier.
QString multipliersText(const QList<double>& multipliers) {
  QStringList lines;
  lines.reserve(multipliers.size());
  for (double value : multipliers) {
    lines.append(numberText(value));
  }
  return lines.join(QLatin1Char('\n'));
}

}  // namespace library_text

namespace {

// The order has to match the cases of withLibraryCollection, because the combo box index picks the
// case. The macro only marks the strings for extraction; they stay untranslated here so that they
// can be looked up again when the language changes.
constexpr std::array<const char*, 8> library_collection_titles{
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Pipe materials"),
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Time patterns"),
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Tank volume curves"),
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Pump head curves"),
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Pump efficiency curves"),
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Valve headloss curves"),
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Valve characteristic curves"),
    QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Generic curves"),
};

// The context must equal the one given to QT_TRANSLATE_NOOP at the call sites; with another one
// the lookup finds nothing and the source text is shown.
QString libraryTr(const char* text) {
  return QCoreApplication::translate("HydraulicLibrariesWidget", text);
}

// The column (from 1) of the data text that holds a field of a roughness row or a curve point.
int libraryFieldColumn(const QString& field) {
  static const QHash<QString, int> columns{
      {QStringLiteral("age_years"), 1},
      {QStringLiteral("roughness_hazen_williams"), 2},
      {QStringLiteral("roughness_darcy_weisbach_mm"), 3},
      {QStringLiteral("roughness_chezy_manning"), 4},
      {QStringLiteral("water_level_m"), 1},
      {QStringLiteral("flow_m3_per_h"), 1},
      {QStringLiteral("position_percent"), 1},
      {QStringLiteral("x"), 1},
      {QStringLiteral("volume_m3"), 2},
      {QStringLiteral("head_gain_m"), 2},
      {QStringLiteral("efficiency_percent"), 2},
      {QStringLiteral("head_loss_m"), 2},
      {QStringLiteral("relative_flow_percent"), 2},
      {QStringLiteral("y"), 2},
  };
  // 0 stands for "no column". It covers unknown fields and the empty name that results when the
  // path ends at the row itself.
  return columns.value(field, 0);
}

// A value rule's finding as the user counts the data text: the row (from 1, as the readers count
// it) and, within a row, the column it concerns, then the rule's message.
QString libraryIssueText(const model::ModelValidationIssue& issue) {
  // Anchored at the end of the path, so only the innermost row counts. A path ending in
  // ".roughness_by_age[2].roughness_hazen_williams" gives row 3, column 2; one ending in
  // ".multipliers[4]" gives row 5 and no column.
  static const QRegularExpression place(
      QStringLiteral("\\.(?:points|multipliers|roughness_by_age)\\[(\\d+)\\](?:\\.(\\w+))?$"));
  const QRegularExpressionMatch match = place.match(issue.path);
  if (!match.hasMatch()) {
    // A finding that is not about a row, such as one on the record as a whole, is shown without a
    // place.
    return issue.message;
  }
  const qint64 row = match.captured(1).toLongLong() + 1;
  const int column = libraryFieldColumn(match.captured(2));
  // The message is inserted last, so a percent sign followed by a digit inside it is not taken for
  // a place marker.
  return column > 0 ? libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Row %1, column %2: %3"))
                          .arg(row)
                          .arg(column)
                          .arg(issue.message)
                    : libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Row %1: %2"))
                          .arg(row)
                          .arg(issue.message);
}

// One collection: its list in the network, its operations on HydraulicData and, for curves, the
// two members of its point type.
template <typename Record>
struct LibraryCollection {
  QList<Record> model::NetworkHydraulic::*list;
  // A null UUID returned from here is treated by editEntry as a refused record.
  QUuid (HydraulicData::*add)(Record);
  bool (HydraulicData::*update)(const Record&);
  bool (HydraulicData::*remove)(const QUuid&);
};

// Calls f with the LibraryCollection of index (0 to 7) and a reader and writer of its data text;
// false for any other index.
template <typename F>
bool withLibraryCollection(int index, F&& f) {
  using namespace model;
  using HD = HydraulicData;
  // Builds the reader and writer shared by all curve kinds from two pointers to members: the first
  // is text column 1, the second column 2. Capturing f by reference is fine because it is called
  // before withLibraryCollection returns.
  const auto curve = [&f](auto collection, auto first, auto second) {
    f(
        collection,
        [first, second](const QString& text, auto* record, QString* error) {
          return library_text::readPoints(text, &record->points, first, second, error);
        },
        [first, second](const auto& record) {
          return library_text::pointsText(record.points, first, second);
        });
  };
  // At most one case runs, so f is called once or not at all. Every case is compiled, though, so a
  // lambda passed in must be valid for all eight record types.
  switch (index) {
    case 0:
      f(
          LibraryCollection<HydraulicPipeMaterial>{&NetworkHydraulic::pipe_materials, &HD::addPipeMaterial,
                                                   &HD::updatePipeMaterial, &HD::removePipeMaterial},
          [](const QString& text, HydraulicPipeMaterial* record, QString* error) {
            return library_text::readMaterial(text, record, error);
          },
          [](const HydraulicPipeMaterial& record) { return library_text::materialText(record); });
      return true;
    case 1:
      f(
          LibraryCollection<HydraulicPatternTime>{&NetworkHydraulic::patterns_time, &HD::addPatternTime,
                                                  &HD::updatePatternTime, &HD::removePatternTime},
          [](const QString& text, HydraulicPatternTime* record, QString* error) {
            return library_text::readMultipliers(text, &record->multipliers, error);
          },
          [](const HydraulicPatternTime& record) {
            return library_text::multipliersText(record.multipliers);
          });
      return true;
    case 2:
      // The order of the two members fixes the order of the typed columns, and libraryFieldColumn
      // has to agree: water level is column 1, volume column 2. Swapping them would read every
      // stored curve text the wrong way round.
      curve(LibraryCollection<HydraulicCurveTankVolume>{&NetworkHydraulic::curves_tank_volume,
                                                        &HD::addCurveTankVolume, &HD::updateCurveTankVolume,
                                                        &HD::removeCurveTankVolume},
            &HydraulicCurveTankVolumePoint::water_level_m, &HydraulicCurveTankVolumePoint::volume_m3);
      return true;
    case 3:
      curve(LibraryCollection<HydraulicCurvePumpHead>{&NetworkHydraulic::curves_pump_head,
                                                      &HD::addCurvePumpHead, &HD::updateCurvePumpHead,
                                                      &HD::removeCurvePumpHead},
            &HydraulicCurvePumpHeadPoint::flow_m3_per_h, &HydraulicCurvePumpHeadPoint::head_gain_m);
      return true;
    case 4:
      curve(LibraryCollection<HydraulicCurvePumpEfficiency>{&NetworkHydraulic::curves_pump_efficiency,
                                                            &HD::addCurvePumpEfficiency,
                                                            &HD::updateCurvePumpEfficiency,
                                                            &HD::removeCurvePumpEfficiency},
            &HydraulicCurvePumpEfficiencyPoint::flow_m3_per_h,
            &HydraulicCurvePumpEfficiencyPoint::efficiency_percent);
      return true;
    case 5:
      curve(LibraryCollection<HydraulicCurveValveHeadloss>{&NetworkHydraulic::curves_valve_headloss,
                                                           &HD::addCurveValveHeadloss,
                                                           &HD::updateCurveValveHeadloss,
                                                           &HD::removeCurveValveHeadloss},
            &HydraulicCurveValveHeadlossPoint::flow_m3_per_h, &HydraulicCurveValveHeadlossPoint::head_loss_m);
      return true;
    case 6:
      curve(
          LibraryCollection<HydraulicCurveValveCharacteristic>{
              &NetworkHydraulic::curves_valve_characteristic, &HD::addCurveValveCharacteristic,
              &HD::updateCurveValveCharacteristic, &HD::removeCurveValveCharacteristic},
          &HydraulicCurveValveCharacteristicPoint::position_percent,
          &HydraulicCurveValveCharacteristicPoint::relative_flow_percent);
      return true;
    case 7:
      curve(LibraryCollection<HydraulicCurveGeneric>{&NetworkHydraulic::curves_generic, &HD::addCurveGeneric,
                                                     &HD::updateCurveGeneric, &HD::removeCurveGeneric},
            &HydraulicCurveGenericPoint::x, &HydraulicCurveGenericPoint::y);
      return true;
    // An empty combo box has index -1 and ends up here; f is not called, so callers keep the
    // defaults they set beforehand.
    default:
      return false;
  }
}

// The result points into the list itself and holds only until that list changes, so callers copy
// the entry before they edit it. Null means that no entry has this UUID.
template <typename Record>
const Record* libraryEntry(const QList<Record>& entries, const QUuid& uuid) {
  for (const Record& entry : entries) {
    if (entry.uuid == uuid) {
      return &entry;
    }
  }
  return nullptr;
}

// Pipe materials keep their free text in another field than the other records. Overload resolution
// prefers this plain function to the template below, so generic code can call one name for every
// record type.
inline QString& libraryFreeText(model::HydraulicPipeMaterial& record) {
  return record.description;
}
// Returns a writable reference, so it cannot be called on a const entry from the network; callers
// pass a copy.
template <typename Record>
QString& libraryFreeText(Record& record) {
  return record.comment;
}

// Save and Cancel captions that follow the interface language.
class HydraulicLibraryDialogButtons : public QDialogButtonBox {
public:
  using QDialogButtonBox::QDialogButtonBox;

protected:
  bool event(QEvent* event) override {
    // The base class goes first because it puts its own standard captions on the buttons when the
    // language changes. Set earlier, the captions from this class would be overwritten.
    const bool result = QDialogButtonBox::event(event);
    if (event->type() == QEvent::LanguageChange) {
      retranslate();
    }
    return result;
  }

public:
  void retranslate() {
    // button() gives null for a button the box was not created with, so the check lets the box be
    // used with either one alone.
    if (QPushButton* save = button(QDialogButtonBox::Save)) {
      save->setText(libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Save")));
    }
    if (QPushButton* cancel = button(QDialogButtonBox::Cancel)) {
      cancel->setText(libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Cancel")));
    }
  }
};

}  // namespace

HydraulicLibrariesWidget::HydraulicLibrariesWidget(HydraulicData* data, QWidget* parent)
    : QWidget(parent),
      data(data),
      collection(nullptr),
      list(nullptr),
      editButton(nullptr),
      deleteButton(nullptr) {
  auto* layout = new QVBoxLayout(this);
  auto* caption = LiveUiText::caption<QLabel>(
      QT_TRANSLATE_NOOP("LiveUiText",
                        "Hydraulic library items are saved through the current network's editing "
                        "transaction. Delete is blocked while an item is referenced."),
      this);
  caption->setWordWrap(true);
  layout->addWidget(caption);

  const CollectionListPage page = buildCollectionListPage(
      this, layout, QStringLiteral("hydraulicLibrary"), "HydraulicLibrariesWidget", library_collection_titles,
      {[this] { refresh(QUuid()); }, [this] { updateButtons(); }, [this](bool create) { editEntry(create); },
       [this] { deleteEntry(); }});
  // These pointers have to be stored before the first refresh, which uses the combo box and the
  // list at once.
  collection = page.collection;
  list = page.list;
  editButton = page.editButton;
  deleteButton = page.deleteButton;
  // A newly loaded network replaces the records, so the list is rebuilt. With this widget as
  // context object, the connection ends when the widget is destroyed.
  connect(data, &HydraulicData::signalNetworkLoaded, this, [this] { refresh(QUuid()); });
  refresh(QUuid());
}

// Refills the list from the network. A null argument means "keep the present selection"; editEntry
// passes the UUID of the saved record so that a new entry ends up selected.
void HydraulicLibrariesWidget::refresh(const QUuid& keep) {
  // Has to be read before clear(), which removes the current item and with it the selection.
  const QUuid select = keep.isNull() ? selectedUuid() : keep;
  list->clear();
  const model::NetworkHydraulic& network = data->networkHydraulic();
  withLibraryCollection(collection->currentIndex(), [&](auto lib, auto&&, auto&&) {
    const auto& entries = network.*(lib.list);
    for (const auto& entry : entries) {
      auto* item = new QListWidgetItem(entry.id);
      // The UUID travels with the item because the visible text is only the ID, which the user can
      // change.
      item->setData(Qt::UserRole, QVariant::fromValue(entry.uuid));
      item->setToolTip(entry.uuid.toString(QUuid::WithoutBraces));
      list->addItem(item);
    }
  });
  // Selection can be restored only after all items are back, and the buttons depend on that
  // selection, so this order matters.
  selectCollectionEntry(list, select);
  updateButtons();
}

QUuid HydraulicLibrariesWidget::selectedUuid() const {
  return currentCollectionEntryUuid(list);
}

void HydraulicLibrariesWidget::updateButtons() {
  enableEntryButtons({collection, nullptr, editButton, deleteButton, list});
}

// Goes through the combo box so that it stays in step with the list. Qt emits no change signal if
// the index is already the current one.
void HydraulicLibrariesWidget::showCollection(int index) {
  collection->setCurrentIndex(index);
}

// Asks first, then lets HydraulicData decide: its remove operation returns false when the entry
// may not go, and the list then stays as it is.
void HydraulicLibrariesWidget::deleteEntry() {
  const QUuid uuid = selectedUuid();
  if (list->currentItem() == nullptr || uuid.isNull()) {
    return;
  }
  if (QMessageBox::question(this,
                            libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Delete library item")),
                            libraryTr(QT_TRANSLATE_NOOP(
                                "HydraulicLibrariesWidget",
                                "Delete the selected library entry? Referenced entries cannot be deleted.")),
                            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
    return;
  }
  // Starts as false so that an index without a collection also ends in the warning and not in a
  // silent success.
  bool removed = false;
  withLibraryCollection(collection->currentIndex(),
                        [&](auto lib, auto&&, auto&&) { removed = (data->*(lib.remove))(uuid); });
  if (removed) {
    refresh(QUuid());
    return;
  }
  QMessageBox::warning(this,
                       libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Cannot delete library item")),
                       libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget",
                                                   "The entry is still referenced or its UUID is invalid.")),
                       QMessageBox::Ok);
}

// Opens one dialog for both adding and editing. Index and UUID are taken once at the start and
// used again on save, so the record goes back to the collection it came from.
// withLibraryCollection is used twice: first to fill the fields, later to read, check and store
// them.
void HydraulicLibrariesWidget::editEntry(bool create) {
  const int index = collection->currentIndex();
  const QUuid uuid = create ? QUuid() : selectedUuid();
  if (!create && uuid.isNull()) {
    return;
  }
  QString idText;
  QString freeText;
  QString dataText;
  // A new entry needs no lookup and counts as found from the start; for an edit this turns true
  // only if the UUID is still in the network.
  bool found = create;
  const bool known = withLibraryCollection(index, [&](auto lib, auto&&, auto&& write) {
    if (create) {
      return;
    }
    if (const auto* entry = libraryEntry(data->networkHydraulic().*(lib.list), uuid)) {
      // A copy is needed because libraryFreeText takes a writable reference while the network's
      // list is const.
      auto copy = *entry;
      idText = copy.id;
      freeText = libraryFreeText(copy);
      dataText = write(copy);
      found = true;
    }
  });
  if (!known || !found) {
    return;
  }

  QDialog dialog(this);
  dialog.setObjectName(QStringLiteral("hydraulicLibraryItemDialog"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* form = new QFormLayout;
  auto* idLabel = new QLabel(&dialog);
  auto* idEdit = new QLineEdit(idText, &dialog);
  idEdit->setObjectName(QStringLiteral("hydraulicLibraryItemId"));
  auto* freeLabel = new QLabel(&dialog);
  auto* freeEdit = new QPlainTextEdit(freeText, &dialog);
  freeEdit->setObjectName(QStringLiteral("hydraulicLibraryItemText"));
  freeEdit->setMaximumHeight(80);
  auto* dataLabel = new QLabel(&dialog);
  auto* dataEdit = new QPlainTextEdit(dataText, &dialog);
  dataEdit->setObjectName(QStringLiteral("hydraulicLibraryItemData"));
  dataEdit->setMinimumHeight(180);
  idLabel->setBuddy(idEdit);
  freeLabel->setBuddy(freeEdit);
  dataLabel->setBuddy(dataEdit);
  form->addRow(idLabel, idEdit);
  form->addRow(freeLabel, freeEdit);
  form->addRow(dataLabel, dataEdit);
  layout->addLayout(form);
  auto* hint = new QLabel(&dialog);
  hint->setWordWrap(true);
  layout->addWidget(hint);
  auto* buttons =
      new HydraulicLibraryDialogButtons(QDialogButtonBox::Save | QDialogButtonBox::Cancel, &dialog);
  // The class sets its captions by itself only on a language change, so the first time has to be
  // done by hand.
  buttons->retranslate();
  layout->addWidget(buttons);

  LiveUiText::bind(&dialog, [&dialog, create, index, idLabel, freeLabel, dataLabel, hint] {
    dialog.setWindowTitle(
        create ? libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Add hydraulic library item"))
               : libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Edit hydraulic library item")));
    idLabel->setText(libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "ID:")));
    freeLabel->setText(index == 0 ? libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Description:"))
                                  : libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Comment:")));
    // Index 0 is the material table, 1 the time pattern, and 2 to 7 are curves that share one
    // caption since they all have two columns.
    dataLabel->setText(
        index == 0 ? libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget",
                                                 "Age, HW, DW mm, CM (use - for missing):"))
        : index == 1
            ? libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Multipliers (one value per line):"))
            : libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Curve points (x, y per line):")));
    hint->setText(libraryTr(QT_TRANSLATE_NOOP(
        "HydraulicLibrariesWidget",
        "Numerical values use a dot decimal separator. New items receive UUIDv7 identifiers.")));
  });

  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // The Save button runs this check instead of closing the dialog directly, so each early return
  // leaves the dialog open with the typed text intact. Capturing locals by reference works because
  // exec() below keeps this function running for as long as the dialog can emit the signal.
  connect(buttons, &QDialogButtonBox::accepted, &dialog, [&, this] {
    const QString id = idEdit->text().trimmed();
    if (id.isEmpty()) {
      QMessageBox::warning(
          &dialog, libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Invalid ID")),
          libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "The library item ID cannot be empty.")),
          QMessageBox::Ok);
      return;
    }
    const QString typedFree = freeEdit->toPlainText();
    const QString typedData = dataEdit->toPlainText();
    // These three values carry the outcome out of the lambda. parsed false means that problem
    // holds the reason; parsed true with a null saved means the network did not take the record; a
    // UUID in saved means success.
    QUuid saved;
    QString problem;
    bool parsed = true;
    withLibraryCollection(index, [&](auto lib, auto&& read, auto&&) {
      using Record =
          typename std::remove_reference_t<decltype(data->networkHydraulic().*(lib.list))>::value_type;
      Record record{};
      // An edit starts from the record as it is stored now, not from the copy read when the dialog
      // opened, so fields the dialog does not show keep their current values.
      if (!create) {
        const Record* entry = libraryEntry(data->networkHydraulic().*(lib.list), uuid);
        if (entry == nullptr) {
          return;  // gone meanwhile: refused below
        }
        record = *entry;
      }
      // Equal texts are left alone: an empty text typed over a stored null one would change the
      // record's image and record an edit for an untouched entry.
      if (record.id != id) {
        record.id = id;
      }
      if (libraryFreeText(record) != typedFree) {
        libraryFreeText(record) = typedFree;
      }
      // Reading comes before the checks because they judge the finished record. All changes so far
      // are in the local copy, so a failure here leaves the network untouched.
      if (!read(typedData, &record, &problem)) {
        parsed = false;
        return;
      }
      // The model's value rules and the run's own checks, so that a record the draft or every
      // later run would refuse is never captured.
      const model::ModelValidationReport report = model::validateHydraulicEntityValues(record);
      if (!report.issues.isEmpty()) {
        parsed = false;
        // Only the first finding is shown; after correcting it the user meets the next one on the
        // following save.
        problem = libraryIssueText(report.issues.constFirst());
        return;
      }
      // An empty text means there is no objection. This check also gets the whole network, unlike
      // the value rules above, which see the record alone.
      problem = hydraulicRunRefusal(data->networkHydraulic(), record);
      if (!problem.isEmpty()) {
        parsed = false;
        return;
      }
      if (create) {
        // Adding yields the UUID of the new record, whereas an update reports only success, so the
        // known UUID is filled in below.
        saved = (data->*(lib.add))(record);
      } else if ((data->*(lib.update))(record)) {
        saved = uuid;
      }
    });
    if (!parsed) {
      QMessageBox::warning(
          &dialog, libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Cannot save library item")),
          problem, QMessageBox::Ok);
      return;
    }
    if (saved.isNull()) {
      QMessageBox::warning(
          &dialog, libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "Cannot save library item")),
          libraryTr(QT_TRANSLATE_NOOP("HydraulicLibrariesWidget", "The network rejected this edit.")),
          QMessageBox::Ok);
      return;
    }
    // The local UUID ends with this lambda, so it is left on the dialog for the code after exec()
    // to pick up. It must be set before accept().
    dialog.setProperty("saved_uuid", QVariant::fromValue(saved));
    dialog.accept();
  });

  // Cancelling changes nothing in the network, so the list is not rebuilt in that case.
  if (dialog.exec() == QDialog::Accepted) {
    refresh(dialog.property("saved_uuid").toUuid());
  }
}

// The widget connects only to the signal for a loaded network, so records changed elsewhere while
// it was hidden are picked up when it is shown again.
void HydraulicLibrariesWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh(selectedUuid());
}

}  // namespace velto::app

#pragma once

// What the per-kind table builders share: column construction from a translatable name and an
// optional unit, the English source texts of the cells, and the column descriptions from which
// both a table's header and each of its rows are made.

#include <velto/app/widgets/entity_field_descriptions.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>
#include <velto/units/unit_display_text.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QString>

#include <type_traits>
#include <utility>
#include <vector>

namespace velto::app::table_support {

// `name` is marked for the context "HydraulicTableColumns"; the title is the name, then " [unit]"
// when a unit is given.
inline TableColumn tableColumn(const char* name, const char* unit, std::string_view quantity,
                               ColumnFilterKind filter, bool result = false, int kind = 0) {
  TableColumn made;
  made.title = QString::fromUtf8(name);
  if (unit != nullptr) {
    made.title += QStringLiteral(" [") + QString::fromUtf8(unit) + QLatin1Char(']');
  }
  made.simulationResult = result;
  made.units.quantity = quantity;
  made.units.kind = kind;
  made.filterKind = filter;
  return made;
}

// Cell texts are static literals: copies share them, so no row allocates its enumeration texts.
inline TableCell translatableCell(const QString& text) {
  TableCell cell = textCell(text);
  cell.translatable = true;
  return cell;
}

// The texts of the two-valued cells, marked for "HydraulicTableValues".
inline const QString kYesText = QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Yes"));
inline const QString kNoText = QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "No"));
inline const QString kOpenText = QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Open"));
inline const QString kClosedText = QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Closed"));

// What a row's cells are made from: the entity's record, its result of the current step and its
// water-quality result (either null when the run has none for it), and the network.
template <class Record, class Result, class Quality>
struct EntityRowSource {
  const Record& record;
  const Result* result;
  const Quality* quality;
  const model::NetworkHydraulic& network;
  const NodeIdLookup* nodes = nullptr;
  const simulation::HydraulicSimulationResultLinkPumpEnergyUsage* usage = nullptr;
};

// One column: its header and how a row's cell is made from the row's source. A result column's
// cell reads the step's result and is made only when the entity has one, the cell being empty
// otherwise.
template <class Source>
struct ColumnDescription {
  TableColumn column;
  void (*cell)(TableRowDraft& row, const Source& source) = nullptr;
  bool readsStepResult = false;
};

template <class Source>
using ColumnDescriptions = std::vector<ColumnDescription<Source>>;

template <class Source>
ColumnDescription<Source> inputColumn(TableColumn column, void (*cell)(TableRowDraft&, const Source&)) {
  return {std::move(column), cell};
}

template <class Source>
ColumnDescription<Source> resultColumn(TableColumn column, void (*cell)(TableRowDraft&, const Source&)) {
  column.simulationResult = true;
  return {std::move(column), cell, true};
}

// The column of a shared field description: its name and stored unit make the header, its
// quantity converts the shown value.
template <class Record>
TableColumn describedColumn(const entity_fields::NumberField<Record>& field, bool result) {
  TableColumn made;
  made.title = QString::fromUtf8(field.name);
  if (field.unit != nullptr) {
    made.title += QStringLiteral(" [") +
                  velto::units::UnitDisplayText::symbol(QString::fromLatin1(field.unit)) + QLatin1Char(']');
  }
  made.simulationResult = result;
  if (field.quantity != nullptr) {
    made.units.quantity = field.quantity;
  }
  made.filterKind = ColumnFilterKind::Number;
  return made;
}

// The unit suffix of cells: a space and the unit's symbol, one text per unit code. Every column
// with that unit shares it, so that the cell store matches their cells by the text's shared data
// without comparing the texts. Made while the program starts (the constants below), not per row.
inline QString sharedUnitSuffix(const char* unit) {
  static QHash<QByteArray, QString> suffixes;
  const QByteArray code(unit);
  auto found = suffixes.constFind(code);
  if (found == suffixes.constEnd()) {
    found = suffixes.insert(
        code, QLatin1Char(' ') + velto::units::UnitDisplayText::symbol(QString::fromLatin1(unit)));
  }
  return *found;
}

template <const auto& Field>
inline const QString kDescribedSuffix = Field.unit != nullptr ? sharedUnitSuffix(Field.unit) : QString();

template <class Source, const auto& Field>
void describedRecordCell(TableRowDraft& row, const Source& source) {
  row.cells.appendNumber(Field.value(source.record), Field.decimals, kDescribedSuffix<Field>);
}

template <class Source, const auto& Field>
void describedResultCell(TableRowDraft& row, const Source& source) {
  row.cells.appendNumber(Field.value(*source.result), Field.decimals, kDescribedSuffix<Field>);
}

// The run's energy totals of a pump: an empty cell when the run has none.
template <class Source, const auto& Field>
void describedEnergyCell(TableRowDraft& row, const Source& source) {
  if (source.usage != nullptr) {
    row.cells.appendNumber(Field.value(*source.usage), Field.decimals, kDescribedSuffix<Field>);
  } else {
    row.cells.appendEmpty();
  }
}

// A record's number, a step's result and a run's energy total, as their field descriptions say.
template <class Source, const auto& Field>
ColumnDescription<Source> numberColumn() {
  return {describedColumn(Field, false), &describedRecordCell<Source, Field>};
}

template <class Source, const auto& Field>
ColumnDescription<Source> resultNumberColumn() {
  return {describedColumn(Field, true), &describedResultCell<Source, Field>, true};
}

template <class Source, const auto& Field>
ColumnDescription<Source> energyNumberColumn() {
  return {describedColumn(Field, true), &describedEnergyCell<Source, Field>};
}

template <class Source>
void appendDescribedColumns(QList<TableColumn>& columns, const ColumnDescriptions<Source>& described) {
  columns.reserve(columns.size() + qsizetype(described.size()));
  for (const ColumnDescription<Source>& description : described) {
    columns.append(description.column);
  }
}

// The cell makers of a table's columns in order, for a row with the step's result and for one
// without, where a result column's cell is empty: a row calls each of one list.
template <class Source>
struct CellMakers {
  std::vector<void (*)(TableRowDraft&, const Source&)> withResult;
  std::vector<void (*)(TableRowDraft&, const Source&)> withoutResult;
};

template <class Source>
void appendEmptyResultCell(TableRowDraft& row, const Source&) {
  row.cells.appendEmpty();
}

template <class Source>
CellMakers<Source> cellMakers(const ColumnDescriptions<Source>& described) {
  CellMakers<Source> makers;
  makers.withResult.reserve(described.size());
  makers.withoutResult.reserve(described.size());
  for (const ColumnDescription<Source>& description : described) {
    makers.withResult.push_back(description.cell);
    makers.withoutResult.push_back(description.readsStepResult ? &appendEmptyResultCell<Source>
                                                               : description.cell);
  }
  return makers;
}

template <class Source>
void appendDescribedCells(TableRowDraft& row, const CellMakers<Source>& makers, const Source& source) {
  for (const auto cell : source.result != nullptr ? makers.withResult : makers.withoutResult) {
    cell(row, source);
  }
}

template <class Source>
void appendDescriptions(ColumnDescriptions<Source>& to, const ColumnDescriptions<Source>& from) {
  to.insert(to.end(), from.begin(), from.end());
}

// A date's cell, or the empty cell dateCell makes without one, kept straight.
inline void appendDateCell(TableCellWriter& cells, const std::optional<QDate>& date) {
  if (date) {
    cells.append(dateCell(date));
  } else {
    cells.appendEmpty();
  }
}

// The eight columns every table opens with: ID, the entity's metadata.
template <class Source>
ColumnDescriptions<Source> commonDescriptions() {
  using F = ColumnFilterKind;
  return {
      inputColumn<Source>(tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "ID"), nullptr, {}, F::Text),
                          [](TableRowDraft& row, const Source& s) { row.cells.appendText(s.record.id); }),
      inputColumn<Source>(
          tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Enabled"), nullptr, {}, F::Choice),
          [](TableRowDraft& row, const Source& s) {
            row.cells.appendBool(s.record.metadata.enabled, kYesText, kNoText);
          }),
      inputColumn<Source>(
          tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Model Role"), nullptr, {}, F::Choice),
          [](TableRowDraft& row, const Source& s) {
            row.cells.appendText(modelRoleText(s.record.metadata.model_role), true);
          }),
      inputColumn<Source>(
          tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Date Added"), nullptr, {}, F::None),
          [](TableRowDraft& row, const Source& s) {
            appendDateCell(row.cells, s.record.metadata.date_added);
          }),
      inputColumn<Source>(
          tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Date Installed"), nullptr, {}, F::None),
          [](TableRowDraft& row, const Source& s) {
            appendDateCell(row.cells, s.record.metadata.date_installed);
          }),
      inputColumn<Source>(
          tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Description"), nullptr, {}, F::Text),
          [](TableRowDraft& row, const Source& s) { row.cells.appendText(s.record.metadata.description); }),
      inputColumn<Source>(
          tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Tags"), nullptr, {}, F::Text),
          [](TableRowDraft& row, const Source& s) {
            row.cells.appendText(s.record.metadata.tags.join(QStringLiteral(", ")));
          }),
      inputColumn<Source>(
          tableColumn(QT_TRANSLATE_NOOP("HydraulicTableColumns", "Comment"), nullptr, {}, F::Text),
          [](TableRowDraft& row, const Source& s) { row.cells.appendText(s.record.metadata.comment); }),
  };
}

TableCell yesNoCell(bool value);
TableCell openClosedCell(bool value);
TableColumn referencedByControlColumn();

// Whether a control acted on the entity during the step.
template <class Source>
ColumnDescription<Source> referencedByControlDescription() {
  return resultColumn<Source>(referencedByControlColumn(), [](TableRowDraft& row, const Source& s) {
    row.cells.appendBool(s.result->in_control, kYesText, kNoText);
  });
}
// The link quality cell: the analysis value of the record, else empty.
TableCell linkQualityCell(simulation::WaterQualityAnalysisType analysis,
                          const simulation::WaterQualitySimulationResultLink* record);

}  // namespace velto::app::table_support

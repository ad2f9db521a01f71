#pragma once

// What the per-kind table builders share: column construction from a translatable name and an
// optional unit, and the English source texts of the cells.

#include <velto/app/widgets/hydraulic_entity_table_model.h>

#include <QCoreApplication>
#include <QString>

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

TableCell yesNoCell(bool value);
TableCell openClosedCell(bool value);
TableColumn referencedByControlColumn();
void appendEmptyCells(TableCellWriter& cells, int count);
void appendNodeQualityInputCells(TableCellWriter& cells, const model::NetworkHydraulic& network,
                                 double initialChemical, double initialAge,
                                 const model::HydraulicNodeQualitySource& source);
// The quality result column(s) of a node table: one, or two under a chemical analysis.
void appendNodeQualityResultColumns(QList<TableColumn>& columns,
                                    simulation::WaterQualityAnalysisType analysis);
// The link quality cell: the analysis value of the record, else empty.
TableCell linkQualityCell(simulation::WaterQualityAnalysisType analysis,
                          const simulation::WaterQualitySimulationResultLink* record);

}  // namespace velto::app::table_support

#pragma once

// The read-only table behind one entity table page: the metadata, inputs, current-step results
// and water-quality values of every entity of one kind. Cells keep English source texts and
// canonical values; translation and unit conversion happen when the view asks, so a change of
// language or display units repaints and never rebuilds. A rebuild is a full model reset.

#include <velto/app/hydraulic_data.h>
#include <velto/app/infrastructure_entity.h>
#include <velto/app/widgets/unit_table_presentation.h>
#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_result.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace velto::app {

enum class ColumnFilterKind { None = 0, Text = 1, Choice = 2, Number = 3, Integer = 4 };

struct TableColumn {
  QString title;  // untranslated; may end in " [unit]"
  bool simulationResult = false;
  velto::app::UnitTablePresentation::ColumnUnits units;
  ColumnFilterKind filterKind = ColumnFilterKind::None;
};

struct TableCell {
  QString text;               // empty for a finite number or a count: cellText makes it when asked
  bool translatable = false;  // shown through "HydraulicTableValues"
  QVariant sortValue;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  QString toolTip;
  int decimals = 6;
  QString unitSuffix;
  std::string_view quantity;  // overrides the column's quantity key when set
  std::optional<velto::app::UnitTablePresentation::ReactionKind> reactionKind;
  double reactionOrder = 1.0;
  // The text is the row's demand details in canonical m³/h, made when the cell is asked for.
  bool demandDetails = false;
};

// One demand prepared for the demand details text; the base demand stays canonical m³/h.
struct DemandDetail {
  QString label;
  double baseDemandM3PerH = 0.0;
  // Untranslated "HydraulicTableValues" texts, translated when the cell is shown so the cell
  // follows a language switch; the pattern's ID and the note are the user's data.
  const char* patternMode = nullptr;
  QString patternId;
  const char* sourceMethod = nullptr;
  QString note;
};

// Everything of a cell but its value: a column's cells mostly share one, so a table keeps each once.
struct TableCellStyle {
  bool translatable = false;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  QString toolTip;
  int decimals = 6;
  QString unitSuffix;
  std::string_view quantity;
  std::optional<velto::app::UnitTablePresentation::ReactionKind> reactionKind;
  double reactionOrder = 1.0;

  friend bool operator==(const TableCellStyle& a, const TableCellStyle& b) {
    return a.translatable == b.translatable && a.alignment == b.alignment && a.decimals == b.decimals &&
           a.quantity == b.quantity && a.reactionKind == b.reactionKind &&
           (a.reactionOrder == b.reactionOrder ||
            (a.reactionOrder != a.reactionOrder && b.reactionOrder != b.reactionOrder)) &&
           a.unitSuffix == b.unitSuffix && a.toolTip == b.toolTip;
  }
};

// The cells of one build of a table, column by column: per cell its typed value (a number, a
// count, a flag, a date or a text, never a display text) and the index of its style, each style
// kept once. A cell is made from them when asked for; the demand details text on first use.
class TableCellStore {
public:
  enum class Value : quint8 { Absent, None, Double, Int, Bool, Date, Text, EmptyText, DemandDetails, Whole };

  TableCellStore();
  ~TableCellStore();
  TableCellStore(const TableCellStore&) = delete;
  TableCellStore& operator=(const TableCellStore&) = delete;

  void reserveRows(qsizetype rows, qsizetype columns);
  // Starts row `row` (the next one), dropping what an unfinished row left.
  void beginRow(qsizetype row);
  void append(qsizetype row, qsizetype column, const TableCell& cell);
  // The makers' cells kept straight from their values (as numberCell, textCell, integerCell,
  // emptyCell and boolCell make them), with no cell made in between.
  void appendNumber(qsizetype row, qsizetype column, double value, int decimals, const QString& unitSuffix);
  void appendText(qsizetype row, qsizetype column, const QString& text, bool translatable);
  void appendInteger(qsizetype row, qsizetype column, int value);
  void appendEmpty(qsizetype row, qsizetype column);
  void appendBool(qsizetype row, qsizetype column, bool value, const QString& trueText,
                  const QString& falseText);
  void setDemandDetails(qsizetype row, const QList<DemandDetail>& details);
  void endRow(qsizetype row, qsizetype cellCount);
  // The store's own copy of a text many rows share (a pattern's ID), or of a demand category's
  // label (its name and ": "): the rows then count references to the store's copy, not all to
  // the one text of the record.
  const QString& ownText(const QString& text);
  const QString& ownLabel(const QString& categoryName);

  qsizetype cellCount(qsizetype row) const;
  // The rows kept, finished or not.
  qsizetype rowCount() const { return qsizetype(counts_.size()); }
  Value valueType(qsizetype row, qsizetype column) const {
    return Value(packed(row, column).styleType & 0xffu);
  }
  double number(qsizetype row, qsizetype column) const { return packed(row, column).value.number; }
  QVariant sortValue(qsizetype row, qsizetype column) const;
  int sortTypeId(qsizetype row, qsizetype column) const;
  QString text(qsizetype row, qsizetype column) const;
  // The kept text of a Text cell, read in place.
  const QString& keptText(qsizetype row, qsizetype column) const { return texts_[packed(row, column).text]; }
  // Where the text of a Bool, Date or Text cell is kept, null for other cells: cells of a column
  // with one literal text share its place.
  const QString* keptTextPlace(qsizetype row, qsizetype column) const {
    const Packed& kept = packed(row, column);
    const Value type = Value(kept.styleType & 0xffu);
    return (type == Value::Bool || type == Value::Date || type == Value::Text) && kept.text != kNoText
               ? &texts_[kept.text]
               : nullptr;
  }
  const TableCellStyle& style(qsizetype row, qsizetype column) const {
    return styles_[packed(row, column).styleType >> 8];
  }
  TableCell cell(qsizetype row, qsizetype column) const;

private:
  union Slot {
    double number;
    qint64 integer;
  };
  // One cell in 16 bytes: its value, its text's place in `texts_` (kNoText: none), and its style's
  // index above its value type in the low byte (a store cannot hold 2^24 styles: each cell adds
  // one at most, and no table has that many cells).
  struct Packed {
    // Left unset: a rebuild writes every cell it keeps, and zeroing the blocks first cost as much.
    Packed() noexcept {}
    Slot value;
    quint32 text;
    quint32 styleType;
  };
  static constexpr quint32 kNoText = 0xffffffffu;

  quint32 intern(const TableCell& cell, qsizetype column);
  quint32 internPlain(qsizetype column, bool translatable, Qt::Alignment alignment, int decimals,
                      const QString& unitSuffix);
  quint32 internStyle(TableCellStyle style, size_t column);
  quint32 keepText(qsizetype column, const QString& text);
  void push(qsizetype row, qsizetype column, Value type, Slot value, quint32 style, quint32 text);
  // Cells sit in blocks of kBlockRows rows, column after column within a block: a row is
  // written close together, and a column read for sorting or a range stays in a few pages.
  static constexpr size_t kBlockRows = 64;
  size_t slot(qsizetype row, qsizetype column) const {
    const size_t r = size_t(row);
    return (r / kBlockRows) * kBlockRows * stride_ + size_t(column) * kBlockRows + r % kBlockRows;
  }
  const Packed& packed(qsizetype row, qsizetype column) const {
    if (size_t(column) >= stride_) {
      return extra_.find({row, column})->second;
    }
    return cells_[slot(row, column)];
  }
  const QString& detailsText(qsizetype row) const;

  qsizetype reserved_ = 0;
  size_t stride_ = 0;  // cells of a row in the blocks: the table's column count
  std::vector<Packed> cells_;
  std::map<std::pair<qsizetype, qsizetype>, Packed> extra_;  // cells past the table's columns
  std::vector<quint16> counts_;
  std::vector<QString> texts_;
  std::vector<quint32> lastText_;  // per column, the text its last cell kept
  std::vector<TableCellStyle> styles_;
  QHash<QString, quint32> styleIndex_;
  std::vector<quint32> lastStyle_;
  QList<TableCell> whole_;  // cells that fit none of the typed forms, kept as made
  std::vector<QList<DemandDetail>> details_;
  mutable QHash<qsizetype, QString> detailsTexts_;
  QHash<QString, QString> ownTexts_;
  QHash<QString, QString> ownLabels_;
};

// A row's cells: a view of the row in its table's store.
class TableCells {
public:
  using Value = TableCellStore::Value;

  TableCells() = default;
  TableCells(std::shared_ptr<const TableCellStore> store, qsizetype row) : store_(std::move(store)) {
    if (store_) {
      row_ = row;
    }
  }

  qsizetype size() const { return store_ != nullptr ? store_->cellCount(row_) : 0; }
  bool isEmpty() const { return size() == 0; }
  // The cell as the row's builder made it.
  TableCell at(qsizetype column) const { return store_->cell(row_, column); }
  // As `at`, and a default cell outside the row.
  TableCell value(qsizetype column) const {
    return column >= 0 && column < size() ? at(column) : TableCell{};
  }
  Value valueType(qsizetype column) const { return store_->valueType(row_, column); }
  QVariant sortValue(qsizetype column) const { return store_->sortValue(row_, column); }
  // The meta-type of the sort value, without making it.
  int sortTypeId(qsizetype column) const { return store_->sortTypeId(row_, column); }
  // The number of a Double cell.
  double number(qsizetype column) const { return store_->number(row_, column); }
  QString text(qsizetype column) const { return store_->text(row_, column); }
  // The text of a Text cell (valueType Text), without a copy.
  const QString& keptText(qsizetype column) const { return store_->keptText(row_, column); }
  const QString* keptTextPlace(qsizetype column) const { return store_->keptTextPlace(row_, column); }
  const TableCellStyle& style(qsizetype column) const { return store_->style(row_, column); }

private:
  std::shared_ptr<const TableCellStore> store_;
  qsizetype row_ = 0;
};

// Where a builder puts a row's cells, one after the other.
class TableCellWriter {
public:
  TableCellWriter() = default;
  TableCellWriter(TableCellStore* store, qsizetype row) : store_(store), row_(row) {}
  void append(const TableCell& cell) { store_->append(row_, count_++, cell); }
  void appendNumber(double value, int decimals, const QString& unitSuffix) {
    store_->appendNumber(row_, count_++, value, decimals, unitSuffix);
  }
  void appendText(const QString& text, bool translatable = false) {
    store_->appendText(row_, count_++, text, translatable);
  }
  void appendInteger(int value) { store_->appendInteger(row_, count_++, value); }
  void appendEmpty() { store_->appendEmpty(row_, count_++); }
  void appendBool(bool value, const QString& trueText, const QString& falseText) {
    store_->appendBool(row_, count_++, value, trueText, falseText);
  }
  void reserve(qsizetype) {}
  qsizetype size() const { return count_; }

private:
  TableCellStore* store_ = nullptr;
  qsizetype row_ = 0;
  qsizetype count_ = 0;
};

struct TableRow {
  QUuid uuid;
  std::optional<model::HydraulicLinkValveType> valveType;
  TableCells cells;  // one per column
  QList<DemandDetail> demandDetails;
  bool hasWarning = false;
  bool hasError = false;
  QString warningToolTip;
  QString errorToolTip;
};

// A row as a builder fills it, cell by cell, before the table keeps it.
struct TableRowDraft {
  QUuid uuid;
  std::optional<model::HydraulicLinkValveType> valveType;
  TableCellWriter cells;
  QList<DemandDetail> demandDetails;
};

using EntityKindMap = QHash<QUuid, InfrastructureEntity>;
using EntityTextMap = QHash<QUuid, QString>;

// The context every table formats with: the unit profile manager's, read on each call.
const velto::units::UnitPresentationContext& tablePresentation();

// Cell makers.
TableCell emptyCell();
TableCell textCell(const QString& text);
TableCell numberCell(double value, int decimals, const QString& unitSuffix);
TableCell numberCell3(double value, const QString& unitSuffix);
TableCell numberCell6(double value, const QString& unitSuffix);
TableCell integerCell(int value);
TableCell boolCell(bool value, const QString& trueText, const QString& falseText);
TableCell dateCell(const std::optional<QDate>& date);
// The text as built: a number's is formatted on demand (C locale, its decimals, trailing zeros
// dropped, then its suffix), a count's is its decimal digits.
QString cellText(const TableCell& cell);
// The demand details cell: its text is made from the row's details when it is asked for.
TableCell demandDetailsCell();

QString modelRoleText(model::EntityModelRole role);

// Node UUID to its record's id, a later record with the same UUID winning: an open-addressed
// table of references into the network's records, which must outlive it. Building it copies no
// text, where a hash of texts touched every record's id to share it.
class NodeIdLookup {
public:
  void reserve(qsizetype count);
  void insert(const QUuid& uuid, const QString* id);
  // The record's id, or null when no record has the UUID.
  const QString* find(const QUuid& uuid) const;

private:
  struct Entry {
    QUuid uuid;
    const QString* id = nullptr;
  };
  std::vector<Entry> entries_;
  size_t mask_ = 0;
};

// Look-ups made once per rebuild.
NodeIdLookup nodeIdLookup(const model::NetworkHydraulic& network);
QString nodeId(const NodeIdLookup& lookup, const QUuid& uuid);
QString uuidText(const QUuid& uuid);

// The id of the first record with that UUID; the UUID text when none has it or its id is
// empty; empty for a null UUID.
template <class Record>
QString referencedEntityId(const QList<Record>& records, const QUuid& uuid) {
  if (uuid.isNull()) {
    return {};
  }
  for (const Record& record : records) {
    if (record.uuid == uuid) {
      return record.id.isEmpty() ? uuidText(uuid) : record.id;
    }
  }
  return uuidText(uuid);
}

// Entity UUID to its record; a later record with the same UUID wins. The list must outlive it.
template <class Record>
QHash<QUuid, const Record*> simulationResultLookup(const QList<Record>& records) {
  QHash<QUuid, const Record*> lookup;
  lookup.reserve(records.size());
  for (const Record& record : records) {
    lookup.insert(record.uuid, &record);
  }
  return lookup;
}

// Entity UUID to its record, a later record with the same UUID winning, as simulationResultLookup
// but open-addressed over the records in place, which must outlive it. Results mostly come in the
// order of the network's records: a look-up given the record's place checks that place first,
// which is exact while no two records share a UUID.
template <class Record>
class TableRecordLookup {
public:
  TableRecordLookup() = default;
  explicit TableRecordLookup(const QList<Record>& records)
      : records_(records.constData()), size_(records.size()) {
    size_t size = 16;
    while (size < size_t(size_) * 2) {
      size *= 2;
    }
    slots_.assign(size, -1);
    mask_ = size - 1;
    for (qsizetype i = 0; i < size_; ++i) {
      const QUuid& uuid = records_[i].uuid;
      size_t slot = qHashBits(&uuid, sizeof(QUuid)) & mask_;
      while (slots_[slot] >= 0 && records_[slots_[slot]].uuid != uuid) {
        slot = (slot + 1) & mask_;
      }
      unique_ = unique_ && slots_[slot] < 0;
      slots_[slot] = i;
    }
  }

  const Record* value(const QUuid& uuid, const Record* fallback = nullptr) const {
    if (slots_.empty()) {
      return fallback;
    }
    size_t slot = qHashBits(&uuid, sizeof(QUuid)) & mask_;
    while (slots_[slot] >= 0) {
      if (records_[slots_[slot]].uuid == uuid) {
        return &records_[slots_[slot]];
      }
      slot = (slot + 1) & mask_;
    }
    return fallback;
  }
  // As value, for the record at `place` of the network's list.
  const Record* at(qsizetype place, const QUuid& uuid) const {
    if (unique_ && place >= 0 && place < size_ && records_[place].uuid == uuid) {
      return &records_[place];
    }
    return value(uuid);
  }

private:
  const Record* records_ = nullptr;
  qsizetype size_ = 0;
  std::vector<qsizetype> slots_;
  size_t mask_ = 0;
  bool unique_ = true;
};

QHash<QUuid, const simulation::HydraulicSimulationResultLinkPumpEnergyUsage*> pumpEnergyUsageLookup(
    const QList<simulation::HydraulicSimulationResultLinkPumpEnergyUsage>& usage);

// With a store, the labels and pattern IDs are the store's own copies.
QList<DemandDetail> junctionDemandDetails(const model::NetworkHydraulic& network,
                                          const QList<model::HydraulicDemand>& demands,
                                          TableCellStore* store = nullptr);
// Entries joined by " | "; without a context the canonical m³/h, whatever the key.
QString demandDetailsText(const QList<DemandDetail>& details,
                          const velto::units::UnitPresentationContext* context, std::string_view key);

QString qualitySourceTypeText(model::HydraulicNodeQualitySourceType type);
TableColumn qualityResultColumn(simulation::WaterQualityAnalysisType analysis);

class HydraulicEntityTableModel : public QAbstractTableModel {
public:
  // Rebuilds once at once. `data` must outlive the model.
  HydraulicEntityTableModel(HydraulicData* data, InfrastructureEntity kind, QObject* parent);
  ~HydraulicEntityTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Empties the table, collects the run's diagnostics and builds the rows of the kind.
  void rebuild();

  QString columnTitle(int column) const;
  // The column's record; a default one (no filter, no units) outside the columns.
  TableColumn column(int column) const;

  InfrastructureEntity entityKind() const { return kind; }
  const QList<TableColumn>& tableColumns() const { return columns; }
  const QList<TableRow>& tableRows() const { return rows; }
  // The cells of the rows, row by row in the order of tableRows: read a column in place.
  const TableCellStore& cellStore() const { return *store; }

  // A new row for a builder to fill; finishRow keeps it.
  TableRowDraft startRow();
  void finishRow(const TableRowDraft& row, const EntityKindMap& errorKinds,
                 const EntityTextMap& errorToolTips);
  // Builds rows 0 to count - 1, each by `fill(index, row)`, as startRow and finishRow would, with
  // the store reserved once for all of them.
  void buildRows(qsizetype count, const std::function<void(qsizetype, TableRowDraft&)>& fill,
                 const EntityKindMap& errorKinds, const EntityTextMap& errorToolTips);

  void buildJunctions(const model::NetworkHydraulic& network,
                      const simulation::HydraulicSimulationResult* step, const EntityKindMap& errorKinds,
                      const EntityTextMap& errorToolTips);
  void buildReservoirs(const model::NetworkHydraulic& network,
                       const simulation::HydraulicSimulationResult* step, const EntityKindMap& errorKinds,
                       const EntityTextMap& errorToolTips);
  void buildTanks(const model::NetworkHydraulic& network, const simulation::HydraulicSimulationResult* step,
                  const EntityKindMap& errorKinds, const EntityTextMap& errorToolTips);
  void buildDemandPoints(const model::NetworkHydraulic& network, const EntityKindMap& errorKinds,
                         const EntityTextMap& errorToolTips);
  void buildPipes(const model::NetworkHydraulic& network, const simulation::HydraulicSimulationResult* step,
                  const EntityKindMap& errorKinds, const EntityTextMap& errorToolTips);
  void buildPumps(const model::NetworkHydraulic& network, const simulation::HydraulicSimulationResult* step,
                  const EntityKindMap& errorKinds, const EntityTextMap& errorToolTips);
  void buildValves(const model::NetworkHydraulic& network, const simulation::HydraulicSimulationResult* step,
                   const EntityKindMap& errorKinds, const EntityTextMap& errorToolTips);

private:
  // Gives each built row its demand details, made here in row order.
  void keepRowDemandDetails(const std::function<QList<DemandDetail>(qsizetype)>& details);
  void markRow(TableRow& finished, const TableRowDraft& row, const EntityKindMap& errorKinds,
               const EntityTextMap& errorToolTips) const;
  QVariant displayText(const TableRow& row, const TableCell& cell, const TableColumn& column) const;
  QString formattedTitle(int section) const;
  simulation::WaterQualityAnalysisType qualityAnalysis() const;

  HydraulicData* hydraulicData;
  InfrastructureEntity kind;
  QList<TableColumn> columns;
  QList<TableRow> rows;
  EntityKindMap warningKinds;
  EntityTextMap warningToolTips;
  std::shared_ptr<TableCellStore> store;
  qsizetype expectedRows = 0;
};

// The kind a diagnostic names: node and link types resolve the UUID in the network; 0 when
// nothing matches.
InfrastructureEntity diagnosticEntityType(const HydraulicData& data,
                                          simulation::HydraulicSimulationStatusEnums::EntityType type,
                                          const QUuid& uuid);

}  // namespace velto::app

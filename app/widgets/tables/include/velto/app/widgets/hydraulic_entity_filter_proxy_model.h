#pragma once

// Hides the rows of an entity table that fail its column filters or its diagnostics filter, and
// orders rows with valve-setting groups and reaction orders kept apart. Reads the source model's
// roles, or an entity table's cells in place; a sort asked for keeps the column's sort keys while
// it runs.

#include <velto/app/widgets/hydraulic_entity_table_model.h>

#include <QHash>
#include <QPair>
#include <QSortFilterProxyModel>

#include <optional>
#include <vector>

namespace velto::app {

// Text order with runs of digits read as numbers ("J2" before "J10"); negative, zero or positive.
int naturalTextCompare(const QString& a, const QString& b, Qt::CaseSensitivity sensitivity);

enum class DiagnosticsFilterMode { All = 0, WarningsAndErrors = 1, WarningsOnly = 2, ErrorsOnly = 3 };

class HydraulicEntityFilterProxyModel : public QSortFilterProxyModel {
public:
  explicit HydraulicEntityFilterProxyModel(QObject* parent = nullptr);
  ~HydraulicEntityFilterProxyModel() override;

  void setSourceModel(QAbstractItemModel* model) override;
  // Sorts as the base class does; over a column of an entity table holding numbers, texts and
  // empty cells only, each row's key is read once before and compared in place.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // An empty (after trimming) text removes the column's filter.
  void setColumnFilter(int column, ColumnFilterKind kind, const QString& text);
  // Bounds in model units, both inclusive.
  void setNumericColumnFilter(int column, double minimum, double maximum);
  void clearNumericColumnFilter(int column);
  void setDiagnosticsFilter(int mode);
  void clearAllFilters();
  // Evaluates every row again, for filters whose cell texts changed without a model change.
  void refilterRows();

  const QHash<int, QPair<ColumnFilterKind, QString>>& columnFilters() const { return columnFilters_; }
  const QHash<int, QPair<double, double>>& numericFilters() const { return numericFilters_; }
  int diagnosticsFilter() const { return diagnosticsFilter_; }

protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
  bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
  // lessThan over the table's cells directly, with the same result as over its roles.
  std::optional<bool> tableLessThan(const QModelIndex& left, const QModelIndex& right) const;

  // A row's sort key while sort() runs: no value (after every other), a number or a kept text.
  struct SortKey {
    enum class Kind : quint8 { None, Number, Text } kind = Kind::None;
    double number = 0.0;
    const QString* text = nullptr;
  };
  bool makeSortKeys(int column);

  const HydraulicEntityTableModel* table_ = nullptr;  // the source when it is an entity table
  std::vector<SortKey> sortKeys_;
  int sortKeysColumn_ = -1;
  QHash<int, QPair<ColumnFilterKind, QString>> columnFilters_;
  QHash<int, QPair<double, double>> numericFilters_;
  int diagnosticsFilter_ = 0;
};

}  // namespace velto::app

/*
 * Decides which rows of an entity table are shown and in what order. A row has to pass the column
 * filters, the numeric ranges and the diagnostics mode together, and the setters filter again when
 * something really changed. Sorting tries three ways in turn: keys prepared for the length of one
 * sort, then the table's stored cells, then the general data roles, which also serve a source
 * model of another type. Texts are compared in natural order.
 */
#include <velto/app/widgets/hydraulic_entity_filter_proxy_model.h>

#include <algorithm>
#include <cmath>

namespace velto::app {

namespace {

// These have to agree with the roles under which the source model hands out its values.
constexpr int kSortRole = Qt::UserRole;
constexpr int kDiagnosticsRole = Qt::UserRole + 2;
constexpr int kReactionOrderRole = Qt::UserRole + 3;
constexpr int kValveGroupRole = Qt::UserRole + 4;

// The sort value as a finite number, or nothing.
std::optional<double> finiteNumber(const QVariant& value) {
  // A text that parses as a number passes too; an invalid variant does not.
  bool ok = false;
  const double number = value.toDouble(&ok);
  if (!ok || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

}  // namespace

// Returns -1, 0 or 1. "P2" comes before "P10": the letters match, then a run of one digit meets a
// run of two.
int naturalTextCompare(const QString& a, const QString& b, Qt::CaseSensitivity sensitivity) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < a.size() && j < b.size()) {
    if (a.at(i).isDigit() && b.at(j).isDigit()) {
      // Runs of digits compare as numbers: by length without leading zeros, then digit by digit.
      qsizetype endA = i;
      qsizetype endB = j;
      while (endA < a.size() && a.at(endA).isDigit())
        ++endA;
      while (endB < b.size() && b.at(endB).isDigit())
        ++endB;
      qsizetype startA = i;
      qsizetype startB = j;
      // Stops at the last digit, so that "000" still compares as "0" and not as an empty run.
      while (startA + 1 < endA && a.at(startA) == QLatin1Char('0'))
        ++startA;
      while (startB + 1 < endB && b.at(startB) == QLatin1Char('0'))
        ++startB;
      // Comparing lengths and then digits needs no conversion, so a run of digits of any length
      // cannot overflow.
      if (endA - startA != endB - startB)
        return endA - startA < endB - startB ? -1 : 1;
      const int digits =
          QStringView(a).mid(startA, endA - startA).compare(QStringView(b).mid(startB, endB - startB));
      if (digits != 0)
        return digits < 0 ? -1 : 1;
      // Continues behind the whole runs, leading zeros included. "P007" and "P7" get through the
      // loop as equal, and the plain comparison at the end puts "P007" first.
      i = endA;
      j = endB;
      continue;
    }
    const int one = QStringView(a).mid(i, 1).compare(QStringView(b).mid(j, 1), sensitivity);
    if (one != 0)
      return one < 0 ? -1 : 1;
    ++i;
    ++j;
  }
  // One text is the beginning of the other: the shorter one goes first.
  if (i < a.size() || j < b.size())
    return i < a.size() ? 1 : -1;
  // Equal up to leading zeros and case: the plain order keeps the comparison strict.
  const int plain = a.compare(b);
  return plain < 0 ? -1 : (plain > 0 ? 1 : 0);
}

HydraulicEntityFilterProxyModel::HydraulicEntityFilterProxyModel(QObject* parent)
    : QSortFilterProxyModel(parent) {}

HydraulicEntityFilterProxyModel::~HydraulicEntityFilterProxyModel() = default;

void HydraulicEntityFilterProxyModel::setSourceModel(QAbstractItemModel* model) {
  // Set before the base class takes the model, so that comparisons it starts already find the
  // matching table. For another type of model this is null and lessThan works through the data
  // roles.
  table_ = dynamic_cast<const HydraulicEntityTableModel*>(model);
  QSortFilterProxyModel::setSourceModel(model);
}

void HydraulicEntityFilterProxyModel::refilterRows() {
  invalidateRowsFilter();
}

// The text is kept without outer blanks, and an empty one removes the column's filter. Rows are
// filtered again just when the stored filter changes, so a control may send its current text
// repeatedly at no cost.
void HydraulicEntityFilterProxyModel::setColumnFilter(int column, ColumnFilterKind kind,
                                                      const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) {
    if (columnFilters_.remove(column) > 0) {
      refilterRows();
    }
    return;
  }
  const auto found = columnFilters_.constFind(column);
  if (found != columnFilters_.constEnd() && found->first == kind && found->second == trimmed) {
    return;
  }
  columnFilters_.insert(column, {kind, trimmed});
  refilterRows();
}

// Takes both bounds in model units, in the same scale as the sort values they are compared with.
// They are inclusive, and a column filtered this way hides its rows without a number.
void HydraulicEntityFilterProxyModel::setNumericColumnFilter(int column, double minimum, double maximum) {
  const auto found = numericFilters_.constFind(column);
  if (found != numericFilters_.constEnd() && found->first == minimum && found->second == maximum) {
    return;
  }
  numericFilters_.insert(column, {minimum, maximum});
  refilterRows();
}

void HydraulicEntityFilterProxyModel::clearNumericColumnFilter(int column) {
  if (numericFilters_.remove(column) > 0) {
    refilterRows();
  }
}

void HydraulicEntityFilterProxyModel::setDiagnosticsFilter(int mode) {
  if (mode == diagnosticsFilter_) {
    return;
  }
  diagnosticsFilter_ = mode;
  refilterRows();
}

// Empties all three kinds of filter before filtering once; calling the single setters would filter
// after each.
void HydraulicEntityFilterProxyModel::clearAllFilters() {
  if (columnFilters_.isEmpty() && numericFilters_.isEmpty() && diagnosticsFilter_ == 0) {
    return;
  }
  columnFilters_.clear();
  numericFilters_.clear();
  diagnosticsFilter_ = 0;
  refilterRows();
}

bool HydraulicEntityFilterProxyModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
  const QAbstractItemModel* model = sourceModel();
  if (model == nullptr) {
    return true;
  }
  for (auto it = columnFilters_.cbegin(); it != columnFilters_.cend(); ++it) {
    // Filters by the text as shown, in the current language and unit, so the filter controls have
    // to pass shown texts.
    const QString text = model->index(sourceRow, it.key(), sourceParent).data(Qt::DisplayRole).toString();
    // A text filter finds a part, a choice the whole text: "P1" as text also keeps "P10", as a
    // choice it does not.
    if (it->first == ColumnFilterKind::Text && !text.contains(it->second, Qt::CaseInsensitive)) {
      return false;
    }
    if (it->first == ColumnFilterKind::Choice && text.compare(it->second, Qt::CaseInsensitive) != 0) {
      return false;
    }
  }
  for (auto it = numericFilters_.cbegin(); it != numericFilters_.cend(); ++it) {
    const std::optional<double> value =
        finiteNumber(model->index(sourceRow, it.key(), sourceParent).data(kSortRole));
    // A bound typed in a display unit reaches the model unit through a multiplication: a value
    // the user sees as the bound is within a rounding of it and is kept.
    const auto slack = [](double bound) { return 1e-12 * std::max(1.0, std::fabs(bound)); };
    // The slack grows with the bound: 5e-9 at 5000, and 1e-12 for bounds up to 1. A cell without a
    // finite number fails whatever the bounds are.
    if (!value || *value < it->first - slack(it->first) || *value > it->second + slack(it->second)) {
      return false;
    }
  }
  // The flags of a row are read from its first column. Missing data reads as 0, which passes in
  // the default mode but in none of the three others.
  const int flags = model->index(sourceRow, 0, sourceParent).data(kDiagnosticsRole).toInt();
  switch (diagnosticsFilter_) {
    case 1:
      // Mode 1 takes either bit: a row with flags 2 passes modes 1 and 3 but not mode 2.
      return (flags & 3) != 0;
    case 2:
      return (flags & 1) != 0;
    case 3:
      return (flags & 2) != 0;
    default:
      return true;
  }
}

// Compares two rows from the stored cells without going through data() for most values. No answer
// means that the case is not covered here, and lessThan goes on with the data roles. The caller
// has checked that table_ is set and that both indexes belong to it.
std::optional<bool> HydraulicEntityFilterProxyModel::tableLessThan(const QModelIndex& left,
                                                                   const QModelIndex& right) const {
  const QList<TableRow>& rows = table_->tableRows();
  const QList<TableColumn>& columns = table_->tableColumns();
  if (left.column() != right.column() || left.column() < 0 || left.column() >= columns.size() ||
      left.row() < 0 || right.row() < 0 || left.row() >= rows.size() || right.row() >= rows.size()) {
    return std::nullopt;
  }
  const int column = left.column();
  const TableRow& leftRow = rows.at(left.row());
  const TableRow& rightRow = rows.at(right.row());
  if (column >= leftRow.cells.size() || column >= rightRow.cells.size() || sortRole() != kSortRole) {
    return std::nullopt;
  }
  const TableCells& a = leftRow.cells;
  const TableCells& b = rightRow.cells;
  // Valve rows sort by group first, then by number, then by the ID in the first column, so numbers
  // of different groups are not compared with each other.
  if (columns.at(column).units.kind == 5 && leftRow.valveType && rightRow.valveType) {
    const QVariant leftGroup = left.data(kValveGroupRole);
    const QVariant rightGroup = right.data(kValveGroupRole);
    if (leftGroup.toInt() != rightGroup.toInt()) {
      return leftGroup.toInt() < rightGroup.toInt();
    }
    const std::optional<double> x = finiteNumber(a.sortValue(column));
    const std::optional<double> y = finiteNumber(b.sortValue(column));
    // Within a group, rows with a number come before rows without one.
    if (x.has_value() != y.has_value()) {
      return x.has_value();
    }
    if (x && *x != *y) {
      return *x < *y;
    }
    // Reached for equal numbers and for two missing ones; the ID gives such rows a fixed order.
    const QString leftId = leftRow.cells.value(0).sortValue.toString();
    const QString rightId = rightRow.cells.value(0).sortValue.toString();
    return naturalTextCompare(leftId, rightId, Qt::CaseInsensitive) < 0;
  }
  const TableCellStyle& styleA = a.style(column);
  const TableCellStyle& styleB = b.style(column);
  // Reaction cells sort by their order first, finite ones ahead. Equal orders, or two that are not
  // finite, are decided by the values below.
  if (styleA.reactionKind && styleB.reactionKind) {
    const bool finiteA = std::isfinite(styleA.reactionOrder);
    const bool finiteB = std::isfinite(styleB.reactionOrder);
    if (finiteA != finiteB) {
      return finiteA;
    }
    if (finiteA && styleA.reactionOrder != styleB.reactionOrder) {
      return styleA.reactionOrder < styleB.reactionOrder;
    }
  }
  // The base class's comparison of two sort values, for the types the tables store; numbers and
  // texts straight from the kept cells.
  const TableCells::Value typeA = a.valueType(column);
  const TableCells::Value typeB = b.valueType(column);
  if (typeA == TableCells::Value::Double && typeB == TableCells::Value::Double && !isSortLocaleAware()) {
    return a.number(column) < b.number(column);
  }
  if (typeA == TableCells::Value::Text && typeB == TableCells::Value::Text && !isSortLocaleAware()) {
    return naturalTextCompare(a.keptText(column), b.keptText(column), sortCaseSensitivity()) < 0;
  }
  const QVariant x = a.sortValue(column);
  const QVariant y = b.sortValue(column);
  // The left side is tested first, so two cells without a value count as equal. In an ascending
  // sort such cells come last, in a descending one first.
  if (!x.isValid()) {
    return false;
  }
  if (!y.isValid()) {
    return true;
  }
  // Values of different types, and locale-aware sorting, are left to the general comparison.
  if (x.typeId() != y.typeId() || isSortLocaleAware()) {
    return std::nullopt;
  }
  switch (x.typeId()) {
    case QMetaType::Double:
      return x.toDouble() < y.toDouble();
    case QMetaType::Int:
      return x.toInt() < y.toInt();
    case QMetaType::QString:
      // IDs and names as people read them: "2" before "10".
      return naturalTextCompare(x.toString(), y.toString(), sortCaseSensitivity()) < 0;
    default:
      return std::nullopt;
  }
}

// The keys hold what tableLessThan compares for such a column: two numbers by value, two texts
// (an empty one as an empty text) in natural order, and a cell without a value after every other.
bool HydraulicEntityFilterProxyModel::makeSortKeys(int column) {
  // Any early return leaves no keys and a column of -1, which lessThan takes as a sign to compare
  // through the cells.
  sortKeys_.clear();
  sortKeysColumn_ = -1;
  // Columns of kind 5 are left out because their order also depends on the group and the ID, which
  // one key per row does not hold.
  if (table_ == nullptr || sourceModel() != table_ || column < 0 || column >= table_->columnCount() ||
      table_->tableColumns().at(column).units.kind == 5 || sortRole() != kSortRole || isSortLocaleAware()) {
    return false;
  }
  // Static because the keys keep a pointer to it after this method has returned.
  static const QString emptyText;
  const QList<TableRow>& rows = table_->tableRows();
  sortKeys_.resize(size_t(rows.size()));
  bool numbers = false;
  bool texts = false;
  for (qsizetype r = 0; r < rows.size(); ++r) {
    const TableCells& cells = rows.at(r).cells;
    // One such row is enough to give up: the keys have to cover all rows, or the order would mix
    // two ways of comparing.
    if (column >= cells.size() || cells.style(column).reactionKind) {
      sortKeys_.clear();
      return false;
    }
    SortKey& key = sortKeys_[size_t(r)];
    switch (cells.valueType(column)) {
      case TableCells::Value::None:
        break;
      case TableCells::Value::Double:
        key.kind = SortKey::Kind::Number;
        key.number = cells.number(column);
        numbers = true;
        break;
      case TableCells::Value::Text:
        key.kind = SortKey::Kind::Text;
        // Points at the text inside the table's cell instead of copying it, so the key is valid
        // just as long as the rows stay unchanged.
        key.text = &cells.keptText(column);
        texts = true;
        break;
      case TableCells::Value::EmptyText:
        key.kind = SortKey::Kind::Text;
        key.text = &emptyText;
        texts = true;
        break;
      default:
        sortKeys_.clear();
        return false;
    }
  }
  // A number against a text compares as neither: such a column sorts through the cells.
  if (numbers && texts) {
    sortKeys_.clear();
    return false;
  }
  // Set last, so that lessThan does not use keys that are only partly filled.
  sortKeysColumn_ = column;
  return true;
}

// The keys live for this one sort. They are dropped right after it because they point into the
// table's rows, which may change; later comparisons, such as for inserted rows, read the cells.
// The result of makeSortKeys is not needed, as the stored column tells lessThan whether keys
// exist.
void HydraulicEntityFilterProxyModel::sort(int column, Qt::SortOrder order) {
  makeSortKeys(column);
  QSortFilterProxyModel::sort(column, order);
  sortKeys_.clear();
  sortKeysColumn_ = -1;
}

// Has to be a strict order, so that equal rows give false both ways round; the sort relies on it.
bool HydraulicEntityFilterProxyModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
  if (sortKeysColumn_ >= 0 && left.column() == sortKeysColumn_ && right.column() == sortKeysColumn_ &&
      left.model() == table_ && right.model() == table_ && size_t(left.row()) < sortKeys_.size() &&
      size_t(right.row()) < sortKeys_.size()) {
    const SortKey& a = sortKeys_[size_t(left.row())];
    const SortKey& b = sortKeys_[size_t(right.row())];
    // Testing the left key first makes two keys without a value equal, and puts them after all
    // others.
    if (a.kind == SortKey::Kind::None) {
      return false;
    }
    if (b.kind == SortKey::Kind::None) {
      return true;
    }
    // Testing one side is enough, since makeSortKeys refuses a column that mixes numbers and
    // texts.
    if (a.kind == SortKey::Kind::Number) {
      return a.number < b.number;
    }
    return naturalTextCompare(*a.text, *b.text, sortCaseSensitivity()) < 0;
  }
  if (table_ != nullptr && left.model() == table_ && right.model() == table_) {
    if (const std::optional<bool> answer = tableLessThan(left, right)) {
      return *answer;
    }
  }
  // From here on the same rules run on the data roles, starting with the valve order: group,
  // number, then ID.
  const QVariant leftGroup = left.data(kValveGroupRole);
  const QVariant rightGroup = right.data(kValveGroupRole);
  if (leftGroup.isValid() && rightGroup.isValid()) {
    if (leftGroup.toInt() != rightGroup.toInt()) {
      return leftGroup.toInt() < rightGroup.toInt();
    }
    const std::optional<double> a = finiteNumber(left.data(kSortRole));
    const std::optional<double> b = finiteNumber(right.data(kSortRole));
    if (a.has_value() != b.has_value()) {
      return a.has_value();
    }
    if (a && *a != *b) {
      return *a < *b;
    }
    const QAbstractItemModel* model = left.model();
    const QString leftId = model->index(left.row(), 0).data(kSortRole).toString();
    const QString rightId = model->index(right.row(), 0).data(kSortRole).toString();
    return naturalTextCompare(leftId, rightId, Qt::CaseInsensitive) < 0;
  }
  // Reaction cells again go by their order first, and fall through to the sort values when the
  // orders do not decide.
  const QVariant leftOrder = left.data(kReactionOrderRole);
  const QVariant rightOrder = right.data(kReactionOrderRole);
  if (leftOrder.isValid() && rightOrder.isValid()) {
    const double a = leftOrder.toDouble();
    const double b = rightOrder.toDouble();
    // Non-finite orders after every finite one, so that the order stays a strict weak order.
    const bool finiteA = std::isfinite(a);
    const bool finiteB = std::isfinite(b);
    if (finiteA != finiteB) {
      return finiteA;
    }
    if (finiteA && a != b) {
      return a < b;
    }
  }
  const QVariant leftValue = left.data(sortRole());
  const QVariant rightValue = right.data(sortRole());
  // Handled here because the base class would compare character by character and put "10" before
  // "2".
  if (leftValue.typeId() == QMetaType::QString && rightValue.typeId() == QMetaType::QString &&
      !isSortLocaleAware()) {
    return naturalTextCompare(leftValue.toString(), rightValue.toString(), sortCaseSensitivity()) < 0;
  }
  return QSortFilterProxyModel::lessThan(left, right);
}

}  // namespace velto::app

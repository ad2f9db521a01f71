/*
 * Builds the read-only Qt table for one kind of hydraulic network entity and answers the view's
 * requests for it. rebuild() gathers simulation errors and warnings by entity, then calls the
 * build method for its kind; rows arrive one by one through startRow() and finishRow(), or
 * together through buildRows(). Their cells are packed into a TableCellStore shared by the rows,
 * which keeps equal formatting once and texts apart from values. data() unpacks a cell and formats
 * its number in the units selected at that moment, while sort values stay as they were given. A
 * row must be begun before cells are pushed and ended before it is read.
 */
#include <velto/app/widgets/hydraulic_entity_table_model.h>

#include <velto/units/unit_display_text.h>
#include <velto/units/unit_profile_manager.h>

#include <QBrush>
#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velto::app {

namespace {

// Also works as a marker: append() takes a cell without a sort value and with exactly this text
// for a missing value, so cell makers and store have to share this constant.
const QString kNoValue = QStringLiteral("\u2014");

// Hands the source text back untranslated. Translation waits until display, where
// translatedValue() looks up the same text, so kept cells do not depend on the language.
QString valueText(const QString& source) {
  return source;
}

QString translatedValue(const QString& text) {
  return QCoreApplication::translate("HydraulicTableValues", text.toUtf8().constData());
}

// The key whose selected unit a column of kind 2 shows its demands in.
std::string_view demandDetailsKey(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::DemandPoint ? "customer_demand_flow_rate" : "base_demand_flow_rate";
}

// Group number that data() hands out as UserRole + 4 for sorting valve settings. PRV, PSV and PBV
// share group 0 because their settings are compatible quantities; the other listed types have a
// group each, and an unlisted type comes last with 5.
int valveSettingGroup(model::HydraulicLinkValveType type) {
  switch (type) {
    case model::HydraulicLinkValveType::PRV:
    case model::HydraulicLinkValveType::PSV:
    case model::HydraulicLinkValveType::PBV:
      return 0;
    case model::HydraulicLinkValveType::FCV:
      return 1;
    case model::HydraulicLinkValveType::TCV:
      return 2;
    case model::HydraulicLinkValveType::PCV:
      return 3;
    case model::HydraulicLinkValveType::GPV:
      return 4;
  }
  return 5;
}

// Length of the words from "from" up to, but not including, "to" when joined by single spaces; the
// first word adds no space. "Base", "Demand" and "Flow" give 4 + 7 + 5 = 16.
int lineLength(const QStringList& words, int from, int to) {
  int length = 0;
  for (int i = from; i < to; ++i) {
    length += int(words.at(i).size()) + (i > from ? 1 : 0);
  }
  return length;
}

QString joined(const QStringList& words, int from, int to) {
  return words.mid(from, to - from).join(QLatin1Char(' '));
}

// The header title on at most three lines: the name on up to two lines above its unit, or on
// up to three without one, broken where the longest line is shortest.
QString wrappedTitle(const QString& title) {
  QString name = title;
  QString unit;
  const qsizetype bracket = title.lastIndexOf(QStringLiteral(" ["));
  // The unit keeps its brackets but loses the space before them: "Pressure [m]" splits into
  // "Pressure" and "[m]". A title with nothing before the bracket stays whole as a name.
  if (bracket >= 1) {
    name = title.left(bracket);
    unit = title.mid(bracket + 1);
  }
  const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  const int count = int(words.size());
  // The unit takes one of the three lines, which leaves two for the name.
  const int limit = unit.isEmpty() ? 3 : 2;
  QString text;
  if (count <= 1 || limit < 2) {
    text = words.join(QLatin1Char(' '));
  } else if (limit == 2 || count == 2) {
    int best = 1;
    int bestLength = -1;
    // For "Customer Demand Flow" a break after the first word gives lines of 8 and 11 characters,
    // after the second 15 and 4. The longest lines are 11 and 15, so the first break wins. On a
    // tie the earlier break stays, because the comparison is strict.
    for (int i = 1; i < count; ++i) {
      const int longest = std::max(lineLength(words, 0, i), lineLength(words, i, count));
      if (bestLength < 0 || longest < bestLength) {
        best = i;
        bestLength = longest;
      }
    }
    text = joined(words, 0, best) + QLatin1Char('\n') + joined(words, best, count);
  } else {
    int bestI = 1;
    int bestJ = 2;
    int bestLength = -1;
    // At least three words get here, so the starting breaks 1 and 2 are a valid split. With four
    // words the pairs tried are (1, 2), (1, 3) and (2, 3); j = count never occurs, so the last
    // line is not empty.
    for (int i = 1; i < count; ++i) {
      for (int j = i + 1; j < count; ++j) {
        const int longest =
            std::max({lineLength(words, 0, i), lineLength(words, i, j), lineLength(words, j, count)});
        if (bestLength < 0 || longest < bestLength) {
          bestI = i;
          bestJ = j;
          bestLength = longest;
        }
      }
    }
    text = joined(words, 0, bestI) + QLatin1Char('\n') + joined(words, bestI, bestJ) + QLatin1Char('\n') +
           joined(words, bestJ, count);
  }
  if (!unit.isEmpty()) {
    text += QLatin1Char('\n') + unit;
  }
  return text;
}

// The first text that is not empty wins, in the order message, engine text, fallback, so a tooltip
// has a line even when the simulation gave no words.
QString diagnosticText(const QString& message, const QString& engineText, const QString& fallback) {
  if (!message.isEmpty()) {
    return message;
  }
  return engineText.isEmpty() ? fallback : engineText;
}

}  // namespace

const velto::units::UnitPresentationContext& tablePresentation() {
  // A reference to the manager's own context, fetched again for each cell or header text, so newly
  // selected units show up the next time the view asks, without rebuilding the rows.
  return velto::units::UnitProfileManager::instance().context;
}

// ---- cell makers ----

TableCell emptyCell() {
  TableCell cell;
  // The sort value stays invalid. That sets a missing value apart from an empty textCell(): both
  // show the dash, but the latter sorts as an empty string.
  cell.text = kNoValue;
  return cell;
}

TableCell textCell(const QString& text) {
  TableCell cell;
  // The dash is for display, while the sort value below keeps the empty string. append()
  // recognises this pair and packs it as EmptyText.
  cell.text = text.isEmpty() ? kNoValue : text;
  cell.sortValue = text;
  return cell;
}

// The text of a finite number is made when it is asked for (cellText): display formats numbers
// in the current units anyway, and a table of 100,000 rows would otherwise format millions.
TableCell numberCell(double value, int decimals, const QString& unitSuffix) {
  TableCell cell;
  cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
  // NaN and infinity become a missing value. The right alignment is already set, but decimals and
  // suffix keep their defaults; appendNumber() has to pack the same result.
  if (!std::isfinite(value)) {
    cell.text = kNoValue;
    return cell;
  }
  // A Double sort value with an empty text is the sign for cellText() and append() that the number
  // is still to be formatted.
  cell.sortValue = value;
  cell.decimals = decimals;
  cell.unitSuffix = unitSuffix;
  return cell;
}

TableCell numberCell3(double value, const QString& unitSuffix) {
  return numberCell(value, 3, unitSuffix);
}

TableCell numberCell6(double value, const QString& unitSuffix) {
  return numberCell(value, 6, unitSuffix);
}

// Leaves the text empty, as numberCell() does; cellText() or displayText() writes the digits when
// they are needed.
TableCell integerCell(int value) {
  TableCell cell;
  cell.sortValue = value;
  cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
  return cell;
}

// A text already set wins over the sort value. Numbers are written in fixed notation with the C
// locale and the cell's own suffix, so the result follows neither the selected units nor the
// user's locale.
QString cellText(const TableCell& cell) {
  if (!cell.text.isEmpty()) {
    return cell.text;
  }
  if (cell.sortValue.typeId() == QMetaType::Double) {
    const velto::units::NumericFormatPolicy policy{velto::units::NumericNotation::Fixed, cell.decimals, false,
                                                   true};
    return velto::app::UnitTablePresentation::formatWithPolicy(cell.sortValue.toDouble(), cell.unitSuffix,
                                                               QLocale::c(), policy, true);
  }
  if (cell.sortValue.typeId() == QMetaType::Int) {
    return QString::number(cell.sortValue.toInt());
  }
  return cell.text;
}

// A placeholder that sets just the flag, since its text comes from the row's list of demands.
// append() packs it as DemandDetails provided the cell has neither a text nor a sort value.
TableCell demandDetailsCell() {
  TableCell cell;
  cell.demandDetails = true;
  return cell;
}

// The text is a source text for translation at display, hence the translatable flag. Sorting uses
// the bool, so the order is the same in each language.
TableCell boolCell(bool value, const QString& trueText, const QString& falseText) {
  TableCell cell;
  cell.text = value ? trueText : falseText;
  cell.sortValue = value;
  cell.alignment = Qt::AlignCenter;
  cell.translatable = true;
  return cell;
}

TableCell dateCell(const std::optional<QDate>& date) {
  if (!date) {
    return emptyCell();
  }
  TableCell cell;
  cell.text = date->toString(QStringLiteral("yyyy-MM-dd"));
  cell.sortValue = *date;
  return cell;
}

// ---- cells as kept ----

namespace {

// Takes what a cell tends to share with its column; the text, the sort value and the demandDetails
// flag belong to the single cell and stay out. A new formatting field on TableCell also has to be
// handled here, in tableCellHasStyle(), tableCellStyleKey() and cell(), or it gets lost in
// packing.
TableCellStyle styleOfTableCell(const TableCell& cell) {
  TableCellStyle style;
  style.translatable = cell.translatable;
  style.alignment = cell.alignment;
  style.toolTip = cell.toolTip;
  style.decimals = cell.decimals;
  style.unitSuffix = cell.unitSuffix;
  style.quantity = cell.quantity;
  style.reactionKind = cell.reactionKind;
  style.reactionOrder = cell.reactionOrder;
  return style;
}

// A column's cells mostly share their suffix and tooltip texts: the same data is the same text
// without comparing it.
bool sameStyleText(const QString& a, const QString& b) {
  return a.size() == b.size() && (a.size() == 0 || a.constData() == b.constData() || a == b);
}

// NaN does not equal itself, so two NaN reaction orders are matched explicitly; otherwise such a
// cell would fail this test against its own style. The texts come last because they cost the most
// to compare.
bool tableCellHasStyle(const TableCell& cell, const TableCellStyle& style) {
  return cell.translatable == style.translatable && cell.alignment == style.alignment &&
         cell.decimals == style.decimals && cell.quantity == style.quantity &&
         cell.reactionKind == style.reactionKind &&
         (cell.reactionOrder == style.reactionOrder ||
          (std::isnan(cell.reactionOrder) && std::isnan(style.reactionOrder))) &&
         sameStyleText(cell.unitSuffix, style.unitSuffix) && sameStyleText(cell.toolTip, style.toolTip);
}

QString tableCellStyleKey(const TableCellStyle& style) {
  // The zero character keeps neighbouring fields apart: without it decimals 1 with alignment 23
  // and decimals 12 with alignment 3 would both begin with "123". The reaction order is written
  // with 17 digits, enough to tell any two different finite doubles apart.
  const QChar separator(0);
  return QString::number(style.decimals) + separator + QString::number(int(style.alignment)) + separator +
         (style.translatable ? QLatin1Char('t') : QLatin1Char('f')) + separator + style.unitSuffix +
         separator + QString::fromUtf8(style.quantity.data(), qsizetype(style.quantity.size())) + separator +
         (style.reactionKind ? QString::number(int(*style.reactionKind)) : QString()) + separator +
         QString::number(style.reactionOrder, 'g', 17) + separator + style.toolTip;
}

}  // namespace

// Must run before the first row and with the final number of columns, because stride_ decides
// which cells go to cells_ and which to extra_. The reservation is rounded up to whole blocks of
// rows: if a block had 64 rows, 100 rows would reserve room for 128.
void TableCellStore::reserveRows(qsizetype rows, qsizetype columns) {
  reserved_ = rows;
  stride_ = size_t(std::max<qsizetype>(columns, 1));
  counts_.reserve(size_t(rows));
  cells_.reserve((size_t(rows) + kBlockRows - 1) / kBlockRows * kBlockRows * stride_);
  // One remembered text per column, none yet. keepText() looks here for a text it can reuse.
  lastText_.assign(stride_, kNoText);
}

// Prepares a row for push(), and also lets a row be started over: whatever was kept for it outside
// cells_ is dropped, so no value of an earlier attempt shows through.
void TableCellStore::beginRow(qsizetype row) {
  counts_.resize(size_t(row));
  // Grows by whole blocks, so that the row's full block exists before push() writes to it by
  // index. With blocks of 64 rows, row 63 needs one block and row 64 needs two.
  const size_t needed = (size_t(row) / kBlockRows + 1) * kBlockRows * stride_;
  if (cells_.size() < needed) {
    cells_.resize(needed);
  }
  if (!extra_.empty()) {
    // The keys are ordered by row, then column, so this starts at the row's first extra cell and
    // also clears those of later rows.
    for (auto it = extra_.lower_bound({row, 0}); it != extra_.end();) {
      it = extra_.erase(it);
    }
  }
  if (size_t(row) < details_.size()) {
    details_[size_t(row)] = {};
  }
  if (!detailsTexts_.isEmpty()) {
    // The text is built from the row's demands and cached, so it has to go when the demands are
    // cleared.
    detailsTexts_.remove(row);
  }
}

// Returns the index of an equal style, adding it if it is new. The key finds a candidate and the
// comparison confirms it. New styles go to the end, so indexes already packed into cells stay
// valid.
quint32 TableCellStore::internStyle(TableCellStyle style, size_t column) {
  const QString key = tableCellStyleKey(style);
  quint32 found = 0;
  const auto known = styleIndex_.constFind(key);
  if (known != styleIndex_.constEnd() && styles_[*known] == style) {
    found = *known;
  } else {
    found = quint32(styles_.size());
    styles_.push_back(std::move(style));
    styleIndex_.insert(key, found);
  }
  // Columns skipped by the growth are filled with this style too. That gives them a valid index,
  // and the style is compared before it is reused for another column.
  if (column >= lastStyle_.size()) {
    lastStyle_.resize(column + 1, found);
  }
  lastStyle_[column] = found;
  return found;
}

// Tries the style last used in this column first. Neighbouring rows mostly match, which saves
// building a key and looking it up for each cell.
quint32 TableCellStore::intern(const TableCell& cell, qsizetype column) {
  const size_t slot = size_t(column);
  if (slot < lastStyle_.size() && tableCellHasStyle(cell, styles_[lastStyle_[slot]])) {
    return lastStyle_[slot];
  }
  return internStyle(styleOfTableCell(cell), slot);
}

// As intern(), but for cells made without a TableCell. A match also requires that the last style
// has no quantity, reaction kind or tooltip and a reaction order of 1, so a plain cell does not
// take over the richer style of a cell above it.
quint32 TableCellStore::internPlain(qsizetype column, bool translatable, Qt::Alignment alignment,
                                    int decimals, const QString& unitSuffix) {
  const size_t slot = size_t(column);
  if (slot < lastStyle_.size()) {
    const TableCellStyle& last = styles_[lastStyle_[slot]];
    if (last.translatable == translatable && last.alignment == alignment && last.decimals == decimals &&
        last.quantity.empty() && !last.reactionKind && last.reactionOrder == 1.0 && last.toolTip.isEmpty() &&
        ((last.unitSuffix.size() == unitSuffix.size() &&
          last.unitSuffix.constData() == unitSuffix.constData()) ||
         last.unitSuffix == unitSuffix)) {
      return lastStyle_[slot];
    }
  }
  TableCellStyle style;
  style.translatable = translatable;
  style.alignment = alignment;
  style.decimals = decimals;
  style.unitSuffix = unitSuffix;
  return internStyle(std::move(style), slot);
}

// A column's cells often share one text (a flag's or an enumeration's literal): a cell whose text
// has the data of the column's last kept text takes its place, without a copy.
quint32 TableCellStore::keepText(qsizetype column, const QString& text) {
  const size_t slot = size_t(column);
  if (slot < lastText_.size()) {
    const quint32 last = lastText_[slot];
    // Compares the address of the characters, not the characters. texts_ holds its own reference
    // to the data, so the address cannot pass to another text meanwhile. Equal texts at different
    // addresses are kept twice, which costs memory but gives the same result.
    if (last != kNoText && texts_[last].constData() == text.constData() &&
        texts_[last].size() == text.size()) {
      return last;
    }
  }
  const quint32 kept = quint32(texts_.size());
  texts_.push_back(text);
  // Columns beyond the reserved ones have no slot here, so their texts are kept without looking
  // for a repeat.
  if (slot < lastText_.size()) {
    lastText_[slot] = kept;
  }
  return kept;
}

void TableCellStore::push(qsizetype row, qsizetype column, Value type, Slot value, quint32 style,
                          quint32 text) {
  Packed made;
  made.value = value;
  made.text = text;
  // The low 8 bits hold the value type, the upper 24 the style index: style 5 with type 3 gives 5
  // * 256 + 3 = 1283. The readers undo this with & 0xff and >> 8, and style indexes have to stay
  // below 2^24.
  made.styleType = (style << 8) | quint32(type);
  // The array has room for stride_ columns in a row. Cells further right go to the map instead of
  // running into the next row.
  if (size_t(column) < stride_) {
    cells_[slot(row, column)] = made;
  } else {
    extra_[{row, column}] = made;
  }
}

// Packs a cell as its value type, one number, a style index and perhaps a text index. What the
// readers could not rebuild from these, such as a Double with a text of its own, stays Whole and
// is kept as a complete TableCell.
void TableCellStore::append(qsizetype row, qsizetype column, const TableCell& cell) {
  Slot value{0.0};
  value.integer = 0;
  const QString* text = nullptr;
  const int typeId = cell.sortValue.typeId();
  Value type = Value::Whole;
  if (cell.demandDetails) {
    type = cell.text.isEmpty() && !cell.sortValue.isValid() ? Value::DemandDetails : Value::Whole;
  } else if (!cell.sortValue.isValid()) {
    // A missing value has to show exactly the dash to be packed. With another text and no sort
    // value the cell stays Whole, or that text would be lost.
    if (cell.text == kNoValue) {
      type = Value::None;
    }
  } else if (typeId == QMetaType::Double && cell.text.isEmpty()) {
    type = Value::Double;
    value.number = cell.sortValue.toDouble();
  } else if (typeId == QMetaType::Int && cell.text.isEmpty()) {
    type = Value::Int;
    value.integer = cell.sortValue.toInt();
  } else if (typeId == QMetaType::Bool) {
    type = Value::Bool;
    value.integer = cell.sortValue.toBool() ? 1 : 0;
    text = &cell.text;
  } else if (typeId == QMetaType::QDate) {
    type = Value::Date;
    value.integer = cell.sortValue.toDate().toJulianDay();
    text = &cell.text;
  } else if (typeId == QMetaType::QString) {
    // The type id was checked just above, so the variant's data is a QString and can be compared
    // in place without a copy.
    const QString* sort = static_cast<const QString*>(cell.sortValue.constData());
    // When sort value and text are equal, one kept text serves both. If they differ the cell stays
    // Whole, except for the empty string shown as a dash, which needs no text at all.
    if (*sort == cell.text) {
      type = Value::Text;
      text = &cell.text;
    } else if (sort->isEmpty() && cell.text == kNoValue) {
      type = Value::EmptyText;
    }
  }
  if (type == Value::Whole) {
    // The size before appending is the index the cell is about to get, so these two lines must
    // stay in this order.
    value.integer = whole_.size();
    whole_.append(cell);
  }
  // A Whole cell gets its style interned too, because data() reads alignment, tooltip and reaction
  // from the style without unpacking the cell.
  const quint32 style = intern(cell, column);
  push(row, column, type, value, style, text != nullptr ? keepText(column, *text) : kNoText);
}

// Gives the same packed cell as append() with a numberCell(), without making the TableCell in
// between. A change to numberCell() has to be repeated here.
void TableCellStore::appendNumber(qsizetype row, qsizetype column, double number, int decimals,
                                  const QString& unitSuffix) {
  Slot value{0.0};
  const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
  if (!std::isfinite(number)) {
    // As numberCell: no value, its dash, the default decimals and no suffix.
    value.integer = 0;
    push(row, column, Value::None, value, internPlain(column, false, right, 6, QString()), kNoText);
    return;
  }
  value.number = number;
  push(row, column, Value::Double, value, internPlain(column, false, right, decimals, unitSuffix), kNoText);
}

// Counterpart of textCell() with a translatable flag. An empty text needs no entry in texts_: the
// type alone makes text() give the dash and sortValue() the empty string.
void TableCellStore::appendText(qsizetype row, qsizetype column, const QString& text, bool translatable) {
  Slot value{0.0};
  value.integer = 0;
  const quint32 style = internPlain(column, translatable, Qt::AlignLeft | Qt::AlignVCenter, 6, QString());
  if (text.isEmpty()) {
    push(row, column, Value::EmptyText, value, style, kNoText);
  } else {
    push(row, column, Value::Text, value, style, keepText(column, text));
  }
}

void TableCellStore::appendInteger(qsizetype row, qsizetype column, int number) {
  Slot value{0.0};
  value.integer = number;
  push(row, column, Value::Int, value,
       internPlain(column, false, Qt::AlignRight | Qt::AlignVCenter, 6, QString()), kNoText);
}

// The dash is left-aligned here, unlike the one for a number that is not finite, which stays
// right-aligned with its column.
void TableCellStore::appendEmpty(qsizetype row, qsizetype column) {
  Slot value{0.0};
  value.integer = 0;
  push(row, column, Value::None, value,
       internPlain(column, false, Qt::AlignLeft | Qt::AlignVCenter, 6, QString()), kNoText);
}

void TableCellStore::appendBool(qsizetype row, qsizetype column, bool flag, const QString& trueText,
                                const QString& falseText) {
  Slot value{0.0};
  value.integer = flag ? 1 : 0;
  // Matches boolCell(): centred and translatable. True and false share this style, and a run of
  // equal flags given the same literal shares one kept text.
  const quint32 style = internPlain(column, true, Qt::AlignCenter, 6, QString());
  push(row, column, Value::Bool, value, style, keepText(column, flag ? trueText : falseText));
}

void TableCellStore::setDemandDetails(qsizetype row, const QList<DemandDetail>& details) {
  // An empty list is not stored, so a table without demands never allocates details_.
  // detailsText() treats rows past its end as having none.
  if (!details.isEmpty()) {
    if (details_.size() <= size_t(row)) {
      // A table with demand details has them on most rows: room for all at once.
      details_.resize(std::max(size_t(row) + 1, size_t(reserved_)));
    }
    details_[size_t(row)] = details;
  }
}

// Closes the row: cellCount is what cellCount(row) will report, kept in 16 bits. Cells are
// expected to fill the columns from 0 up without gaps, since just those from cellCount on are
// marked absent.
void TableCellStore::endRow(qsizetype row, qsizetype cellCount) {
  counts_.resize(size_t(row) + 1);
  counts_[size_t(row)] = quint16(cellCount);
  // The cells a short row left unset read as absent.
  for (size_t column = size_t(cellCount); column < stride_; ++column) {
    Packed& absent = cells_[slot(row, qsizetype(column))];
    absent.value.integer = 0;
    absent.text = kNoText;
    absent.styleType = quint32(Value::Absent);
  }
  // With three texts kept in the first row and 1,000 rows expected, this reserves 3,000. A poor
  // guess costs memory or another allocation, not correctness.
  if (row == 0 && reserved_ > 1) {
    // The first row tells how many texts a row keeps: room for all rows at once.
    texts_.reserve(texts_.size() * size_t(reserved_));
  }
}

// Gives equal texts one shared copy owned by the store. The reference points into a hash that may
// move its entries on the next insertion, so callers copy the QString at once.
const QString& TableCellStore::ownText(const QString& text) {
  auto found = ownTexts_.find(text);
  if (found == ownTexts_.end()) {
    // A copy of the characters, not of the reference.
    found = ownTexts_.insert(text, QString(text.constData(), text.size()));
  }
  return *found;
}

// As ownText(), but the value is the name with ": " added, ready to stand before a demand. The
// finished label is built once per category, not once per demand.
const QString& TableCellStore::ownLabel(const QString& categoryName) {
  auto found = ownLabels_.find(categoryName);
  if (found == ownLabels_.end()) {
    found = ownLabels_.insert(QString(categoryName.constData(), categoryName.size()),
                              categoryName + QStringLiteral(": "));
  }
  return *found;
}

qsizetype TableCellStore::cellCount(qsizetype row) const {
  return row >= 0 && size_t(row) < counts_.size() ? counts_[size_t(row)] : 0;
}

// Built on first request and then cached, which is why a const method fills detailsTexts_.
// setDemandDetails() does not drop a cached text, so a row's demands have to be set before this is
// first called for it. The null context gives fixed units, so sorting does not change with the
// selected ones.
const QString& TableCellStore::detailsText(qsizetype row) const {
  auto found = detailsTexts_.find(row);
  if (found == detailsTexts_.end()) {
    static const QList<DemandDetail> none;
    found = detailsTexts_.insert(
        row, demandDetailsText(size_t(row) < details_.size() ? details_[size_t(row)] : none, nullptr,
                               "base_demand_flow_rate"));
  }
  return *found;
}

// Undoes the packing of append(). Missing and absent cells give an invalid QVariant, which lets a
// reader tell them from an empty text, and a demand cell sorts by its joined text.
QVariant TableCellStore::sortValue(qsizetype row, qsizetype column) const {
  const Packed& kept = packed(row, column);
  switch (Value(kept.styleType & 0xffu)) {
    case Value::Absent:
    case Value::None:
      return {};
    case Value::Double:
      return kept.value.number;
    case Value::Int:
      return int(kept.value.integer);
    case Value::Bool:
      return kept.value.integer != 0;
    case Value::Date:
      return QDate::fromJulianDay(kept.value.integer);
    case Value::Text:
      return texts_[kept.text];
    case Value::EmptyText:
      return QString();
    case Value::DemandDetails:
      return detailsText(row);
    case Value::Whole:
      return whole_.at(kept.value.integer).sortValue;
  }
  return {};
}

// Tells the type without building the value, except for Whole cells, whose type is known just from
// the kept value. It has to agree with sortValue(): Text, EmptyText and DemandDetails fall to the
// default as strings.
int TableCellStore::sortTypeId(qsizetype row, qsizetype column) const {
  switch (valueType(row, column)) {
    case Value::Absent:
    case Value::None:
      return QMetaType::UnknownType;
    case Value::Double:
      return QMetaType::Double;
    case Value::Int:
      return QMetaType::Int;
    case Value::Bool:
      return QMetaType::Bool;
    case Value::Date:
      return QMetaType::QDate;
    case Value::Whole:
      return sortValue(row, column).typeId();
    default:
      return QMetaType::QString;
  }
}

// Doubles and integers give an empty text on purpose, the sign that they are formatted on demand.
// The default branch covers Bool, Date and Text, whose texts are in texts_.
QString TableCellStore::text(qsizetype row, qsizetype column) const {
  const Packed& kept = packed(row, column);
  switch (Value(kept.styleType & 0xffu)) {
    case Value::Absent:
    case Value::Double:
    case Value::Int:
      return {};
    case Value::None:
    case Value::EmptyText:
      return kNoValue;
    case Value::DemandDetails:
      return detailsText(row).isEmpty() ? kNoValue : detailsText(row);
    case Value::Whole:
      return whole_.at(kept.value.integer).text;
    default:
      return kept.text == kNoText ? QString() : texts_[kept.text];
  }
}

// Rebuilds a TableCell from the packed parts and the shared style; a Whole cell comes back as it
// was given. The demandDetails flag is not restored, because text and sort value are by then
// filled from the row's demands.
TableCell TableCellStore::cell(qsizetype row, qsizetype column) const {
  const Packed& kept = packed(row, column);
  if (Value(kept.styleType & 0xffu) == Value::Whole) {
    return whole_.at(kept.value.integer);
  }
  const TableCellStyle& shared = styles_[kept.styleType >> 8];
  TableCell made;
  made.text = text(row, column);
  made.sortValue = sortValue(row, column);
  made.translatable = shared.translatable;
  made.alignment = shared.alignment;
  made.toolTip = shared.toolTip;
  made.decimals = shared.decimals;
  made.unitSuffix = shared.unitSuffix;
  made.quantity = shared.quantity;
  made.reactionKind = shared.reactionKind;
  made.reactionOrder = shared.reactionOrder;
  return made;
}

// ---- the store ----

TableCellStore::TableCellStore() = default;

TableCellStore::~TableCellStore() = default;

// ---- common columns ----

QString modelRoleText(model::EntityModelRole role) {
  // The macro marks the texts for translation while the source text is returned, so the cell made
  // from it must be flagged translatable. A role outside 0 to 6 reads "Unknown".
  switch (int(role)) {
    case 0:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unspecified")));
    case 1:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Existing Asset")));
    case 2:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Planned Asset")));
    case 3:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Virtual / Model-Only")));
    case 4:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Boundary Condition")));
    case 5:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Temporary / Testing")));
    case 6:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Retired Asset")));
    default:
      return valueText(QStringLiteral(QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown")));
  }
}

// ---- look-ups ----

QString uuidText(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

// Sizes the table to a power of two, at least 16 and at least twice the count, so it stays at most
// half full and searches stay short. For 100 entries the size goes 16, 32, 64, 128, 256, with mask
// 255. Existing entries are discarded.
void NodeIdLookup::reserve(qsizetype count) {
  size_t size = 16;
  while (size < size_t(count) * 2) {
    size *= 2;
  }
  entries_.assign(size, Entry{});
  mask_ = size - 1;
}

// The table does not grow later, so reserve() must cover the number of inserts: without a free
// slot, a search for an unknown uuid would not end. The id must not be null, since a null id marks
// a free slot.
void NodeIdLookup::insert(const QUuid& uuid, const QString* id) {
  if (entries_.empty()) {
    reserve(8);
  }
  size_t slot = qHashBits(&uuid, sizeof(QUuid)) & mask_;
  // A taken slot moves the search on by one, wrapping round through the mask. The same uuid ends
  // it as well, so a second insert replaces the first id.
  while (entries_[slot].id != nullptr && entries_[slot].uuid != uuid) {
    slot = (slot + 1) & mask_;
  }
  entries_[slot] = {uuid, id};
}

const QString* NodeIdLookup::find(const QUuid& uuid) const {
  if (entries_.empty()) {
    return nullptr;
  }
  size_t slot = qHashBits(&uuid, sizeof(QUuid)) & mask_;
  // A free slot proves the uuid is absent, because insert() would have used it. The start slot has
  // to be computed exactly as there.
  while (entries_[slot].id != nullptr) {
    if (entries_[slot].uuid == uuid) {
      return entries_[slot].id;
    }
    slot = (slot + 1) & mask_;
  }
  return nullptr;
}

// Keeps pointers to the ids inside the network, not copies, so the lookup is valid just as long as
// the network's node lists stay unchanged. The count is reserved up front because insert() does
// not enlarge the table. A uuid found in two lists ends up with the later one's id.
NodeIdLookup nodeIdLookup(const model::NetworkHydraulic& network) {
  NodeIdLookup lookup;
  lookup.reserve(network.nodes_junctions.size() + network.nodes_reservoirs.size() +
                 network.nodes_tanks.size());
  for (const auto& node : network.nodes_junctions) {
    lookup.insert(node.uuid, &node.id);
  }
  for (const auto& node : network.nodes_reservoirs) {
    lookup.insert(node.uuid, &node.id);
  }
  for (const auto& node : network.nodes_tanks) {
    lookup.insert(node.uuid, &node.id);
  }
  return lookup;
}

// A null uuid means no node and gives an empty text. A node that is unknown or has no id is shown
// by its uuid, so the reference stays visible.
QString nodeId(const NodeIdLookup& lookup, const QUuid& uuid) {
  if (uuid.isNull()) {
    return {};
  }
  const QString* id = lookup.find(uuid);
  return id != nullptr && !id->isEmpty() ? *id : uuidText(uuid);
}

// ---- demand details ----

QList<DemandDetail> junctionDemandDetails(const model::NetworkHydraulic& network,
                                          const QList<model::HydraulicDemand>& demands,
                                          TableCellStore* store) {
  // The store is optional. With it, labels and pattern ids are shared by the rows that use the
  // same category or pattern; without it each detail holds its own text.
  QList<DemandDetail> details;
  details.reserve(demands.size());
  for (const model::HydraulicDemand& demand : demands) {
    DemandDetail detail;
    if (!demand.category_name.isEmpty()) {
      detail.label = store != nullptr ? store->ownLabel(demand.category_name)
                                      : demand.category_name + QStringLiteral(": ");
    }
    detail.baseDemandM3PerH = demand.base_demand_m3_per_h;
    const bool patterned = demand.pattern_mode == model::HydraulicTimePatternMode::TimePattern;
    // Kept as a pointer to a literal, which lives as long as the program. demandDetailsText()
    // translates it when the text is made.
    detail.patternMode = patterned ? QT_TRANSLATE_NOOP("HydraulicTableValues", "Time Pattern")
                                   : QT_TRANSLATE_NOOP("HydraulicTableValues", "Constant");
    // A constant demand gets no pattern id, even when the demand still carries a pattern uuid.
    if (patterned) {
      detail.patternId = referencedEntityId(network.patterns_time, demand.pattern_uuid);
      if (store != nullptr) {
        detail.patternId = store->ownText(detail.patternId);
      }
    }
    switch (int(demand.source_method)) {
      case 0:
        detail.sourceMethod = QT_TRANSLATE_NOOP("HydraulicTableValues", "Manual Estimation");
        break;
      case 1:
        detail.sourceMethod = QT_TRANSLATE_NOOP("HydraulicTableValues", "Meter Data");
        break;
      case 2:
        detail.sourceMethod = QT_TRANSLATE_NOOP("HydraulicTableValues", "Scenario");
        break;
      default:
        detail.sourceMethod = QT_TRANSLATE_NOOP("HydraulicTableValues", "Unknown");
        break;
    }
    detail.note = demand.note;
    details.append(detail);
  }
  return details;
}

// Joins the demands with " | ". One entry is the label and value followed by the parts that are
// present, for example "Domestic: " with its value, then ", Time Pattern P1, Meter Data" and a
// note. An empty list gives an empty text, which TableCellStore::text() turns into the dash.
QString demandDetailsText(const QList<DemandDetail>& details,
                          const velto::units::UnitPresentationContext* context, std::string_view key) {
  QStringList entries;
  entries.reserve(details.size());
  for (const DemandDetail& detail : details) {
    QString value;
    // With a context the value is converted to the unit selected for the key, and a failed
    // conversion shows the dash. Without one it is written in m³/h with three decimals, the form
    // used for sorting.
    if (context != nullptr) {
      const std::optional<double> shown =
          velto::app::UnitTablePresentation::toDisplay(*context, key, detail.baseDemandM3PerH);
      value =
          shown
              ? velto::app::UnitTablePresentation::formatNumber(
                    *context, *shown,
                    velto::app::UnitTablePresentation::convertedDecimals(*context, key, *shown, 3),
                    QStringLiteral(" ") + velto::units::UnitDisplayText::symbol(
                                              velto::app::UnitTablePresentation::selectedUnit(*context, key)),
                    key)
              : kNoValue;
    } else {
      value = cellText(numberCell3(detail.baseDemandM3PerH, QStringLiteral(" m³/h")));
    }
    QString entry = detail.label + value;
    if (detail.patternMode != nullptr) {
      entry += QStringLiteral(", ") + QCoreApplication::translate("HydraulicTableValues", detail.patternMode);
    }
    if (!detail.patternId.isEmpty()) {
      entry += QLatin1Char(' ') + detail.patternId;
    }
    if (detail.sourceMethod != nullptr) {
      entry +=
          QStringLiteral(", ") + QCoreApplication::translate("HydraulicTableValues", detail.sourceMethod);
    }
    if (!detail.note.isEmpty()) {
      entry += QStringLiteral(", ") + detail.note;
    }
    entries.append(entry);
  }
  return entries.join(QStringLiteral(" | "));
}

// ---- the model ----

HydraulicEntityTableModel::HydraulicEntityTableModel(HydraulicData* data, InfrastructureEntity kind,
                                                     QObject* parent)
    : QAbstractTableModel(parent), hydraulicData(data), kind(kind) {
  // Fills the table at once, so data must already be usable here. The model keeps the plain
  // pointer and reads it again on later rebuilds, so the data has to outlive the model.
  rebuild();
}

HydraulicEntityTableModel::~HydraulicEntityTableModel() = default;

int HydraulicEntityTableModel::rowCount(const QModelIndex& parent) const {
  // A flat table has no children: a valid parent has to give 0, or a view would take the cells for
  // branches of a tree.
  return parent.isValid() ? 0 : int(rows.size());
}

int HydraulicEntityTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(columns.size());
}

Qt::ItemFlags HydraulicEntityTableModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

TableColumn HydraulicEntityTableModel::column(int column) const {
  return column >= 0 && column < columns.size() ? columns.at(column) : TableColumn{};
}

QString HydraulicEntityTableModel::columnTitle(int column) const {
  if (column < 0 || column >= columns.size()) {
    return {};
  }
  const QString& title = columns.at(column).title;
  const qsizetype bracket = title.lastIndexOf(QStringLiteral(" ["));
  // The unit is cut off before the lookup and added again after it: for "Length [m]" just "Length"
  // is translated. The translations therefore have to be listed without units.
  if (bracket >= 0 && title.endsWith(QLatin1Char(']'))) {
    return QCoreApplication::translate("HydraulicTableColumns", title.left(bracket).toUtf8().constData()) +
           title.mid(bracket);
  }
  return QCoreApplication::translate("HydraulicTableColumns", title.toUtf8().constData());
}

QString HydraulicEntityTableModel::formattedTitle(int section) const {
  // Reads the column without a range check, so the caller has to make sure the section exists, as
  // headerData() does.
  return velto::app::UnitTablePresentation::formattedTitle(columnTitle(section), tablePresentation(),
                                                           columns.at(section).units);
}

QVariant HydraulicEntityTableModel::displayText(const TableRow& row, const TableCell& cell,
                                                const TableColumn& column) const {
  const velto::units::UnitPresentationContext& context = tablePresentation();
  // The cases run from special to general and the order matters. A demand list has a text as its
  // sort value and would otherwise be shown in its fixed sorting units.
  if (column.units.kind == 2 && !row.demandDetails.isEmpty()) {
    return demandDetailsText(row.demandDetails, &context, demandDetailsKey(kind));
  }
  const bool isDouble = cell.sortValue.typeId() == QMetaType::Double;
  // Needs the cell's reaction order besides its kind, since a coefficient's unit depends on the
  // order; this is why it bypasses the plain conversion by quantity below.
  if (cell.reactionKind && cell.sortValue.isValid()) {
    return velto::app::UnitTablePresentation::formatReactionCoefficient(
        context, *cell.reactionKind, cell.reactionOrder, cell.sortValue.toDouble(), cell.decimals);
  }
  if (column.units.kind == 1 && cell.sortValue.isValid()) {
    return velto::app::UnitTablePresentation::formatEnergyPrice(context, cell.sortValue.toDouble(), 6);
  }
  // A quantity set on the cell overrides the column's, which lets one column mix quantities, as
  // the valve settings do.
  const std::string_view key = cell.quantity.empty() ? column.units.quantity : cell.quantity;
  if (isDouble) {
    const double value = cell.sortValue.toDouble();
    if (!key.empty()) {
      const std::optional<double> shown = velto::app::UnitTablePresentation::toDisplay(context, key, value);
      // If the value cannot be converted, control falls through to the end, where cellText() shows
      // it unconverted with the cell's own suffix.
      if (shown) {
        return velto::app::UnitTablePresentation::formatNumber(
            context, *shown,
            velto::app::UnitTablePresentation::convertedDecimals(context, key, *shown, cell.decimals),
            QStringLiteral(" ") + velto::units::UnitDisplayText::symbol(
                                      velto::app::UnitTablePresentation::selectedUnit(context, key)),
            key);
      }
    } else {
      return velto::app::UnitTablePresentation::formatNumber(context, value, cell.decimals, cell.unitSuffix,
                                                             key);
    }
  } else if (cell.sortValue.typeId() == QMetaType::Int) {
    return velto::app::UnitTablePresentation::formatCount(context, cell.sortValue.toInt());
  }
  // Reached by texts, flags, dates and missing values. cellText() would also give the text of a
  // translatable cell, but in the source language.
  return cell.translatable ? translatedValue(cell.text) : cellText(cell);
}

QVariant HydraulicEntityTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows.size() || index.column() < 0 ||
      index.column() >= columns.size()) {
    return {};
  }
  const TableRow& row = rows.at(index.row());
  // A row may have fewer cells than the table has columns. Those places are blank in each role,
  // including the background.
  if (index.column() >= row.cells.size()) {
    return {};
  }
  const TableCells& cells = row.cells;
  const int c = index.column();
  const TableColumn& column = columns.at(c);
  switch (role) {
    case Qt::DisplayRole: {
      // A plain text is shown as kept; every other cell is made and formatted.
      if (cells.valueType(c) == TableCells::Value::Text && column.units.kind != 1 && column.units.kind != 2 &&
          !cells.style(c).translatable && !cells.style(c).reactionKind) {
        return cells.keptText(c);
      }
      const TableCell cell = cells.at(c);
      const QVariant text = displayText(row, cell, column);
      // Right to left, a number with its unit would read "US gal/min 150": it keeps its own order
      // as one left-to-right run.
      if (QGuiApplication::layoutDirection() == Qt::RightToLeft &&
          cell.sortValue.typeId() == QMetaType::Double) {
        return QString(QChar(0x2066)) + text.toString() + QChar(0x2069);
      }
      return text;
    }
    case Qt::ToolTipRole:
      // Messages from the simulation come before the cell's own tooltip, errors before warnings. A
      // mark without a text is passed over, so the next one in line can still appear.
      if (row.hasError && !row.errorToolTip.isEmpty()) {
        if (row.hasWarning && !row.warningToolTip.isEmpty()) {
          return row.errorToolTip + QStringLiteral("\n\n") + row.warningToolTip;
        }
        return row.errorToolTip;
      }
      if (row.hasWarning && !row.warningToolTip.isEmpty()) {
        return row.warningToolTip;
      }
      if (cells.style(c).reactionKind) {
        return velto::app::UnitTablePresentation::reactionCellTooltip(
            tablePresentation(), *cells.style(c).reactionKind, cells.style(c).reactionOrder);
      }
      return cells.style(c).toolTip;
    case Qt::FontRole:
      if (index.column() == 0) {
        QFont font;
        font.setWeight(QFont::Bold);
        return font;
      }
      return {};
    case Qt::TextAlignmentRole:
      return int(cells.style(c).alignment);
    case Qt::BackgroundRole:
      // An error hides a warning, and both hide the tint for simulation results. The fourth number
      // is the opacity, kept low so that the text stays readable.
      if (row.hasError) {
        return QBrush(QColor(210, 45, 45, 70));
      }
      if (row.hasWarning) {
        return QBrush(QColor(220, 155, 40, 55));
      }
      if (column.simulationResult) {
        return QBrush(QColor(70, 135, 210, 25));
      }
      return {};
    case Qt::UserRole:
      // The raw value for sorting and filtering, untouched by the selected display units.
      return cells.sortValue(c);
    case Qt::UserRole + 1:
      return row.uuid;
    case Qt::UserRole + 2:
      // Severity as a number: 0 for none, 1 for a warning, 2 for an error, 3 for both. Sorting by
      // it puts errors above warnings.
      return (row.hasError ? 2 : 0) + (row.hasWarning ? 1 : 0);
    case Qt::UserRole + 3:
      return cells.style(c).reactionKind ? QVariant(cells.style(c).reactionOrder) : QVariant();
    case Qt::UserRole + 4:
      // Given just in the valve setting column and for rows with a valve type. Pairing it with the
      // value of UserRole keeps settings with different units from being compared with each other.
      if (column.units.kind == 5 && row.valveType) {
        return valveSettingGroup(*row.valveType);
      }
      return {};
    default:
      return {};
  }
}

QVariant HydraulicEntityTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columns.size()) {
    return {};
  }
  const TableColumn& column = columns.at(section);
  switch (role) {
    case Qt::DisplayRole:
      // The header wraps its title to keep the column narrow, while the tooltip below uses the
      // same title on one line.
      return wrappedTitle(formattedTitle(section));
    case Qt::ToolTipRole: {
      if (column.units.kind == 3) {
        return velto::app::UnitTablePresentation::reactionColumnTooltip(
            tablePresentation(), velto::app::UnitTablePresentation::ReactionKind::Bulk);
      }
      if (column.units.kind == 4) {
        return velto::app::UnitTablePresentation::reactionColumnTooltip(
            tablePresentation(), velto::app::UnitTablePresentation::ReactionKind::Wall);
      }
      QString tip = formattedTitle(section);
      if (column.units.kind == 5) {
        tip += QCoreApplication::translate(
            "HydraulicTableValues",
            "\nValve settings have different physical units. Sorting groups compatible quantities and orders "
            "their canonical values within each group. Use Valve Type to filter by type; a single numeric "
            "range would mix incompatible units.");
      }
      if (column.simulationResult) {
        tip += QCoreApplication::translate("HydraulicTableValues", "\nSimulation result.");
      }
      return tip;
    }
    case Qt::BackgroundRole:
      return column.simulationResult ? QVariant(QBrush(QColor(70, 135, 210, 55))) : QVariant();
    case Qt::FontRole:
      if (column.simulationResult) {
        QFont font;
        font.setWeight(QFont::Bold);
        return font;
      }
      return {};
    default:
      return {};
  }
}

// Opens the next row for a build method that adds rows one by one. The row's index is rows.size()
// here and in finishRow(), so each draft has to be finished before the next is started; a draft
// left unfinished is started over in the same place.
TableRowDraft HydraulicEntityTableModel::startRow() {
  if (rows.isEmpty()) {
    // Happens once, at the first row, so the columns have to be complete by then: their number
    // fixes the store's row width. expectedRows comes from rebuild().
    store->reserveRows(expectedRows, columns.size());
  }
  store->beginRow(rows.size());
  TableRowDraft row;
  row.cells = TableCellWriter(store.get(), rows.size());
  return row;
}

void HydraulicEntityTableModel::markRow(TableRow& finished, const TableRowDraft& row,
                                        const EntityKindMap& errorKinds,
                                        const EntityTextMap& errorToolTips) const {
  finished.uuid = row.uuid;
  finished.valveType = row.valveType;
  finished.demandDetails = row.demandDetails;
  // The uuid alone is not enough: the kind stored for it has to be this table's kind. An unknown
  // uuid reads as None, and the second test keeps a table of kind None from marking it.
  finished.hasError =
      errorKinds.value(row.uuid, InfrastructureEntity::None) == kind && kind != InfrastructureEntity::None;
  finished.hasWarning =
      warningKinds.value(row.uuid, InfrastructureEntity::None) == kind && kind != InfrastructureEntity::None;
  // Looked up whether or not the row is marked. data() shows the text just when the matching flag
  // is set.
  finished.errorToolTip = errorToolTips.value(row.uuid);
  finished.warningToolTip = warningToolTips.value(row.uuid);
}

// Closes the row opened by startRow(). The store gets the demands and the cell count before
// TableCells is made, and appending the row last moves the index on for the next startRow().
void HydraulicEntityTableModel::finishRow(const TableRowDraft& row, const EntityKindMap& errorKinds,
                                          const EntityTextMap& errorToolTips) {
  const qsizetype index = rows.size();
  store->setDemandDetails(index, row.demandDetails);
  store->endRow(index, row.cells.size());
  TableRow finished;
  markRow(finished, row, errorKinds, errorToolTips);
  finished.cells = TableCells(store, index);
  rows.append(std::move(finished));
}

// Builds the rows in one go when their number is known, in place of startRow() and finishRow().
// fill gets the row index and a draft to write into; the rows are numbered from 0, so this belongs
// in a table that has none yet.
void HydraulicEntityTableModel::buildRows(qsizetype count,
                                          const std::function<void(qsizetype, TableRowDraft&)>& fill,
                                          const EntityKindMap& errorKinds,
                                          const EntityTextMap& errorToolTips) {
  if (count <= 0) {
    return;
  }
  store->reserveRows(count, columns.size());
  rows.resize(count);
  // Taken after the resize and used throughout both loops, so fill must not add or remove rows:
  // that could move them and leave this pointer dangling.
  TableRow* finished = rows.data();
  TableCellStore& cells = *store;
  for (qsizetype r = 0; r < count; ++r) {
    cells.beginRow(r);
    TableRowDraft row;
    row.cells = TableCellWriter(&cells, r);
    fill(r, row);
    cells.setDemandDetails(r, row.demandDetails);
    cells.endRow(r, row.cells.size());
    markRow(finished[r], row, errorKinds, errorToolTips);
  }
  // One const handle made once and shared by the rows. It keeps the store alive for as long as any
  // row or copy of its cells refers to it.
  const std::shared_ptr<const TableCellStore> shared = store;
  for (qsizetype r = 0; r < count; ++r) {
    finished[r].cells = TableCells(shared, r);
  }
}

// A row's list of demands is an allocation of its own: the lists are made in a pass of their own
// after the cells.
void HydraulicEntityTableModel::keepRowDemandDetails(
    const std::function<QList<DemandDetail>(qsizetype)>& details) {
  // Runs over the rows that exist, so it must come after buildRows(). The list goes to the store
  // for the sorting text and to the row for display in the selected units.
  TableRow* finished = rows.data();
  for (qsizetype r = 0; r < rows.size(); ++r) {
    QList<DemandDetail> made = details(r);
    store->setDemandDetails(r, made);
    finished[r].demandDetails = std::move(made);
  }
}

simulation::WaterQualityAnalysisType HydraulicEntityTableModel::qualityAnalysis() const {
  const auto& timeline = hydraulicData->waterQualitySimulationResultTimeline();
  // Without quality results the analysis type is None, so callers need no test of their own for a
  // missing timeline.
  return timeline ? timeline->analysis_type : simulation::WaterQualityAnalysisType::None;
}

// ---- rebuild and diagnostics ----

InfrastructureEntity diagnosticEntityType(const HydraulicData& data,
                                          simulation::HydraulicSimulationStatusEnums::EntityType type,
                                          const QUuid& uuid) {
  using simulation::HydraulicSimulationStatusEnums::EntityType;
  // Translates the simulation's entity type into the table's kind. Specific types map directly and
  // need no lookup in the network.
  switch (type) {
    case EntityType::Junction:
      return InfrastructureEntity::Junction;
    case EntityType::Reservoir:
      return InfrastructureEntity::Reservoir;
    case EntityType::Tank:
      return InfrastructureEntity::Tank;
    case EntityType::Pipe:
      return InfrastructureEntity::Pipe;
    case EntityType::Pump:
      return InfrastructureEntity::Pump;
    case EntityType::Valve:
      return InfrastructureEntity::Valve;
    case EntityType::DemandPoint:
      return InfrastructureEntity::DemandPoint;
    // The simulation may name just a node, or a link below, so the uuid is looked up among the
    // concrete kinds. The first match wins, and an entity no longer in the network gives None.
    case EntityType::Node:
      if (data.junction(uuid)) {
        return InfrastructureEntity::Junction;
      }
      if (data.reservoir(uuid)) {
        return InfrastructureEntity::Reservoir;
      }
      if (data.tank(uuid)) {
        return InfrastructureEntity::Tank;
      }
      return InfrastructureEntity::None;
    case EntityType::Link:
      if (data.pipe(uuid)) {
        return InfrastructureEntity::Pipe;
      }
      if (data.pump(uuid)) {
        return InfrastructureEntity::Pump;
      }
      if (data.valve(uuid)) {
        return InfrastructureEntity::Valve;
      }
      return InfrastructureEntity::None;
    default:
      return InfrastructureEntity::None;
  }
}

void HydraulicEntityTableModel::rebuild() {
  using simulation::HydraulicSimulationDiagnosticSeverity;
  // Views drop their indexes here and read the table anew after endResetModel(). Whatever changes
  // columns or rows has to stay between the two calls.
  beginResetModel();
  columns.clear();
  rows.clear();
  const model::NetworkHydraulic& network = hydraulicData->networkHydraulic();
  // A new store instead of a cleared one: cells copied from old rows hold the previous store
  // through their shared pointer and remain readable.
  store = std::make_shared<TableCellStore>();
  // Has to be set before a build method runs, because the first startRow() uses it to reserve
  // memory. It is just an estimate, and 0 for other kinds.
  expectedRows = 0;
  switch (kind) {
    case InfrastructureEntity::Junction:
      expectedRows = network.nodes_junctions.size();
      break;
    case InfrastructureEntity::Reservoir:
      expectedRows = network.nodes_reservoirs.size();
      break;
    case InfrastructureEntity::Tank:
      expectedRows = network.nodes_tanks.size();
      break;
    case InfrastructureEntity::Pipe:
      expectedRows = network.links_pipes.size();
      break;
    case InfrastructureEntity::Pump:
      expectedRows = network.links_pumps.size();
      break;
    case InfrastructureEntity::Valve:
      expectedRows = network.links_valves.size();
      break;
    case InfrastructureEntity::DemandPoint:
      expectedRows = network.demand_points.size();
      break;
    default:
      break;
  }
  const simulation::HydraulicSimulationResult* step = hydraulicData->currentSimulationResult();

  EntityKindMap errorKinds = hydraulicData->simulationErrorEntities();
  const QUuid statusEntity = hydraulicData->simulationErrorEntityUuid();
  const InfrastructureEntity statusKind = hydraulicData->simulationErrorEntityType();
  // The entity named by the overall status joins the listed ones, and its kind replaces one
  // already stored for the same uuid.
  if (!statusEntity.isNull() && statusKind != InfrastructureEntity::None) {
    errorKinds.insert(statusEntity, statusKind);
  }
  EntityTextMap errorToolTips;
  // Members from the previous run: uncleared, they would mark rows with warnings that no longer
  // apply.
  warningKinds.clear();
  warningToolTips.clear();
  const auto& timeline = hydraulicData->simulationResultTimeline();
  // Without a timeline there are no messages, yet rows in errorKinds are still marked as errors;
  // they just get no error tooltip.
  if (timeline) {
    QHash<QUuid, QStringList> errors;
    QHash<QUuid, QStringList> warnings;
    for (const auto& diagnostic : timeline->diagnostics) {
      // A message about the run as a whole belongs to no row and is left out of the table.
      if (diagnostic.entity_uuid.isNull()) {
        continue;
      }
      // Adds just text. Whether the row is marked as an error depends on errorKinds, which comes
      // from the entity list and the status above. Other severities than error, fatal and warning
      // are ignored.
      if (diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Error ||
          diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Fatal) {
        errors[diagnostic.entity_uuid].append(
            diagnosticText(diagnostic.message, diagnostic.backend_message,
                           QStringLiteral("Simulation failed for this entity.")));
      } else if (diagnostic.severity == HydraulicSimulationDiagnosticSeverity::Warning) {
        const InfrastructureEntity warned =
            diagnosticEntityType(*hydraulicData, diagnostic.entity_type, diagnostic.entity_uuid);
        // An entity that cannot be resolved gets no mark. Several warnings for one entity keep
        // their texts in order, while the last resolved kind stands.
        if (warned != InfrastructureEntity::None) {
          warningKinds.insert(diagnostic.entity_uuid, warned);
        }
        warnings[diagnostic.entity_uuid].append(
            diagnosticText(diagnostic.message, diagnostic.backend_message,
                           QStringLiteral("Simulation warning for this entity.")));
      }
    }
    const simulation::HydraulicSimulationStatus* status = hydraulicData->simulationStatus();
    if (status != nullptr && !status->success && !status->entity_uuid.isNull()) {
      const QString text = diagnosticText(status->message, status->backend_message,
                                          QStringLiteral("Simulation failed for this entity."));
      QStringList& messages = errors[status->entity_uuid];
      // The status may repeat a diagnostic word for word, and the tooltip should list it once.
      if (!messages.contains(text)) {
        messages.append(text);
      }
    }
    errorToolTips.reserve(errors.size());
    for (auto it = errors.cbegin(); it != errors.cend(); ++it) {
      errorToolTips.insert(it.key(),
                           QStringLiteral("Simulation error:\n") + it.value().join(QLatin1Char('\n')));
    }
    warningToolTips.reserve(warnings.size());
    for (auto it = warnings.cbegin(); it != warnings.cend(); ++it) {
      warningToolTips.insert(it.key(),
                             QStringLiteral("Simulation warning:\n") + it.value().join(QLatin1Char('\n')));
    }
  }

  // The build methods come last because markRow() reads the warning maps and gets the error maps
  // passed in. Demand points take no simulation step, and an unlisted kind leaves the table
  // without rows.
  switch (kind) {
    case InfrastructureEntity::Junction:
      buildJunctions(network, step, errorKinds, errorToolTips);
      break;
    case InfrastructureEntity::Reservoir:
      buildReservoirs(network, step, errorKinds, errorToolTips);
      break;
    case InfrastructureEntity::Tank:
      buildTanks(network, step, errorKinds, errorToolTips);
      break;
    case InfrastructureEntity::Pipe:
      buildPipes(network, step, errorKinds, errorToolTips);
      break;
    case InfrastructureEntity::Pump:
      buildPumps(network, step, errorKinds, errorToolTips);
      break;
    case InfrastructureEntity::Valve:
      buildValves(network, step, errorKinds, errorToolTips);
      break;
    case InfrastructureEntity::DemandPoint:
      buildDemandPoints(network, errorKinds, errorToolTips);
      break;
    default:
      break;
  }
  endResetModel();
}

}  // namespace velto::app

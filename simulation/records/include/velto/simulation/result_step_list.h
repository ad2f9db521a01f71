#pragma once

// The stored steps of one run, kept compact: each entity's identity (id, UUID, kind) once for the
// run and shared by every step, each step's values in columns (one per value field and kind; a
// column that is zero throughout the step is not stored, one equal to the step before's is
// shared with it: demands between pattern steps, roughness, settings), its switches and states
// packed in one byte per entity. A step's records are made when asked for and kept in a small
// cache of the most recently read steps, shared by the list's copies, so that a program reading
// every step holds a few steps' records at a time and never the whole run's. What a caller gets is
// a handle (`handle`) or a value (`value`, `at`, the iterators; its lists share the cached
// record's storage): either stays valid however the cache moves on. Reading one field of one kind
// at one step, or of one entity over every step, makes no records.
//
// `Record` is a step record with six entity lists (junctions, reservoirs, tanks, pipes, pumps,
// valves); `ResultStepLayout<Record>` names each list's stored fields.

#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <compare>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

namespace velto::simulation {

// The entity lists of a step record, in the records' order.
enum class ResultEntityKind : qint32 { Junction = 0, Reservoir, Tank, Pipe, Pump, Valve };
inline constexpr int kResultEntityKindCount = 6;

// One stored value field: a plain double, or an optional one whose presence the kind's flags keep.
template <typename Entity>
struct ResultColumn {
  double Entity::*value = nullptr;
  std::optional<double> Entity::*optional = nullptr;
  bool derived = false;  // the kind's `derive` may give it from the other columns
};

// How one kind's records are split: their value fields and the switches packed in one byte (none
// when the kind has no switches). `unpackFlags` runs before the columns are written back, so that
// it can engage the optionals.
template <typename Entity>
struct ResultKindLayout {
  std::span<const ResultColumn<Entity>> columns;
  quint8 (*packFlags)(const Entity&) = nullptr;
  void (*unpackFlags)(quint8, Entity&) = nullptr;
  // Sets the derived columns of a record whose other columns are set, from the entity's
  // `constantCount` constants (see ResultStepList::setConstants); a derived column is stored only
  // at a step where it does not give back every value bit for bit.
  void (*derive)(const double* constants, Entity&) = nullptr;
  int constantCount = 0;
};

template <typename Record>
struct ResultStepLayout;  // specialised beside each step record

// The identity an entity has in every step of a run.
struct ResultEntityIdentity {
  QString id;
  QUuid uuid;
};

using ResultIdentityTable = std::array<QList<ResultEntityIdentity>, kResultEntityKindCount>;
// Per kind, each entity's constants in list order (the kind's `constantCount` per entity).
using ResultConstantTable = std::array<std::vector<double>, kResultEntityKindCount>;

template <typename Record>
class ResultStepList {
  using Layout = ResultStepLayout<Record>;

  // One column of one kind at one step; shared with the step before when no value changed.
  using Column = std::shared_ptr<const double[]>;
  using Flags = std::shared_ptr<const quint8[]>;

  // One stored step, immutable once built and shared by every copy of the list.
  struct Step {
    Record header;  // the record without its entity lists
    std::shared_ptr<const ResultIdentityTable> identity;
    std::array<std::vector<Column>, kResultEntityKindCount> columns;  // null: zero throughout
    std::array<Flags, kResultEntityKindCount> flags;
    std::shared_ptr<const ResultConstantTable> constants;
    std::array<quint32, kResultEntityKindCount> derived{};  // columns given by the kind's `derive`
  };

public:
  // A materialised record shared with the cache; it outlives its eviction.
  using Handle = std::shared_ptr<const Record>;
  // How many steps' records the cache of a list and its copies holds at most.
  static constexpr int kCachedRecords = 4;

private:
  // The records read most recently, newest first; each entry keeps its step alive, so that a step
  // replaced in one copy is never mistaken for another made at the same address.
  struct RecordCache {
    std::mutex mutex;
    std::vector<std::pair<std::shared_ptr<const Step>, Handle>> entries;

    Handle find(const Step* step) {
      for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->first.get() == step) {
          std::rotate(entries.begin(), it, it + 1);
          return entries.front().second;
        }
      }
      return nullptr;
    }
  };

public:
  using value_type = Record;
  using size_type = qsizetype;

  class const_iterator {
  public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = Record;
    using difference_type = qsizetype;
    // Dereferencing gives the record as a value (its lists shared with the cache), so that what a
    // loop body binds stays valid however far the cache moves on.
    struct pointer {
      Record record;
      const Record* operator->() const { return &record; }
    };
    using reference = Record;

    const_iterator() = default;
    const_iterator(const ResultStepList* list, qsizetype index) : list_(list), index_(index) {}
    reference operator*() const { return list_->at(index_); }
    pointer operator->() const { return {list_->at(index_)}; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    const_iterator& operator--() {
      --index_;
      return *this;
    }
    const_iterator& operator+=(difference_type n) {
      index_ += n;
      return *this;
    }
    const_iterator operator+(difference_type n) const { return {list_, index_ + n}; }
    const_iterator operator-(difference_type n) const { return {list_, index_ - n}; }
    difference_type operator-(const const_iterator& other) const { return index_ - other.index_; }
    reference operator[](difference_type n) const { return list_->at(index_ + n); }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }
    auto operator<=>(const const_iterator& other) const { return index_ <=> other.index_; }

  private:
    const ResultStepList* list_ = nullptr;
    qsizetype index_ = 0;
  };
  using iterator = const_iterator;

  ResultStepList() = default;
  ResultStepList(const ResultStepList&) = default;
  ResultStepList& operator=(const ResultStepList&) = default;
  // A moved-from list keeps a cache of its own, so that it can be filled and read again.
  ResultStepList(ResultStepList&& other) noexcept
      : steps_(std::move(other.steps_)), constants_(std::move(other.constants_)), cache_(other.cache_) {
    other.steps_.clear();
  }
  ResultStepList& operator=(ResultStepList&& other) noexcept {
    if (this != &other) {
      steps_ = std::move(other.steps_);
      other.steps_.clear();
      constants_ = std::move(other.constants_);
      cache_ = other.cache_;
    }
    return *this;
  }
  ~ResultStepList() = default;
  ResultStepList(std::initializer_list<Record> records) {
    for (const Record& record : records) {
      append(record);
    }
  }

  qsizetype size() const { return steps_.size(); }
  qsizetype count() const { return steps_.size(); }
  qsizetype length() const { return steps_.size(); }
  bool isEmpty() const { return steps_.isEmpty(); }
  bool empty() const { return steps_.isEmpty(); }

  // The whole record of step `i`, from the cache or made and cached. The handle keeps the record
  // valid after the cache has let it go.
  Handle handle(qsizetype i) const {
    const std::shared_ptr<const Step>& step = steps_.at(i);
    RecordCache& cache = *cache_;
    {
      const std::lock_guard lock(cache.mutex);
      if (Handle found = cache.find(step.get())) {
        return found;
      }
    }
    Handle made = std::make_shared<const Record>(make(*step));
    Handle evicted;
    {
      const std::lock_guard lock(cache.mutex);
      if (Handle found = cache.find(step.get())) {
        return found;  // another reader made it meanwhile
      }
      cache.entries.insert(cache.entries.begin(), {step, made});
      if (cache.entries.size() > static_cast<std::size_t>(kCachedRecords)) {
        evicted = std::move(cache.entries.back().second);
        cache.entries.pop_back();
      }
    }
    return made;  // `evicted` is let go outside the lock
  }
  // The whole record of step `i` as a value of its own; its lists share the cached record's storage
  // until either is changed.
  Record value(qsizetype i) const { return *handle(i); }
  // The whole record of step `i` as a value, as `value` gives it: a reference bound to it keeps it
  // (and the lists it shares with the cache) for the reference's life.
  Record at(qsizetype i) const { return *handle(i); }
  Record operator[](qsizetype i) const { return at(i); }
  Record first() const { return at(0); }
  Record last() const { return at(size() - 1); }
  Record constFirst() const { return first(); }
  Record constLast() const { return last(); }
  Record front() const { return first(); }
  Record back() const { return last(); }

  // Step `i` without its entity lists: time, status, statistics and summaries.
  const Record& summary(qsizetype i) const { return steps_.at(i)->header; }
  // A record of step `i` of its own, made anew and not kept.
  Record record(qsizetype i) const { return make(*steps_.at(i)); }

  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  const_iterator cbegin() const { return begin(); }
  const_iterator cend() const { return end(); }
  const_iterator constBegin() const { return begin(); }
  const_iterator constEnd() const { return end(); }

  void append(const Record& record) { steps_.append(split(Record(record), lastStep())); }
  void append(Record&& record) { steps_.append(split(std::move(record), lastStep())); }
  // Appends a record that holds values only, as a run reads them at every step: its entities are
  // those of `identity`, kind by kind in its order (their own ids and UUIDs are not read), and a
  // kind with constants set leaves its derived columns unset, as they are given when read. Copying
  // each entity's identity into every step's records, and comparing it with the step before's,
  // is what this saves. `identity` must list as many entities of each kind as the record does.
  void appendValues(Record&& record, std::shared_ptr<const ResultIdentityTable> identity) {
    steps_.append(split(std::move(record), lastStep(), std::move(identity)));
  }
  void push_back(const Record& record) { append(record); }
  void push_back(Record&& record) { append(std::move(record)); }
  ResultStepList& operator<<(const Record& record) {
    append(record);
    return *this;
  }
  void replace(qsizetype i, Record record) { steps_.replace(i, split(std::move(record), nullptr)); }
  // Step `i` changed by `change(Record&)`, kept anew; handles to the old step stay valid.
  template <typename Change>
  void update(qsizetype i, Change&& change) {
    Record changed = record(i);
    change(changed);
    replace(i, std::move(changed));
  }
  void removeFirst() { steps_.removeFirst(); }
  void removeLast() { steps_.removeLast(); }
  void removeAt(qsizetype i) { steps_.removeAt(i); }
  void clear() { steps_.clear(); }
  void reserve(qsizetype n) { steps_.reserve(n); }
  void squeeze() { steps_.squeeze(); }

  // The constants that steps appended from now on derive their derived columns from: for `kind`,
  // the kind's `constantCount` values per entity in list order. Without them (or with a count
  // that does not match a step's entities) every column is stored.
  void setConstants(ResultEntityKind kind, std::vector<double> constants) {
    auto table = constants_ ? std::make_shared<ResultConstantTable>(*constants_)
                            : std::make_shared<ResultConstantTable>();
    (*table)[static_cast<std::size_t>(kind)] = std::move(constants);
    constants_ = std::move(table);
  }

  // The identity of the entities of `kind` at step `i`, in the record's order.
  const QList<ResultEntityIdentity>& identities(qsizetype i, ResultEntityKind kind) const {
    return (*steps_.at(i)->identity)[static_cast<std::size_t>(kind)];
  }

  // Field `field` of every entity of `kind` at step `step`, in the record's order. Empty when the
  // kind's records have no such field.
  template <typename Entity>
  QList<double> valuesAtStep(qsizetype step, ResultEntityKind kind, double Entity::*field) const {
    QList<double> out;
    withColumn(kind, field, [&](const ResultKindLayout<Entity>& layout, int column) {
      const Step& s = *steps_.at(step);
      const int k = static_cast<int>(kind);
      const qsizetype n = (*s.identity)[static_cast<std::size_t>(k)].size();
      out.resize(n);
      if (const double* values = columnData(s, k, column)) {
        std::copy(values, values + n, out.begin());
      } else if (isDerived(s, k, column)) {
        for (qsizetype i = 0; i < n; ++i) {
          out[i] = entityAt(s, k, layout, i).*field;
        }
      }
    });
    return out;
  }

  // Field `field` of the entity of `kind` with `uuid` at every step; NaN at a step that lacks the
  // entity. Empty when the kind's records have no such field.
  template <typename Entity>
  QList<double> valuesOverSteps(ResultEntityKind kind, const QUuid& uuid, double Entity::*field) const {
    QList<double> out;
    withColumn(kind, field, [&](const ResultKindLayout<Entity>& layout, int column) {
      const int k = static_cast<int>(kind);
      out.reserve(size());
      const ResultIdentityTable* seen = nullptr;
      qsizetype entity = -1;
      for (const auto& s : steps_) {
        if (s->identity.get() != seen) {
          seen = s->identity.get();
          entity = indexOf((*seen)[static_cast<std::size_t>(k)], uuid);
        }
        if (entity < 0) {
          out.append(std::numeric_limits<double>::quiet_NaN());
        } else if (const double* values = columnData(*s, k, column)) {
          out.append(values[entity]);
        } else {
          out.append(isDerived(*s, k, column) ? entityAt(*s, k, layout, entity).*field : 0.0);
        }
      }
    });
    return out;
  }

private:
  static bool isZero(double v) {
    quint64 bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits == 0;  // -0.0 and NaN are kept
  }

  template <typename Entity>
  static double columnValue(const Entity& e, const ResultColumn<Entity>& c) {
    return c.value != nullptr ? e.*c.value : (e.*c.optional).value_or(0.0);
  }

  template <typename Entity>
  static void setColumnValue(Entity& e, const ResultColumn<Entity>& c, double v) {
    if (c.value != nullptr) {
      e.*c.value = v;
    } else if ((e.*c.optional).has_value()) {
      e.*c.optional = v;
    }
  }

  static qsizetype indexOf(const QList<ResultEntityIdentity>& ids, const QUuid& uuid) {
    for (qsizetype i = 0; i < ids.size(); ++i) {
      if (ids[i].uuid == uuid) {
        return i;
      }
    }
    return -1;
  }

  // Calls `use(layout, column)` when `field` is a column of `kind`'s records.
  template <typename Entity, typename Use>
  static void withColumn(ResultEntityKind kind, double Entity::*field, Use use) {
    Layout::forEachKind([&](int k, auto listOf, const auto& layout) {
      using Kind = typename std::remove_cvref_t<decltype(listOf(std::declval<Record&>()))>::value_type;
      if constexpr (std::is_same_v<Kind, Entity>) {
        if (k != static_cast<int>(kind)) {
          return;
        }
        for (int c = 0; c < static_cast<int>(layout.columns.size()); ++c) {
          if (layout.columns[static_cast<std::size_t>(c)].value == field) {
            use(layout, c);
            return;
          }
        }
      }
    });
  }

  static bool isDerived(const Step& s, int k, int column) {
    return (s.derived[static_cast<std::size_t>(k)] & (quint32{1} << column)) != 0;
  }

  // The constants of entity `i` of kind `k` at a step, or null when the step has none for it.
  template <typename Entity>
  static const double* constantsOf(const Step& s, int k, const ResultKindLayout<Entity>& layout,
                                   qsizetype i) {
    if (!s.constants || layout.derive == nullptr) {
      return nullptr;
    }
    return (*s.constants)[static_cast<std::size_t>(k)].data() + i * layout.constantCount;
  }

  // Entity `i` of kind `k` with its stored and derived columns only: what an accessor of a derived
  // column reads.
  template <typename Entity>
  static Entity entityAt(const Step& s, int k, const ResultKindLayout<Entity>& layout, qsizetype i) {
    Entity e;
    const quint8* flags = s.flags[static_cast<std::size_t>(k)].get();
    if (flags != nullptr && layout.unpackFlags != nullptr) {
      layout.unpackFlags(flags[i], e);
    }
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
      if (const double* values = columnData(s, k, static_cast<int>(c))) {
        setColumnValue(e, layout.columns[c], values[i]);
      }
    }
    if (s.derived[static_cast<std::size_t>(k)] != 0) {
      deriveKeepingStored(s, k, layout, i, e);
    }
    return e;
  }

  // Runs `derive` on entity `i`, then puts back the derived columns the step stores.
  template <typename Entity>
  static void deriveKeepingStored(const Step& s, int k, const ResultKindLayout<Entity>& layout, qsizetype i,
                                  Entity& e) {
    layout.derive(constantsOf(s, k, layout, i), e);
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
      if (!layout.columns[c].derived || isDerived(s, k, static_cast<int>(c))) {
        continue;
      }
      const double* values = columnData(s, k, static_cast<int>(c));
      setColumnValue(e, layout.columns[c], values != nullptr ? values[i] : 0.0);
    }
  }

  // Column `column` of kind `k` in a step, or null when the column is all zero.
  static const double* columnData(const Step& s, int k, int column) {
    const auto& columns = s.columns[static_cast<std::size_t>(k)];
    return column < static_cast<int>(columns.size()) ? columns[static_cast<std::size_t>(column)].get()
                                                     : nullptr;
  }

  const Step* lastStep() const { return steps_.isEmpty() ? nullptr : steps_.constLast().get(); }

  // The identity of `record`'s entities: the list's last one when nothing changed.
  std::shared_ptr<const ResultIdentityTable> identityOf(const Record& record) const {
    const ResultIdentityTable* last = steps_.isEmpty() ? nullptr : steps_.constLast()->identity.get();
    bool same = last != nullptr;
    Layout::forEachKind([&](int k, auto listOf, const auto&) {
      const auto& list = listOf(record);
      if (!same) {
        return;
      }
      const auto& ids = (*last)[static_cast<std::size_t>(k)];
      if (ids.size() != list.size()) {
        same = false;
        return;
      }
      for (qsizetype i = 0; i < list.size() && same; ++i) {
        same = ids[i].uuid == list[i].uuid && ids[i].id == list[i].id;
      }
    });
    if (same) {
      return steps_.constLast()->identity;
    }
    auto table = std::make_shared<ResultIdentityTable>();
    Layout::forEachKind([&](int k, auto listOf, const auto&) {
      const auto& list = listOf(record);
      auto& ids = (*table)[static_cast<std::size_t>(k)];
      ids.reserve(list.size());
      for (const auto& e : list) {
        ids.append({e.id, e.uuid});
      }
    });
    return table;
  }

  // The derived columns of kind `k` that `derive` gives back bit for bit for every entity of
  // `list`, from a record with only the other columns set.
  template <typename Entity>
  static quint32 derivableColumns(const Step& s, int k, const ResultKindLayout<Entity>& layout,
                                  const QList<Entity>& list) {
    if (layout.derive == nullptr || !s.constants ||
        (*s.constants)[static_cast<std::size_t>(k)].size() !=
            static_cast<std::size_t>(list.size()) * static_cast<std::size_t>(layout.constantCount)) {
      return 0;
    }
    quint32 derived = 0;
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
      if (layout.columns[c].derived) {
        derived |= quint32{1} << c;
      }
    }
    for (qsizetype i = 0; i < list.size() && derived != 0; ++i) {
      Entity probe = list[i];
      for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        if (layout.columns[c].derived) {
          setColumnValue(probe, layout.columns[c], 0.0);
        }
      }
      layout.derive(constantsOf(s, k, layout, i), probe);
      for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const double want = columnValue(list[i], layout.columns[c]);
        const double got = columnValue(probe, layout.columns[c]);
        if ((derived & (quint32{1} << c)) != 0 && std::memcmp(&want, &got, sizeof want) != 0) {
          derived &= ~(quint32{1} << c);
        }
      }
    }
    return derived;
  }

  // Whether `record` lists as many entities of each kind as `identity` does.
  static bool fitsIdentity(const Record& record, const ResultIdentityTable& identity) {
    bool fits = true;
    Layout::forEachKind([&](int k, auto listOf, const auto&) {
      fits = fits && listOf(record).size() == identity[static_cast<std::size_t>(k)].size();
    });
    return fits;
  }

  // The columns `derive` gives for every entity of kind `k` of a values-only record: all of the
  // kind's derived columns when the list has its constants for these entities, none otherwise.
  template <typename Entity>
  static quint32 derivedOfValues(const Step& s, int k, const ResultKindLayout<Entity>& layout, qsizetype n) {
    if (layout.derive == nullptr || !s.constants ||
        (*s.constants)[static_cast<std::size_t>(k)].size() !=
            static_cast<std::size_t>(n) * static_cast<std::size_t>(layout.constantCount)) {
      return 0;
    }
    quint32 derived = 0;
    for (std::size_t c = 0; c < layout.columns.size(); ++c) {
      if (layout.columns[c].derived) {
        derived |= quint32{1} << c;
      }
    }
    return derived;
  }

  // `values(i)` for i below n, kept as a new array unless they are all zero (null) or all the same
  // bits as `previous`'s (shared).
  template <typename T, typename Values>
  static std::shared_ptr<const T[]> keepColumn(const std::shared_ptr<const T[]>* previous, qsizetype n,
                                               bool zeroIsNull, Values values) {
    const T* before = previous != nullptr ? previous->get() : nullptr;
    bool zero = zeroIsNull;
    bool same = before != nullptr;
    for (qsizetype i = 0; i < n && (zero || same); ++i) {
      const T v = values(i);
      if constexpr (std::is_same_v<T, double>) {
        zero = zero && isZero(v);
        same = same && std::bit_cast<quint64>(v) == std::bit_cast<quint64>(before[i]);
      } else {
        zero = zero && v == T{};
        same = same && v == before[i];
      }
    }
    if (zero) {
      return nullptr;
    }
    if (same) {
      return *previous;
    }
    auto made = std::make_shared_for_overwrite<T[]>(static_cast<std::size_t>(n));
    T* out = made.get();
    for (qsizetype i = 0; i < n; ++i) {
      out[i] = values(i);
    }
    return made;
  }

  std::shared_ptr<const Step> split(Record record, const Step* previous,
                                    std::shared_ptr<const ResultIdentityTable> identity = nullptr) const {
    auto step = std::make_shared<Step>();
    const bool valuesOnly = identity != nullptr && fitsIdentity(record, *identity);
    Q_ASSERT(identity == nullptr || valuesOnly);
    step->identity = valuesOnly ? std::move(identity) : identityOf(record);
    step->constants = constants_;
    // Columns are shared only between steps of the one identity.
    if (previous != nullptr && previous->identity != step->identity) {
      previous = nullptr;
    }
    Layout::forEachKind([&](int k, auto listOf, const auto& layout) {
      auto& list = listOf(record);
      const auto kind = static_cast<std::size_t>(k);
      const qsizetype n = list.size();
      auto& columns = step->columns[kind];
      columns.resize(layout.columns.size());
      const quint32 derivable =
          valuesOnly ? derivedOfValues(*step, k, layout, n) : derivableColumns(*step, k, layout, list);
      step->derived[kind] = derivable;
      for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        const auto& column = layout.columns[c];
        if ((derivable & (quint32{1} << c)) != 0) {
          continue;
        }
        columns[c] = keepColumn<double>(previous != nullptr ? &previous->columns[kind][c] : nullptr, n, true,
                                        [&](qsizetype i) { return columnValue(list[i], column); });
      }
      if (layout.packFlags != nullptr && n > 0) {
        step->flags[kind] = keepColumn<quint8>(previous != nullptr ? &previous->flags[kind] : nullptr, n,
                                               false, [&](qsizetype i) { return layout.packFlags(list[i]); });
      }
      list = {};
    });
    step->header = std::move(record);
    return step;
  }

  static Record make(const Step& s) {
    Record record = s.header;
    Layout::forEachKind([&](int k, auto listOf, const auto& layout) {
      auto& list = listOf(record);
      const auto& ids = (*s.identity)[static_cast<std::size_t>(k)];
      const qsizetype n = ids.size();
      list.resize(n);
      const quint8* flags = s.flags[static_cast<std::size_t>(k)].get();
      for (qsizetype i = 0; i < n; ++i) {
        list[i].id = ids[i].id;
        list[i].uuid = ids[i].uuid;
        if (flags != nullptr) {
          layout.unpackFlags(flags[i], list[i]);
        }
      }
      for (std::size_t c = 0; c < layout.columns.size(); ++c) {
        if (const double* values = columnData(s, k, static_cast<int>(c))) {
          for (qsizetype i = 0; i < n; ++i) {
            setColumnValue(list[i], layout.columns[c], values[i]);
          }
        }
      }
      if (s.derived[static_cast<std::size_t>(k)] != 0) {
        for (qsizetype i = 0; i < n; ++i) {
          deriveKeepingStored(s, k, layout, i, list[i]);
        }
      }
    });
    return record;
  }

  QList<std::shared_ptr<const Step>> steps_;
  std::shared_ptr<const ResultConstantTable> constants_;
  std::shared_ptr<RecordCache> cache_ = std::make_shared<RecordCache>();
};

}  // namespace velto::simulation

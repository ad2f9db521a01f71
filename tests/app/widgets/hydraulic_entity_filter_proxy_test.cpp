#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/hydraulic_entity_filter_proxy_model.h>

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "entity_table_test_support.h"
#include "settings_test_support.h"
#include "test_numbers.h"

namespace {

using namespace velto::app;

constexpr int kSort = Qt::UserRole;
constexpr int kDiagnostics = Qt::UserRole + 2;
constexpr int kOrder = Qt::UserRole + 3;
constexpr int kGroup = Qt::UserRole + 4;
using velto::test::kInf;
using velto::test::kNaN;

class Proxy : public HydraulicEntityFilterProxyModel {
public:
  using HydraulicEntityFilterProxyModel::lessThan;
  // Counts the evaluations, so that a test sees every re-filter.
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override {
    ++evaluations;
    return HydraulicEntityFilterProxyModel::filterAcceptsRow(sourceRow, sourceParent);
  }
  mutable int evaluations = 0;
};

struct Row {
  Row() = default;
  Row(QString text, QVariant sort, int diagnostics = 0, QVariant order = {}, QVariant group = {})
      : text(std::move(text)),
        sort(std::move(sort)),
        diagnostics(diagnostics),
        order(std::move(order)),
        group(std::move(group)) {}
  QString text;
  QVariant sort;
  int diagnostics = 0;
  QVariant order;
  QVariant group;
};

// Column 0 holds the ID (display and sort) and the diagnostics; column 1 the cell under test.
std::unique_ptr<QStandardItemModel> table(const QList<Row>& rows) {
  auto model = std::make_unique<QStandardItemModel>(int(rows.size()), 2);
  for (int r = 0; r < rows.size(); ++r) {
    const Row& row = rows.at(r);
    auto* id = new QStandardItem(QStringLiteral("id%1").arg(r));
    id->setData(QStringLiteral("id%1").arg(r), kSort);
    id->setData(row.diagnostics, kDiagnostics);
    model->setItem(r, 0, id);
    auto* cell = new QStandardItem(row.text);
    cell->setData(row.sort, kSort);
    cell->setData(row.order, kOrder);
    cell->setData(row.group, kGroup);
    model->setItem(r, 1, cell);
  }
  return model;
}

QList<int> accepted(Proxy& proxy, int rows) {
  QList<int> result;
  for (int r = 0; r < rows; ++r) {
    if (proxy.filterAcceptsRow(r, QModelIndex())) {
      result.append(r);
    }
  }
  return result;
}

TEST(EntityFilterProxy, TextChoiceNumericAndDiagnosticsFilters) {
  const QList<Row> rows = {
      {QStringLiteral("xABy"), 2.0, 0},
      {QStringLiteral("AB"), 5.0, 1},
      {QStringLiteral("abc"), 5.000001, 2},
      {QStringLiteral("zz"), QVariant(), 3},
      {QStringLiteral("zz"), QStringLiteral("text"), 0},
      {QStringLiteral("zz"), kNaN, 0},
  };
  auto model = table(rows);
  Proxy proxy;
  proxy.setSourceModel(model.get());
  struct Case {
    const char* name;
    std::function<void(Proxy&)> set;
    QList<int> expected;
  };
  const Case cases[] = {
      {"text ignores case",
       [](Proxy& p) { p.setColumnFilter(1, ColumnFilterKind::Text, QStringLiteral("ab")); },
       {0, 1, 2}},
      {"choice is whole text",
       [](Proxy& p) { p.setColumnFilter(1, ColumnFilterKind::Choice, QStringLiteral(" ab ")); },
       {1}},
      {"spaces only remove",
       [](Proxy& p) { p.setColumnFilter(1, ColumnFilterKind::Text, QStringLiteral("   ")); },
       {0, 1, 2, 3, 4, 5}},
      {"other kinds are stored but do not test",
       [](Proxy& p) { p.setColumnFilter(1, ColumnFilterKind::Number, QStringLiteral("nothing")); },
       {0, 1, 2, 3, 4, 5}},
      {"inclusive range", [](Proxy& p) { p.setNumericColumnFilter(1, 2.0, 5.0); }, {0, 1}},
      {"warnings or errors", [](Proxy& p) { p.setDiagnosticsFilter(1); }, {1, 2, 3}},
      {"warnings only", [](Proxy& p) { p.setDiagnosticsFilter(2); }, {1, 3}},
      {"errors only", [](Proxy& p) { p.setDiagnosticsFilter(3); }, {2, 3}},
      {"unknown mode shows all", [](Proxy& p) { p.setDiagnosticsFilter(7); }, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    proxy.clearAllFilters();
    proxy.setDiagnosticsFilter(0);
    c.set(proxy);
    EXPECT_EQ(accepted(proxy, int(rows.size())), c.expected) << c.name;
  }
  proxy.clearAllFilters();
  proxy.setColumnFilter(1, ColumnFilterKind::Text, QStringLiteral("  word "));
  EXPECT_EQ(proxy.columnFilters().value(1).second, QStringLiteral("word"));
}

TEST(EntityFilterProxy, SettersRefilterOnlyOnChange) {
  auto model = table({{QStringLiteral("a"), 1.0}, {QStringLiteral("b"), 2.0}});
  Proxy proxy;
  proxy.setSourceModel(model.get());
  ASSERT_EQ(proxy.rowCount(), 2);  // maps the rows, as a view does
  // Each step: the call, and whether it re-filters (evaluates both rows again).
  struct Step {
    const char* name;
    std::function<void()> call;
    bool refilters;
  };
  const Step steps[] = {
      {"nothing to clear", [&] { proxy.clearAllFilters(); }, false},
      {"new text", [&] { proxy.setColumnFilter(1, ColumnFilterKind::Text, QStringLiteral("a")); }, true},
      {"same text", [&] { proxy.setColumnFilter(1, ColumnFilterKind::Text, QStringLiteral(" a ")); }, false},
      {"other case", [&] { proxy.setColumnFilter(1, ColumnFilterKind::Text, QStringLiteral("A")); }, true},
      {"other kind", [&] { proxy.setColumnFilter(1, ColumnFilterKind::Choice, QStringLiteral("A")); }, true},
      {"range", [&] { proxy.setNumericColumnFilter(1, 0.0, 5.0); }, true},
      {"same range", [&] { proxy.setNumericColumnFilter(1, 0.0, 5.0); }, false},
      {"NaN bound", [&] { proxy.setNumericColumnFilter(1, kNaN, 5.0); }, true},
      {"NaN bound again", [&] { proxy.setNumericColumnFilter(1, kNaN, 5.0); }, true},
      {"clear range", [&] { proxy.clearNumericColumnFilter(1); }, true},
      {"clear absent range", [&] { proxy.clearNumericColumnFilter(1); }, false},
      {"errors only", [&] { proxy.setDiagnosticsFilter(3); }, true},
      {"errors only again", [&] { proxy.setDiagnosticsFilter(3); }, false},
      {"clear all", [&] { proxy.clearAllFilters(); }, true},
      {"remove absent text", [&] { proxy.setColumnFilter(1, ColumnFilterKind::Text, QString()); }, false},
  };
  for (const Step& step : steps) {
    const int before = proxy.evaluations;
    step.call();
    EXPECT_EQ(proxy.evaluations > before, step.refilters) << step.name;
  }
  EXPECT_TRUE(proxy.columnFilters().isEmpty());
  EXPECT_TRUE(proxy.numericFilters().isEmpty());
  EXPECT_EQ(proxy.diagnosticsFilter(), 0);
  EXPECT_EQ(proxy.rowCount(), 2);
}

TEST(EntityFilterProxy, SortingKeepsGroupsAndOrdersApart) {
  // Valve settings: groups never interleave, numbers first, ties by ID ignoring case.
  auto valves = table({{{}, 3.0, 0, {}, 1},
                       {{}, QVariant(), 0, {}, 0},
                       {{}, 9.0, 0, {}, 0},
                       {{}, 1.0, 0, {}, 0},
                       {{}, 1.0, 0, {}, 1},
                       {{}, kNaN, 0, {}, 0}});
  Proxy proxy;
  proxy.setSourceModel(valves.get());
  proxy.setSortRole(kSort);
  proxy.sort(1, Qt::AscendingOrder);
  QList<int> order;
  for (int r = 0; r < proxy.rowCount(); ++r) {
    order.append(proxy.mapToSource(proxy.index(r, 1)).row());
  }
  EXPECT_EQ(order, (QList<int>{3, 2, 1, 5, 4, 0}));

  // Reaction orders first; non-finite orders after every finite one; then the coefficient.
  auto reactions = table({{{}, 5.0, 0, 2.0},
                          {{}, 1.0, 0, kNaN},
                          {{}, 3.0, 0, 1.0},
                          {{}, 0.5, 0, 2.0},
                          {{}, 0.1, 0, kInf},
                          {{}, 4.0, 0, 0.0}});
  proxy.setSourceModel(reactions.get());
  proxy.sort(1, Qt::AscendingOrder);
  order.clear();
  for (int r = 0; r < proxy.rowCount(); ++r) {
    order.append(proxy.mapToSource(proxy.index(r, 1)).row());
  }
  EXPECT_EQ(order, (QList<int>{5, 2, 3, 0, 4, 1}));
}

// IDs as people number them: digit runs compare as numbers, the rest as text.
TEST(EntityFilterProxy, TextsSortInNaturalOrder) {
  const QStringList ids{QStringLiteral("19"),  QStringLiteral("2"),   QStringLiteral("J10"),
                        QStringLiteral("10"),  QStringLiteral("j2"),  QStringLiteral("1"),
                        QStringLiteral("J2a"), QStringLiteral("002"), QStringLiteral("11"),
                        QStringLiteral("J2b"), QStringLiteral("Tank")};
  QList<Row> rows;
  for (const QString& id : ids)
    rows.append(Row(id, id));
  auto model = table(rows);
  Proxy proxy;
  proxy.setSourceModel(model.get());
  proxy.setSortRole(kSort);
  proxy.setSortCaseSensitivity(Qt::CaseInsensitive);
  proxy.sort(1, Qt::AscendingOrder);
  QStringList sorted;
  for (int r = 0; r < proxy.rowCount(); ++r)
    sorted.append(proxy.index(r, 1).data(kSort).toString());
  EXPECT_EQ(sorted, (QStringList{QStringLiteral("1"), QStringLiteral("002"), QStringLiteral("2"),
                                 QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("19"),
                                 QStringLiteral("j2"), QStringLiteral("J2a"), QStringLiteral("J2b"),
                                 QStringLiteral("J10"), QStringLiteral("Tank")}))
      << sorted.join(' ').toStdString();
  // A strict order: equal only to itself.
  EXPECT_EQ(naturalTextCompare(QStringLiteral("J02"), QStringLiteral("J02"), Qt::CaseInsensitive), 0);
  EXPECT_NE(naturalTextCompare(QStringLiteral("J02"), QStringLiteral("J2"), Qt::CaseInsensitive), 0);
  EXPECT_EQ(naturalTextCompare(QStringLiteral("J02"), QStringLiteral("J2"), Qt::CaseInsensitive),
            -naturalTextCompare(QStringLiteral("J2"), QStringLiteral("J02"), Qt::CaseInsensitive));
}

// Random cells over the values that make comparisons hard: empty cells everywhere; texts and
// NaN only in valve-setting columns, where they count as not numeric (the builders store no NaN
// and no mixed types in one column).
QVariant randomSort(QRandomGenerator& random, bool valveSetting) {
  switch (random.bounded(valveSetting ? 6 : 4)) {
    case 0:
      return QVariant();
    case 4:
      return kNaN;
    case 5:
      return QStringLiteral("t%1").arg(random.bounded(3));
    default:
      return double(random.bounded(4));
  }
}

QVariant randomOrder(QRandomGenerator& random) {
  const double orders[] = {0.0, 1.0, 2.0, kNaN, kInf, -kInf};
  return orders[random.bounded(6)];
}

TEST(EntityFilterProxy, RandomTablesFilterAsEvaluatedAndSortByAStrictWeakOrder) {
  const int rounds = qEnvironmentVariableIsSet("VELTO_PROPERTY_ROUNDS")
                         ? qEnvironmentVariableIntValue("VELTO_PROPERTY_ROUNDS")
                         : 20;
  for (int round = 0; round < rounds; ++round) {
    QRandomGenerator random(quint32(1000 + round));
    QList<Row> rows;
    const int kind = random.bounded(3);  // 0 plain, 1 valve groups, 2 reaction orders
    for (int r = 0; r < 14; ++r) {
      Row row;
      row.text =
          QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha"), QStringLiteral("Beta"), QString()}.at(
              random.bounded(4));
      row.sort = randomSort(random, kind == 1);
      row.diagnostics = int(random.bounded(4));
      if (kind == 1) {
        row.group = int(random.bounded(3));
      } else if (kind == 2) {
        row.order = randomOrder(random);
      }
      rows.append(row);
    }
    auto model = table(rows);
    Proxy proxy;
    proxy.setSourceModel(model.get());
    proxy.setSortRole(kSort);
    const QString text = random.bounded(2) ? QStringLiteral("ALPHA") : QStringLiteral("et");
    const ColumnFilterKind textKind = random.bounded(2) ? ColumnFilterKind::Text : ColumnFilterKind::Choice;
    const double low = random.bounded(3);
    const double high = low + random.bounded(3);
    const int mode = int(random.bounded(5));
    proxy.setColumnFilter(1, textKind, text);
    proxy.setNumericColumnFilter(1, low, high);
    proxy.setDiagnosticsFilter(mode);
    for (int r = 0; r < rows.size(); ++r) {
      const Row& row = rows.at(r);
      bool expected = textKind == ColumnFilterKind::Text ? row.text.contains(text, Qt::CaseInsensitive)
                                                         : row.text.compare(text, Qt::CaseInsensitive) == 0;
      bool ok = false;
      const double value = row.sort.toDouble(&ok);
      expected = expected && ok && std::isfinite(value) && value >= low && value <= high;
      const int bits = row.diagnostics;
      expected = expected && (mode == 1 ? bits != 0 : mode == 2 ? (bits & 1) : mode == 3 ? (bits & 2) : true);
      EXPECT_EQ(proxy.filterAcceptsRow(r, QModelIndex()), expected) << "round " << round << " row " << r;
    }
    // Irreflexive, asymmetric, transitive, and incomparability transitive.
    const auto less = [&](int a, int b) { return proxy.lessThan(model->index(a, 1), model->index(b, 1)); };
    const int n = int(rows.size());
    for (int a = 0; a < n; ++a) {
      ASSERT_FALSE(less(a, a)) << round;
      for (int b = 0; b < n; ++b) {
        ASSERT_FALSE(less(a, b) && less(b, a)) << round << " " << a << " " << b;
        for (int c = 0; c < n; ++c) {
          if (less(a, b) && less(b, c)) {
            ASSERT_TRUE(less(a, c)) << "round " << round << " " << a << " " << b << " " << c;
          }
          const bool equivalentAB = !less(a, b) && !less(b, a);
          const bool equivalentBC = !less(b, c) && !less(c, b);
          if (equivalentAB && equivalentBC) {
            ASSERT_TRUE(!less(a, c) && !less(c, a)) << "round " << round << " " << a << " " << b << " " << c;
          }
        }
      }
    }
  }
}

// The proxy reads an entity table's cells directly; the order must be the one its roles give.
TEST(EntityFilterProxy, SortingAnEntityTableEqualsSortingItsRoles) {
  using namespace velto::model;
  velto::test::useMemoryGuiStore();
  QRandomGenerator random(77);
  NetworkHydraulic network;
  const double orders[] = {0.0, 1.0, 2.0, 0.5, kNaN, kInf};
  const QString ids[] = {QStringLiteral("a"),  QStringLiteral("B"),   QStringLiteral("b"),
                         QStringLiteral("C1"), QStringLiteral("c10"), QString()};
  for (int i = 0; i < 40; ++i) {
    HydraulicLinkPipe pipe;
    pipe.uuid = velto::test::fixedUuid(i + 1);
    const QString prefix = ids[random.bounded(6)];
    pipe.id = prefix + QString::number(random.bounded(3));
    pipe.diameter_mm = random.bounded(3) == 0 ? kNaN : 100.0 * random.bounded(3);
    pipe.bulk_reaction = {double(random.bounded(4)) - 1.0, orders[random.bounded(6)]};
    pipe.wall_reaction = {double(random.bounded(4)), orders[random.bounded(6)]};
    network.links_pipes.append(pipe);
    HydraulicLinkValve valve;
    valve.uuid = velto::test::fixedUuid(100 + i);
    valve.id = pipe.id;
    valve.type = HydraulicLinkValveType(random.bounded(8));
    valve.setting_pressure_head_m = random.bounded(4) == 0 ? kNaN : double(random.bounded(3));
    valve.setting_flow_m3_per_h = double(random.bounded(3));
    network.links_valves.append(valve);
  }
  velto::app::HydraulicData data;
  data.replaceNetworkHydraulic(network, {});
  for (const auto kind : {InfrastructureEntity::Pipe, InfrastructureEntity::Valve}) {
    HydraulicEntityTableModel model(&data, kind, nullptr);
    QStandardItemModel roles(model.rowCount(), model.columnCount());
    for (int r = 0; r < model.rowCount(); ++r) {
      for (int c = 0; c < model.columnCount(); ++c) {
        auto* item = new QStandardItem;
        for (const int role : {int(Qt::DisplayRole), kSort, Qt::UserRole + 1, kDiagnostics, kOrder, kGroup}) {
          item->setData(model.index(r, c).data(role), role);
        }
        roles.setItem(r, c, item);
      }
    }
    Proxy direct;
    direct.setSourceModel(&model);
    direct.setSortRole(kSort);
    Proxy throughRoles;
    throughRoles.setSourceModel(&roles);
    throughRoles.setSortRole(kSort);
    for (int c = 0; c < model.columnCount(); ++c) {
      for (const auto order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
        direct.sort(c, order);
        throughRoles.sort(c, order);
        for (int r = 0; r < model.rowCount(); ++r) {
          ASSERT_EQ(direct.index(r, 0).data(Qt::UserRole + 1),
                    throughRoles.index(r, 0).data(Qt::UserRole + 1))
              << int(kind) << " column " << c << " order " << order << " row " << r;
        }
      }
    }
  }
}

}  // namespace

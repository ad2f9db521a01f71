#pragma once

// One read-only table page per entity kind over the network model: the table with its filter
// bar, a bottom row with the filter reset, the diagnostics filter and a hint. Rebuild requests
// from the network model are coalesced into one per event-loop turn and run only while the page
// is visible; a click selects the row's entity in the network model.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/hydraulic_entity_filter_bar.h>
#include <velto/app/widgets/hydraulic_entity_filter_proxy_model.h>
#include <velto/app/widgets/hydraulic_entity_table_model.h>

#include <QUuid>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace velto::app {

class HydraulicEntityTableWidget : public QWidget {
  Q_OBJECT

public:
  HydraulicEntityTableWidget(HydraulicData* data, InfrastructureEntity kind, const QString& title,
                             QWidget* parent = nullptr);
  ~HydraulicEntityTableWidget() override;

  void requestRebuild();
  void openEntity(const QModelIndex& index);

  QTableView* tableView() const { return view; }
  HydraulicEntityTableModel* tableModel() const { return model; }
  HydraulicEntityFilterProxyModel* filterProxy() const { return proxy; }
  HydraulicEntityFilterBar* filterBar() const { return bar; }
  QComboBox* diagnosticsComboBox() const { return diagnosticsCombo; }
  QPushButton* resetButton() const { return resetFiltersButton; }
  QLabel* hint() const { return hintLabel; }
  // The ID column kept in place over the table's left edge while the rest scrolls sideways.
  QTableView* fixedIdView() const { return idView; }

protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void scheduleRebuildRun();
  void runRebuild();
  void refreshUnits();
  void buildFixedIdColumn();
  void placeFixedIdColumn();
  // The ID column at least as wide as the longest ID it shows.
  void fitIdColumn();
  void resetAllFilters();
  // Every column at least as wide as its title (with the sort mark) and its filter control.
  void widenColumnsToTitlesAndFilters();

  HydraulicData* hydraulicData;
  InfrastructureEntity kind;
  QLabel* hintLabel;
  QTableView* view;
  QTableView* idView = nullptr;
  HydraulicEntityTableModel* model;
  HydraulicEntityFilterProxyModel* proxy;
  HydraulicEntityFilterBar* bar = nullptr;
  QComboBox* diagnosticsCombo = nullptr;
  QPushButton* resetFiltersButton = nullptr;
  bool rebuildPending = false;
  bool rebuildScheduled = false;
  bool resizeAfterRebuild = false;
  QUuid shownNetwork;  // the network the filters were set on
};

class JunctionsWidget : public HydraulicEntityTableWidget {
  Q_OBJECT

public:
  explicit JunctionsWidget(HydraulicData* data, QWidget* parent = nullptr);
};

class ReservoirsWidget : public HydraulicEntityTableWidget {
  Q_OBJECT

public:
  explicit ReservoirsWidget(HydraulicData* data, QWidget* parent = nullptr);
};

class TanksWidget : public HydraulicEntityTableWidget {
  Q_OBJECT

public:
  explicit TanksWidget(HydraulicData* data, QWidget* parent = nullptr);
};

class PipesWidget : public HydraulicEntityTableWidget {
  Q_OBJECT

public:
  explicit PipesWidget(HydraulicData* data, QWidget* parent = nullptr);
};

class PumpsWidget : public HydraulicEntityTableWidget {
  Q_OBJECT

public:
  explicit PumpsWidget(HydraulicData* data, QWidget* parent = nullptr);
};

class ValvesWidget : public HydraulicEntityTableWidget {
  Q_OBJECT

public:
  explicit ValvesWidget(HydraulicData* data, QWidget* parent = nullptr);
};

class DemandPointsWidget : public HydraulicEntityTableWidget {
  Q_OBJECT

public:
  explicit DemandPointsWidget(HydraulicData* data, QWidget* parent = nullptr);
};

}  // namespace velto::app

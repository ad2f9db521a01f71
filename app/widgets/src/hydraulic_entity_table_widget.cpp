#include <velto/app/gui_language.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/units/unit_profile_manager.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace velto::app {

HydraulicEntityTableWidget::HydraulicEntityTableWidget(HydraulicData* data, InfrastructureEntity kind,
                                                       const QString& title, QWidget* parent)
    : QWidget(parent),
      hydraulicData(data),
      kind(kind),
      hintLabel(new QLabel(this)),
      view(new QTableView(this)),
      model(new HydraulicEntityTableModel(data, kind, this)),
      proxy(new HydraulicEntityFilterProxyModel(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(10, 10, 10, 10);
  layout->setSpacing(8);

  proxy->setSourceModel(model);
  proxy->setSortRole(Qt::UserRole);
  proxy->setDynamicSortFilter(true);
  view->setModel(proxy);

  LiveUiText::bind(this, [this] {
    if (model->columnCount() > 0) {
      emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
    }
    view->viewport()->update();
  });

  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setSelectionMode(QAbstractItemView::SingleSelection);
  view->setAlternatingRowColors(true);
  view->setSortingEnabled(true);
  view->setWordWrap(false);
  view->setTextElideMode(Qt::ElideRight);
  view->verticalHeader()->hide();
  view->verticalHeader()->setDefaultSectionSize(28);
  QHeaderView* header = view->horizontalHeader();
  header->setSectionsClickable(true);
  header->setSectionsMovable(true);
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setTextElideMode(Qt::ElideNone);
  header->setFixedHeight(3 * header->fontMetrics().lineSpacing() + 12);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->viewport()->setCursor(Qt::PointingHandCursor);

  bar = new HydraulicEntityFilterBar(view, model, proxy, this);
  layout->addWidget(bar, 0);
  layout->addWidget(view, 1);

  LiveUiText::bind(hintLabel, [this, title] {
    hintLabel->setText(
        QCoreApplication::translate("LiveUiText", "<b>Hint:</b> Create %1 in the Map Editor.")
            .arg(QCoreApplication::translate("MainNavigationWidget", title.toUtf8().constData())));
  });
  hintLabel->setTextFormat(Qt::RichText);
  hintLabel->setWordWrap(true);
  hintLabel->setMargin(8);
  hintLabel->setFrameShape(QFrame::StyledPanel);
  hintLabel->setAutoFillBackground(true);
  hintLabel->setBackgroundRole(QPalette::AlternateBase);

  auto* bottom = new QWidget(this);
  auto* bottomLayout = new QHBoxLayout(bottom);
  bottomLayout->setContentsMargins(0, 0, 0, 0);
  bottomLayout->setSpacing(8);
  resetFiltersButton = new QPushButton(bottom);
  resetFiltersButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* simulationLabel = new QLabel(bottom);
  diagnosticsCombo = new QComboBox(bottom);
  for (int mode = 0; mode < 4; ++mode) {
    diagnosticsCombo->addItem(QString(), mode);
  }
  diagnosticsCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  bottomLayout->addWidget(resetFiltersButton, 0, Qt::AlignVCenter);
  bottomLayout->addWidget(simulationLabel, 0, Qt::AlignVCenter);
  bottomLayout->addWidget(diagnosticsCombo, 0, Qt::AlignVCenter);
  bottomLayout->addWidget(hintLabel, 1);
  LiveUiText::bind(diagnosticsCombo, [this, simulationLabel] {
    const QSignalBlocker block(diagnosticsCombo);
    simulationLabel->setText(QCoreApplication::translate("LiveUiText", "Simulation:"));
    resetFiltersButton->setText(QCoreApplication::translate("LiveUiText", "Reset filters"));
    resetFiltersButton->setToolTip(QCoreApplication::translate("LiveUiText", "Reset all table filters"));
    diagnosticsCombo->setToolTip(
        QCoreApplication::translate("LiveUiText", "Filter entities by simulation diagnostics"));
    diagnosticsCombo->setItemText(0, QCoreApplication::translate("LiveUiText", "All"));
    diagnosticsCombo->setItemText(1, QCoreApplication::translate("LiveUiText", "Warnings & errors"));
    diagnosticsCombo->setItemText(2, QCoreApplication::translate("LiveUiText", "Warnings only"));
    diagnosticsCombo->setItemText(3, QCoreApplication::translate("LiveUiText", "Errors only"));
  });
  layout->addWidget(bottom, 0);

  connect(diagnosticsCombo, &QComboBox::currentIndexChanged, this,
          [this] { proxy->setDiagnosticsFilter(diagnosticsCombo->currentData().toInt()); });
  connect(resetFiltersButton, &QPushButton::clicked, this, [this] {
    {
      const QSignalBlocker block(diagnosticsCombo);
      diagnosticsCombo->setCurrentIndex(0);
    }
    bar->resetFilters();
  });

  view->sortByColumn(0, Qt::AscendingOrder);
  connect(view, &QTableView::clicked, this, [this](const QModelIndex& index) { openEntity(index); });

  connect(data, &HydraulicData::signalNetworkLoaded, this, [this] {
    resizeAfterRebuild = true;
    requestRebuild();
  });
  connect(data, &HydraulicData::signalNetworkGeometryChanged, this, [this] { requestRebuild(); });
  connect(data, &HydraulicData::signalNodeChanged, this, [this](InfrastructureEntity changed, QUuid) {
    const bool wanted =
        (isNodeEntity(this->kind) && changed == this->kind) || isLinkEntity(this->kind) ||
        (this->kind == InfrastructureEntity::DemandPoint && changed == InfrastructureEntity::Junction);
    if (wanted) {
      requestRebuild();
    }
  });
  connect(data, &HydraulicData::signalLinkChanged, this, [this](InfrastructureEntity changed, QUuid) {
    if (changed == this->kind ||
        (this->kind == InfrastructureEntity::DemandPoint && changed == InfrastructureEntity::Pipe)) {
      requestRebuild();
    }
  });
  connect(data, &HydraulicData::signalDemandPointChanged, this, [this](QUuid) {
    if (this->kind == InfrastructureEntity::DemandPoint) {
      requestRebuild();
    }
  });
  connect(data, &HydraulicData::signalSimulationResultTimelineChanged, this, [this] { requestRebuild(); });
  connect(data, &HydraulicData::signalWaterQualitySimulationResultTimelineChanged, this,
          [this] { requestRebuild(); });
  connect(data, &HydraulicData::signalCurrentSimulationResultChanged, this, [this] { requestRebuild(); });

  new UnitAwareView(this, UnitProfileManager::instance().context, [this] { refreshUnits(); });
}

HydraulicEntityTableWidget::~HydraulicEntityTableWidget() = default;

void HydraulicEntityTableWidget::refreshUnits() {
  if (model->columnCount() > 0) {
    emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
  }
  for (const int column : bar->numericColumns()) {
    bar->refreshNumericControl(column);
  }
  bar->refreshNumericTooltips();
  // Demand details carry their units in the text a text filter matches.
  const auto& filters = proxy->columnFilters();
  for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
    if (it->first == ColumnFilterKind::Text && model->column(it.key()).units.kind == 2) {
      proxy->refilterRows();
      break;
    }
  }
  view->viewport()->update();
}

void HydraulicEntityTableWidget::requestRebuild() {
  rebuildPending = true;
  if (!isVisible() || rebuildScheduled) {
    return;
  }
  scheduleRebuildRun();
}

void HydraulicEntityTableWidget::scheduleRebuildRun() {
  rebuildScheduled = true;
  QTimer::singleShot(0, this, [this] { runRebuild(); });
}

void HydraulicEntityTableWidget::runRebuild() {
  rebuildScheduled = false;
  if (!isVisible() || !rebuildPending) {
    return;
  }
  rebuildPending = false;
  model->rebuild();
  if (resizeAfterRebuild) {
    resizeAfterRebuild = false;
    view->resizeColumnsToContents();
  }
}

void HydraulicEntityTableWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (rebuildPending && isVisible() && !rebuildScheduled) {
    scheduleRebuildRun();
  }
}

void HydraulicEntityTableWidget::openEntity(const QModelIndex& index) {
  if (!index.isValid()) {
    return;
  }
  const QModelIndex source = proxy->mapToSource(index);
  const QUuid uuid = source.data(Qt::UserRole + 1).toUuid();
  if (!uuid.isNull()) {
    hydraulicData->setSelectedUuid(kind, uuid);
  }
}

JunctionsWidget::JunctionsWidget(HydraulicData* data, QWidget* parent)
    : HydraulicEntityTableWidget(data, InfrastructureEntity::Junction,
                                 QStringLiteral(QT_TRANSLATE_NOOP("MainNavigationWidget", "Junctions")),
                                 parent) {}

ReservoirsWidget::ReservoirsWidget(HydraulicData* data, QWidget* parent)
    : HydraulicEntityTableWidget(data, InfrastructureEntity::Reservoir,
                                 QStringLiteral(QT_TRANSLATE_NOOP("MainNavigationWidget", "Reservoirs")),
                                 parent) {}

TanksWidget::TanksWidget(HydraulicData* data, QWidget* parent)
    : HydraulicEntityTableWidget(data, InfrastructureEntity::Tank,
                                 QStringLiteral(QT_TRANSLATE_NOOP("MainNavigationWidget", "Tanks")), parent) {
}

PipesWidget::PipesWidget(HydraulicData* data, QWidget* parent)
    : HydraulicEntityTableWidget(data, InfrastructureEntity::Pipe,
                                 QStringLiteral(QT_TRANSLATE_NOOP("MainNavigationWidget", "Pipes")), parent) {
}

PumpsWidget::PumpsWidget(HydraulicData* data, QWidget* parent)
    : HydraulicEntityTableWidget(data, InfrastructureEntity::Pump,
                                 QStringLiteral(QT_TRANSLATE_NOOP("MainNavigationWidget", "Pumps")), parent) {
}

ValvesWidget::ValvesWidget(HydraulicData* data, QWidget* parent)
    : HydraulicEntityTableWidget(data, InfrastructureEntity::Valve,
                                 QStringLiteral(QT_TRANSLATE_NOOP("MainNavigationWidget", "Valves")),
                                 parent) {}

DemandPointsWidget::DemandPointsWidget(HydraulicData* data, QWidget* parent)
    : HydraulicEntityTableWidget(data, InfrastructureEntity::DemandPoint,
                                 QStringLiteral(QT_TRANSLATE_NOOP("MainNavigationWidget", "Demand Points")),
                                 parent) {}

}  // namespace velto::app

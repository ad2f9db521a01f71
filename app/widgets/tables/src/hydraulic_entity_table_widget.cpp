/*
 * Shows the hydraulic entities of one kind as a sortable, filterable table and selects the clicked
 * one in the shared HydraulicData. Data signals go through requestRebuild, which gathers them into
 * one delayed runRebuild; that refills the model, and the proxy passes the sorted and filtered
 * rows on to the view. A second table view, idView, lies over the first column so that the IDs
 * stay in sight while the rest scrolls sideways. It shares the proxy and the selection model with
 * the main view, while widths, sort indicator and scroll position are kept equal by signal
 * connections. The subclasses at the end only choose the entity kind and the title.
 */
#include <velto/app/live_ui_text.h>
#include <velto/app/widgets/hydraulic_entity_table_widget.h>
#include <velto/app/widgets/unit_aware_view.h>
#include <velto/units/unit_profile_manager.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace velto::app {

// Requires a non-null data, which is dereferenced below for the loaded network. The order of the
// body matters: buildFixedIdColumn copies the view's selection model, header height and sort
// indicator, so it has to run after those are set up.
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
  // Sort keys come from UserRole instead of the displayed text, because compared as text "10"
  // would come before "9".
  proxy->setSortRole(Qt::UserRole);
  proxy->setDynamicSortFilter(true);
  view->setModel(proxy);

  velto::app::LiveUiText::bind(this, [this] {
    // With no columns the last section would be -1, which is not a valid range to announce.
    if (model->columnCount() > 0) {
      emit model->headerDataChanged(Qt::Horizontal, 0, model->columnCount() - 1);
    }
    // The filter bar is created further down, so this callback has to cope with running before it
    // exists.
    if (bar != nullptr) {
      widenColumnsToTitlesAndFilters();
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
  // Leaves room for titles of up to three lines: with a line spacing of 16 pixels the height is 3
  // * 16 + 12 = 60. The fixed ID column copies this height, so it must be set before
  // buildFixedIdColumn.
  header->setFixedHeight(3 * header->fontMetrics().lineSpacing() + 12);
  view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  view->viewport()->setCursor(Qt::PointingHandCursor);

  bar = new HydraulicEntityFilterBar(view, model, proxy, this);
  layout->addWidget(bar, 0);
  layout->addWidget(view, 1);

  // The title arrives as untranslated source text and is looked up on each run, so the hint
  // follows the current language. It is captured by value because the callback can outlive the
  // constructor's arguments.
  velto::app::LiveUiText::bind(hintLabel, [this, title] {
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
  // The items start without text and carry their mode as item data. The callback below names them
  // by index, so the number of items and its setItemText calls must stay in step.
  for (int mode = 0; mode < 4; ++mode) {
    diagnosticsCombo->addItem(QString(), mode);
  }
  diagnosticsCombo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  bottomLayout->addWidget(resetFiltersButton, 0, Qt::AlignVCenter);
  bottomLayout->addWidget(simulationLabel, 0, Qt::AlignVCenter);
  bottomLayout->addWidget(diagnosticsCombo, 0, Qt::AlignVCenter);
  bottomLayout->addWidget(hintLabel, 1);
  velto::app::LiveUiText::bind(diagnosticsCombo, [this, simulationLabel] {
    // Only texts change here, not the choice, so the combo's signals are held back.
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

  // Connected after the items exist: the first addItem moves the current index from -1 to 0 and
  // would otherwise already call the proxy here.
  connect(diagnosticsCombo, &QComboBox::currentIndexChanged, this,
          [this] { proxy->setDiagnosticsFilter(diagnosticsCombo->currentData().toInt()); });
  connect(resetFiltersButton, &QPushButton::clicked, this, &HydraulicEntityTableWidget::resetAllFilters);

  view->sortByColumn(0, Qt::AscendingOrder);
  connect(view, &QTableView::clicked, this, [this](const QModelIndex& index) { openEntity(index); });
  buildFixedIdColumn();

  // Remembered so that the load handler can tell another network from a reload of the same one.
  shownNetwork = data->networkHydraulic().uuid;
  connect(data, &HydraulicData::signalNetworkLoaded, this, [this] {
    // Filters belong to the network they were typed for: another network starts unfiltered,
    // while an undo or a reload of the same one keeps them.
    if (const QUuid loaded = hydraulicData->networkHydraulic().uuid; loaded != shownNetwork) {
      shownNetwork = loaded;
      resetAllFilters();
    }
    // Columns are fitted to their contents only after a load. Rebuilds from other signals leave
    // the widths the user has dragged, apart from an ID column that has become too narrow.
    resizeAfterRebuild = true;
    requestRebuild();
  });
  connect(data, &HydraulicData::signalNetworkGeometryChanged, this, [this] { requestRebuild(); });
  connect(data, &HydraulicData::signalNodeChanged, this, [this](InfrastructureEntity changed, QUuid) {
    // A node table follows only its own kind, while a link table follows changes to nodes of any
    // kind. Demand points also depend on junctions here, and on pipes in the link handler below.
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

  // A change of units does not schedule a rebuild: refreshUnits updates titles, filter controls
  // and painted cells over the existing rows.
  new velto::app::UnitAwareView(this, velto::units::UnitProfileManager::instance().context,
                                [this] { refreshUnits(); });
}

HydraulicEntityTableWidget::~HydraulicEntityTableWidget() = default;

void HydraulicEntityTableWidget::resetAllFilters() {
  {
    // With the signals blocked, going back to "All" does not reach the proxy through the combo's
    // handler; clearing the filters themselves is left to the bar.
    const QSignalBlocker block(diagnosticsCombo);
    diagnosticsCombo->setCurrentIndex(0);
  }
  bar->resetFilters();
}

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
  // One refilter covers all columns, so the search stops at the first text filter on such a
  // column. Without one, the rows are not filtered again.
  for (auto it = filters.cbegin(); it != filters.cend(); ++it) {
    if (it->first == ColumnFilterKind::Text && model->column(it.key()).units.kind == 2) {
      proxy->refilterRows();
      break;
    }
  }
  // A repaint is enough for the cells, since the view asks the model for their text whenever it
  // paints them.
  view->viewport()->update();
}

// Marks the rows as out of date and queues at most one rebuild. Three data signals handled in the
// same pass of the event loop therefore cost one rebuild, not three. While the widget is hidden
// only rebuildPending is set, and showEvent picks it up later.
void HydraulicEntityTableWidget::requestRebuild() {
  rebuildPending = true;
  if (!isVisible() || rebuildScheduled) {
    return;
  }
  scheduleRebuildRun();
}

void HydraulicEntityTableWidget::scheduleRebuildRun() {
  rebuildScheduled = true;
  // The zero timer runs once control is back in the event loop. Having this widget as its context,
  // it is dropped if the widget is destroyed first.
  QTimer::singleShot(0, this, [this] { runRebuild(); });
}

void HydraulicEntityTableWidget::runRebuild() {
  // Cleared before the early return: if the widget was hidden after the run was queued,
  // rebuildPending stays set and showEvent must be able to schedule again.
  rebuildScheduled = false;
  if (!isVisible() || !rebuildPending) {
    return;
  }
  // Cleared before the model is rebuilt, so a request that arrives during the rebuild is kept and
  // queues another run.
  rebuildPending = false;
  model->rebuild();
  if (resizeAfterRebuild) {
    resizeAfterRebuild = false;
    view->resizeColumnsToContents();
    // Has to follow the fit to contents, which knows nothing of the filter controls and may leave
    // a column narrower than its control.
    widenColumnsToTitlesAndFilters();
  }
  fitIdColumn();
}

// Widens the ID column to its longest ID and never narrows it, so a wider column set by the user
// stays. It reads the source model, not the proxy, so rows hidden by a filter count too and
// clearing the filter needs no new fit.
void HydraulicEntityTableWidget::fitIdColumn() {
  if (model->columnCount() == 0) {
    return;
  }
  // Every row counts, not only those the view samples: the longest ID may be anywhere.
  const QFontMetrics metrics(view->font());
  int widest = 0;
  for (int row = 0; row < model->rowCount(); ++row) {
    widest = std::max(widest, metrics.horizontalAdvance(model->index(row, 0).data().toString()));
  }
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  // Text, a margin on both sides, the grid line and 8 spare pixels: a text of 80 with a margin of
  // 3 gives 80 + 6 + 1 + 8 = 95.
  const int wanted = widest + 2 * margin + (view->showGrid() ? 1 : 0) + 8;
  QHeaderView* header = view->horizontalHeader();
  if (header->sectionSize(0) < wanted) {
    header->resizeSection(0, wanted);
  }
  // A resize above already moves the fixed column through sectionResized; this call covers the
  // case where the width was sufficient.
  placeFixedIdColumn();
}

// Makes each column at least as wide as its title and its filter control, and leaves wider ones
// alone. Titles may have several lines, so the longest line counts, not the whole string.
void HydraulicEntityTableWidget::widenColumnsToTitlesAndFilters() {
  QHeaderView* header = view->horizontalHeader();
  QStyleOptionHeader option;
  option.initFrom(header);
  const int mark = header->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &option, header);
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, &option, header);
  const QFontMetrics metrics(header->font());
  for (int column = 0; column < model->columnCount(); ++column) {
    int title = 0;
    for (const QString& line :
         model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString().split(QLatin1Char('\n')))
      title = std::max(title, metrics.horizontalAdvance(line));
    // For example, a longest line of 60, a mark of 10 and a margin of 4 give 60 + 10 + 16 + 8 =
    // 94. A line edit whose placeholder is 80 wide then raises this to 80 + 24 = 104.
    int wanted = title + mark + 4 * margin + 8;
    if (const QWidget* control = bar->control(column)) {
      wanted = std::max(wanted, control->minimumSizeHint().width() + 4);
      if (const auto* edit = qobject_cast<const QLineEdit*>(control))
        wanted = std::max(wanted, edit->fontMetrics().horizontalAdvance(edit->placeholderText()) + 24);
    }
    if (header->sectionSize(column) < wanted)
      header->resizeSection(column, wanted);
  }
}

// Builds the copy of the ID column as a child of the main view. Sharing the proxy gives both the
// same rows in the same order, so only geometry, scrolling and the sort indicator need
// connections.
void HydraulicEntityTableWidget::buildFixedIdColumn() {
  idView = new QTableView(view);
  idView->setObjectName(QStringLiteral("entityTableFixedIds"));
  idView->setModel(proxy);
  // Must come after setModel, which gives idView a selection model of its own. With the shared
  // one, a row selected in either view is highlighted in both.
  idView->setSelectionModel(view->selectionModel());
  // Keyboard focus stays with the main table, even after a click on an ID.
  idView->setFocusPolicy(Qt::NoFocus);
  idView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  idView->setSelectionBehavior(QAbstractItemView::SelectRows);
  idView->setSelectionMode(QAbstractItemView::SingleSelection);
  idView->setAlternatingRowColors(true);
  idView->setWordWrap(false);
  idView->setFrameShape(QFrame::NoFrame);
  idView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  idView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  idView->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  idView->verticalHeader()->hide();
  // Row heights and scroll mode must equal those of the main view, or the IDs would drift away
  // from their rows.
  idView->verticalHeader()->setDefaultSectionSize(view->verticalHeader()->defaultSectionSize());
  QHeaderView* header = idView->horizontalHeader();
  header->setFixedHeight(view->horizontalHeader()->height());
  header->setDefaultAlignment(Qt::AlignCenter);
  header->setTextElideMode(Qt::ElideNone);
  // The fixed header lies over the table's own: its edge is the one the user drags to widen IDs.
  header->setSectionResizeMode(QHeaderView::Interactive);
  header->setSortIndicatorShown(true);
  header->setSectionsClickable(true);
  idView->viewport()->setCursor(Qt::PointingHandCursor);
  view->viewport()->stackUnder(idView);

  // A reset or an inserted column can bring further columns into view, so they are hidden again
  // after each such signal. The connections are made after setModel, so idView has handled the
  // signal before this runs.
  const auto hideOthers = [this] {
    for (int column = 1; column < proxy->columnCount(); ++column)
      idView->setColumnHidden(column, true);
    idView->setColumnHidden(0, false);
    placeFixedIdColumn();
  };
  connect(proxy, &QAbstractItemModel::modelReset, this, hideOthers);
  connect(proxy, &QAbstractItemModel::columnsInserted, this, hideOthers);
  connect(proxy, &QAbstractItemModel::layoutChanged, this, hideOthers);
  hideOthers();
  // The main table's sort order shows on both headers; a click on the fixed one sorts the IDs.
  connect(view->horizontalHeader(), &QHeaderView::sortIndicatorChanged, header,
          [header](int section, Qt::SortOrder order) { header->setSortIndicator(section, order); });
  header->setSortIndicator(view->horizontalHeader()->sortIndicatorSection(),
                           view->horizontalHeader()->sortIndicatorOrder());
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    QHeaderView* main = view->horizontalHeader();
    // Reads the main header because a clickable header with a sort indicator flips its own on a
    // click. If the IDs are sorted ascending the click turns them descending; coming from another
    // column it starts ascending.
    const bool ascending =
        main->sortIndicatorSection() == section && main->sortIndicatorOrder() == Qt::AscendingOrder;
    view->sortByColumn(section, ascending ? Qt::DescendingOrder : Qt::AscendingOrder);
  });
  connect(idView, &QTableView::clicked, this, [this](const QModelIndex& index) { openEntity(index); });
  // The scroll bars drive each other, so the wheel also works over the IDs. This does not loop,
  // since setValue emits nothing when the value is unchanged.
  connect(view->verticalScrollBar(), &QScrollBar::valueChanged, idView->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(idView->verticalScrollBar(), &QScrollBar::valueChanged, view->verticalScrollBar(),
          &QScrollBar::setValue);
  connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical) {
    if (logical == 0)
      placeFixedIdColumn();
  });
  connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
    QHeaderView* main = view->horizontalHeader();
    // The comparison ends the round trip: placeFixedIdColumn sets the fixed column's width, which
    // fires this handler again with a size the main header already has.
    if (logical == 0 && main->sectionSize(0) != size)
      main->resizeSection(0, size);
  });
  // The ID column stays the first one: moving it away would leave the fixed copy over another.
  connect(view->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
    QHeaderView* main = view->horizontalHeader();
    // If another column is dropped in front, the ID column has visual index 1 and is moved back to
    // 0. That move emits sectionMoved again, but then the test fails and it ends.
    if (main->visualIndex(0) != 0)
      main->moveSection(main->visualIndex(0), 0);
  });
  view->installEventFilter(this);
}

// Lays idView exactly over the first column, header included. The null check lets callers use it
// before the fixed column has been built.
void HydraulicEntityTableWidget::placeFixedIdColumn() {
  if (idView == nullptr)
    return;
  const int width = view->horizontalHeader()->sectionSize(0);
  idView->setColumnWidth(0, width);
  // Over the table's first column: at its left edge, or at its right one in a right-to-left layout.
  const int frame = view->frameWidth();
  const int rowHeaders = view->verticalHeader()->isHidden() ? 0 : view->verticalHeader()->width();
  // For a view 800 wide with a frame of 1, hidden row headers and a column of 95, left is 1, or
  // 800 - 1 - 0 - 95 = 704 in a right-to-left layout.
  const int left = view->isRightToLeft() ? view->width() - frame - rowHeaders - width : frame + rowHeaders;
  // The height is taken from the viewport and the header, not from the whole view, so a horizontal
  // scroll bar stays uncovered.
  idView->setGeometry(left, frame, width, view->viewport()->height() + view->horizontalHeader()->height());
  idView->setVisible(proxy->columnCount() > 0);
}

// Only watches: the event always goes on to the base class, so the table still handles it itself.
bool HydraulicEntityTableWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view && (event->type() == QEvent::Resize || event->type() == QEvent::Show ||
                          event->type() == QEvent::LayoutDirectionChange))
    placeFixedIdColumn();
  return QWidget::eventFilter(watched, event);
}

void HydraulicEntityTableWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Runs the rebuild put off while the widget was hidden. The rebuildScheduled test avoids a
  // second timer when one is still queued from before.
  if (rebuildPending && isVisible() && !rebuildScheduled) {
    scheduleRebuildRun();
  }
}

void HydraulicEntityTableWidget::openEntity(const QModelIndex& index) {
  if (!index.isValid()) {
    return;
  }
  // Both views show the proxy, so an index from either can be mapped here. The UUID is read from
  // the source row under UserRole + 1, and a row without one selects nothing.
  const QModelIndex source = proxy->mapToSource(index);
  const QUuid uuid = source.data(Qt::UserRole + 1).toUuid();
  if (!uuid.isNull()) {
    hydraulicData->setSelectedUuid(kind, uuid);
  }
}

// QT_TRANSLATE_NOOP only marks the title for translation and leaves the string as written; the
// base class translates it when it builds the hint. The context here must match the one used
// there, or the lookup finds nothing and the hint shows the source text. The same holds for the
// classes below.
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

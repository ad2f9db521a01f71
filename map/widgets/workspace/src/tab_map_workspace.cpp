#include <velto/map/map_mode_tool_panel.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_widget.h>
#include <velto/map/map_workspace_viewport_page.h>
#include <velto/map/tab_map_editor_container.h>
#include <velto/map/tab_map_monitor_container.h>
#include <velto/map/tab_map_workspace.h>

#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <optional>

namespace velto::map {

namespace {

constexpr int kMaximumTabWidth = 40;

// The catalogues name the class without its namespace.
QString workspaceText(const char* source) {
  return QCoreApplication::translate("MapWorkspaceWidget", source);
}

bool editorSide(int mode) {
  return mode == MapWorkspaceWidget::DistributionEditor || mode == MapWorkspaceWidget::MapManagement;
}

QSize narrowed(QSize size) {
  if (size.width() > kMaximumTabWidth)
    size.setWidth(kMaximumTabWidth);
  return size;
}

}  // namespace

QSize MapModeTabBar::tabSizeHint(int index) const {
  return narrowed(QTabBar::tabSizeHint(index));
}

QSize MapModeTabBar::minimumTabSizeHint(int index) const {
  return narrowed(QTabBar::minimumTabSizeHint(index));
}

MapWorkspaceWidget::MapWorkspaceWidget(MapEditorContainer* editor, MapMonitorContainer* monitor,
                                       QWidget* parent)
    : QWidget(parent), monitor_(monitor), editor_(editor) {
  activeMap_ = monitor_->mapWidget();
  monitorToolPanel_ = monitor_->toolPanel();
  editorToolPanel_ = editor_->toolPanel();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  viewportPage_ = new MapWorkspaceViewportPage(monitor_, monitorToolPanel_, monitor_->viewport(), this);
  layout->addWidget(viewportPage_);

  toolStack_ = new QStackedWidget(viewportPage_);
  viewportPage_->layout()->removeWidget(monitorToolPanel_);
  if (QLayout* editorLayout = editor_->layout())
    editorLayout->removeWidget(editorToolPanel_);
  toolStack_->addWidget(monitorToolPanel_);
  toolStack_->addWidget(editorToolPanel_);
  toolStack_->addWidget(createEmptyModeTools(DrainageMonitor));
  toolStack_->addWidget(createEmptyModeTools(DrainageEditor));
  managementToolPanel_ =
      new MapModeToolPanel(editor_->managementControls(), MapEditorContainer::kToolPanelWidth,
                           MapModeToolPanel::ScrollbarWidthPolicy::KeepWidth, true, toolStack_);
  toolStack_->addWidget(managementToolPanel_);
  static_cast<QBoxLayout*>(viewportPage_->layout())->insertWidget(0, toolStack_, 0);
  viewportPage_->setSidebarWidget(toolStack_);
  toolStack_->setCurrentIndex(DistributionMonitor);

  editor_->setParent(this);
  editor_->hide();
  monitor_->setEditorInputCanvas(editor_->inputCanvas());
  if (MapModel* model = activeModel())
    model->setParent(this);

  static_cast<MapModeToolPanel*>(editorToolPanel_)->setModeSelector(createModeSelector(DistributionEditor));
  monitorToolPanel_->setModeSelector(createModeSelector(DistributionMonitor));
  managementToolPanel_->setModeSelector(createModeSelector(MapManagement));
}

MapWorkspaceWidget::~MapWorkspaceWidget() {
  if (editor_ && monitor_) {
    editor_->activateSharedSurface(false);
    monitor_->setEditorMode(false);
  }
  if (monitor_)
    monitor_->setEditorInputCanvas(nullptr);
  delete editor_;
  editor_ = nullptr;
  // The model is the last child: the viewport page and the monitor it owns go before it.
}

MapModel* MapWorkspaceWidget::activeModel() const {
  return activeMap_ ? activeMap_->model() : nullptr;
}

QWidget* MapWorkspaceWidget::activeToolPanel() const {
  switch (currentMode_) {
    case DistributionMonitor:
      return monitorToolPanel_;
    case DistributionEditor:
      return editorToolPanel_;
    case MapManagement:
      return managementToolPanel_;
    default:
      return nullptr;
  }
}

QWidget* MapWorkspaceWidget::createModeSelector(Mode mode) {
  auto* selector = new QWidget;
  auto* layout = new QVBoxLayout(selector);
  layout->setContentsMargins(3, 4, 3, 5);
  layout->setSpacing(2);
  auto* tabs = new MapModeTabBar(selector);
  tabs->setObjectName(QStringLiteral("mapModeTabs"));
  tabs->setAccessibleName(workspaceText("Map modes"));
  tabs->setExpanding(true);
  tabs->setUsesScrollButtons(false);
  tabs->setIconSize(QSize(26, 26));
  for (std::size_t i = 0; i < MapWorkspace::Modes.size(); ++i) {
    const int index = tabs->addTab(QIcon(QString::fromLatin1(MapWorkspace::Modes[i].iconPath)), QString());
    tabs->setTabToolTip(index, workspaceText(MapWorkspace::Modes[i].label));
    tabs->setTabWhatsThis(index, workspaceText(MapWorkspace::Modes[i].label));
  }
  tabs->setCurrentIndex(mode);
  layout->addWidget(tabs);
  auto* title = new QLabel(workspaceText(MapWorkspace::Modes[mode].label), selector);
  title->setAlignment(Qt::AlignCenter);
  QFont bold = title->font();
  bold.setWeight(QFont::Bold);
  title->setFont(bold);
  layout->addWidget(title);

  connect(this, &MapWorkspaceWidget::languageChanged, selector, [tabs, title, mode] {
    tabs->setAccessibleName(workspaceText("Map modes"));
    title->setText(workspaceText(MapWorkspace::Modes[mode].label));
    for (int i = 0; i < tabs->count() && i < static_cast<int>(MapWorkspace::Modes.size()); ++i) {
      tabs->setTabToolTip(i, workspaceText(MapWorkspace::Modes[i].label));
      tabs->setTabWhatsThis(i, workspaceText(MapWorkspace::Modes[i].label));
    }
  });
  modeTabBars_.append(tabs);
  connect(tabs, &QTabBar::currentChanged, this, &MapWorkspaceWidget::setCurrentMode);
  return selector;
}

QWidget* MapWorkspaceWidget::createEmptyModeTools(Mode mode) {
  auto* page = new QWidget(toolStack_);
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(createModeSelector(mode));
  layout->addStretch(1);
  return page;
}

void MapWorkspaceWidget::setCurrentMode(int mode) {
  if (static_cast<unsigned>(mode) >= MapWorkspace::Modes.size() || mode == currentMode_)
    return;
  const bool diagnostics = MapRenderDiagnostics::enabled();
  {
    std::optional<MapRenderDiagnostics::Scope> scope;
    if (diagnostics)
      scope.emplace(MapRenderDiagnostics::WorkspaceModeSwitch);
    switchMode(mode);
  }
  if (diagnostics) {
    qInfo().noquote() << "map workspace mode" << MapWorkspace::Modes[mode].label
                      << "(diagnostics: VELTO_MAP_RENDER_DIAGNOSTICS=1)";
    qInfo().noquote() << QJsonDocument(MapRenderDiagnostics::snapshot()).toJson(QJsonDocument::Compact);
  }
}

void MapWorkspaceWidget::switchMode(int mode) {
  const bool fromEditor = editorSide(currentMode_);
  const bool basemapOnly = MapWorkspace::Modes[mode].domain != 0;
  if (editorSide(mode)) {
    editor_->setManagementActive(mode == MapManagement);
    monitor_->setEditorMode(true);
    if (!fromEditor)
      editor_->activateSharedSurface(true);
  } else {
    if (fromEditor)
      editor_->activateSharedSurface(false);
    monitor_->setEditorMode(false);
  }
  monitor_->setBasemapOnly(basemapOnly);
  toolStack_->setCurrentIndex(mode);
  // Stored before the tab bars follow, so that their re-entrant calls return at once.
  currentMode_ = mode;
  for (QTabBar* tabs : modeTabBars_) {
    if (tabs->currentIndex() != mode)
      tabs->setCurrentIndex(mode);
  }
  emit currentModeChanged(mode);
}

void MapWorkspaceWidget::setMapFullscreen(bool fullscreen) {
  viewportPage_->setMapFullscreen(fullscreen);
}

void MapWorkspaceWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange)
    emit languageChanged();
}

}  // namespace velto::map

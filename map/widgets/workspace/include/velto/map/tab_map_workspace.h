#pragma once

// The map tab: five map modes over one sidebar and one map viewport. The monitor container owns
// the one map surface and navigation input; the editor container stays hidden and borrows the
// surface while an editor-side mode (Distribution Editor, Map Management) is current. Every tool
// page starts with a mode selector, and choosing a tab in any of them switches the whole tab.

#include <QList>
#include <QTabBar>
#include <QWidget>
#include <QtGlobal>

#include <array>
#include <cstdint>

class QStackedWidget;

namespace velto::map {

class MapEditorContainer;
class MapModeToolPanel;
class MapModel;
class MapMonitorContainer;
class MapWidget;
class MapWorkspaceViewportPage;

namespace MapWorkspace {

struct ModeDescriptor {
  const char* label;     // English; translated in the "MapWorkspaceWidget" context where shown
  const char* iconPath;  // compiled-in resource
  std::int32_t domain;   // 0 water distribution, 1 drainage, 2 map management
  std::int32_t kind;     // 0 monitor, 1 editor, 2 management
  bool available;
};

inline constexpr std::array<ModeDescriptor, 5> Modes{{
    {QT_TRANSLATE_NOOP("MapWorkspaceWidget", "Distribution Monitor"), ":/icon/water_distribution_monitor.png",
     0, 0, true},
    {QT_TRANSLATE_NOOP("MapWorkspaceWidget", "Distribution Editor"), ":/icon/water_distribution_editor.png",
     0, 1, true},
    {QT_TRANSLATE_NOOP("MapWorkspaceWidget", "Drainage Monitor"), ":/icon/water_drainage_monitor.png", 1, 0,
     false},
    {QT_TRANSLATE_NOOP("MapWorkspaceWidget", "Drainage Editor"), ":/icon/water_drainage_editor.png", 1, 1,
     false},
    {QT_TRANSLATE_NOOP("MapWorkspaceWidget", "Map Management"), ":/icon/map_config.png", 2, 2, true},
}};

}  // namespace MapWorkspace

// Icon-only tabs, at most 40 pixels wide each.
class MapModeTabBar : public QTabBar {
public:
  using QTabBar::QTabBar;

protected:
  QSize tabSizeHint(int index) const override;
  QSize minimumTabSizeHint(int index) const override;
};

class MapWorkspaceWidget : public QWidget {
  Q_OBJECT

public:
  enum Mode : int {
    DistributionMonitor = 0,
    DistributionEditor = 1,
    DrainageMonitor = 2,
    DrainageEditor = 3,
    MapManagement = 4,
  };
  Q_ENUM(Mode)

  // Both containers must be fully built; the workspace owns them from here on.
  MapWorkspaceWidget(MapEditorContainer* editor, MapMonitorContainer* monitor, QWidget* parent = nullptr);
  ~MapWorkspaceWidget() override;

  int currentMode() const { return currentMode_; }
  bool isDistributionEditorActive() const { return currentMode_ == DistributionEditor; }
  bool isDistributionMonitorActive() const { return currentMode_ == DistributionMonitor; }
  MapWidget* activeMap() const { return activeMap_; }
  MapModel* activeModel() const;
  QWidget* activeToolPanel() const;

  QStackedWidget* toolStack() const { return toolStack_; }
  MapWorkspaceViewportPage* viewportPage() const { return viewportPage_; }
  MapModeToolPanel* managementToolPanel() const { return managementToolPanel_; }
  const QList<QTabBar*>& modeTabBars() const { return modeTabBars_; }

public slots:
  void setCurrentMode(int mode);
  void setMapFullscreen(bool fullscreen);

signals:
  void currentModeChanged(int mode);
  void languageChanged();

protected:
  void changeEvent(QEvent* event) override;

private:
  QWidget* createModeSelector(Mode mode);
  QWidget* createEmptyModeTools(Mode mode);
  void switchMode(int mode);

  int currentMode_ = DistributionMonitor;
  MapMonitorContainer* monitor_;
  MapEditorContainer* editor_;
  QStackedWidget* toolStack_ = nullptr;
  MapWorkspaceViewportPage* viewportPage_ = nullptr;
  MapWidget* activeMap_ = nullptr;
  MapModeToolPanel* monitorToolPanel_ = nullptr;
  QWidget* editorToolPanel_ = nullptr;
  MapModeToolPanel* managementToolPanel_ = nullptr;
  QList<QTabBar*> modeTabBars_;
};

}  // namespace velto::map

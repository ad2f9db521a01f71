#pragma once

// The sidebar of the distribution editor: the navigation panel, the network editing tools (Select,
// Delete Selected and one Add tool per placeable kind, each showing its configurable shortcut) and
// the guide switch. It also builds the Map Management toolbox (imagery and terrain cache pages),
// which the workspace shows in its own tool panel, not in this widget's layout.

#include <velto/map/map_navigation_widget.h>

#include <QString>
#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QKeyEvent;
class QLabel;
class QRadioButton;
class QSpinBox;
class QToolBox;
class QToolButton;
class QVBoxLayout;

namespace velto::map {

class MapCanvasWidget;
class MapEditorController;
class MapTerrainRepository;
class MapWidget;
enum class MapViewMode : int;

class MapEditorMenuWidget : public QWidget {
  Q_OBJECT

public:
  using CanvasMode = MapNavigationWidget::CanvasMode;

  // Nothing is owned; the terrain repository may be null (the terrain page stays disabled).
  MapEditorMenuWidget(MapWidget* map, MapCanvasWidget* canvas, MapEditorController* controller,
                      MapTerrainRepository* terrain, CanvasMode mode, QWidget* parent = nullptr);
  ~MapEditorMenuWidget() override;

  MapNavigationWidget* mapNavigationWidget() const { return navigation_; }
  QToolBox* managementControls() const { return toolbox_; }
  bool isEditNetworkSectionActive() const { return !managementActive_; }
  void setManagementActive(bool on);
  // Clicks the tool whose shortcut the key press is (only the navigation panel's in management).
  bool triggerButtonShortcut(const QKeyEvent* event);

  void applyViewMode(MapViewMode mode);
  void setToolboxMode(int index);
  void updateToolboxHeight(int index);
  void clearCacheSelections();
  void applyTerrainDataset();
  void refreshTerrainDeletionText();
  void refreshTerrainDeleteButton();

  int imageryPageIndex() const { return imageryPageIndex_; }
  int terrainPageIndex() const { return terrainPageIndex_; }
  QSpinBox* imageryZoomFrom() const { return imageryZoomFrom_; }
  QSpinBox* imageryZoomTo() const { return imageryZoomTo_; }
  QToolButton* tileDeleteButton() const { return tileDeleteButton_; }
  QLabel* terrainDatasetLabel() const { return terrainDatasetLabel_; }
  QSpinBox* terrainZoomFrom() const { return terrainZoomFrom_; }
  QSpinBox* terrainZoomTo() const { return terrainZoomTo_; }
  QCheckBox* deleteSourceCheckBox() const { return deleteSourceCheckBox_; }
  QToolButton* terrainDeleteButton() const { return terrainDeleteButton_; }
  QLabel* terrainStatusLabel() const { return terrainStatusLabel_; }

public slots:
  void setMapEditorGuideChecked(bool checked);

signals:
  void signalSlideOpacityChanged(int opacity);
  void signalMapEditorGuideVisibilityChanged(bool visible);
  void signalEditNetworkSectionActive(bool active);

private:
  void buildEditNetworkSection();
  void createToolboxCache(QToolBox* toolbox);
  void createToolboxTerrain(QToolBox* toolbox);
  void startEntityRectangleSelection();
  void confirmImageryDeletion();
  void confirmTerrainDeletion();
  void terrainDeletionFinished(int tiles, int files, const QString& error);
  bool cachePageActive(int pageIndex) const;

  CanvasMode mode_;
  QVBoxLayout* layout_ = nullptr;
  MapWidget* map_ = nullptr;
  MapNavigationWidget* navigation_ = nullptr;
  MapCanvasWidget* canvas_ = nullptr;
  MapEditorController* controller_ = nullptr;
  MapTerrainRepository* terrain_ = nullptr;
  QSpinBox* imageryZoomFrom_ = nullptr;
  QSpinBox* imageryZoomTo_ = nullptr;
  QToolBox* toolbox_ = nullptr;
  bool managementActive_ = false;
  int imageryPageIndex_ = -1;
  int terrainPageIndex_ = -1;
  QButtonGroup* toolGroup_ = nullptr;
  QRadioButton* selectButton_ = nullptr;
  QToolButton* tileDeleteButton_ = nullptr;
  QCheckBox* guideCheckBox_ = nullptr;
  QWidget* toolList_ = nullptr;
  QToolButton* deleteButton_ = nullptr;
  bool hasSelection_ = false;
  QLabel* terrainDatasetLabel_ = nullptr;
  QSpinBox* terrainZoomFrom_ = nullptr;
  QSpinBox* terrainZoomTo_ = nullptr;
  QCheckBox* deleteSourceCheckBox_ = nullptr;
  QToolButton* terrainDeleteButton_ = nullptr;
  QLabel* terrainStatusLabel_ = nullptr;
  bool terrainSelectionValid_ = false;
  bool terrainDeletionRunning_ = false;
  bool deletingSourceData_ = false;
  bool terrainDeletionFinished_ = false;
  int deletedTerrainTiles_ = -1;
  int deletedSourceFiles_ = -1;
  QString terrainDeletionError_;
};

// The terrain result sentence: counts (negative: not known), whether source data was deleted, and
// the failure text (empty: success), as the terrain page shows it.
QString terrainDeletionResultText(int tiles, int files, bool sourceDeleted, const QString& error);

}  // namespace velto::map

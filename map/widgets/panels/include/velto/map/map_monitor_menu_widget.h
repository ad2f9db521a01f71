#pragma once

// The side panel of the monitor mode: the navigation panel, the symbology sizes with their units
// and the metrics that colour the nodes, the links and the heat map. It changes no map state:
// every choice leaves as a signal carrying its value in its own unit, and programmatic updates
// never echo back. It keeps only the last size used in each unit, to restore a slider when its
// unit changes. GUI thread only.

#include <velto/app/network_symbology_settings.h>

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace velto::map {

class FlowDirectionSizeSlider;
class JunctionSizeSlider;
class MapNavigationWidget;
class MapWidget;
class SymbologySlider;

class MapMonitorMenuWidget : public QWidget {
  Q_OBJECT

public:
  MapMonitorMenuWidget(MapWidget* mapWidget, QWidget* parent = nullptr);

  MapNavigationWidget* mapNavigationWidget() const { return navigationWidget_; }

  // Check the metric's button without emitting anything; a missing button changes nothing.
  void setNodeVisualSelection(app::VisualNode visual);
  void setLinkVisualSelection(app::VisualLink visual);
  void setHeatmapVisualSelection(app::VisualHeatmap visual);
  // The water-quality metrics the current run has values for: water age, the chemical (its name;
  // empty for none) and the source trace (its origin node's ID; empty for none). The others are
  // not offered, and a chosen one that goes falls back to None.
  void setWaterQualityOffer(bool waterAge, const QString& chemical, const QString& traceOrigin);

  JunctionSizeSlider* junctionSizeSlider() const { return junctionSlider_; }
  SymbologySlider* pipeThicknessSlider() const { return pipeSlider_; }
  FlowDirectionSizeSlider* flowDirectionSlider() const { return flowSlider_; }
  SymbologySlider* heatmapRadiusSlider() const { return radiusSlider_; }
  SymbologySlider* heatmapSolidCenterSlider() const { return solidCenterSlider_; }
  SymbologySlider* heatmapOpacitySlider() const { return heatmapOpacitySlider_; }
  QComboBox* nodeSizeUnitCombo() const { return nodeUnitCombo_; }
  QComboBox* linkThicknessUnitCombo() const { return linkUnitCombo_; }
  QComboBox* heatmapRadiusUnitCombo() const { return radiusUnitCombo_; }
  QCheckBox* declutterBox() const { return declutterBox_; }
  QButtonGroup* nodeVisualGroup() const { return nodeVisualGroup_; }
  QButtonGroup* linkVisualGroup() const { return linkVisualGroup_; }
  QButtonGroup* heatmapVisualGroup() const { return heatmapVisualGroup_; }

signals:
  void signalNodeVisualClicked(velto::app::VisualNode visual_node);
  void signalLinkVisualClicked(velto::app::VisualLink visual_link);
  void signalHeatmapVisualClicked(velto::app::VisualHeatmap visual_heatmap);
  void signalNodeSizeUnitChanged(velto::app::NetworkSymbologySizeUnit unit);
  // Size in the unit; 0 for Off.
  void signalNodeSizeChanged(velto::app::NetworkSymbologySizeUnit unit, double size);
  void signalNodeDeclutteringChanged(bool enabled);
  void signalLinkThicknessUnitChanged(velto::app::NetworkSymbologySizeUnit unit);
  void signalLinkThicknessChanged(velto::app::NetworkSymbologySizeUnit unit, double thickness);
  // 0 for Off, else 6 to 24 pixels.
  void signalFlowDirectionSizeChanged(int size_px);
  void signalHeatmapRadiusUnitChanged(velto::app::HeatmapRadiusUnit unit);
  void signalHeatmapRadiusChanged(velto::app::HeatmapRadiusUnit unit, int radius);
  void signalHeatmapSolidCenterChanged(int percent);
  void signalHeatmapOpacityChanged(int opacity);

private:
  QWidget* createVisualSettingsGroup();
  QWidget* createMetricGroup(int which);
  void onJunctionSliderChanged();
  void onPipeSliderChanged(int value);
  void onRadiusSliderChanged(int value);
  void onNodeUnitChanged(int index);
  void onLinkUnitChanged(int index);
  void onRadiusUnitChanged(int index);
  void refreshWaterQualityLabels();

  bool offeredWaterAge_ = false;
  QString offeredChemical_;
  QString offeredTraceOrigin_;

  QVBoxLayout* layout_;
  MapWidget* mapWidget_;
  MapNavigationWidget* navigationWidget_ = nullptr;
  QButtonGroup* nodeVisualGroup_ = nullptr;
  QButtonGroup* linkVisualGroup_ = nullptr;
  QButtonGroup* heatmapVisualGroup_ = nullptr;
  app::NetworkSymbologySizeUnit nodeSizeUnit_ = app::NetworkSymbologySizeUnit::Pixels;
  double nodeSizeMeters_ = 25.0;
  int nodeSizePixels_ = 12;
  app::NetworkSymbologySizeUnit linkThicknessUnit_ = app::NetworkSymbologySizeUnit::Pixels;
  double linkThicknessMeters_ = 12.5;
  int linkThicknessPixels_ = 3;
  app::HeatmapRadiusUnit heatmapRadiusUnit_ = app::HeatmapRadiusUnit::Metres;
  int heatmapRadiusMeters_ = 400;
  int heatmapRadiusPixels_ = 50;

  JunctionSizeSlider* junctionSlider_ = nullptr;
  SymbologySlider* pipeSlider_ = nullptr;
  FlowDirectionSizeSlider* flowSlider_ = nullptr;
  SymbologySlider* radiusSlider_ = nullptr;
  SymbologySlider* solidCenterSlider_ = nullptr;
  SymbologySlider* heatmapOpacitySlider_ = nullptr;
  QComboBox* nodeUnitCombo_ = nullptr;
  QComboBox* linkUnitCombo_ = nullptr;
  QComboBox* radiusUnitCombo_ = nullptr;
  QCheckBox* declutterBox_ = nullptr;
};

}  // namespace velto::map

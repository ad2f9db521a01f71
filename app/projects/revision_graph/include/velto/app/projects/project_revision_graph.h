#pragma once

// The Projects page's revision graph: databases, projects, branch HEADs and revisions as cards
// joined by curves on a canvas zoomed and panned with the wheel, held keys and drags. A press on
// a card reports the server, project, HEAD or revision picked; a press on an omission card
// unfolds the hidden run. Painted with a QPainter on the GUI thread; the navigation timer runs
// only while something moves.

#include <velto/app/projects/project_server_availability.h>
#include <velto/app/projects_client/project_graph_display.h>
#include <velto/app/projects_client/project_graph_node.h>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QStaticText>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QKeyEvent;

namespace velto::app {

class ProjectGraphPaintIndex;

class ProjectRevisionGraph : public QWidget {
  Q_OBJECT

public:
  using Omission = ProjectGraphOmission;

  // The physical key of a key event: a release ends a hold when it names the press's key.
  struct NavigationKeyIdentity {
    quint32 nativeScanCode = 0;
    quint32 nativeVirtualKey = 0;
    int key = 0;
  };
  static bool sameNavigationKey(const NavigationKeyIdentity& a, const NavigationKeyIdentity& b);

  explicit ProjectRevisionGraph(QWidget* parent = nullptr);
  ~ProjectRevisionGraph() override;

  // Display model and updates.
  void setNodes(const QList<ProjectGraphNode>& nodes);
  void setSelection(const QString& id);
  QString selectionId() const { return selectedId_; }
  void setTopDown(bool down);
  bool isTopDown() const { return topDown_; }
  void setShowFullTree(bool full);
  bool showsFullTree() const { return fullTree_; }
  void expandHiddenAncestors(const QString& id);
  void expandOmission(int index);
  const QList<ProjectGraphNode>& displayNodes() const { return displayNodes_; }
  const QList<Omission>& omissions() const { return omissions_; }
  int omissionCount() const { return int(omissions_.size()); }
  QRectF omissionRect(const Omission& omission) const { return projectGraphOmissionRect(omission); }
  QPointF omissionViewportPosition(int index) const;
  const Omission* hitOmission(const QPointF& graphPoint) const;

  // Texts that change without the structure.
  void retranslateCaptions();
  void refreshNodeTitles(const QHash<QString, QString>& titles);
  void updateServerAvailability(const QString& serverId, const ProjectServerAvailability& availability);
  QString nodeTitle(const QString& id) const;
  QString nodeBranchCaption(const QString& id) const;

  // Camera.
  double zoomFactor() const { return zoom_; }
  QPointF cameraOffset() const { return cameraOffset_; }
  QPointF panVelocity() const { return panVelocity_; }
  double zoomTargetLog2() const { return zoomTargetLog2_; }
  bool navigationActive() const { return navigationTimer_.isActive(); }
  bool initialFitPending() const { return pendingInitialFit_; }
  bool initialFitTimerActive() const { return initialFitTimer_.isActive(); }
  bool cameraPlaced() const { return cameraPlaced_; }
  QPointF mapToGraph(QPointF viewportPoint) const;
  QPointF graphToViewport(QPointF graphPoint) const;
  QRectF nodeRect(const ProjectGraphNode& node) const { return projectGraphNodeRect(node); }
  QRectF graphBounds() const;
  const ProjectGraphNode* hitNode(QPointF graphPoint) const;
  QPointF nodeViewportPosition(const QString& id) const;
  QPointF revisionViewportPosition(const QString& id) const;
  void fitGraph();
  void scheduleInitialFit();
  void ensureNodeVisible(const QString& id);
  void clampCamera();

  // Navigation. The tick is public so that a test can step it on its own clock.
  void startNavigation();
  void stopNavigation();
  void updateNavigation();
  QPointF keyboardDirection() const;
  // Milliseconds of a monotonic clock for the navigation tick and the drag; tests set their own.
  void setClockForTesting(std::function<qint64()> nowMs);
  // Paint events so far: lets a test see that a change of nothing repaints nothing.
  int paintCount() const { return paintCount_; }

  // Display title of a revision card: the title without a trailing short form of its id.
  static QString revisionDisplayTitle(const ProjectGraphNode& node);

signals:
  void revisionActivated(const QString& id);
  void headActivated(const QString& branchKey);
  void serverActivated(const QString& sourceId);
  void projectActivated(const QString& projectKey);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  struct KeyBinding {
    bool* held;
    NavigationKeyIdentity* identity;
    int fixedKey;    // 0: none
    int shortcutId;  // a velto::app::GuiShortcutId
    bool zoom;
  };
  std::array<KeyBinding, 6> keyBindings();
  void rebuildDisplayNodes();
  void requestGraphRedraw();
  void refreshCameraAfterRebuild();
  void autoFit();
  void synchronizeZoomHold();
  void setZoomAnchor(QPointF viewportPoint);
  void startZoomAnimationFromCurrent();
  double clampLog2(double level) const;
  void advanceZoom(double dt);
  void advancePan(double dt);
  qint64 restartClock(qint64& started) const;
  bool applyAvailability(QList<ProjectGraphNode>& list, const QString& id,
                         const ProjectServerAvailability& availability);

  QList<ProjectGraphNode> nodes_;
  QList<ProjectGraphNode> displayNodes_;
  QList<Omission> omissions_;
  QHash<QString, int> displayIndex_;  // display node id -> index, later entries win
  // The display's links and cards as the painter draws them, rebuilt with the display.
  std::unique_ptr<ProjectGraphPaintIndex> paintIndex_;
  bool paintIndexDirty_ = true;
  std::vector<int> paintPieces_;
  std::vector<int> paintCards_;
  QHash<QString, QStaticText> cardTexts_;
  QSet<QString> expandedRevisionIds_;
  QString selectedId_;
  bool topDown_ = true;
  bool fullTree_ = true;

  QPointF cameraOffset_;
  QPointF lastDragPosition_;
  QPointF panVelocity_;
  QPointF flingVelocity_;
  QPointF zoomAnchorViewport_;
  QPointF zoomAnchorGraph_;
  QTimer navigationTimer_;
  QTimer initialFitTimer_;
  std::function<qint64()> nowMs_;
  QElapsedTimer monotonic_;
  qint64 frameClockStart_ = 0;
  qint64 dragClockStart_ = 0;
  bool dragClockValid_ = false;
  double zoomMinLog2_ = -2.0;
  double zoomMaxLog2_ = 1.584962500721156;
  double zoomTargetLog2_ = 0.0;
  double zoomLevelLog2_ = 0.0;
  double zoomVelocity_ = 0.0;
  double zoomHoldStartLog2_ = 0.0;
  double zoomHoldRate_ = 0.0;
  double zoomTapStep_ = 0.0;
  int zoomHoldDirection_ = 0;
  bool zoomAnimating_ = false;
  double zoom_ = 1.0;
  double dragPathLength_ = 0.0;
  bool pendingInitialFit_ = true;
  bool autoFitting_ = false;
  bool cameraPlaced_ = false;
  bool fittedWithContent_ = false;
  bool hasNonServerNodes_ = false;
  bool panning_ = false;
  bool dragging_ = false;
  bool coasting_ = false;
  bool leftHeld_ = false;
  bool rightHeld_ = false;
  bool upHeld_ = false;
  bool downHeld_ = false;
  bool zoomInHeld_ = false;
  bool zoomOutHeld_ = false;
  bool fastNavigation_ = false;
  NavigationKeyIdentity leftKey_;
  NavigationKeyIdentity rightKey_;
  NavigationKeyIdentity upKey_;
  NavigationKeyIdentity downKey_;
  NavigationKeyIdentity zoomInKey_;
  NavigationKeyIdentity zoomOutKey_;
  int paintCount_ = 0;
};

}  // namespace velto::app

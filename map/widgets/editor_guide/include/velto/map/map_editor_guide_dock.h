#pragma once

// A dock with the map editor's mouse and key controls. It shows only while the Distribution Editor
// is the current map mode, its network editing section is active and the user wants the guide.

#include <QDockWidget>

class QCloseEvent;

namespace velto::map {

class MapEditorGuideDock : public QDockWidget {
  Q_OBJECT

public:
  explicit MapEditorGuideDock(QWidget* parent = nullptr);

  bool shouldBeVisible() const;
  void updateVisibility();

public slots:
  void setMapEditorActive(bool active);
  void setEditNetworkSectionActive(bool active);
  // The user's wish from the editor's guide toggle; emits nothing back.
  void setRequestedVisible(bool visible);

signals:
  // Only when the user closes the dock, with false.
  void requestedVisibilityChanged(bool visible);

protected:
  void closeEvent(QCloseEvent* event) override;

private:
  bool mapEditorActive_ = false;
  bool editNetworkSectionActive_ = true;
  bool requestedVisible_ = true;
};

}  // namespace velto::map

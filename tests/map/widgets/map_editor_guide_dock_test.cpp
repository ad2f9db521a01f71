/*
 * Checks how the guide dock turns three conditions, an active editor, an active section and a
 * request, into one visible state. The setters may come in either tested order and stay silent on
 * the request signal, while closing the dock clears the request and reports that once. The first
 * test reads both shouldBeVisible() and the widget's own hidden flag, so the rule and what is on
 * screen are held together.
 */
#include "velto/map/map_editor_guide_dock.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <vector>

using velto::map::MapEditorGuideDock;

TEST(MapEditorGuideDock, ShowsOnlyWhileEditorSectionAndRequestAllHold) {
  struct Case {
    bool editorActive;
    bool sectionActive;
    bool requested;
    bool visible;
  };
  // The full truth table of three flags: of the eight rows only the last, with all three true,
  // expects a visible dock.
  std::vector<Case> const cases = {
      {false, false, false, false}, {false, false, true, false}, {false, true, false, false},
      {false, true, true, false},   {true, false, false, false}, {true, false, true, false},
      {true, true, false, false},   {true, true, true, true},
  };
  for (Case const& row : cases) {
    SCOPED_TRACE(testing::Message() << row.editorActive << row.sectionActive << row.requested);
    // Each order of the setters ends in the same state.
    for (int order = 0; order < 2; ++order) {
      MapEditorGuideDock dock;
      QSignalSpy requests(&dock, &MapEditorGuideDock::requestedVisibilityChanged);
      if (order == 0) {
        dock.setMapEditorActive(row.editorActive);
        dock.setEditNetworkSectionActive(row.sectionActive);
        dock.setRequestedVisible(row.requested);
      } else {
        dock.setRequestedVisible(row.requested);
        dock.setEditNetworkSectionActive(row.sectionActive);
        dock.setMapEditorActive(row.editorActive);
      }
      EXPECT_EQ(dock.shouldBeVisible(), row.visible);
      EXPECT_EQ(dock.isHidden(), !row.visible);
      // The setters must not echo: the owner already knows what it set.
      EXPECT_EQ(requests.count(), 0);
    }
  }
}

TEST(MapEditorGuideDock, ShowsWithTheEditorByDefaultAndClosingClearsTheRequestOnce) {
  MapEditorGuideDock dock;
  QSignalSpy requests(&dock, &MapEditorGuideDock::requestedVisibilityChanged);
  dock.setMapEditorActive(true);
  ASSERT_FALSE(dock.isHidden());

  EXPECT_TRUE(dock.close());
  EXPECT_TRUE(dock.isHidden());
  ASSERT_EQ(requests.count(), 1);
  EXPECT_FALSE(requests.at(0).at(0).toBool());

  // The request stays cleared across mode changes until the owner sets it again.
  dock.setMapEditorActive(false);
  dock.setMapEditorActive(true);
  EXPECT_TRUE(dock.isHidden());
  dock.setRequestedVisible(true);
  EXPECT_FALSE(dock.isHidden());
  // Still one, because setRequestedVisible(true) is not reported back to the owner that called it.
  EXPECT_EQ(requests.count(), 1);
}

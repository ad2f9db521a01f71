#pragma once

// One row of the History dock and the selected project and branch as the dock shows them. The
// main window and the Projects page both fill them, so they live below both.

#include <QList>
#include <QString>

#include <functional>

namespace velto::app {

struct HistoryDockEntry {
  enum Kind : qint32 { Commit = 0, ArchivedAction = 1, SavedAction = 2, PendingAction = 3 };

  Kind kind = Commit;
  QString text;
  QString id;
  QString toolTip;
  QString parentId;  // commits only; empty for a root commit
  std::function<QString()> textProvider;
  std::function<QString()> toolTipProvider;

  QString rowText() const { return textProvider ? textProvider() : text; }
  QString rowToolTip() const { return toolTipProvider ? toolTipProvider() : toolTip; }
};

struct HistoryDockContext {
  QString projectLabel;
  QString branchLabel;
  QList<HistoryDockEntry> commits;  // oldest first
  bool ancestorsMissing = false;
};

}  // namespace velto::app

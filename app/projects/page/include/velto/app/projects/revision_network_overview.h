#pragma once

// The "Overview" tab of a HEAD or revision: branch and state lines, a status line, the counts of
// the six hydraulic entity kinds, their total and the network commands. The page pushes counts
// and messages in; messages are kept as untranslated source texts with their arguments and
// rendered when shown, so a status set before a language switch reads in the new language.

#include "velto/app/projects/projects_dock_blocks.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

class QLabel;
class QPushButton;

namespace velto::app {

class RevisionNetworkOverview : public ProjectsInspectorOverview {
public:
  // A source text (context "ProjectsWidget"; null for no message) and its values for %1 and %2.
  struct Message {
    QString text;
    QStringList arguments;
    bool operator==(const Message&) const = default;
  };

  explicit RevisionNetworkOverview(QWidget* parent = nullptr);

  // The six captions in entity-kind order: junctions, pipes, reservoirs, tanks, pumps, valves.
  static QStringList countCaptions();
  // The translated text: two arguments fill %1 and %2, one fills %1, any other count none.
  static QString render(const Message& message);

  // Counts by key ("junctions", "pipes", ...); a missing or fractional one shows 0. A negative
  // total leaves the total line as it was.
  void showCounts(const QJsonObject& counts, int total);
  void clearCounts();
  // The primary message; drops any secondary one.
  void setStatus(const Message& message);
  // Shows `status` followed by `detail`, for a page that set both.
  void refreshStatus();
  void refreshLanguage();

  QLabel* branchLabel = nullptr;
  QLabel* stateLabel = nullptr;
  QLabel* summaryStatusLabel = nullptr;
  QList<QLabel*> countValues;
  QLabel* otherCountsLabel = nullptr;
  QPushButton* openButton = nullptr;
  QPushButton* deleteButton = nullptr;
  QPushButton* importButton = nullptr;
  QPushButton* exportButton = nullptr;
  QLabel* titleLabel = nullptr;
  QList<QLabel*> countCaptionLabels;
  int totalCount = -1;
  Message status;
  Message detail;

protected:
  void changeEvent(QEvent* event) override;

private:
  void showTotal();
};

}  // namespace velto::app

#pragma once

// The History dock: for the selected project and branch, one chronological list of the branch's
// committed first-parent History, optionally each commit's archived actions, the private draft's
// saved and pending actions, and a marker at the current History position; Undo and Redo above,
// a notice below. The dock never reads a database: its owner pushes state in and answers the
// page requests the dock sends; answers are matched to requests by cursor, revision and offset,
// so a late answer from an earlier scope never mixes in. History counters are decimal strings.

#include <velto/app/projects_client/history_dock_entry.h>

#include <QDockWidget>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace velto::app {

class HistoryDock : public QDockWidget {
  Q_OBJECT

public:
  struct ArchivedPage {
    QList<HistoryDockEntry> entries;
    int nextOffset = 0;
    int totalCount = -1;
    bool complete = false;
    bool expanded = false;
    bool loading = false;
    bool selectAfterLoad = false;
    QString generation;
    QString error;
  };

  // Item data roles of the timeline rows.
  enum Role {
    KeyRole = Qt::UserRole,
    ActionRole = Qt::UserRole + 1,
    PositionRole = Qt::UserRole + 2,
    ArchivedIdRole = Qt::UserRole + 3
  };

  explicit HistoryDock(QWidget* parent = nullptr);
  ~HistoryDock() override;

  void setTimeline(const HistoryDockContext& context, const QList<HistoryDockEntry>& draftActions,
                   bool draftActive, bool editingBlocked);
  void setNavigationState(const QJsonObject& state, bool enabled, const QString& message);
  void rebuild();

  void setArchiveScope(const QString& scope);
  void requestBranchHistoryPage(const QString& cursor);
  void appendBranchHistoryPage(const QString& cursor, const QList<HistoryDockEntry>& commits,
                               const QString& nextCursor);
  void failBranchHistoryPage(const QString& cursor, const QString& message);
  void appendArchivedActionPage(const QString& revisionId, int offset, const QList<HistoryDockEntry>& actions,
                                int nextOffset, int totalCount);
  void failArchivedActionPage(const QString& revisionId, const QString& message);
  void handleTimelineClick(QListWidgetItem* item);

  QListWidget* timeline() const { return timelineList; }
  QLabel* contextLabel() const { return contextText; }
  QLabel* noticeLabel() const { return noticeText; }
  QPushButton* undoButtonWidget() const { return undoButton; }
  QPushButton* redoButtonWidget() const { return redoButton; }

signals:
  void undoRequested();
  void redoRequested();
  void jumpRequested(const QJsonObject& coordinate);
  // A row was clicked whose step the database would refuse now, with the reason.
  void jumpRefused(const QString& reason);
  void archivedActionPageRequested(const QString& revision, int offset);
  void branchHistoryPageRequested(const QString& after_revision);

private:
  // The steps of `rebuild`, in its order.
  void showContextLine();
  QList<HistoryDockEntry> shownCommits(bool paged) const;
  void addHistoryHeaderRows(bool scoped, bool paged);
  QHash<QString, int> addCommitRows(const QList<HistoryDockEntry>& commits, bool scoped);
  int addDraftActionRows();
  void addPositionMarker(const QList<HistoryDockEntry>& commits, bool paged, int draftStartRow,
                         const QHash<QString, int>& firstRowOfCommit);
  void updateUndoRedo();
  void showNotice(const QList<HistoryDockEntry>& commits, bool scoped, bool paged);
  void retranslate();
  bool pagedHistoryShown() const;
  void emitJumpUnlessCurrent(const QJsonObject& selection);
  QString archivedJumpRefusal() const;
  void requestArchivedPage(const QString& key, ArchivedPage& page);
  void failArchivedPageCheck(ArchivedPage& page, const QString& error);
  QString navigationReason() const;

  QLabel* contextText = nullptr;
  QPushButton* undoButton = nullptr;
  QPushButton* redoButton = nullptr;
  QListWidget* timelineList = nullptr;
  QLabel* noticeText = nullptr;

  QString archiveScope;
  QList<HistoryDockEntry> branchCommits;  // newest first, as received
  QString nextBranchCursor;
  QString requestedBranchCursor;
  QString branchHistoryError;
  bool branchHistoryLoaded = false;
  bool branchHistoryLoading = false;
  QHash<QString, ArchivedPage> archivedPages;
  HistoryDockContext context;
  QList<HistoryDockEntry> draftActions;
  bool draftActive = false;
  bool editingBlocked = false;
  bool navigationEnabled = false;
  QJsonObject navigationState;
  QString navigationMessage;
};

}  // namespace velto::app

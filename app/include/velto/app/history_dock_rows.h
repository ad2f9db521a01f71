#pragma once

// The History dock's rows made from a private draft's edit frames and from the session's pages of
// committed History and archived actions. Their texts are computed when the dock draws them, in
// the interface language of that moment.

#include <velto/app/history_dock.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>

namespace velto::app {

// One row per frame, in order; a frame that cannot be decoded still gets its row.
void appendDraftHistoryRows(const QList<QByteArray>& frames, HistoryDockEntry::Kind kind,
                            QList<HistoryDockEntry>& rows);
HistoryDockEntry committedHistoryRow(const QJsonObject& commit);
HistoryDockEntry archivedActionHistoryRow(const QJsonObject& action);

// The rows of a draft's saved frames followed by its pending ones, kept from one refresh to the
// next: a row depends on its frame and kind alone, so the rows of the frames that lead a list as
// they did last time are reused and only the frames after them are decoded. A journal of
// thousands of actions then costs a comparison per frame, not a decoding.
class DraftHistoryRows {
public:
  const QList<HistoryDockEntry>& rows(const QList<QByteArray>& saved, const QList<QByteArray>& pending);
  void clear();

private:
  struct Run {
    QList<QByteArray> frames;
    QList<HistoryDockEntry> rows;
    // False when the frames were the ones this run already held.
    bool update(const QList<QByteArray>& next, HistoryDockEntry::Kind kind);
  };

  Run savedRun;
  Run pendingRun;
  QList<HistoryDockEntry> combined;
};

}  // namespace velto::app

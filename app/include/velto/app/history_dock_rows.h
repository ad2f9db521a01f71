#pragma once

// The History dock's rows made from a private draft's edit frames and from the session's pages of
// committed History and archived actions. Their texts are computed when the dock draws them, in
// the interface language of that moment.

#include <velto/app/history_dock.h>

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// One row per frame, in order; a frame that cannot be decoded still gets its row.
void appendDraftHistoryRows(const QList<QByteArray>& frames, HistoryDockEntry::Kind kind,
                            QList<HistoryDockEntry>& rows);
HistoryDockEntry committedHistoryRow(const QJsonObject& commit);
HistoryDockEntry archivedActionHistoryRow(const QJsonObject& action);

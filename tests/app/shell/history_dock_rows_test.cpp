// The History dock's rows of draft actions, commits and archived actions.

#include <velto/app/history_dock_rows.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Builds one encoded frame with a new transaction UUID and new entity UUIDs on each call. Two
// calls with equal arguments therefore give different bytes, so a test that needs the same action
// twice must keep the returned array and reuse it.
QByteArray frame(const QString& operation, const QString& label, int edits) {
  velto::model::ModelEditTransaction transaction;
  transaction.transactionUuid = velto::model::createUuidV7();
  transaction.operation = operation;
  transaction.label = label;
  for (int i = 0; i < edits; ++i) {
    // The number of edits comes back in the tool tip: three edits read as "3 entity edit(s)". The
    // after image is plain text rather than a real entity, and the row is still made from it.
    velto::model::ModelEntityEdit edit;
    edit.entityUuid = velto::model::createUuidV7();
    edit.entityType = QStringLiteral("HydraulicNodeJunction");
    edit.after = QByteArray("image");
    transaction.edits.append(edit);
  }
  QString error;
  const QByteArray encoded = velto::model::ModelEditTransactionCodec::encode(transaction, &error);
  // gtest's ASSERT macros need a function that returns void, so a failed encoding is only recorded
  // here and the empty array still goes back to the caller.
  EXPECT_FALSE(encoded.isEmpty()) << error.toStdString();
  return encoded;
}

TEST(HistoryDockRowsTest, DraftActionsShowTheirLabelOrOperationAndPendingOnesSayso) {
  struct Case {
    const char* name;
    QByteArray frame;
    velto::app::HistoryDockEntry::Kind kind;
    const char* text;
    const char* toolTipStart;
  };
  // The transaction UUID is random, so a tip is given only up to the point where the id follows,
  // and the loop checks the end against the row's own id. An empty or blank label falls back to
  // the operation with dots turned into spaces: hydraulic.pipe.split becomes "hydraulic pipe
  // split".
  const Case cases[] = {
      {"label trimmed", frame("hydraulic.junction.create", "  Add junction ", 1),
       velto::app::HistoryDockEntry::SavedAction, "Add junction",
       "hydraulic.junction.create\n1 entity edit(s)\nEvent "},
      {"operation for an empty label", frame("hydraulic.pipe.split", "", 3),
       velto::app::HistoryDockEntry::SavedAction, "hydraulic pipe split",
       "hydraulic.pipe.split\n3 entity edit(s)\nEvent "},
      {"pending, label only spaces", frame("hydraulic.junction.move", "   ", 1),
       velto::app::HistoryDockEntry::PendingAction, "hydraulic junction move (pending Save)",
       "hydraulic.junction.move\n1 entity edit(s)"},
      {"undecodable pending frame", QByteArray("not a frame"), velto::app::HistoryDockEntry::PendingAction,
       "Unrecognized stored edit (pending Save)", "This event could not be decoded for display."},
      {"undecodable saved frame", QByteArray(), velto::app::HistoryDockEntry::SavedAction,
       "Unrecognized stored edit", "This event could not be decoded for display."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<velto::app::HistoryDockEntry> rows;
    // The unqualified name is found through the namespace of its HistoryDockEntry arguments.
    appendDraftHistoryRows({c.frame}, c.kind, rows);
    // An undecodable frame must still give one row instead of being dropped, and rows[0] is read
    // below, so a wrong count ends the test.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].kind, c.kind);
    EXPECT_EQ(rows[0].rowText(), QString::fromUtf8(c.text));
    EXPECT_TRUE(rows[0].rowToolTip().startsWith(QString::fromUtf8(c.toolTipStart)))
        << rows[0].rowToolTip().toStdString();
    // A row without an id skips these checks. An id must be in the form without braces, which
    // QUuid::toString adds by default.
    if (!rows[0].id.isEmpty()) {
      EXPECT_TRUE(rows[0].rowToolTip().endsWith(rows[0].id));
      EXPECT_FALSE(rows[0].id.startsWith(QLatin1Char('{')));
    }
  }
}

TEST(HistoryDockRowsTest, CommitsAndArchivedActionsTakeTheirJsonFields) {
  const QString id = QStringLiteral("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b");
  // A message of spaces counts as no message, so the row is named after the first eight characters
  // of the id.
  velto::app::HistoryDockEntry unnamed =
      velto::app::committedHistoryRow({{"id", id}, {"firstParent", "parent"}, {"message", "  "}});
  EXPECT_EQ(unnamed.kind, velto::app::HistoryDockEntry::Commit);
  EXPECT_EQ(unnamed.parentId, QStringLiteral("parent"));
  EXPECT_EQ(unnamed.rowText(), QStringLiteral("Commit 0190a5b2"));
  EXPECT_EQ(unnamed.rowToolTip(), QStringLiteral("Immutable revision: ") + id)
      << "one line without checkpointOnly";
  // Line breaks, tabs and runs of spaces in a message collapse to single spaces, so the text fits
  // on one row.
  velto::app::HistoryDockEntry named = velto::app::committedHistoryRow(
      {{"id", "abc"}, {"message", " Pressure\n  zone\tfix "}, {"checkpointOnly", true}});
  EXPECT_EQ(named.rowText(), QStringLiteral("Pressure zone fix"));
  EXPECT_EQ(named.rowToolTip(),
            QStringLiteral("Immutable revision: abc\nSnapshot-only checkpoint: no recorded "
                           "MODEL actions."));
  // An id shorter than eight characters is used whole, and a missing message is treated like a
  // blank one.
  EXPECT_EQ(velto::app::committedHistoryRow({{"id", "abc"}}).rowText(), QStringLiteral("Commit abc"));

  // A tip line appears only for a usable field. In a2 the count is the string "2", not a number,
  // so it gives no line; in a3 the empty operation gives none, but the number 0 is a real count
  // and does.
  const struct {
    QJsonObject action;
    const char* toolTip;
  } actions[] = {
      {{{"id", "a1"}, {"label", " Move "}, {"operation", "hydraulic.node.move"}, {"editCount", 2}},
       "Original archived MODEL action: a1\nOperation: hydraulic.node.move\n2 entity edit(s)"},
      {{{"id", "a2"}, {"label", "x"}, {"editCount", "2"}}, "Original archived MODEL action: a2"},
      {{{"id", "a3"}, {"operation", ""}, {"editCount", 0}},
       "Original archived MODEL action: a3\n0 entity edit(s)"},
  };
  for (const auto& a : actions) {
    const velto::app::HistoryDockEntry row = velto::app::archivedActionHistoryRow(a.action);
    EXPECT_EQ(row.kind, velto::app::HistoryDockEntry::ArchivedAction);
    // This reads the raw text field, so " Move " keeps its spaces here, and a3, which has no
    // label, must give an empty string.
    EXPECT_EQ(row.text, a.action.value("label").toString()) << "the label unchanged";
    EXPECT_EQ(row.rowToolTip(), QString::fromUtf8(a.toolTip));
  }
}

// The rows kept between refreshes always equal rows made afresh from the session's lists, through
// appended saves, pending edits saved, a journal tail replaced after Undo, undecodable frames,
// frames equal in content but copied, and a new draft.
TEST(HistoryDockRowsTest, KeptDraftRowsFollowTheJournal) {
  const QByteArray a = frame("hydraulic.junction.create", "Add", 1);
  const QByteArray b = frame("hydraulic.junction.move", "Move", 1);
  const QByteArray c = frame("hydraulic.pipe.split", "", 2);
  const QByteArray p = frame("hydraulic.junction.edit", "Elevation", 1);
  const QByteArray bad("not a frame");
  // The constructor taking a pointer and a size copies the bytes. A plain QByteArray copy would
  // share a's buffer, and the step that uses aCopy would not test equal content at another
  // address.
  const QByteArray aCopy(a.constData(), a.size());
  const struct {
    const char* step;
    QList<QByteArray> saved;
    QList<QByteArray> pending;
  } steps[] = {
      {"first refresh", {a, b}, {p}},
      {"same lists again", {a, b}, {p}},
      {"the pending edit saved", {a, b, p}, {}},
      {"a new pending edit", {a, b, p}, {c}},
      {"Undo, then another action replaces the tail", {a, c}, {}},
      {"an undecodable frame in the middle", {a, bad, c}, {bad}},
      {"the journal read again as copies", {aCopy, bad, c}, {}},
      {"another draft", {p}, {a}},
      {"nothing bound", {}, {}},
  };
  // One object lives through all the steps, so each step starts from the rows the step before left
  // behind. The order of the table is therefore part of the test.
  velto::app::DraftHistoryRows kept;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    // The expected rows are built from nothing, saved ones before pending ones. When p moves from
    // pending to saved, its kept row must also lose " (pending Save)".
    QList<velto::app::HistoryDockEntry> fresh;
    appendDraftHistoryRows(step.saved, velto::app::HistoryDockEntry::SavedAction, fresh);
    appendDraftHistoryRows(step.pending, velto::app::HistoryDockEntry::PendingAction, fresh);
    const QList<velto::app::HistoryDockEntry> rows = kept.rows(step.saved, step.pending);
    ASSERT_EQ(rows.size(), fresh.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].kind, fresh[i].kind) << i;
      EXPECT_EQ(rows[i].id, fresh[i].id) << i;
      EXPECT_EQ(rows[i].rowText(), fresh[i].rowText()) << i;
      EXPECT_EQ(rows[i].rowToolTip(), fresh[i].rowToolTip()) << i;
    }
  }
}

}  // namespace

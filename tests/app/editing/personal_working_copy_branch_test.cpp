// Branch History pages of the working-copy client: HEAD, commit pages whose commits must chain,
// and archived action pages whose offsets must add up.

#include "fault_proxy.h"
#include "working_copy_test_support.h"

#include <velto/app/projects_client/zofta_identity.h>

#include <QJsonArray>

namespace velto::app::test {
namespace {

using map::test::Reply;

// Checks the empty branch against a real database and then the reply's shape against scripted
// answers. An empty revision is a success, while a reply that leaves the revision member out is an
// error.
TEST(WorkingCopyBranchTest, TheHeadOfABranchWithoutCommitsIsEmpty) {
  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  // The template arguments spell out the callback's parameters, and await hands back what the
  // callback received as one bundle to unpack.
  const auto [revision, error] = await<const QString&, const QString&>(
      [&](auto done) { client.branchHead(database.target, database.projectId, database.branchId, done); });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_TRUE(revision.isEmpty());

  ScriptedDatabase scripted;
  const QString project = ZoftaIdentity::newUuidV7();
  const QString branch = ZoftaIdentity::newUuidV7();
  const std::string path =
      QStringLiteral("/zofta/v1/projects/%1/branch-ids/%2").arg(project, branch).toStdString();
  const QString head = ZoftaIdentity::newUuidV7();
  // The last case is well formed but names another id as its branch. The client compares branchId
  // with the one it asked for, so an answer about a different branch is not taken as this one's
  // HEAD.
  const struct {
    QJsonObject reply;
    QString revision;
    QString error;
  } cases[] = {
      {{{QStringLiteral("branchId"), branch}, {QStringLiteral("revision"), head}}, head, QString()},
      {{{QStringLiteral("branchId"), branch}},
       QString(),
       QStringLiteral("Invalid personal branch HEAD response.")},
      {{{QStringLiteral("branchId"), project}, {QStringLiteral("revision"), head}},
       QString(),
       QStringLiteral("Invalid personal branch HEAD response.")},
  };
  for (const auto& c : cases) {
    scripted.script("GET", path, {jsonReply(c.reply)});
    const auto [got, gotError] = await<const QString&, const QString&>(
        [&](auto done) { client.branchHead(scripted.target(), project, branch, done); });
    // A refused reply must also leave the revision empty, so no part of it reaches the caller.
    EXPECT_EQ(got, c.revision);
    EXPECT_EQ(gotError, c.error);
  }
}

// Builds a commit whose members agree with one another: actionCount equals the number of ids,
// checkpointOnly holds exactly when there are none, and the parents list mirrors the logical
// parent. A null parent gives an empty list. Cases can then spoil one member at a time.
QJsonObject commit(const QString& id, const QJsonValue& logicalParent, int actions = 1) {
  QJsonArray ids;
  for (int i = 0; i < actions; ++i) {
    ids.append(ZoftaIdentity::newUuidV7());
  }
  return {{QStringLiteral("revision"),
           QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("message"), QStringLiteral("m")},
                       {QStringLiteral("parents"),
                        logicalParent.isNull() ? QJsonArray{} : QJsonArray{logicalParent}}}},
          {QStringLiteral("actions"), ids},
          {QStringLiteral("actionCount"), actions},
          {QStringLiteral("checkpointOnly"), actions == 0},
          {QStringLiteral("logicalParentRevisionId"), logicalParent},
          {QStringLiteral("operationId"), ZoftaIdentity::newUuidV7()}};
}

TEST(WorkingCopyBranchTest, CommitPagesMustChainFromCommitToPredecessor) {
  const QString a = ZoftaIdentity::newUuidV7();
  const QString b = ZoftaIdentity::newUuidV7();
  const QString c = ZoftaIdentity::newUuidV7();
  // An explicit null says that there is no parent or no further page. A member left out altogether
  // is a different thing and is refused, as two of the cases show.
  const QJsonValue null(QJsonValue::Null);
  const auto page = [](const QJsonArray& commits, const QJsonValue& next) {
    return QJsonObject{{QStringLiteral("commits"), commits}, {QStringLiteral("nextCursor"), next}};
  };
  // Takes the object by value, so the spoilt copy does not affect the commit it was made from.
  const auto with = [](QJsonObject object, const QString& key, const QJsonValue& value) {
    object.insert(key, value);
    return object;
  };
  QJsonObject withoutLogical = commit(c, null);
  withoutLogical.remove(QStringLiteral("logicalParentRevisionId"));
  // The revision lists a as its parent while the logical parent stays b. This tells apart which of
  // the two the client follows. It also carries an empty message, which is accepted.
  QJsonObject otherFirstParent = commit(c, b);
  otherFirstParent.insert(QStringLiteral("revision"),
                          QJsonObject{{QStringLiteral("id"), c},
                                      {QStringLiteral("message"), QString()},
                                      {QStringLiteral("parents"), QJsonArray{a}}});
  // One more than the limit of 10 the client puts in its request. Commits with a null parent may
  // follow one another, so the number is the only thing wrong with this page.
  QJsonArray eleven;
  for (int i = 0; i < 11; ++i) {
    eleven.append(commit(ZoftaIdentity::newUuidV7(), null));
  }
  // The cursor names the last commit of its own page, not the first of the next. With c then b,
  // and b's parent a still to come, only b is accepted; c is refused, and so is null, which would
  // claim the history ended. Once a with a null parent closes the page, null is right.
  const struct {
    const char* name;
    QJsonObject reply;
    // The cursor sent with the request. It changes what an empty page means: without one the
    // branch simply has no commits, but after a cursor there should have been more.
    QString after;
    // The expected number of commits, or -1 where the whole page must be refused.
    int rows;
  } cases[] = {
      {"chain to a root", page({commit(c, b), commit(b, a), commit(a, null)}, null), QString(), 3},
      {"chain goes on", page({commit(c, b), commit(b, a)}, b), QString(), 2},
      {"claims to end but goes on", page({commit(c, b), commit(b, a)}, null), QString(), -1},
      {"cursor not the last commit", page({commit(c, b), commit(b, a)}, c), QString(), -1},
      {"second is not the predecessor", page({commit(c, b), commit(a, null)}, null), QString(), -1},
      {"same revision twice", page({commit(c, null), commit(c, null)}, null), QString(), -1},
      {"logical parent ends the chain", page({commit(c, null), commit(a, null)}, null), QString(), 2},
      {"logical parent decides", page({otherFirstParent, commit(b, null)}, null), QString(), 2},
      {"no logical parent member", page({withoutLogical}, null), QString(), -1},
      {"no cursor member", {{QStringLiteral("commits"), QJsonArray{}}}, QString(), -1},
      {"empty first page", page({}, null), QString(), 0},
      {"empty page after a cursor", page({}, null), a, -1},
      {"eleven commits", page(eleven, null), QString(), -1},
      {"count 2.0", page({with(commit(c, null, 2), QStringLiteral("actionCount"), 2.0)}, null), QString(), 1},
      {"count 2.5", page({with(commit(c, null, 2), QStringLiteral("actionCount"), 2.5)}, null), QString(),
       -1},
      {"count 4097", page({with(commit(c, null, 2), QStringLiteral("actionCount"), 4097)}, null), QString(),
       -1},
      {"checkpoint with an action",
       page({with(commit(c, null), QStringLiteral("checkpointOnly"), true)}, null), QString(), -1},
      {"no actions, not a checkpoint",
       page({with(commit(c, null, 0), QStringLiteral("checkpointOnly"), false)}, null), QString(), -1},
  };
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  const QString project = ZoftaIdentity::newUuidV7();
  const std::string path =
      QStringLiteral("/zofta/v1/projects/%1/branches/main line/a/action-history").arg(project).toStdString();
  // Each case queues exactly one reply, so the request count after the loop shows that a refused
  // page is not asked for again.
  for (const auto& k : cases) {
    database.script("GET", path, {jsonReply(k.reply)});
    const auto [rows, next, error] =
        await<const QList<QJsonObject>&, const QString&, const QString&>([&](auto done) {
          client.branchHistoryPage(database.target(), project, QStringLiteral("main line/a"), k.after, done);
        });
    if (k.rows < 0) {
      EXPECT_EQ(error, QStringLiteral("Invalid branch History page.")) << k.name;
      // One bad commit discards the page; the valid commits ahead of it are not handed over.
      EXPECT_TRUE(rows.isEmpty()) << k.name;
    } else {
      EXPECT_TRUE(error.isEmpty()) << k.name << ": " << error.toStdString();
      EXPECT_EQ(rows.size(), k.rows) << k.name;
    }
  }
  EXPECT_EQ(database.count("GET", path), int(std::size(cases)));
  const auto sent = database.requests();
  EXPECT_EQ(sent.back().path, path);
  // The scripted database reports the path in decoded form, which cannot show how the branch name
  // was escaped. The proxy sees the raw request target.
  velto::test::FaultProxy proxy(portOf(database.target()));
  // The outcome of this call is ignored, since only the target recorded by the proxy matters.
  await<const QList<QJsonObject>&, const QString&, const QString&>([&](auto done) {
    client.branchHistoryPage(through(database.target(), proxy.url()), project, QStringLiteral("main line/a"),
                             {}, done);
  });
  ASSERT_FALSE(proxy.seen().empty());
  // The slash inside the branch name has to travel as %2F. Sent as it is, it would split the name
  // into two path segments.
  EXPECT_NE(proxy.seen().back().target.find("/branches/main%20line%2Fa/action-history?limit=10"),
            std::string::npos);

  database.script("GET", path, {jsonReply(page({otherFirstParent, commit(b, null)}, null))});
  const auto [rows, next, error] =
      await<const QList<QJsonObject>&, const QString&, const QString&>([&](auto done) {
        client.branchHistoryPage(database.target(), project, QStringLiteral("main line/a"), {}, done);
      });
  ASSERT_EQ(rows.size(), 2);
  // The row's firstParent is b, taken from the logical parent, although the revision itself lists
  // a.
  EXPECT_EQ(rows.first().value(QLatin1String("firstParent")).toString(), b);
  // The client hands over a reduced row: the action ids and the operation id are dropped. The list
  // is in alphabetical order because that is how QJsonObject returns its keys.
  EXPECT_EQ(rows.first().keys(),
            (QStringList{"actionCount", "checkpointOnly", "firstParent", "id", "message"}));

  // Nothing is awaited between these calls and the comparison, so both callbacks must run before
  // branchHistoryPage() returns. Callers have to expect a refusal of their arguments while still
  // inside the call.
  std::vector<QString> refusals;
  const auto keep = [&](const QList<QJsonObject>&, const QString&, const QString& e) {
    refusals.push_back(e);
  };
  client.branchHistoryPage(database.target(), project, QString(201, QLatin1Char('b')), {}, keep);
  client.branchHistoryPage(database.target(), project, QStringLiteral("main"), {}, keep, QStringLiteral("x"));
  EXPECT_EQ(refusals, (std::vector<QString>{QStringLiteral("Invalid branch History request."),
                                            QStringLiteral("Invalid History draft identity.")}));
}

TEST(WorkingCopyBranchTest, ArchivedActionPagesMustAddUp) {
  const QString project = ZoftaIdentity::newUuidV7();
  const QString revision = ZoftaIdentity::newUuidV7();
  // Each action has its own id and carries a frame, so the test can check further down that frames
  // are left out of the rows.
  const auto actions = [](int count) {
    QJsonArray array;
    for (int i = 0; i < count; ++i) {
      array.append(QJsonObject{{QStringLiteral("id"), ZoftaIdentity::newUuidV7()},
                               {QStringLiteral("label"), QStringLiteral("Move junction")},
                               {QStringLiteral("frameBase64"), QStringLiteral("AAAA")},
                               {QStringLiteral("editCount"), 1}});
    }
    return array;
  };
  const auto page = [&](const QJsonArray& list, int total, const QJsonValue& next) {
    return QJsonObject{{QStringLiteral("revisionId"), revision},
                       {QStringLiteral("actions"), list},
                       {QStringLiteral("total"), total},
                       {QStringLiteral("nextOffset"), next}};
  };
  // The same action twice with a total of 2, so the sums are right and only the repeated id is
  // wrong.
  QJsonArray repeated = actions(1);
  repeated.append(repeated.first());
  QJsonArray unlabelled = actions(1);
  // toObject() gives a copy, so the emptied label has to be put back with replace() to reach the
  // array.
  QJsonObject first = unlabelled.first().toObject();
  first.insert(QStringLiteral("label"), QString());
  unlabelled.replace(0, first);
  const QJsonValue null(QJsonValue::Null);
  const struct {
    const char* name;
    QJsonObject reply;
    QString error;
    // -1 stands both for the last page and for a refused one; the error text is what separates
    // them.
    int next;
  } cases[] = {
      {"first of three pages", page(actions(50), 120, 50), QString(), 50},
      {"next offset off by one", page(actions(50), 120, 51), QStringLiteral("Invalid archived History page."),
       -1},
      {"claims the last page", page(actions(50), 120, null), QStringLiteral("Invalid archived History page."),
       -1},
      {"no actions at all", page({}, 0, null), QString(), -1},
      {"repeated action", page(repeated, 2, null), QStringLiteral("Invalid archived MODEL action metadata."),
       -1},
      {"empty label", page(unlabelled, 1, null), QStringLiteral("Invalid archived MODEL action metadata."),
       -1},
      {"not an object", page({1}, 1, null), QStringLiteral("Invalid archived History action."), -1},
  };
  // All of these cases start at offset 0, so the next offset must equal the number of actions
  // received: 50 of 120 gives 50, and 51 is refused. Null is right only when offset plus actions
  // reaches the total, as with 0 of 0.
  ScriptedDatabase database;
  PersonalWorkingCopyClient client;
  const std::string path = QStringLiteral("/zofta/v1/projects/%1/branches/main/action-history/%2/events")
                               .arg(project, revision)
                               .toStdString();
  for (const auto& c : cases) {
    database.script("GET", path, {jsonReply(c.reply)});
    const auto [rows, next, total, error] =
        await<const QList<QJsonObject>&, int, int, const QString&>([&](auto done) {
          client.archivedActionPage(database.target(), project, QStringLiteral("main"), revision, 0, done);
        });
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(next, c.next) << c.name;
    if (c.error.isEmpty()) {
      EXPECT_EQ(rows.size(), c.reply.value(QLatin1String("actions")).toArray().size()) << c.name;
      // Rows describe the actions only. The encoded frame is removed, while members such as
      // editCount stay.
      EXPECT_TRUE(std::none_of(rows.begin(), rows.end(), [](const QJsonObject& row) {
        return row.contains(QLatin1String("frameBase64"));
      }));
      EXPECT_TRUE(rows.isEmpty() || rows.first().contains(QLatin1String("editCount")));
    } else {
      // On failure the total is -1 and not 0, because 0 is a valid total for a revision without
      // actions.
      EXPECT_EQ(total, -1) << c.name;
    }
  }
  std::vector<QString> refusals;
  // The values just outside the accepted range, 0 to 4096. The callbacks capture a local list and
  // are checked at once, so these refusals also arrive before the call returns.
  for (int offset : {-1, 4097}) {
    client.archivedActionPage(
        database.target(), project, QStringLiteral("main"), revision, offset,
        [&](const QList<QJsonObject>&, int, int, const QString& e) { refusals.push_back(e); });
  }
  EXPECT_EQ(refusals, std::vector<QString>(2, QStringLiteral("Invalid archived History request.")));
  // The largest offset is still a valid request. Offset 4096 plus no actions equals the total of
  // 4096, so an empty page without a next offset adds up and is accepted.
  database.script("GET", path, {jsonReply(page({}, 4096, null))});
  const auto [rows, next, total, error] =
      await<const QList<QJsonObject>&, int, int, const QString&>([&](auto done) {
        client.archivedActionPage(database.target(), project, QStringLiteral("main"), revision, 4096, done);
      });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  EXPECT_EQ(total, 4096);
}

}  // namespace
}  // namespace velto::app::test

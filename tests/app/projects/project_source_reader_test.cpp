// The catalogue reader against scripted servers on 127.0.0.1: every refusal of a reply with the
// document that triggers it, the limits at their edges, endpoints and request forms, and late
// results (a second load, cancel, destruction, a silent server).

#include <velto/app/projects_client/project_source_reader.h>
#include <velto/app/projects_client/zofta_identity.h>

#include "catalogue_fixture.h"
#include "scripted_http_server.h"
#include "zofta_rest_support.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velto::app {
namespace {

using test::json;
using test::ScriptedHttpServer;
using test::ScriptedReply;
using test::uuid;

// What the callback of one load delivered. The object is shared between the test and the callback,
// so a result that arrives late still lands in live memory and can be counted.
struct LoadOutcome {
  SourceSnapshot snapshot;
  QString error;
  // Tells three endings apart: 0 means the callback has not run, 1 is a proper end, and 2 would be
  // a load that ended twice. An empty error alone cannot show this, because it is also the initial
  // value.
  int calls = 0;
};

// Sets nothing but the endpoint, so the remaining fields keep the defaults of
// ProjectServerProfile. Tests that need another connection type or authentication change a single
// field of the result.
ProjectServerProfile readerRemoteProfile(const QString& endpoint) {
  ProjectServerProfile profile;
  profile.endpoint = endpoint;
  return profile;
}

// Starts a load and returns without running the event loop. The outcome is created before the call
// because a refused profile invokes the callback from inside load. The lambda holds its own
// reference to the outcome, so it stays valid even when the reader is destroyed first.
std::shared_ptr<LoadOutcome> startLoad(ProjectSourceReader& reader, const ProjectServerProfile& profile) {
  auto outcome = std::make_shared<LoadOutcome>();
  reader.load(profile, [outcome](const SourceSnapshot& snapshot, const QString& error) {
    outcome->snapshot = snapshot;
    outcome->error = error;
    ++outcome->calls;
  });
  return outcome;
}

// Runs the event loop until the callback has come or waitMs has passed. On a timeout the copy
// returned has an empty error, which looks like success, so the expectations on calls are what
// make such a test fail. One default wait serves single-reply cases as well as loads of 60000
// revisions.
LoadOutcome loadNow(ProjectSourceReader& reader, const ProjectServerProfile& profile, int waitMs = 120000) {
  const auto outcome = startLoad(reader, profile);
  EXPECT_TRUE(test::spinUntil([&] { return outcome->calls > 0; }, waitMs));
  EXPECT_EQ(outcome->calls, 1);
  return *outcome;
}

// The replies of a whole load of these projects, 256 revisions a page.
QList<ScriptedReply> catalogueReplies(const QList<SourceProject>& projects) {
  // The order is that of the reader's requests: the repository, the project list, then the pages
  // of one project after another in list order. The replies are handed out by position, so a
  // change of the request order would pair requests with the wrong documents.
  QList<ScriptedReply> replies{json(test::repositoryDocument(uuid(7))),
                               json(test::projectListDocument(projects))};
  for (const SourceProject& project : projects) {
    // Full pages, then the rest on the last one.
    QList<int> sizes((project.revisions.size() - 1) / 256, 256);
    // Subtracting one before dividing avoids an empty page at the end. For 256 revisions, 255 /
    // 256 gives no full page and the last page carries them all; for 257 it gives one full page
    // and one revision after it; for 25000 it gives 97 full pages and 168 revisions. With no
    // revisions, -1 / 256 is 0 in C++, which still leaves the one page a project needs.
    sizes.append(0);
    for (const QByteArray& page : test::pagesOf(project, sizes)) {
      replies.append(json(page));
    }
  }
  return replies;
}

// One project of two revisions whose single page is edited by `edit` (heads, revisions, page).
QList<ScriptedReply> withPage(const std::function<void(QJsonObject&)>& edit) {
  // The two revisions form a chain: the first has the id uuid(101) and the second names it as its
  // parent. The cases below rely on that number when they repeat an id or a parent.
  const SourceProject project = test::chainProject(100, 2);
  QJsonObject page = QJsonDocument::fromJson(test::pagesOf(project, {2}).first()).object();
  // Runs at once, while the replies are being built, so callers may pass lambdas that capture
  // locals by reference.
  edit(page);
  return {json(test::repositoryDocument(uuid(7))), json(test::projectListDocument({project})),
          json(test::toBytes(page))};
}

// Edits the first HEAD of the page.
QList<ScriptedReply> withHead(const std::function<void(QJsonObject&)>& edit) {
  return withPage([&](QJsonObject& page) {
    QJsonArray heads = page.value("heads").toArray();
    QJsonObject head = heads[0].toObject();
    edit(head);
    // Qt's JSON values are copies, so the edited HEAD has to go back into the array and the array
    // back into the page. Without either step the edit would be lost and the unedited page would
    // be served.
    heads[0] = head;
    page.insert("heads", heads);
  });
}

// Edits the second revision of the page.
QList<ScriptedReply> withRevision(const std::function<void(QJsonObject&)>& edit) {
  return withPage([&](QJsonObject& page) {
    QJsonArray revisions = page.value("revisions").toArray();
    // The second revision is the one with a parent, which gives the parent and parent hash cases
    // something to break.
    QJsonObject revision = revisions[1].toObject();
    edit(revision);
    revisions[1] = revision;
    page.insert("revisions", revisions);
  });
}

// A project of three revisions on pages of one, one and one, each page edited by its index.
QList<ScriptedReply> threePages(const std::function<void(int, QJsonObject&)>& edit) {
  // Pages 0 and 1 are intermediate and page 2 is the last. An edit that checks for index 1
  // therefore meets a page that has both a predecessor and a successor.
  const SourceProject project = test::chainProject(100, 3);
  QList<ScriptedReply> replies{json(test::repositoryDocument(uuid(7))),
                               json(test::projectListDocument({project}))};
  const QList<QByteArray> pages = test::pagesOf(project, {1, 1, 1});
  for (int i = 0; i < pages.size(); ++i) {
    QJsonObject page = QJsonDocument::fromJson(pages[i]).object();
    edit(i, page);
    replies.append(json(test::toBytes(page)));
  }
  return replies;
}

// A single reply is enough for documents that are refused, since the load ends there and asks for
// nothing more.
QList<ScriptedReply> repositoryReply(const QJsonObject& object) {
  return {json(test::toBytes(object))};
}

// Takes any JSON value rather than an array, so that a list of the wrong type can be sent too. The
// repository reply in front of it is a good one, which lets the load reach the list.
QList<ScriptedReply> projectListReply(const QJsonValue& projects) {
  return {json(test::repositoryDocument(uuid(7))), json(test::toBytes({{"projects", projects}}))};
}

// The ids count up from uuid(10), so they differ within a list, while two calls give the same ids
// again. The repeated project case uses the latter by taking the first entry twice.
QJsonArray projectsOf(int count) {
  QJsonArray list;
  for (int i = 0; i < count; ++i) {
    list.append(QJsonObject{{"id", uuid(10 + i)}, {"name", "p"}});
  }
  return list;
}

// Spaces after a JSON document do not change its meaning, so the body grows to an exact number of
// bytes and still parses. The size must not be smaller than the document.
QByteArray paddedTo(const QByteArray& document, qsizetype size) {
  return document + QByteArray(size - document.size(), ' ');
}

// Numbers padded with zeros to the given width, so that the tags are distinct and of exact length:
// tagsOf(13, 2) gives 00 to 12. The count must fit into that many digits, as the width is a
// minimum.
QStringList tagsOf(int count, int bytes) {
  QStringList tags;
  for (int i = 0; i < count; ++i) {
    tags.append(QStringLiteral("%1").arg(i, bytes, 10, QLatin1Char('0')));
  }
  return tags;
}

// Heads without commits, `count` of them, for the load's branch limit.
SourceProject unbornOnly(quint64 idBase, int count) {
  // The HEADs take the ids after idBase, so two projects in one load need bases further apart than
  // their counts. The cases use 0x1000000 and 0x2000000 for about 12500 HEADs. The names differ as
  // well, because a repeated name within a project is refused.
  SourceProject project;
  project.id = uuid(idBase);
  project.name = QStringLiteral("Heads");
  for (int i = 0; i < count; ++i) {
    project.branches.append({QStringLiteral("b%1").arg(i), uuid(idBase + 1 + i), {}, {}, {}, {}, {}, {}});
  }
  return project;
}

QList<SourceProject> chains(int count, int revisions, quint64 firstBase) {
  QList<SourceProject> projects;
  for (int i = 0; i < count; ++i) {
    // The bases lie 0x1000000 apart, far more than the 20000 revisions used per chain, so ids do
    // not meet across projects. Three chains from 0x1000000 occupy the bases up to 0x3000000, and
    // the extra chain of the 60001 case starts at 0x9000000.
    projects.append(test::chainProject(firstBase + quint64(i) * 0x1000000, revisions));
  }
  return projects;
}

// A null QString compares equal to an empty one, so a row with this message expects the load to
// report no error.
const QString kOk;

// The replies are a function rather than a list, so the documents of a row are built when its turn
// comes. The rows with tens of thousands of revisions would otherwise all be in memory together.
struct BadReplyCase {
  const char* name;
  std::function<QList<ScriptedReply>()> replies;
  QString message;  // empty: the load succeeds
};

// Rows follow the course of a load: the repository, the project list, page fields, HEADs,
// revisions, paging, then limits and transport. Rules checked on a single record have messages of
// their own, while contradictions between records end in the message about an incomplete graph.
TEST(ProjectSourceReaderTest, EveryRefusedReplyEndsTheWholeLoadWithItsMessage) {
  const auto tr = [](const char* text) { return QString::fromUtf8(text); };
  const QString page = tr("Invalid ZOFTA revision graph page.");
  const QString nullable = tr("Invalid nullable ZOFTA branch HEAD.");
  const QString metadata = tr("Invalid ZOFTA branch metadata.");
  const QString tag = tr("Invalid ZOFTA branch tag.");
  const QString headRule = tr("Invalid or repeated ZOFTA branch HEAD.");
  const QString revisionRule = tr("Invalid or repeated ZOFTA graph revision.");
  const QString incomplete = tr("ZOFTA returned an incomplete revision graph.");
  const QString stuck = tr("ZOFTA revision graph cursor did not advance.");
  const QString limit = tr("Revision graph exceeds the GUI's safe display limit.");
  const QString sizeLimit = tr("ZOFTA response exceeds the size limit.");
  // Captured by reference in the row below that changes a copy of it. This works because the rows
  // are run inside this same function.
  const QJsonObject goodRepository{{"modelCodecFingerprint", ModelCodecCompatibility::fingerprint()},
                                   {"repositoryId", uuid(7)}};
  // Byte limits apply to UTF-8 and not to characters: a description of 512 letters passes, while
  // 200 euro signs make 600 bytes and are refused. Limits are mostly tested in pairs, the largest
  // accepted value next to the first refused one, so a changed limit needs both rows changed.
  const QList<BadReplyCase> cases = {
      {"body not an object", [] { return QList<ScriptedReply>{json("[1]")}; },
       tr("Invalid ZOFTA JSON response.")},
      {"body not JSON", [] { return QList<ScriptedReply>{json("{")}; }, tr("Invalid ZOFTA JSON response.")},
      {"fingerprint missing",
       [] {
         // The expected text is computed from an empty object although the reply has a repository
         // id, so the message must depend on the fingerprint and not on the other fields.
         return repositoryReply({{"repositoryId", uuid(7)}});
       },
       ModelCodecCompatibility::error({})},
      {"fingerprint differs",
       [] {
         return repositoryReply({{"repositoryId", uuid(7)}, {"modelCodecFingerprint", QString(64, 'a')}});
       },
       ModelCodecCompatibility::error({{"modelCodecFingerprint", QString(64, 'a')}})},
      {"repository id upper case",
       [&] {
         QJsonObject object = goodRepository;
         // Differs from the good document in letter case alone. Ids are compared as text, so one
         // spelling is accepted and the others are refused instead of being converted.
         object.insert("repositoryId", uuid(7).toUpper());
         return repositoryReply(object);
       },
       tr("Invalid ZOFTA repository UUIDv7.")},
      {"project list not an array", [] { return projectListReply(QJsonObject()); },
       tr("Invalid or oversized ZOFTA project list.")},
      {"10001 projects", [] { return projectListReply(projectsOf(10001)); },
       tr("Invalid or oversized ZOFTA project list.")},
      {"project not an object", [] { return projectListReply(QJsonArray{1}); },
       tr("Invalid project record.")},
      {"project repeated",
       [] {
         return projectListReply(QJsonArray{projectsOf(1)[0], projectsOf(1)[0]});
       },
       tr("Invalid or duplicate project identity.")},
      {"project without a name",
       [] {
         return projectListReply(QJsonArray{QJsonObject{{"id", uuid(10)}}});
       },
       tr("Invalid or duplicate project identity.")},
      {"nextCursor missing", [] { return withPage([](QJsonObject& p) { p.remove("nextCursor"); }); }, page},
      {"nextCursor a number", [] { return withPage([](QJsonObject& p) { p.insert("nextCursor", 3); }); },
       page},
      {"complete not a boolean", [] { return withPage([](QJsonObject& p) { p.insert("complete", 1); }); },
       page},
      {"257 revisions on a page",
       [] {
         // One more than the limit of 256 that the reader puts in its request. The page is refused
         // for its own size, long before the limits for a project or a load matter.
         const SourceProject big = test::chainProject(100, 257);
         return QList<ScriptedReply>{json(test::repositoryDocument(uuid(7))),
                                     json(test::projectListDocument({big})),
                                     json(test::pagesOf(big, {257}).first())};
       },
       page},
      {"HEAD not an object",
       [] { return withPage([](QJsonObject& p) { p.insert("heads", QJsonArray{"main"}); }); },
       tr("Invalid ZOFTA graph HEAD.")},
      {"revision null, hash set",
       [] { return withHead([](QJsonObject& h) { h.insert("revision", QJsonValue()); }); }, nullable},
      {"revision a number", [] { return withHead([](QJsonObject& h) { h.insert("revision", 1); }); },
       nullable},
      {"description null",
       [] { return withHead([](QJsonObject& h) { h.insert("description", QJsonValue()); }); }, metadata},
      {"tags an object", [] { return withHead([](QJsonObject& h) { h.insert("tags", QJsonObject()); }); },
       metadata},
      {"description of 512 bytes",
       [] { return withHead([](QJsonObject& h) { h.insert("description", QString(512, 'd')); }); }, kOk},
      {"description of 513 bytes",
       [] { return withHead([](QJsonObject& h) { h.insert("description", QString(513, 'd')); }); },
       tr("Branch description exceeds the size limit.")},
      {"description of 200 three-byte characters",
       [] { return withHead([](QJsonObject& h) { h.insert("description", QString(200, QChar(0x20ac))); }); },
       tr("Branch description exceeds the size limit.")},
      {"12 tags of 32 bytes",
       [] {
         // Stands at both tag limits at once, 12 tags and 32 bytes. The two rows after it cross
         // one limit each, so a failure shows which one moved.
         return withHead(
             [](QJsonObject& h) { h.insert("tags", QJsonArray::fromStringList(tagsOf(12, 32))); });
       },
       kOk},
      {"13 tags",
       [] {
         return withHead([](QJsonObject& h) { h.insert("tags", QJsonArray::fromStringList(tagsOf(13, 2))); });
       },
       tr("Too many ZOFTA branch tags.")},
      {"tag of 33 bytes",
       [] {
         return withHead([](QJsonObject& h) { h.insert("tags", QJsonArray::fromStringList(tagsOf(1, 33))); });
       },
       tag},
      {"tags differing in case",
       [] { return withHead([](QJsonObject& h) {
              // Tags are compared with their case, so these two are different tags. The next row
              // repeats the exact text and is refused.
              h.insert("tags", QJsonArray{"a", "A"});
            }); }, kOk},
      {"tag repeated",
       [] { return withHead([](QJsonObject& h) {
              h.insert("tags", QJsonArray{"a", "a"});
            }); }, tag},
      {"tag empty", [] { return withHead([](QJsonObject& h) { h.insert("tags", QJsonArray{""}); }); }, tag},
      {"tag a number", [] { return withHead([](QJsonObject& h) { h.insert("tags", QJsonArray{5}); }); }, tag},
      {"origin is the branch itself",
       [] { return withHead([](QJsonObject& h) { h.insert("originBranchId", h.value("branchId")); }); },
       tr("Invalid ZOFTA branch creation origin.")},
      {"fork without an origin",
       [] { return withHead([](QJsonObject& h) { h.insert("forkRevisionId", h.value("revision")); }); },
       tr("Invalid ZOFTA branch fork revision.")},
      {"branch id not canonical",
       [] {
         return withHead(
             [](QJsonObject& h) { h.insert("branchId", h.value("branchId").toString().toUpper()); });
       },
       headRule},
      {"HEAD hash of 63 digits",
       [] { return withHead([](QJsonObject& h) { h.insert("recordHash", QString(63, 'a')); }); }, headRule},
      {"revision and hash both empty texts",
       [] {
         return withHead([](QJsonObject& h) {
           h.insert("revision", "");
           h.insert("recordHash", "");
         });
       },
       kOk},
      {"empty revision with a hash",
       [] { return withHead([](QJsonObject& h) { h.insert("revision", ""); }); }, headRule},
      {"branch id repeated on the page",
       [] {
         return withPage([](QJsonObject& p) {
           QJsonArray heads = p.value("heads").toArray();
           QJsonObject twin = heads[0].toObject();
           // The twin gets another name so that the id is the one thing repeated. This is noticed
           // while the HEADs are read, hence the message for a HEAD.
           twin.insert("branch", "twin");
           heads.append(twin);
           p.insert("heads", heads);
         });
       },
       headRule},
      {"two branches of one name",
       [] {
         return withPage([](QJsonObject& p) {
           QJsonArray heads = p.value("heads").toArray();
           QJsonObject twin = heads[0].toObject();
           // With a new id the twin passes the check of the HEAD itself. The shared name is then
           // reported as an incomplete graph, unlike a shared id in the row above.
           twin.insert("branchId", uuid(999));
           heads.append(twin);
           p.insert("heads", heads);
         });
       },
       incomplete},
      {"revision lists itself as parent",
       [] { return withRevision([](QJsonObject& r) { r.insert("parents", QJsonArray{r.value("id")}); }); },
       revisionRule},
      {"revision with three parents",
       [] {
         return withRevision([](QJsonObject& r) {
           // Three parents come with three hashes, so the lists agree in length and the number of
           // parents is what breaks the rule. uuid(500) and uuid(501) do not exist in the project,
           // but the revision is refused before missing parents are looked for.
           r.insert("parents", QJsonArray{uuid(101), uuid(500), uuid(501)});
           r.insert("parentRecordHashes",
                    QJsonArray{test::recordHash(101), test::recordHash(500), test::recordHash(501)});
         });
       },
       revisionRule},
      {"same parent twice",
       [] {
         return withRevision([](QJsonObject& r) {
           r.insert("parents", QJsonArray{uuid(101), uuid(101)});
           r.insert("parentRecordHashes", QJsonArray{test::recordHash(101), test::recordHash(101)});
         });
       },
       revisionRule},
      {"parent hashes missing",
       [] { return withRevision([](QJsonObject& r) { r.remove("parentRecordHashes"); }); }, revisionRule},
      {"revision id repeated", [] { return withRevision([](QJsonObject& r) { r.insert("id", uuid(101)); }); },
       revisionRule},
      {"message over 65536 bytes",
       [] { return withRevision([](QJsonObject& r) { r.insert("message", QString(65537, 'm')); }); },
       revisionRule},
      {"parent missing from the project",
       [] { return withRevision([](QJsonObject& r) { r.insert("parents", QJsonArray{uuid(555)}); }); },
       incomplete},
      {"parent hash differs from the parent's",
       [] {
         // The parent exists and the hash is well formed, but it belongs to another record. The
         // revision is valid alone, and the mismatch shows when it is compared with its parent.
         return withRevision(
             [](QJsonObject& r) { r.insert("parentRecordHashes", QJsonArray{test::recordHash(9)}); });
       },
       incomplete},
      {"last page with a cursor",
       [] { return withPage([](QJsonObject& p) { p.insert("nextCursor", "more"); }); }, incomplete},
      {"last page with no revisions",
       [] {
         return withPage([](QJsonObject& p) {
           // The HEADs go together with the revisions, since they would otherwise point to a
           // revision that the graph lacks. A project with neither counts as complete.
           p.insert("revisions", QJsonArray());
           p.insert("heads", QJsonArray());
         });
       },
       kOk},
      {"empty intermediate page",
       [] {
         return threePages([](int i, QJsonObject& p) {
           // The same emptiness that is accepted on a last page is refused here, as a server could
           // otherwise keep the reader asking without ever delivering a revision.
           if (i == 1) {
             p.insert("revisions", QJsonArray());
           }
         });
       },
       tr("ZOFTA returned an empty intermediate graph page.")},
      {"cursor missing on an intermediate page",
       [] {
         return threePages([](int i, QJsonObject& p) {
           // Page 1 still says that more follows but gives no cursor to ask with. The other pages
           // keep theirs, so the load gets past page 0 first.
           p.insert("nextCursor", i == 1 ? QJsonValue() : p.value("nextCursor"));
         });
       },
       stuck},
      {"cursor empty", [] { return threePages([](int, QJsonObject& p) { p.insert("nextCursor", ""); }); },
       stuck},
      {"cursor repeated two pages back",
       [] {
         // Four revisions on pages of one keep the third page intermediate. Its cursor equals that
         // of the first page and not that of the second, so comparing with the previous cursor
         // alone would miss the loop.
         const SourceProject project = test::chainProject(100, 4);
         QList<ScriptedReply> replies{json(test::repositoryDocument(uuid(7))),
                                      json(test::projectListDocument({project}))};
         const QStringList cursors{"one", "two", "one"};
         for (int i = 0; i < 3; ++i) {
           replies.append(
               json(test::pageDocument(project.branches, project.revisions.mid(i, 1), false, cursors[i])));
         }
         return replies;
       },
       stuck},
      {"HEADs changed between pages",
       [] {
         return threePages([](int i, QJsonObject& p) {
           QJsonArray heads = p.value("heads").toArray();
           QJsonObject head = heads[0].toObject();
           // Pages 0 and 1 agree on the tags, and page 2 has the same two in the other order. That
           // already counts as a change, so HEADs are compared exactly and not as sets of tags.
           head.insert("tags", i == 2 ? QJsonArray{"b", "a"} : QJsonArray{"a", "b"});
           heads[0] = head;
           p.insert("heads", heads);
         });
       },
       tr("ZOFTA graph HEADs changed during pagination.")},
      {"25000 HEADs in a load",
       [] {
         // The HEADs are counted over the whole load: 12500 and 12500 make exactly 25000. In the
         // next row the second project has one more and the sum is refused, though neither project
         // is near the limit alone.
         return catalogueReplies({unbornOnly(0x1000000, 12500), unbornOnly(0x2000000, 12500)});
       },
       kOk},
      {"25001 HEADs in a load",
       [] {
         return catalogueReplies({unbornOnly(0x1000000, 12500), unbornOnly(0x2000000, 12501)});
       },
       tr("Too many branches to display.")},
      {"25000 revisions in a project", [] { return catalogueReplies({test::chainProject(100, 25000)}); },
       kOk},
      {"25001 revisions in a project", [] { return catalogueReplies({test::chainProject(100, 25001)}); },
       limit},
      {"60000 revisions in a load", [] { return catalogueReplies(chains(3, 20000, 0x1000000)); }, kOk},
      {"60001 revisions in a load",
       [] { return catalogueReplies(chains(3, 20000, 0x1000000) + chains(1, 1, 0x9000000)); }, limit},
      {"body of 4 MiB",
       [] {
         // 4194304 bytes are 4 * 1024 * 1024, the largest body accepted. The empty project list
         // after it lets the load finish.
         return QList<ScriptedReply>{json(paddedTo(test::repositoryDocument(uuid(7)), 4194304)),
                                     json(test::projectListDocument({}))};
       },
       kOk},
      {"body of 4 MiB and one byte",
       [] { return QList<ScriptedReply>{json(paddedTo(test::repositoryDocument(uuid(7)), 4194305))}; },
       sizeLimit},
      {"redirect",
       [] {
         // The target is a port other than the scripted server's. If the reader followed the
         // redirect, the load would end with a different error than the one naming status 302.
         return QList<ScriptedReply>{
             ScriptedReply{302, "{}", {{"Location", "http://127.0.0.1:1/zofta/v1/repository"}}, false}};
       },
       tr("ZOFTA request returned HTTP 302")},
      {"status 204 without an error", [] { return QList<ScriptedReply>{json("", 204)}; },
       tr("ZOFTA request returned HTTP 204")},
  };
  for (const BadReplyCase& row : cases) {
    SCOPED_TRACE(row.name);
    // A new server and a new reader for each row, so neither unused replies nor the state of a
    // failed load can reach the next one.
    ScriptedHttpServer server(test::inOrder(row.replies()));
    ProjectSourceReader reader;
    const LoadOutcome outcome = loadNow(reader, readerRemoteProfile(server.url()));
    EXPECT_EQ(outcome.error, row.message);
    if (row.message.isEmpty()) {
      EXPECT_EQ(outcome.snapshot.repositoryId, uuid(7));
      for (const SourceProject& project : outcome.snapshot.projects) {
        EXPECT_TRUE(project.graphComplete);
      }
    } else {
      // A failed load hands over no partial result. This matters most where the refusal comes
      // late, as with 60001 revisions, when three projects have already been read.
      EXPECT_EQ(outcome.snapshot, SourceSnapshot());
    }
  }
}

TEST(ProjectSourceReaderTest, AServerErrorEndsTheLoadWithTheNetworkText) {
  // Qt reports a status of 500 as a network error, which leads to another message than the 204 and
  // 302 above, where the reader itself rejects the status.
  ScriptedHttpServer server(test::inOrder({json(R"({"error":{"code":"x","message":"broken"}})", 500)}));
  ProjectSourceReader reader;
  const LoadOutcome outcome = loadNow(reader, readerRemoteProfile(server.url()));
  EXPECT_TRUE(outcome.error.startsWith("ZOFTA request failed: ")) << outcome.error.toStdString();
  // The wording after the prefix is not pinned, but there has to be some.
  EXPECT_GT(outcome.error.size(), QString("ZOFTA request failed: ").size());
}

TEST(ProjectSourceReaderTest, ReadsEachProjectPageByPageWithEncodedCursors) {
  // Three revisions are split into pages of two and one, and the second project has none. The
  // empty project still gets its own request, because its HEADs and its completeness come with the
  // page.
  const SourceProject first = test::chainProject(0x1000000, 3);
  const SourceProject empty = test::chainProject(0x2000000, 0);
  // Each of /, & and + would change the meaning of a query if sent as it is, and the last letter
  // takes two bytes in UTF-8. In the expected target they appear as %2F, %26, %2B and %C3%A9, and
  // the space as %20.
  const QString cursor = QStringLiteral("a/b&c+d e\u00e9");
  QList<ScriptedReply> replies{
      json(test::repositoryDocument(uuid(7))), json(test::projectListDocument({first, empty})),
      json(test::pageDocument(first.branches, first.revisions.mid(0, 2), false, cursor)),
      json(test::pageDocument(first.branches, first.revisions.mid(2), true, QJsonValue())),
      json(test::pageDocument(empty.branches, {}, true, QJsonValue()))};
  ScriptedHttpServer server(test::inOrder(replies));
  ProjectSourceReader reader;
  // The two slashes at the end of the endpoint must disappear, since the targets below begin with
  // a single one.
  const LoadOutcome outcome = loadNow(reader, readerRemoteProfile(server.url() + "//"));
  ASSERT_EQ(outcome.error, QString());
  EXPECT_EQ(outcome.snapshot, (SourceSnapshot{uuid(7), {first, empty}}));
  QList<QByteArray> targets;
  for (const test::ScriptedRequest& request : server.requests()) {
    targets.append(request.target);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.headers.value("accept"), "application/json");
  }
  const QByteArray graph = "/zofta/v1/projects/" + first.id.toLatin1() + "/revision-graph?limit=256";
  // Shows three things at once: a project is read to its end before the next begins, the limit is
  // repeated with the cursor, and the second project starts without the cursor of the first.
  EXPECT_EQ(targets,
            (QList<QByteArray>{"/zofta/v1/repository", "/zofta/v1/projects", graph,
                               graph + "&cursor=a%2Fb%26c%2Bd%20e%C3%A9",
                               "/zofta/v1/projects/" + empty.id.toLatin1() + "/revision-graph?limit=256"}));
}

TEST(ProjectSourceReaderTest, ADatabaseWithoutProjectsCompletesAfterTwoRequests) {
  ScriptedHttpServer server(
      test::inOrder({json(test::repositoryDocument(uuid(7))), json(R"({"projects":[]})")}));
  ProjectSourceReader reader;
  // The endpoint already ends in the API path. The target checked below shows that the path is not
  // added a second time.
  const LoadOutcome outcome = loadNow(reader, readerRemoteProfile(server.url() + "/zofta/v1/"));
  EXPECT_EQ(outcome.error, QString());
  EXPECT_EQ(outcome.snapshot, (SourceSnapshot{uuid(7), {}}));
  EXPECT_EQ(server.requests().size(), 2);
  EXPECT_EQ(server.requests()[0].target, "/zofta/v1/repository");
}

TEST(ProjectSourceReaderTest, ProfilesThatCannotBeReadFailBeforeAnyRequest) {
  // Has no replies to give and serves as a witness: several profiles below carry its real port, so
  // a request sent despite the refusal could be seen here.
  ScriptedHttpServer server(test::inOrder({}));
  const QString host = QStringLiteral("127.0.0.1:%1").arg(server.port());
  const QString invalid = QStringLiteral("Invalid REST database endpoint.");
  struct Row {
    const char* name;
    ProjectServerProfile profile;
    QString message;
  };
  // Starts from an endpoint that works, as do the next and the last profile, so the one field
  // changed afterwards is the reason for the refusal.
  ProjectServerProfile token = readerRemoteProfile(server.url());
  token.authMode = QStringLiteral("API token");
  ProjectServerProfile odd = readerRemoteProfile(server.url());
  odd.connectionType = QStringLiteral("serial");
  ProjectServerProfile relative;
  relative.connectionType = QStringLiteral("local");
  relative.localPath = QStringLiteral("relative/dir");
  ProjectServerProfile tunnel = readerRemoteProfile(server.url());
  tunnel.wireGuardProfileId = QStringLiteral("wg-1");
  const QList<Row> rows = {
      {"query", readerRemoteProfile("http://" + host + "/?a=1"), invalid},
      {"fragment", readerRemoteProfile("http://" + host + "/#top"), invalid},
      {"user information", readerRemoteProfile("http://user@" + host + "/"), invalid},
      {"empty host", readerRemoteProfile("http:///zofta/v1"), invalid},
      {"ftp", readerRemoteProfile("ftp://" + host + "/"), invalid},
      {"authentication", token, "ZOFTA REST authentication is not implemented; select 'None' to connect."},
      {"connection type", odd, "Unsupported database connection type."},
      {"relative local directory", relative, "Choose a dedicated absolute local ZOFTA data directory."},
      {"tunnel without a sender", tunnel, "WireGuard is unavailable in this build."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ProjectSourceReader reader;
    // Uses startLoad instead of loadNow because the refusal has to be there without the event loop
    // having run.
    const auto outcome = startLoad(reader, row.profile);
    EXPECT_EQ(outcome->calls, 1);  // before load returned
    EXPECT_EQ(outcome->error, row.message);
    EXPECT_FALSE(reader.isLoading());
  }
  // Gives pending network events a turn before the server is asked what it received.
  QCoreApplication::processEvents();
  EXPECT_TRUE(server.requests().isEmpty());
}

TEST(ProjectSourceReaderTest, ASenderThatSendsNothingEndsTheLoad) {
  // A sender may return null, and no finished signal will ever come from that. The reader has to
  // end the load itself, here before load returns, or the caller would wait forever.
  ProjectSourceReader reader(nullptr, [](const QNetworkRequest&) -> QNetworkReply* { return nullptr; });
  const auto outcome = startLoad(reader, readerRemoteProfile("http://127.0.0.1:1"));
  EXPECT_EQ(outcome->calls, 1);
  EXPECT_TRUE(outcome->error.startsWith("ZOFTA request failed: ")) << outcome->error.toStdString();
  EXPECT_FALSE(reader.isLoading());
}

TEST(ProjectSourceReaderTest, ASenderCarriesEveryRequest) {
  ScriptedHttpServer server(
      test::inOrder({json(test::repositoryDocument(uuid(7))), json(R"({"projects":[]})")}));
  // Declared before the reader, as is the list of URLs, so both are destroyed after it and the
  // sender's references stay valid for the reader's whole life.
  QNetworkAccessManager manager;
  QList<QUrl> sent;
  ProjectSourceReader reader(nullptr, [&](const QNetworkRequest& request) {
    sent.append(request.url());
    // The sender gets a request that is fully prepared, with the timeout in milliseconds and
    // redirects left to the reader. Both would be lost if the sender built a new request from the
    // URL alone.
    EXPECT_EQ(request.transferTimeout(), 12000);
    EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::ManualRedirectPolicy));
    return manager.get(request);
  });
  const LoadOutcome outcome = loadNow(reader, readerRemoteProfile(server.url()));
  EXPECT_EQ(outcome.error, QString());
  EXPECT_EQ(sent, (QList<QUrl>{QUrl(server.url() + "/zofta/v1/repository"),
                               QUrl(server.url() + "/zofta/v1/projects")}));
}

// The first request of the first server is held unanswered until the test lets it go.
TEST(ProjectSourceReaderTest, LateResultsNeverCompleteTwice) {
  // The last field of the reply keeps the connection open without an answer. The server lives
  // through all four blocks and its requests add up, so the blocks wait for 1, 2, 3 and 4
  // requests; moving or removing a block means renumbering the rest.
  ScriptedHttpServer silent([](const test::ScriptedRequest&) { return ScriptedReply{200, {}, {}, true}; });
  ScriptedHttpServer answering(
      test::inOrder({json(test::repositoryDocument(uuid(7))), json(R"({"projects":[]})")}));

  {  // load twice: only the second completes
    ProjectSourceReader reader;
    const auto first = startLoad(reader, readerRemoteProfile(silent.url()));
    // Waiting until the server has seen the request makes sure that the second load interrupts one
    // that is really in flight.
    ASSERT_TRUE(test::spinUntil([&] { return silent.requests().size() == 1; }, 10000));
    const LoadOutcome second = loadNow(reader, readerRemoteProfile(answering.url()));
    EXPECT_EQ(second.error, QString());
    // Runs the event loop a little longer, so that a late callback of the replaced load would have
    // time to arrive and be counted. Its caller hears nothing, not even an error.
    QTest::qWait(50);
    EXPECT_EQ(first->calls, 0);
  }
  {  // cancel: nothing completes, and the held request is abandoned
    ProjectSourceReader reader;
    const auto outcome = startLoad(reader, readerRemoteProfile(silent.url()));
    ASSERT_TRUE(test::spinUntil([&] { return silent.requests().size() == 2; }, 10000));
    reader.cancel();
    EXPECT_FALSE(reader.isLoading());
    QTest::qWait(50);
    EXPECT_EQ(outcome->calls, 0);
  }
  {  // destruction with the request in flight
    auto reader = std::make_unique<ProjectSourceReader>();
    const auto outcome = startLoad(*reader, readerRemoteProfile(silent.url()));
    ASSERT_TRUE(test::spinUntil([&] { return silent.requests().size() == 3; }, 10000));
    // The test keeps its outcome after the reader is gone, so a callback made during or after
    // destruction would show up in calls.
    reader.reset();
    QTest::qWait(50);
    EXPECT_EQ(outcome->calls, 0);
  }
  {  // destruction with a sender's reply in flight, whose manager outlives the reader
    // Replies belong to this manager and not to the reader, so destroying the reader does not
    // delete them by ownership. The reader must let go of the one in flight, or its end could call
    // into a destroyed object.
    QNetworkAccessManager manager;
    auto reader = std::make_unique<ProjectSourceReader>(
        nullptr, [&](const QNetworkRequest& request) { return manager.get(request); });
    const auto outcome = startLoad(*reader, readerRemoteProfile(silent.url()));
    ASSERT_TRUE(test::spinUntil([&] { return silent.requests().size() == 4; }, 10000));
    reader.reset();
    QTest::qWait(50);
    EXPECT_EQ(outcome->calls, 0);
  }
}

TEST(ProjectSourceReaderTest, ASilentServerEndsAtTheWatchdog) {
  ScriptedHttpServer silent([](const test::ScriptedRequest&) { return ScriptedReply{200, {}, {}, true}; });
  ProjectSourceReader reader;
  ZoftaRequestTimeouts timeouts;
  // Must be set before the load starts. The wait of 10000 ms below is shorter than the transfer
  // timeout of 12000 ms that requests carry by default, so a watchdog that did not fire cannot be
  // covered up by that timeout, whose message could look alike.
  timeouts.watchdogMs = 200;
  reader.setTimeouts(timeouts);
  const LoadOutcome outcome = loadNow(reader, readerRemoteProfile(silent.url()), 10000);
  EXPECT_TRUE(outcome.error.startsWith("ZOFTA request failed: ")) << outcome.error.toStdString();
  EXPECT_EQ(outcome.snapshot, SourceSnapshot());
}

TEST(ProjectSourceReaderTest, SegmentsEncodeEverythingButUnreservedCharacters) {
  // Encoding works on the UTF-8 bytes, so the euro sign becomes three escapes. A percent sign is
  // escaped as well: %2F turns into %252F, which means that callers must pass raw text, as text
  // already encoded would be encoded twice.
  const struct {
    QString text;
    QString encoded;
  } rows[] = {
      {"0190a5b2-7c3d-7abc-8def-000000000001", "0190a5b2-7c3d-7abc-8def-000000000001"},
      {"a/b", "a%2Fb"},
      {"a&b=c", "a%26b%3Dc"},
      {"a+b c", "a%2Bb%20c"},
      {"Az09-._~", "Az09-._~"},
      {QString::fromUtf8("Zürich €"), "Z%C3%BCrich%20%E2%82%AC"},
      {"%2F", "%252F"},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(rest::segment(row.text), row.encoded) << row.text.toStdString();
  }
}

}  // namespace
}  // namespace velto::app

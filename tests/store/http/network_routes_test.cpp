// The hydraulic network routes end to end: draft summaries and images over saved changes and
// base revisions, first networks imported or initialized under the writer's lease, branch
// network saves, reads and edit batches, and every refusal leaving the database unchanged.

#include "http_test_support.h"
#include "hydraulic_network_support.h"

#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>
#include <velto/store/hydraulic_network_persistence.h>
#include <velto/store/working_copy.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

namespace velto::zofta::http::test {
namespace {

using model::ModelCodec;
using model::NetworkHydraulic;

QString base64(const QByteArray& bytes) {
  return QString::fromLatin1(bytes.toBase64());
}

// Gives lower-case text with hyphens and no braces, the form the routes take in paths and bodies.
// The refusal tests upper-case it to get a text that is refused.
QString uuidText(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

// A valid network of every entity kind under a UUIDv7, with plain junctions "X…" that nothing
// references.
NetworkHydraulic importable(std::uint64_t seed) {
  NetworkHydraulic network = zofta::test::seededNetwork(seed, 1, 12);
  // The import route refuses a network whose UUID is not version 7, so the seeded UUID is
  // replaced. The title follows the seed: seed 7 gives "Zone 7".
  network.uuid = model::createUuidV7();
  network.title_line_1 = QStringLiteral("Zone %1").arg(seed);
  return network;
}

// The pointers lead into `network`, which has to outlive them and keep its junction list
// unchanged. They follow the order of that list, so plain[0] is the first junction whose id starts
// with "X".
std::vector<const model::HydraulicNodeJunction*> plainJunctions(const NetworkHydraulic& network) {
  std::vector<const model::HydraulicNodeJunction*> plain;
  for (const model::HydraulicNodeJunction& junction : network.nodes_junctions) {
    if (junction.id.startsWith(QLatin1Char('X'))) {
      plain.push_back(&junction);
    }
  }
  return plain;
}

// Gives each test its own server and a project whose "main" has no commit yet. Requests go over
// HTTP, while setup and checks may call the service behind the same server directly, so a reply
// can be compared with what was really stored.
class NetworkRoutes : public ::testing::Test {
protected:
  // What a fenced write has to present. Nothing advances `generation` by itself: after a
  // successful save the test adds one or takes the number that the service returned.
  struct Writer {
    std::string draft;
    std::string session;
    std::string token;
    std::uint64_t generation = 0;
  };

  // Works on `server`, which is constructed before this body runs. The branch id is read at once
  // because "main" already exists by name in an unborn project, and drafts are created by branch
  // id.
  NetworkRoutes() {
    service().configureRepositoryRole(RepositoryRole::Private);
    project = service().createUnbornProject("network").id;
    branchId = service().branchId(project, "main")->toString();
  }

  ProjectService& service() { return server.service(); }
  ApiReply get(const std::string& path) { return apiGet(server.port(), path); }
  ApiReply post(const std::string& path, const QJsonObject& body) {
    return apiPost(server.port(), path, body);
  }

  // Creates a draft and takes its lease for the same new session. Without a base the draft belongs
  // to the unborn branch, as a first import needs; with one it starts from that revision. The
  // generation comes from the lease, so it is the one the next save must name.
  Writer leasedDraft(const std::optional<RevisionId>& base = std::nullopt) {
    Writer writer;
    writer.session = UuidV7::generate().toString();
    writer.draft = service().createWorkingCopyForBranch(project, branchId, base, writer.session).draftId;
    const WorkingCopyLease lease = service().acquireWorkingCopyLease(writer.draft, writer.session, 120);
    writer.token = lease.token;
    writer.generation = lease.generation;
    return writer;
  }
  // The generation travels as decimal text. The same value sent as a JSON number is refused, as
  // the "generation a number" case shows.
  static QJsonObject fenced(const Writer& writer) {
    return {{"sessionId", QString::fromStdString(writer.session)},
            {"fencingToken", QString::fromStdString(writer.token)},
            {"expectedGeneration", QString::number(writer.generation)}};
  }
  static QJsonObject importBody(const Writer& writer, const NetworkHydraulic& network) {
    QJsonObject body = fenced(writer);
    body["payloadBase64"] = base64(ModelCodec<NetworkHydraulic>::encode(network));
    return body;
  }
  // The parts are joined as they are, without escaping or checking, so a test can put ".." or an
  // upper-case UUID into the path.
  static std::string draftPath(const std::string& draft, const std::string& rest) {
    return "/zofta/v1/working-copies/" + draft + rest;
  }
  // Fixed to "main"; tests of other branches spell out their path.
  std::string branchPath(const std::string& projectId, const std::string& rest) {
    return "/zofta/v1/projects/" + projectId + "/branches/main/networks" + rest;
  }

  TestServer server;
  std::string project;
  std::string branchId;
};

// Follows one network through its first two homes: the saved changes of the draft that imported
// it, then the base revision of a later draft. The same checks run on both, so a difference
// between the two ways of reading shows.
TEST_F(NetworkRoutes, ImportedNetworkReadsBackFromTheDraftAndItsBase) {
  Writer writer = leasedDraft();
  const ApiReply empty = get(draftPath(writer.draft, "/networks/summary"));
  EXPECT_EQ(empty.status, 200);
  // The whole reply text is compared, so a missing, added or differently typed field fails too.
  EXPECT_EQ(empty.text, compact({{"draftId", QString::fromStdString(writer.draft)},
                                 {"generation", QString::number(writer.generation)},
                                 {"networkCount", 0},
                                 {"networks", QJsonArray()},
                                 {"scope", "working-copy"}}));
  const std::string absent = UuidV7::generate().toString();
  EXPECT_EQ(get(draftPath(writer.draft, "/networks/" + absent)).text,
            envelope("not_found", "hydraulic network not found in draft"));

  const NetworkHydraulic network = importable(7);
  const ApiReply imported = post(draftPath(writer.draft, "/import-network"), importBody(writer, network));
  ASSERT_EQ(imported.status, 200) << imported.text;
  EXPECT_EQ(imported.body["generation"].toString(), QString::number(writer.generation + 1));
  // The list must be longer than the junctions alone, because the other entity kinds and the
  // network's root are stored as well.
  EXPECT_GT(imported.body["changes"].toArray().size(), network.nodes_junctions.size());
  EXPECT_TRUE(imported.body["events"].toArray().isEmpty());
  // The import was one save, so the next fenced request has to name the generation after it.
  writer.generation += 1;

  // Checks the summary and the full image of one draft. A failed ASSERT leaves only this lambda,
  // so the test itself continues.
  const auto expectServed = [&](const std::string& draft, std::uint64_t generation) {
    const ApiReply summary = get(draftPath(draft, "/networks/summary"));
    ASSERT_EQ(summary.status, 200) << summary.text;
    EXPECT_EQ(summary.body["generation"].toString(), QString::number(generation));
    ASSERT_EQ(summary.body["networkCount"].toInt(), 1);
    const QJsonObject listed = summary.body["networks"].toArray()[0].toObject();
    EXPECT_EQ(listed["id"].toString(), uuidText(network.uuid));
    EXPECT_EQ(listed["title"].toString(), network.title_line_1);
    const QJsonObject counts = listed["counts"].toObject();
    // One count for each entity type, matching the types 0 to 17 that the entities route accepts.
    EXPECT_EQ(counts.size(), 18);
    EXPECT_EQ(counts["junctions"].toInt(), network.nodes_junctions.size());
    EXPECT_EQ(counts["pipes"].toInt(), network.links_pipes.size());
    EXPECT_EQ(counts["rules"].toInt(), network.controls_rules.size());
    // The entity count has to equal the sum of the counts per kind. The root is not part of it: a
    // network that has just been initialized lists 0 entities.
    int total = 0;
    for (const QJsonValue& count : counts) {
      total += count.toInt();
    }
    EXPECT_EQ(listed["entityCount"].toInt(), total);
    const ApiReply image = get(draftPath(draft, "/networks/" + uuidText(network.uuid).toStdString()));
    ASSERT_EQ(image.status, 200) << image.text;
    // Comparing encoded bytes covers every field that the codec writes, without a field-by-field
    // comparison here.
    EXPECT_EQ(QByteArray::fromBase64(image.body["payloadBase64"].toString().toLatin1()),
              ModelCodec<NetworkHydraulic>::encode(network));
  };
  expectServed(writer.draft, writer.generation);

  // The body is built again with the advanced generation, so the conflict comes from the network
  // already present and not from a stale generation.
  const ApiReply again = post(draftPath(writer.draft, "/import-network"), importBody(writer, network));
  EXPECT_EQ(again.text, envelope("conflict",
                                 "import requires a new empty unborn draft; existing network data "
                                 "cannot be replaced"));

  // Committed, the network is read from the next draft's base revision; a draft deleting its root
  // no longer has it.
  const LocalCommitInfo committed = service().commitWorkingCopy(
      UuidV7::generate().toString(), writer.draft, writer.session, writer.token, writer.generation,
      std::nullopt, {UuidV7::generate(), "Engineer", "import"});
  const RevisionId head = *RevisionId::parse(committed.revision);
  // This draft has no changes of its own yet, so whatever it serves comes from the committed
  // revision.
  Writer next = leasedDraft(head);
  expectServed(next.draft, next.generation);
  const ModelKey root = hydraulic::keyFromUuid(network.uuid);
  // A change without a record deletes that key. Only the root goes, and the other records of the
  // network stay, yet this is enough for the summary to list nothing and for the image to answer
  // 404.
  service().saveWorkingCopyChanges(next.draft, next.session, next.token, next.generation,
                                   {{root, std::nullopt}});
  EXPECT_EQ(get(draftPath(next.draft, "/networks/summary")).body["networkCount"].toInt(), 0);
  EXPECT_EQ(get(draftPath(next.draft, "/networks/" + uuidText(network.uuid).toStdString())).status, 404);
}

// A client that lost the reply may send the same request again. The retry must get the first
// answer back without a second save, while a request that differs is refused.
TEST_F(NetworkRoutes, InitializationSavesOnceAndRecognisesItsLostReply) {
  // Kept const, so each request below carries the original generation, even after the first one
  // has moved the draft on.
  const Writer writer = leasedDraft();
  const QString network = QString::fromStdString(UuidV7::generate().toString());
  QJsonObject body = fenced(writer);
  body["networkId"] = network;
  body["name"] = "  Zone A ";
  const ApiReply first = post(draftPath(writer.draft, "/initialize-network"), body);
  ASSERT_EQ(first.status, 200) << first.text;
  EXPECT_EQ(first.body["generation"].toString(), QString::number(writer.generation + 1));
  ASSERT_EQ(first.body["changes"].toArray().size(), 1);
  // The single change is the network's root record; no entity exists yet.
  EXPECT_EQ(first.body["changes"].toArray()[0].toObject()["kind"].toInt(), 100);

  // The generation in this body is already out of date, yet the request is answered with the same
  // text as before. The stored generation is still only one above the starting one, which shows
  // that nothing was saved twice.
  const ApiReply retried = post(draftPath(writer.draft, "/initialize-network"), body);
  EXPECT_EQ(retried.text, first.text);
  EXPECT_EQ(service().workingCopy(writer.draft, false).generation, writer.generation + 1);

  // With another name the request no longer matches what was saved, so the draft counts as touched
  // and the answer is a conflict.
  body["name"] = "Zone B";
  EXPECT_EQ(post(draftPath(writer.draft, "/initialize-network"), body).text,
            envelope("conflict", "first network requires an untouched working copy"));
  const ApiReply summary = get(draftPath(writer.draft, "/networks/summary"));
  ASSERT_EQ(summary.body["networkCount"].toInt(), 1);
  const QJsonObject listed = summary.body["networks"].toArray()[0].toObject();
  EXPECT_EQ(listed["id"].toString(), network);
  EXPECT_EQ(listed["entityCount"].toInt(), 0);
}

// Runs bad imports, initializations and reads against one draft and compares the database contents
// before and after. Each case starts from a valid body and usually spoils one part, so that the
// expected message points to that part.
TEST_F(NetworkRoutes, RefusedDraftWritesAndReadsChangeNothing) {
  const Writer writer = leasedDraft();
  // A second draft with its own live lease. Its session and token are genuine but belong to
  // another draft, which is what the two lease cases need.
  const Writer other = leasedDraft();
  const NetworkHydraulic network = importable(11);
  NetworkHydraulic version4 = network;
  // QUuid::createUuid makes a random version 4 UUID, so this network differs from the accepted one
  // only in its UUID.
  version4.uuid = QUuid::createUuid();
  const QJsonObject good = importBody(writer, network);
  // More records than a draft holds: the refusal names the limit and the network's record count.
  NetworkHydraulic crowded = zofta::test::seededNetwork(12, 1, int(maxDraftChanges));
  // A version 7 UUID keeps the UUID check from refusing this network, so the case reaches the
  // record limit.
  crowded.uuid = model::createUuidV7();
  // The expected count is computed from the network itself, because the entities that the seed
  // adds make it larger than the number of extra junctions asked for.
  const std::string crowdedRefusal =
      "draft save of " + std::to_string(hydraulic::fullDraftHydraulicNetworkRecordCount(crowded)) +
      " records exceeds the limit of 20000 records a draft holds";
  // Takes the body by value, so `good` and `init` stay valid for the cases that follow.
  const auto with = [](QJsonObject body, const char* key, const QJsonValue& value) {
    body[key] = value;
    return body;
  };
  QJsonObject init = fenced(writer);
  init["networkId"] = QString::fromStdString(UuidV7::generate().toString());
  init["name"] = "Zone";

  struct Case {
    const char* name;
    std::string path;
    std::string body;
    int status;
    // An empty prefix matches whatever the server says, so the cases that have one check only the
    // status.
    std::string message;  // a prefix
  };
  const std::string import = draftPath(writer.draft, "/import-network");
  const std::string initialize = draftPath(writer.draft, "/initialize-network");
  // All cases name the writer's starting generation, or a deliberately wrong one, and run in order
  // against the same draft. If one of them were saved by mistake, the generation would move and
  // later cases would fail for that reason too.
  const std::vector<Case> cases = {
      {"malformed JSON", import, "{\"sessionId\":", 400, "expected a JSON object"},
      {"unknown key", import, compact(with(good, "branch", "main")), 400, "unknown JSON field"},
      {"session not a string", import, compact(with(good, "sessionId", 7)), 400,
       "missing or invalid string field"},
      {"generation a number", import, compact(with(good, "expectedGeneration", 1)), 400,
       "missing or invalid string field"},
      {"generation signed", import, compact(with(good, "expectedGeneration", "-1")), 400,
       "invalid unsigned decimal field"},
      {"base64 unpadded", import, compact(with(good, "payloadBase64", "QUI")), 400, "invalid base64 payload"},
      {"base64 stray bits", import, compact(with(good, "payloadBase64", "QUJ=")), 400,
       "invalid base64 payload"},
      {"base64 line break", import, compact(with(good, "payloadBase64", "QUJD\nQUJD")), 400,
       "invalid base64 payload"},
      {"base64 url alphabet", import, compact(with(good, "payloadBase64", "-_8=")), 400,
       "invalid base64 payload"},
      {"not a network", import, compact(with(good, "payloadBase64", base64("hello"))), 400,
       "invalid canonical imported hydraulic network: "},
      {"network UUID not v7", import, compact(importBody(writer, version4)), 400,
       "imported hydraulic network UUID must be UUIDv7"},
      {"more records than a draft holds", import, compact(importBody(writer, crowded)), 413, crowdedRefusal},
      {"stale generation", import, compact(with(good, "expectedGeneration", "9")), 409,
       "working copy generation changed"},
      {"another session's lease", import, compact(importBody(other, network)), 409, ""},
      {"traversal in draft", "/zofta/v1/working-copies/../import-network", compact(good), 400, ""},
      {"network id not v7", initialize,
       compact(with(init, "networkId", QString::fromStdString(uuidText(QUuid::createUuid()).toStdString()))),
       400, "new network identity must be UUIDv7"},
      {"blank name", initialize, compact(with(init, "name", " \t ")), 400,
       "invalid new hydraulic network name"},
      {"name too long", initialize, compact(with(init, "name", QString(256, QLatin1Char('n')))), 400,
       "invalid new hydraulic network name"},
      {"name not a string", initialize, compact(with(init, "name", 3)), 400,
       "invalid new hydraulic network name"},
      {"initialize with other token", initialize,
       compact(with(init, "fencingToken", QString::fromStdString(other.token))), 409, ""},
  };
  // Taken after both drafts and their leases exist, so that setup does not count as a change.
  const std::map<std::string, std::string> before = contentsOf(server.root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sends the body as raw text, since malformed JSON could not be passed as a QJsonObject.
    const ApiReply reply = apiPost(server.port(), c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << reply.text;
    EXPECT_EQ(reply.message().substr(0, c.message.size()), c.message);
  }
  // Refused from its declared length, before the body is read.
  const std::string oversized = "POST " + import +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                                "Content-Length: 8388609\r\n\r\n";
  // Needs a raw request, because the header announces 8388609 bytes and no body follows. That is
  // one byte above 8388608, or 8 * 1024 * 1024.
  EXPECT_EQ(rawRequest(server.port(), oversized).status, 413);

  // The network was never saved in this draft, so a well-formed id would find nothing. The
  // upper-case id gets 400 and not 404, which shows that the text is checked before the lookup.
  const std::vector<std::pair<std::string, std::string>> reads = {
      {"/zofta/v1/working-copies/../networks/summary", "invalid working-copy UUIDv7"},
      {draftPath(writer.draft, "/networks/.."), "networkId must be UUIDv7"},
      {draftPath(writer.draft, "/networks/" + uuidText(network.uuid).toUpper().toStdString()),
       "networkId must be UUIDv7"},
  };
  for (const auto& [path, message] : reads) {
    SCOPED_TRACE(path);
    const ApiReply reply = get(path);
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.message(), message);
  }
  // Compared inside EXPECT_TRUE, so a failure does not print the contents of the whole database.
  EXPECT_TRUE(contentsOf(server.root()) == before);
}

// Readers of drafts that writers keep saving: every reply is a whole saved state or "busy" with
// "Retry-After: 1", generations never go back, and the last save is what is read at the end.
TEST_F(NetworkRoutes, ConcurrentReadersSeeWholeSavesOrBusy) {
  NetworkHydraulic network = importable(21);
  Writer importer = leasedDraft();
  ASSERT_EQ(post(draftPath(importer.draft, "/import-network"), importBody(importer, network)).status, 200);
  // The import was the only save and `importer` was not updated after it, hence the generation
  // plus one.
  const LocalCommitInfo committed = service().commitWorkingCopy(
      UuidV7::generate().toString(), importer.draft, importer.session, importer.token,
      importer.generation + 1, std::nullopt, {UuidV7::generate(), "Engineer", "import"});
  const RevisionId head = *RevisionId::parse(committed.revision);
  const std::string networkId = uuidText(network.uuid).toStdString();
  const std::vector<const model::HydraulicNodeJunction*> plain = plainJunctions(network);
  // A copy that the writer threads only read; each save changes its own copy of it.
  const model::HydraulicNodeJunction edited = *plain[0];

  constexpr int kDrafts = 4;
  constexpr int kReaders = 8;
  const char* rounds = std::getenv("VELTO_HTTP_ROUNDS");
  // The variable sets the reads per reader, and a tenth of it the saves per writer, each at least
  // 1. "200" gives 200 reads and 20 saves, "5" gives 5 and 1, and text that is not a number gives
  // 1 and 1. Unset, the counts are 24 and 6.
  const int saves = rounds ? std::max(1, std::atoi(rounds) / 10) : 6;
  const int reads = rounds ? std::max(1, std::atoi(rounds)) : 24;
  std::vector<Writer> writers;
  for (int d = 0; d < kDrafts; ++d) {
    // The vector is filled before any thread starts. Growing it later would move the writers while
    // threads hold references into it.
    writers.push_back(leasedDraft(head));
  }
  std::atomic<int> faults{0};
  std::atomic<int> busy{0};
  std::vector<std::thread> threads;
  for (int d = 0; d < kDrafts; ++d) {
    // Each draft has one writing thread, and only that thread touches the writer's generation. The
    // readers use just the draft id, which no longer changes, so the writers need no lock.
    threads.emplace_back([&, d] {
      Writer& writer = writers[static_cast<std::size_t>(d)];
      for (int i = 1; i <= saves; ++i) {
        model::HydraulicNodeJunction junction = edited;
        // The value names both the draft and the save: save 3 of draft 2 writes 2003. A save that
        // landed in the wrong draft would therefore show in the final check.
        junction.elevation_m = 1000.0 * d + i;
        // Saves straight through the service while the readers come in over HTTP. The returned
        // generation is the one the next save has to expect.
        writer.generation = service()
                                .saveWorkingCopyChanges(writer.draft, writer.session, writer.token,
                                                        writer.generation, {hydraulic::changeFor(junction)})
                                .generation;
      }
    });
  }
  for (int r = 0; r < kReaders; ++r) {
    threads.emplace_back([&, r] {
      // The last generation this reader saw, for each draft. It is kept per reader because replies
      // to different readers have no fixed order among themselves.
      std::vector<qulonglong> seen(kDrafts, 0);
      for (int i = 0; i < reads; ++i) {
        // Readers start at different drafts and then go round. With four drafts the parity of r +
        // i also fixes the kind of read: reader 1 at i = 2 gets draft 3 and its summary, at i = 3
        // draft 0 and its image. Even drafts are read as images and odd ones as summaries.
        const int d = (r + i) % kDrafts;
        const std::string& draft = writers[static_cast<std::size_t>(d)].draft;
        const bool image = (r + i) % 2 == 0;
        const ApiReply reply = get(draftPath(draft, image ? "/networks/" + networkId : "/networks/summary"));
        // All three parts must match for a reply to count as busy. A 503 with another code or
        // without the retry time falls through and is counted as a fault.
        if (reply.status == 503 && reply.body["error"].toObject()["code"] == "busy" &&
            reply.retryAfter == "1") {
          ++busy;
          continue;
        }
        const qulonglong generation = reply.body["generation"].toString().toULongLong();
        // An equal generation is fine, since nothing may have been saved between two reads; only a
        // step back is a fault.
        bool whole = reply.status == 200 && generation >= seen[static_cast<std::size_t>(d)];
        seen[static_cast<std::size_t>(d)] = generation;
        if (whole && image) {
          const std::optional<NetworkHydraulic> read = ModelCodec<NetworkHydraulic>::decode(
              QByteArray::fromBase64(reply.body["payloadBase64"].toString().toLatin1()));
          // The edits change one junction and never add or remove any, so a whole image has as
          // many junctions as the imported network.
          whole = read && read->nodes_junctions.size() == network.nodes_junctions.size();
        } else if (whole) {
          whole = reply.body["networkCount"].toInt() == 1;
        }
        // Faults are counted here and checked once after the threads have ended, so one bad reply
        // does not stop the other readers.
        faults += whole ? 0 : 1;
      }
    });
  }
  // Joined before the counters are checked and before the vectors that the threads refer to are
  // destroyed.
  for (std::thread& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(faults.load(), 0);
  for (int d = 0; d < kDrafts; ++d) {
    const ApiReply last =
        get(draftPath(writers[static_cast<std::size_t>(d)].draft, "/networks/" + networkId));
    ASSERT_EQ(last.status, 200);
    const NetworkHydraulic read = *ModelCodec<NetworkHydraulic>::decode(
        QByteArray::fromBase64(last.body["payloadBase64"].toString().toLatin1()));
    const auto found = std::find_if(
        read.nodes_junctions.begin(), read.nodes_junctions.end(),
        [&](const model::HydraulicNodeJunction& junction) { return junction.uuid == edited.uuid; });
    ASSERT_NE(found, read.nodes_junctions.end());
    // The last save of draft d wrote 1000 * d + saves: with 6 saves draft 3 must hold 3006. These
    // are whole numbers that a double holds exactly, so plain equality is enough.
    EXPECT_EQ(found->elevation_m, 1000.0 * d + saves);
  }
  // Recorded and not checked, because how often a reader meets a running save depends on timing.
  RecordProperty("busy", busy.load());
}

// Adds a second project whose "main" already has a HEAD, which the branch routes need as the
// expected head of a commit. The unborn project of the base class is still there but is not the
// one these helpers address.
class BranchNetworkRoutes : public NetworkRoutes {
protected:
  // The base class is constructed first, so its server is already running when makeProject is
  // called.
  BranchNetworkRoutes() : committed(makeProject(service())) {}

  // The fields that network saves and edit batches share. The caller passes the expected head, so
  // a test can send an old one on purpose.
  QJsonObject commitBody(const RevisionId& expectedHead) {
    return {{"expectedHead", QString::fromStdString(expectedHead.toString())},
            {"author", author()},
            {"message", "edit"}};
  }
  // Returns the reply without checking it, since some callers expect the save to be refused.
  ApiReply save(const NetworkHydraulic& network, const RevisionId& expectedHead) {
    QJsonObject body = commitBody(expectedHead);
    body["payloadBase64"] = base64(ModelCodec<NetworkHydraulic>::encode(network));
    return post(branchPath(committed, ""), body);
  }
  // Asks the service and not a route, so a test can tell whether the branch really moved, whatever
  // the reply says.
  RevisionId head() { return service().head(committed, "main"); }
  std::string networkPath(const NetworkHydraulic& network, const std::string& rest = "") {
    return branchPath(committed, "/" + uuidText(network.uuid).toStdString() + rest);
  }
  // One "changes" entry that stores a junction; 9 is the entity type of junctions. The type is a
  // QJsonValue so that tests can also send text, fractions or a type that does not fit the image.
  static QJsonObject put(const model::HydraulicNodeJunction& junction, const QJsonValue& type = 9) {
    return {{"uuid", uuidText(junction.uuid)},
            {"type", type},
            {"payloadBase64", base64(ModelCodec<model::HydraulicNodeJunction>::encode(junction))}};
  }

  // The project that save(), head() and networkPath() work on. HydraulicMergeRoute::freshFork
  // points it at the project it has just made.
  std::string committed;
};

// Saves a network, reads it back at each level of detail, then edits two entities in one batch.
// The revision before the edit must stay readable and unchanged.
TEST_F(BranchNetworkRoutes, SavedNetworkIsReadWholeByCollectionAndByEntityThenEdited) {
  const NetworkHydraulic network = importable(3);
  const RevisionId first = head();
  const ApiReply saved = save(network, first);
  ASSERT_EQ(saved.status, 201) << saved.text;
  const RevisionId revision = head();
  EXPECT_EQ(saved.text, compact({{"id", QString::fromStdString(revision.toString())}}));
  // `first` is no longer the head, so the same save is refused although its content is valid, and
  // the head stays where it was.
  EXPECT_EQ(save(network, first).status, 409);
  EXPECT_EQ(head(), revision);

  const ApiReply summary = get(branchPath(committed, "/summary"));
  EXPECT_EQ(summary.body["scope"].toString(), "committed");
  EXPECT_EQ(summary.body["revision"].toString().toStdString(), revision.toString());
  ASSERT_EQ(summary.body["networkCount"].toInt(), 1);
  EXPECT_EQ(summary.body["networks"].toArray()[0].toObject()["counts"].toObject()["junctions"].toInt(),
            network.nodes_junctions.size());

  const ApiReply image = get(networkPath(network));
  EXPECT_EQ(image.body["revision"].toString().toStdString(), revision.toString());
  EXPECT_EQ(QByteArray::fromBase64(image.body["payloadBase64"].toString().toLatin1()),
            ModelCodec<NetworkHydraulic>::encode(network));

  const ApiReply junctions = get(networkPath(network, "/entities?type=9"));
  ASSERT_EQ(junctions.status, 200) << junctions.text;
  QJsonArray expectedIds;
  for (const auto& junction : network.nodes_junctions) {
    // The route has to list the UUIDs in the order of the network's own list, because the arrays
    // are compared element by element.
    expectedIds.append(uuidText(junction.uuid));
  }
  EXPECT_EQ(junctions.body["uuids"].toArray(), expectedIds);
  // The two ends of the accepted range. The values just outside it, 18 and -1, are among the
  // refused reads further down.
  EXPECT_EQ(get(networkPath(network, "/entities?type=17")).status, 200);
  EXPECT_EQ(get(networkPath(network, "/entities?type=0")).status, 200);

  const std::vector<const model::HydraulicNodeJunction*> plain = plainJunctions(network);
  // Guards the use of plain[0] and plain[1] below. These junctions are referenced by nothing, so
  // one can be deleted without leaving a link or rule that points to it.
  ASSERT_GE(plain.size(), 2u);
  const std::string changedPath = "/entities/" + uuidText(plain[0]->uuid).toStdString();
  const ApiReply entity = get(networkPath(network, changedPath));
  EXPECT_EQ(entity.body["type"].toInt(), 9);
  EXPECT_EQ(entity.body["payloadBase64"].toString(),
            base64(ModelCodec<model::HydraulicNodeJunction>::encode(*plain[0])));
  // The network's own UUID names its root and not an entity, so this route does not find it.
  EXPECT_EQ(get(networkPath(network, "/entities/" + uuidText(network.uuid).toStdString())).text,
            envelope("not_found", "hydraulic entity not found"));

  // One batch: a changed junction (type given as 9.0) and a deleted one.
  model::HydraulicNodeJunction changed = *plain[0];
  changed.elevation_m += 12.5;
  QJsonObject batch = commitBody(revision);
  // 9.0 is a whole number and is accepted as type 9; the refusal test sends 9.5, which is not. The
  // deletion names only the UUID, as a type or payload beside "delete" is refused.
  batch["changes"] =
      QJsonArray{put(changed, 9.0), QJsonObject{{"uuid", uuidText(plain[1]->uuid)}, {"delete", true}}};
  const std::string editsPath = networkPath(network, "/edits");
  const ApiReply edited = post(editsPath, batch);
  ASSERT_EQ(edited.status, 200) << edited.text;
  const RevisionId after = head();
  // Both changes go into one commit, and its id is the whole reply.
  EXPECT_EQ(edited.text, compact({{"id", QString::fromStdString(after.toString())}}));
  EXPECT_EQ(get(networkPath(network, changedPath)).body["payloadBase64"].toString(),
            base64(ModelCodec<model::HydraulicNodeJunction>::encode(changed)));
  EXPECT_EQ(get(networkPath(network, "/entities/" + uuidText(plain[1]->uuid).toStdString())).status, 404);
  // Reading at the older revision must still give the image from before the edit.
  const std::string atRevision = "?revision=" + revision.toString();
  EXPECT_EQ(get(networkPath(network, changedPath + atRevision)).body["payloadBase64"].toString(),
            entity.body["payloadBase64"].toString());

  // The same batch against the old head commits nothing.
  const std::map<std::string, std::string> files = contentsOf(server.root());
  // The batch still expects `revision`, which its first run replaced as head, so sending it again
  // ends in a conflict and not in a second commit.
  EXPECT_EQ(post(editsPath, batch).status, 409);
  EXPECT_EQ(head(), after);
  EXPECT_TRUE(contentsOf(server.root()) == files);
}

TEST_F(BranchNetworkRoutes, UnbornBranchesHaveNoCommittedNetworks) {
  // Creates the branch in a project that has commits elsewhere, so the empty answer has to come
  // from the branch and not from an empty project.
  service().createUnbornBranch(committed, "fresh", std::nullopt, {});
  const std::string path = "/zofta/v1/projects/" + committed + "/branches/fresh/networks/summary";
  EXPECT_EQ(get(path).text, compact({{"networkCount", 0},
                                     {"networks", QJsonArray()},
                                     {"revision", QJsonValue(QJsonValue::Null)},
                                     {"scope", "committed"}}));
  // The answer is "not_found" and not a complaint about the malformed id, so the missing commit is
  // noticed before the revision text matters.
  EXPECT_EQ(get(path + "?revision=nonsense").text,
            envelope("not_found", "unborn branch has no committed revision"));
}

// Sends refused edits, saves and reads against one saved network and checks that neither the head
// nor the database contents change. Some bodies are wrong in more than one way to pin down which
// check comes first.
TEST_F(BranchNetworkRoutes, RefusedRequestsWriteNothing) {
  const NetworkHydraulic network = importable(5);
  ASSERT_EQ(save(network, head()).status, 201);
  const RevisionId revision = head();
  const std::vector<const model::HydraulicNodeJunction*> plain = plainJunctions(network);
  QJsonObject otherEntity = put(*plain[0]);
  // The image still holds the UUID of plain[0], so the edit and its payload name different
  // entities.
  otherEntity["uuid"] = uuidText(plain[1]->uuid);

  // Wraps the changes in a body whose head and author are valid, so the refusal has to come from
  // the changes. Returns text, which lets a case alter the JSON by hand.
  const auto batchOf = [&](const QJsonArray& changes) {
    QJsonObject body = commitBody(revision);
    body["changes"] = changes;
    return compact(body);
  };
  QJsonArray tooMany;
  // One more than the 128 allowed. None of these UUIDs is in the network, but the count is refused
  // before that matters.
  for (int i = 0; i < 129; ++i) {
    tooMany.append(QJsonObject{{"uuid", uuidText(QUuid::createUuid())}, {"delete", true}});
  }
  // Has a malformed head and an unknown key, and its case expects the message about the head.
  // Checking the keys first would change the answer that clients get.
  QJsonObject unknownAndBadHead = commitBody(revision);
  unknownAndBadHead["expectedHead"] = "nope";
  unknownAndBadHead["branch"] = "main";
  unknownAndBadHead["changes"] = QJsonArray();
  QJsonObject noMessage = commitBody(revision);
  noMessage.remove("message");
  noMessage["changes"] = QJsonArray();
  const QJsonObject deletion{{"uuid", uuidText(plain[0]->uuid)}, {"delete", true}};
  QJsonObject deleteWithType = deletion;
  deleteWithType["type"] = 12;
  QJsonObject deleteFalse = put(*plain[0]);
  // Apart from this field the change is a valid edit, so the case shows that an explicit false is
  // refused and not read as "no deletion".
  deleteFalse["delete"] = false;
  QJsonObject badImage = put(*plain[0]);
  badImage["payloadBase64"] = base64("not an image");

  struct Case {
    const char* name;
    std::string path;
    std::string body;
    int status;
    std::string message;  // a prefix
  };
  const std::string edits = networkPath(network, "/edits");
  QJsonObject saveBody = commitBody(revision);
  // Refused as a network image when sent alone. With the extra key added below, the expected
  // message is the one about the key, so keys are checked before the payload is decoded.
  saveBody["payloadBase64"] = base64("junk");
  QJsonObject saveExtra = saveBody;
  saveExtra["branch"] = "main";
  // The "changes not an array" case swaps the "[]" of an empty batch for "{}" in the text;
  // batchOf({}) gives the same text on both calls, so the position found in one fits the other. In
  // "wrong type for image" the payload is a valid junction and only the stated type is wrong.
  const std::vector<Case> cases = {
      {"too many changes", edits, batchOf(tooMany), 400, "hydraulic edit batch exceeds 128 entities"},
      {"head checked before keys", edits, compact(unknownAndBadHead), 400,
       "revision ID must be a valid UUIDv7"},
      {"no message", edits, compact(noMessage), 400, "missing commit message"},
      {"changes not an array", edits, batchOf({}).replace(batchOf({}).find("[]"), 2, "{}"), 400,
       "missing changes array"},
      {"change not an object", edits, batchOf({7}), 400, "edit change must be an object"},
      {"delete with type", edits, batchOf({deleteWithType}), 400,
       "delete must not include an entity payload"},
      {"delete false", edits, batchOf({deleteFalse}), 400, "delete must be true or omitted"},
      {"type as text", edits, batchOf({put(*plain[0], "9")}), 400, "missing entity type"},
      {"type 18", edits, batchOf({put(*plain[0], 18)}), 400, "invalid entity type"},
      {"type fractional", edits, batchOf({put(*plain[0], 9.5)}), 400, "invalid entity type"},
      {"wrong type for image", edits, batchOf({put(*plain[0], 12)}), 400,
       "invalid canonical hydraulic entity payload: "},
      {"image not canonical", edits, batchOf({badImage}), 400,
       "invalid canonical hydraulic entity payload: "},
      {"image of another entity", edits, batchOf({otherEntity}), 400,
       "entity payload UUID differs from edit UUID"},
      {"uuid twice", edits, batchOf({deletion, put(*plain[0])}), 400, "duplicate entity UUID in edit batch"},
      {"uuid upper case", edits,
       batchOf({QJsonObject{{"uuid", uuidText(plain[0]->uuid).toUpper()}, {"delete", true}}}), 400,
       "invalid canonical UUID"},
      {"traversal in network", branchPath(committed, "/../edits"), batchOf({deletion}), 400,
       "UUID must be canonical lowercase without braces"},
      {"unknown branch",
       "/zofta/v1/projects/" + committed + "/branches/other/networks/" +
           uuidText(network.uuid).toStdString() + "/edits",
       batchOf({deletion}), 404, "branch not found"},
      {"save: not a network", branchPath(committed, ""), compact(saveBody), 400,
       "invalid canonical hydraulic network payload: "},
      {"save: unknown key", branchPath(committed, ""), compact(saveExtra), 400, "unknown JSON field"},
  };
  const std::map<std::string, std::string> before = contentsOf(server.root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ApiReply reply = apiPost(server.port(), c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << reply.text;
    EXPECT_EQ(reply.message().substr(0, c.message.size()), c.message) << reply.text;
  }
  // Only the messages are compared here. The last revision is a well-formed id, so it is refused
  // for not being in the branch's history and not for its text.
  const std::vector<std::pair<std::string, std::string>> reads = {
      {networkPath(network, "/entities"), "entity type must be integer in 0..17"},
      {networkPath(network, "/entities?type=18"), "entity type must be integer in 0..17"},
      {networkPath(network, "/entities?type=-1"), "entity type must be integer in 0..17"},
      {networkPath(network, "/entities?type=1.5"), "entity type must be integer in 0..17"},
      {networkPath(network, "/entities/.."), "UUID must be canonical lowercase without braces"},
      {branchPath(committed, "/..") + "/entities?type=1", "UUID must be canonical lowercase without braces"},
      {networkPath(network, "?revision=0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"),
       "revision is not an ancestor of branch HEAD"},
  };
  for (const auto& [path, message] : reads) {
    SCOPED_TRACE(path);
    EXPECT_EQ(get(path).message(), message);
  }
  EXPECT_EQ(head(), revision);
  EXPECT_TRUE(contentsOf(server.root()) == before);
}

// Two branches of one saved network, each edited through the branch edits route, merged through
// the hydraulic merge route.
class HydraulicMergeRoute : public BranchNetworkRoutes {
protected:
  // `plain` holds copies and not pointers, so a Fork can be returned and moved without tying the
  // junctions to the place of its network.
  struct Fork {
    std::string project;
    NetworkHydraulic network;
    std::vector<model::HydraulicNodeJunction> plain;
  };

  // A new project whose "main" holds a saved network and "feature" starts at the same revision.
  Fork freshFork(std::uint64_t seed) {
    Fork fork{makeProject(service()), importable(seed), {}};
    // save() and head() address `committed`, so it must name the new project before the next line;
    // otherwise the network would be saved in the project from the constructor.
    committed = fork.project;
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns a Fork.
    EXPECT_EQ(save(fork.network, head()).status, 201);
    for (const model::HydraulicNodeJunction* junction : plainJunctions(fork.network)) {
      fork.plain.push_back(*junction);
    }
    // Branched only after the save, so both branches share the saved network as their common base.
    service().createBranch(fork.project, "feature", "main");
    return fork;
  }
  // "main" and "feature" both change X0's elevation (main also its terrain elevation); "feature"
  // alone changes X1.
  Fork conflictingFork() {
    // Leaves exactly one field in dispute. X0's elevation is 11 on "main" and 22 on "feature",
    // while X0's terrain elevation and X1 change on one side only and can be merged without a
    // choice.
    Fork fork = freshFork(7);
    model::HydraulicNodeJunction mine = fork.plain[0];
    mine.elevation_m = 11.0;
    mine.terrain_elevation_m = 5.0;
    model::HydraulicNodeJunction theirs = fork.plain[0];
    theirs.elevation_m = 22.0;
    model::HydraulicNodeJunction other = fork.plain[1];
    other.elevation_m = 33.0;
    edit(fork, "main", {put(mine)});
    edit(fork, "feature", {put(theirs), put(other)});
    return fork;
  }
  // Like networkPath(), but with the branch as a parameter, which is needed to reach "feature".
  std::string networkOn(const Fork& fork, const std::string& branch, const std::string& rest) {
    return "/zofta/v1/projects/" + fork.project + "/branches/" + branch + "/networks/" +
           uuidText(fork.network.uuid).toStdString() + rest;
  }
  void edit(const Fork& fork, const std::string& branch, const QJsonArray& changes) {
    // The head is read anew for each edit, so several edits of one branch can follow each other
    // without tracking revisions.
    QJsonObject body = commitBody(service().head(fork.project, branch));
    body["changes"] = changes;
    const ApiReply reply = post(networkOn(fork, branch, "/edits"), body);
    EXPECT_EQ(reply.status, 200) << reply.text;
  }
  model::HydraulicNodeJunction junctionOnMain(const Fork& fork, const QUuid& uuid) {
    const ApiReply reply = get(networkOn(fork, "main", "/entities/" + uuidText(uuid).toStdString()));
    EXPECT_EQ(reply.status, 200) << reply.text;
    // A payload that does not decode gives a default junction, so the caller's comparison fails
    // instead of reading an empty optional.
    return ModelCodec<model::HydraulicNodeJunction>::decode(
               QByteArray::fromBase64(reply.body["payloadBase64"].toString().toLatin1()))
        .value_or(model::HydraulicNodeJunction{});
  }
  // Takes both heads as they are now. A body built before another edit or merge is stale
  // afterwards and has to be built again.
  QJsonObject mergeBody(const Fork& fork) {
    return {
        {"target", "main"},
        {"source", "feature"},
        {"expectedTargetHead", QString::fromStdString(service().head(fork.project, "main").toString())},
        {"expectedSourceHead", QString::fromStdString(service().head(fork.project, "feature").toString())},
        {"author", author()}};
  }
  ApiReply merge(const Fork& fork, const QJsonObject& body) {
    return post("/zofta/v1/projects/" + fork.project + "/hydraulic-merges", body);
  }
  // Reads the commit message from the stored revision, because the merge reply does not contain
  // it. The revision must exist, as the optional is dereferenced unchecked by design of this
  // helper.
  std::string messageOf(const Fork& fork, const RevisionId& revision) {
    const ProjectId id = *ProjectId::parse(fork.project);
    return service().withRepository(fork.project, [&](Repository& repository) {
      return decodeRevisionRecord(*repository.readRevision(id, revision)).commit.message;
    });
  }
  // Field and side are QJsonValue so that the refusal test can send a number as field or an
  // unknown side.
  static QJsonObject fieldChoice(const QUuid& entity, const QJsonValue& field, const QJsonValue& side) {
    return {{"entityUuid", uuidText(entity)}, {"field", field}, {"side", side}};
  }
  static QJsonObject objectChoice(const QUuid& entity, const QJsonValue& side) {
    return {{"entityUuid", uuidText(entity)}, {"side", side}};
  }
};

// Each case first merges without choices and must get the conflict, then repeats the merge with
// one choice and must get a commit. The table covers both kinds of choice, each taken from either
// side.
TEST_F(HydraulicMergeRoute, ConflictsAnswerWithTheResultAndChoicesSettleThem) {
  struct Case {
    const char* name;
    QJsonArray fields;
    QJsonArray objects;
    // Without a message the merge has to write its own, "Merge feature into main".
    std::optional<QString> message;
    double elevation;
    std::optional<double> terrain;  // nothing: the original's
  };
  // The choices name X0 of a particular fork, so the table is built again for each fork.
  const auto choicesFor = [](const QUuid& x0) {
    return std::vector<Case>{
        {"field from source", {fieldChoice(x0, "elevation_m", "source")}, {}, std::nullopt, 22.0, 5.0},
        {"field from target", {fieldChoice(x0, "elevation_m", "target")}, {}, "settled", 11.0, 5.0},
        {"object from source", {}, {objectChoice(x0, "source")}, std::nullopt, 22.0, std::nullopt},
        {"object from target", {}, {objectChoice(x0, "target")}, std::nullopt, 11.0, 5.0},
    };
  };
  // The bound is the length of the table above; a new case is run only if this number grows with
  // it.
  for (std::size_t i = 0; i < 4; ++i) {
    // Each case needs a new fork, since a settled merge leaves no conflict for the next one.
    const Fork fork = conflictingFork();
    const Case c = choicesFor(fork.plain[0].uuid)[i];
    SCOPED_TRACE(c.name);
    const RevisionId targetHead = service().head(fork.project, "main");
    const RevisionId sourceHead = service().head(fork.project, "feature");

    const std::map<std::string, std::string> before = contentsOf(server.root());
    // A conflict answers 409, but with the result object and not with an error message, so a
    // client can show what has to be chosen.
    const ApiReply unresolved = merge(fork, mergeBody(fork));
    ASSERT_EQ(unresolved.status, 409) << unresolved.text;
    EXPECT_EQ(unresolved.body["status"].toString(), "conflicts");
    EXPECT_EQ(unresolved.body["head"].toString().toStdString(), targetHead.toString());
    const QJsonArray conflicts = unresolved.body["conflicts"].toArray();
    // Only X0's elevation is reported. Its terrain elevation changed on "main" alone and X1 on
    // "feature" alone, so neither is a conflict.
    ASSERT_EQ(conflicts.size(), 1);
    EXPECT_EQ(conflicts[0].toObject()["uuid"].toString(), uuidText(fork.plain[0].uuid));
    EXPECT_EQ(conflicts[0].toObject()["reason"].toString(), "conflicting model fields: elevation_m");
    EXPECT_TRUE(contentsOf(server.root()) == before);

    QJsonObject body = mergeBody(fork);
    // One of the two lists is empty in each case, which the route has to accept.
    body["fieldChoices"] = c.fields;
    body["objectChoices"] = c.objects;
    if (c.message) {
      body["message"] = *c.message;
    }
    const ApiReply merged = merge(fork, body);
    ASSERT_EQ(merged.status, 200) << merged.text;
    const RevisionId after = service().head(fork.project, "main");
    EXPECT_NE(after, targetHead);
    // The base is taken from the first reply: the failed attempt moved no head, so both attempts
    // must find the same common revision.
    EXPECT_EQ(merged.text, compact({{"base", unresolved.body["base"]},
                                    {"conflicts", QJsonArray()},
                                    {"head", QString::fromStdString(after.toString())},
                                    {"sourceHead", QString::fromStdString(sourceHead.toString())},
                                    {"status", "merged"},
                                    {"targetBefore", QString::fromStdString(targetHead.toString())}}));
    EXPECT_EQ(messageOf(fork, after), c.message ? c.message->toStdString() : "Merge feature into main");
    // A merge moves only the target; the source branch keeps its head.
    EXPECT_EQ(service().head(fork.project, "feature"), sourceHead);
    const model::HydraulicNodeJunction x0 = junctionOnMain(fork, fork.plain[0].uuid);
    EXPECT_EQ(x0.elevation_m, c.elevation);
    // Shows how the two kinds of choice differ. Choosing the field from the source gives elevation
    // 22 but keeps the 5.0 that "main" set as terrain elevation. Choosing the object from the
    // source takes the whole junction, so the terrain elevation is the original one again.
    EXPECT_EQ(x0.terrain_elevation_m, c.terrain.value_or(fork.plain[0].terrain_elevation_m));
    // X1 was changed on "feature" alone and arrives in every case, even when X0 is settled for the
    // target.
    EXPECT_EQ(junctionOnMain(fork, fork.plain[1].uuid).elevation_m, 33.0);

    // Merging again finds nothing new.
    const ApiReply again = merge(fork, mergeBody(fork));
    // mergeBody() was called again and names the new head. The source is now part of the target's
    // history, so there is nothing to do and the head stays.
    EXPECT_EQ(again.status, 200) << again.text;
    EXPECT_EQ(again.body["status"].toString(), "up_to_date");
    EXPECT_EQ(service().head(fork.project, "main"), after);
  }
}

// Covers the two merges that need no choices, one after the other on the same fork: first only the
// source has moved, then both sides have.
TEST_F(HydraulicMergeRoute, CleanMergesAndFastForwards) {
  const Fork fork = freshFork(9);
  ASSERT_GE(fork.plain.size(), 3u);
  model::HydraulicNodeJunction first = fork.plain[0];
  first.elevation_m = 44.0;
  edit(fork, "feature", {put(first)});
  const RevisionId sourceHead = service().head(fork.project, "feature");
  const ApiReply forward = merge(fork, mergeBody(fork));
  ASSERT_EQ(forward.status, 200) << forward.text;
  // "main" has no commit since the fork, so its head moves to the source's head and no merge
  // revision is made.
  EXPECT_EQ(forward.body["status"].toString(), "fast_forward");
  EXPECT_EQ(service().head(fork.project, "main"), sourceHead);

  // Edits of different entities on both sides merge without choices.
  model::HydraulicNodeJunction second = fork.plain[1];
  // After the fast-forward both branches stand at the same revision, which is the base for the
  // second merge. The edits below make them part again.
  second.elevation_m = 55.0;
  model::HydraulicNodeJunction third = fork.plain[2];
  third.elevation_m = 66.0;
  edit(fork, "main", {put(second)});
  // A deletion on one side of an entity that the other side left alone is no conflict.
  edit(fork, "feature", {QJsonObject{{"uuid", uuidText(third.uuid)}, {"delete", true}}});
  const ApiReply merged = merge(fork, mergeBody(fork));
  ASSERT_EQ(merged.status, 200) << merged.text;
  EXPECT_EQ(merged.body["status"].toString(), "merged");
  // This value came with the fast-forward and must survive the second merge.
  EXPECT_EQ(junctionOnMain(fork, first.uuid).elevation_m, 44.0);
  EXPECT_EQ(junctionOnMain(fork, second.uuid).elevation_m, 55.0);
  EXPECT_EQ(get(networkOn(fork, "main", "/entities/" + uuidText(third.uuid).toStdString())).status, 404);
}

// Sends merges whose expected heads do not match and checks that neither branch nor the database
// changes. The message has to say which of the two heads is wrong.
TEST_F(HydraulicMergeRoute, MovedHeadsWriteNothing) {
  const Fork fork = conflictingFork();
  const RevisionId targetHead = service().head(fork.project, "main");
  const RevisionId sourceHead = service().head(fork.project, "feature");
  QJsonObject staleTarget = mergeBody(fork);
  QJsonObject staleSource = mergeBody(fork);
  // This line must come before the next, which overwrites the value it copies. Each body ends up
  // with the other branch's head in one place: a real revision, so it is refused as out of date
  // and not as malformed.
  staleSource["expectedSourceHead"] = staleTarget["expectedTargetHead"];
  staleTarget["expectedTargetHead"] = staleTarget["expectedSourceHead"];
  // The choice would settle the only conflict, so the 409 below can come only from the heads.
  staleTarget["objectChoices"] = QJsonArray{objectChoice(fork.plain[0].uuid, "source")};
  staleSource["objectChoices"] = staleTarget["objectChoices"];
  const std::map<std::string, std::string> before = contentsOf(server.root());
  const ApiReply target = merge(fork, staleTarget);
  EXPECT_EQ(target.status, 409) << target.text;
  EXPECT_EQ(target.message(), "target HEAD advanced before merge");
  const ApiReply source = merge(fork, staleSource);
  EXPECT_EQ(source.status, 409) << source.text;
  EXPECT_EQ(source.message(), "source HEAD advanced before merge");
  EXPECT_TRUE(contentsOf(server.root()) == before);
  EXPECT_EQ(service().head(fork.project, "main"), targetHead);
  EXPECT_EQ(service().head(fork.project, "feature"), sourceHead);
}

// Spoils one valid merge request in many ways. The fork does have a conflict, but each case must
// be refused for its own fault before the merge gets that far.
TEST_F(HydraulicMergeRoute, RefusedRequestsWriteNothing) {
  const Fork fork = conflictingFork();
  const QUuid x0 = fork.plain[0].uuid;
  const QJsonObject valid = mergeBody(fork);
  const auto with = [&](const char* key, const QJsonValue& value) {
    QJsonObject body = valid;
    body[key] = value;
    return body;
  };
  const auto without = [&](const char* key) {
    QJsonObject body = valid;
    body.remove(key);
    return body;
  };
  // Copies one choice with a new UUID each time, so the lists are long without running into the
  // check for duplicates.
  const auto repeated = [](const QJsonObject& choice, int count) {
    QJsonArray list;
    for (int i = 0; i < count; ++i) {
      QJsonObject copy = choice;
      copy["entityUuid"] = uuidText(model::createUuidV7());
      list.append(copy);
    }
    return list;
  };
  // 100 field choices and 29 object choices make 129, so the limit of 128 holds for both lists
  // together. `enough` has 28 object choices and lands exactly on it.
  QJsonObject tooMany = with("fieldChoices", repeated(fieldChoice(x0, "elevation_m", "source"), 100));
  tooMany["objectChoices"] = repeated(objectChoice(x0, "source"), 29);
  QJsonObject enough = tooMany;
  enough["objectChoices"] = repeated(objectChoice(x0, "source"), 28);
  // The target head is malformed too, and the expected message is about the branches, so their
  // names are compared before the heads are parsed.
  QJsonObject sameBranches = with("source", "main");
  sameBranches["expectedTargetHead"] = "not a revision";
  QJsonObject extraInChoice = fieldChoice(x0, "elevation_m", "source");
  extraInChoice["note"] = "x";
  // Each list is valid alone; they clash only because both name X0.
  QJsonObject bothWays = with("fieldChoices", QJsonArray{fieldChoice(x0, "elevation_m", "source")});
  bothWays["objectChoices"] = QJsonArray{objectChoice(x0, "source")};
  const std::string path = "/zofta/v1/projects/" + fork.project + "/hydraulic-merges";

  struct Case {
    const char* name;
    std::string path;
    QJsonObject body;
    int status;
    // Compared as a whole here, not as a prefix.
    std::string message;
  };
  // Cases about one choice carry just that choice, or two for the duplicates, so the count limit
  // plays no part in them.
  const std::vector<Case> cases = {
      {"project not a UUIDv7", "/zofta/v1/projects/nope/hydraulic-merges", valid, 400,
       "project ID must be a UUIDv7"},
      {"unknown key", path, with("strategy", "ours"), 400, "unknown JSON field"},
      {"no target", path, without("target"), 400, "missing or invalid string field"},
      {"same branches before heads", path, sameBranches, 400, "hydraulic merge requires different branches"},
      {"no author", path, without("author"), 400, "missing author object"},
      {"source head not a revision", path, with("expectedSourceHead", "x"), 400,
       "revision ID must be a valid UUIDv7"},
      {"field choices null", path, with("fieldChoices", QJsonValue::Null), 400,
       "fieldChoices must be an array"},
      {"object choices an object", path, with("objectChoices", QJsonObject()), 400,
       "objectChoices must be an array"},
      {"129 choices", path, tooMany, 400, "too many hydraulic resolution choices"},
      {"129 object choices", path, with("objectChoices", repeated(objectChoice(x0, "source"), 129)), 400,
       "too many hydraulic resolution choices"},
      {"field choice not an object", path, with("fieldChoices", QJsonArray{"x"}), 400,
       "field choice must be an object"},
      {"object choice not an object", path, with("objectChoices", QJsonArray{1}), 400,
       "object choice must be an object"},
      {"unknown key in a choice", path, with("fieldChoices", QJsonArray{extraInChoice}), 400,
       "unknown JSON field"},
      {"side ours", path, with("fieldChoices", QJsonArray{fieldChoice(x0, "elevation_m", "ours")}), 400,
       "merge side must be target or source"},
      {"object side missing", path,
       with("objectChoices", QJsonArray{QJsonObject{{"entityUuid", uuidText(x0)}}}), 400,
       "merge side must be target or source"},
      {"entity upper case", path,
       with("objectChoices",
            QJsonArray{QJsonObject{{"entityUuid", uuidText(x0).toUpper()}, {"side", "source"}}}),
       400, "invalid canonical UUID"},
      {"field not a string", path, with("fieldChoices", QJsonArray{fieldChoice(x0, 3, "source")}), 400,
       "missing or invalid string field"},
      {"empty field name", path, with("fieldChoices", QJsonArray{fieldChoice(x0, "", "source")}), 400,
       "merge choice needs a non-null UUID and field name"},
      {"nil entity", path, with("objectChoices", QJsonArray{objectChoice(QUuid(), "source")}), 400,
       "invalid canonical UUID"},
      {"field chosen twice", path,
       with("fieldChoices",
            QJsonArray{fieldChoice(x0, "elevation_m", "source"), fieldChoice(x0, "elevation_m", "target")}),
       400, "duplicate merge choice: elevation_m"},
      {"entity chosen twice", path,
       with("objectChoices", QJsonArray{objectChoice(x0, "source"), objectChoice(x0, "target")}), 400,
       "duplicate merge object choice"},
      {"entity chosen both ways", path, bothWays, 400, "cannot select both object and fields for one UUID"},
      {"unknown branch", path, with("source", "elsewhere"), 404, "branch not found"},
  };
  // Taken once for the whole table and the request after it, so a write by any of them fails the
  // last check.
  const std::map<std::string, std::string> before = contentsOf(server.root());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ApiReply reply = post(c.path, c.body);
    EXPECT_EQ(reply.status, c.status) << reply.text;
    EXPECT_EQ(reply.message(), c.message) << reply.text;
  }
  // 128 choices pass the route's count; the merge then refuses choices that settle nothing.
  const ApiReply counted = post(path, enough);
  // The choices name new UUIDs that are in no conflict, so getting this message shows that 128
  // passed the count and reached the merge itself.
  EXPECT_EQ(counted.message(), "merge contains unused or inapplicable field choices") << counted.text;
  EXPECT_TRUE(contentsOf(server.root()) == before);
}

}  // namespace
}  // namespace velto::zofta::http::test

// Edit-event saves over HTTP: seeded edit sequences on a stored network are journalled once each
// and read back as the edited network; a lost reply is recognised one generation on; every
// refusal leaves the draft's files as they were.

#include "network_draft_support.h"

#include <velto/model/model_codec.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace velto::zofta::http::test {
namespace {

using namespace std::chrono_literals;
using zofta::test::BatchKind;
using zofta::test::EditBatchGenerator;

std::vector<std::string> journalFrames(const DraftServer& db, const std::string& draft) {
  std::vector<std::string> frames;
  for (const QJsonValue& event :
       getJson(db.server, "/zofta/v1/working-copies/" + draft).body.value("events").toArray()) {
    frames.push_back(
        QByteArray::fromBase64(event.toObject().value("payloadBase64").toString().toLatin1()).toStdString());
  }
  return frames;
}

TEST(SaveEventsRouteTest, SeededEditSequencesAreJournalledOnceAndReadBack) {
  const BatchKind kinds[] = {BatchKind::Scalar,    BatchKind::Creations, BatchKind::Physical,
                             BatchKind::Deletions, BatchKind::Catalogue, BatchKind::Dependent,
                             BatchKind::Rewire,    BatchKind::Mixed};
  for (std::uint64_t seed : {51u, 52u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    NetworkDraft draft(seed, 30);
    EditBatchGenerator generator(seed * 7, draft.network);
    std::vector<std::string> sent;
    const int steps = 16 * velto::test::testRounds(1);
    for (int step = 0; step < steps; ++step) {
      SCOPED_TRACE("step " + std::to_string(step));
      const EventBatch batch = step % 5 == 4 ? draft.retitle(QStringLiteral("step %1").arg(step))
                                             : draft.batchOf(generator.make(kinds[step % std::size(kinds)]));
      if (batch.frames.empty()) {
        continue;
      }
      draft.accept(batch);
      if (HasFatalFailure()) {
        return;
      }
      sent.push_back(batch.frames.front().toStdString());
    }
    const std::optional<model::NetworkHydraulic> saved = draft.saved();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(zofta::test::canonicalImage(*saved), zofta::test::canonicalImage(draft.network));
    EXPECT_EQ(journalFrames(draft.db, draft.writer.draft), sent);
  }
}

TEST(SaveEventsRouteTest, ALostReplyIsRecognisedOneGenerationOn) {
  NetworkDraft draft(61, 5);
  EditBatchGenerator generator(62, draft.network);
  // A plain edit, a creation with membership and a root edit, each sent again after its save.
  const EventBatch batches[] = {draft.batchOf(generator.make(BatchKind::Scalar)),
                                draft.batchOf(generator.make(BatchKind::Creations)), draft.retitle("again")};
  for (const EventBatch& batch : batches) {
    ASSERT_FALSE(batch.frames.empty());
    const Writer before = draft.writer;
    const QJsonObject body = eventBody(before, batch);
    const std::string path = "/zofta/v1/working-copies/" + draft.writer.draft + "/save-events";
    const Answer first = postJson(draft.db.server, path, body);
    ASSERT_EQ(first.status, 200) << first.text;
    const auto files = contentsOf(draft.db.draftDirectory(draft.writer.draft));
    const Answer retried = postJson(draft.db.server, path, body);
    ASSERT_EQ(retried.status, 200) << retried.text;
    EXPECT_EQ(retried.body, first.body);
    EXPECT_EQ(contentsOf(draft.db.draftDirectory(draft.writer.draft)), files);
    draft.writer.generation += 1;
    zofta::test::applyBatch(draft.network, batch.applied);
    if (batch.title) {
      draft.network.title_line_1 = *batch.title;
    }
  }
  EXPECT_EQ(journalFrames(draft.db, draft.writer.draft).size(), 3u);
  // Two generations on, the first body is stale, with or without membership.
  const EventBatch next = draft.batchOf(generator.make(BatchKind::Scalar));
  draft.accept(next);
  for (const EventBatch& batch : {batches[0], batches[1]}) {
    Writer stale = draft.writer;
    stale.generation -= 2;
    const Answer answer =
        postJson(draft.db.server, "/zofta/v1/working-copies/" + draft.writer.draft + "/save-events",
                 eventBody(stale, batch));
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(messageOf(answer), "draft generation changed");
  }
  EXPECT_EQ(zofta::test::canonicalImage(*draft.saved()), zofta::test::canonicalImage(draft.network));
}

TEST(SaveEventsRouteTest, OnlyTheCurrentLeaseHolderSavesEvents) {
  HandClock clock;
  NetworkDraft draft(71, 0, clock.leaseClock());
  EditBatchGenerator generator(72, draft.network);
  const EventBatch batch = draft.batchOf(generator.make(BatchKind::Scalar));
  const std::string path = "/zofta/v1/working-copies/" + draft.writer.draft + "/save-events";
  const Writer holder = draft.writer;
  Writer otherSession = holder;
  otherSession.session = newId();
  const std::string renewed = draft.db.lease(holder.draft, holder.session, 60);
  Writer renewedHolder = holder;
  renewedHolder.token = renewed;
  Writer wrongGeneration = renewedHolder;
  wrongGeneration.generation = 5;
  const auto files = contentsOf(draft.db.draftDirectory(holder.draft));
  const std::pair<Writer, const char*> cases[] = {
      {otherSession, "stale draft writer lease"},
      {holder, "stale draft writer lease"},  // the token before the renewal
      {wrongGeneration, "draft generation changed"},
  };
  for (const auto& [writer, message] : cases) {
    const Answer answer = postJson(draft.db.server, path, eventBody(writer, batch));
    EXPECT_EQ(answer.status, 409) << message;
    EXPECT_EQ(messageOf(answer), message);
  }
  clock.advance(61s);
  EXPECT_EQ(messageOf(postJson(draft.db.server, path, eventBody(renewedHolder, batch))),
            "stale draft writer lease");
  EXPECT_EQ(contentsOf(draft.db.draftDirectory(holder.draft)), files);
}

// Builds refusals from one valid edit of a junction and one valid creation of a junction.
struct RefusalFixture {
  NetworkDraft draft{81, 0};
  model::HydraulicNodeJunction junction = draft.network.nodes_junctions.front();
  model::HydraulicNodeJunction changed = [this] {
    model::HydraulicNodeJunction j = junction;
    j.elevation_m += 1;
    return j;
  }();
  model::HydraulicNodeJunction created = [] {
    model::HydraulicNodeJunction j;
    j.id = QStringLiteral("N1");
    j.uuid = QUuid::fromString(QStringLiteral("0190a5b2-7c3d-4e4f-8a1b-000000000001"));
    return j;
  }();

  static QByteArray image(const model::HydraulicNodeJunction& j) {
    return model::ModelCodec<model::HydraulicNodeJunction>::encode(j);
  }
  model::ModelEntityEdit edit(std::optional<QByteArray> before, std::optional<QByteArray> after,
                              const QUuid& uuid, const char* type = "HydraulicNodeJunction") const {
    return {uuid, QString::fromLatin1(type), std::move(before), std::move(after)};
  }
  QJsonObject put(const QUuid& uuid, const QByteArray& payload, int kind = 1) const {
    return QJsonObject{{"uuid", QString::fromStdString(uuidText(uuid))},
                       {"kind", kind},
                       {"references", QJsonArray()},
                       {"payloadBase64", base64Of(payload)}};
  }
  QJsonObject remove(const QUuid& uuid) const {
    return QJsonObject{{"uuid", QString::fromStdString(uuidText(uuid))}, {"delete", true}};
  }
  QJsonObject member(const QUuid& uuid, QJsonValue inserted = true, QJsonValue collection = 9,
                     QJsonValue kind = 1) const {
    return QJsonObject{{"networkId", QString::fromStdString(uuidText(draft.network.uuid))},
                       {"entityId", QString::fromStdString(uuidText(uuid))},
                       {"kind", kind},
                       {"collectionIndex", collection},
                       {"inserted", inserted}};
  }
  QJsonObject body(const QJsonArray& events, const QJsonArray& changes,
                   const std::optional<QJsonArray>& membership = std::nullopt) const {
    QJsonObject object = draft.writer.fenced();
    object.insert("events", events);
    object.insert("changes", changes);
    if (membership) {
      object.insert("membership", *membership);
    }
    return object;
  }
  QString event(const QList<model::ModelEntityEdit>& edits) const { return base64Of(frameWith(edits)); }
  QJsonObject modify() const {
    return body({event({edit(image(junction), image(changed), junction.uuid)})},
                {put(junction.uuid, image(changed))});
  }
  QJsonObject create() const {
    return body({event({edit(std::nullopt, image(created), created.uuid)})},
                {put(created.uuid, image(created))}, QJsonArray{member(created.uuid)});
  }
};

TEST(SaveEventsRouteTest, RefusedBatchesLeaveTheDraftUnchanged) {
  RefusalFixture f;
  const QUuid j = f.junction.uuid;
  const QUuid c = f.created.uuid;
  const QByteArray rootImage = model::hydraulicRootImage(f.draft.network);
  model::NetworkHydraulic renamed = f.draft.network;
  renamed.title_line_1 = QStringLiteral("renamed");
  const auto rootEdit = f.edit(rootImage, model::hydraulicRootImage(renamed), f.draft.network.uuid,
                               model::kNetworkHydraulicRootEntityType);
  const QString modifyEvent = f.event({f.edit(f.image(f.junction), f.image(f.changed), j)});
  const auto with = withMember;
  QJsonArray manyEvents;
  QJsonArray manyMembers;
  for (int i = 0; i < 129; ++i) {
    manyEvents.append(modifyEvent);
    manyMembers.append(f.member(c));
  }
  model::HydraulicNodeJunction other = f.changed;
  other.elevation_m += 5;
  const QString padded = modifyEvent;
  QString unpadded = modifyEvent;
  while (unpadded.endsWith('=')) {
    unpadded.chop(1);
  }
  const std::vector<Refusal> cases = {
      {"unknown key", with(f.modify(), "extra", 1), 400, "unknown JSON field"},
      {"root record", with(f.modify(), "changes", QJsonArray{f.put(j, f.image(f.changed), 100)}), 400,
       "native hydraulic manifest/chunk writes are server-owned"},
      {"chunk record", with(f.modify(), "changes", QJsonArray{f.put(j, f.image(f.changed), 101)}), 400,
       "native hydraulic manifest/chunk writes are server-owned"},
      {"no events", with(f.modify(), "events", kAbsent), 400, "missing edit events array"},
      {"empty events", with(f.modify(), "events", QJsonArray()), 400,
       "event save requires 1..128 transactions"},
      {"129 events", with(f.modify(), "events", manyEvents), 400, "event save requires 1..128 transactions"},
      {"event not text", with(f.modify(), "events", QJsonArray{7}), 400, "edit event must be base64"},
      {"empty event", with(f.modify(), "events", QJsonArray{""}), 400, "invalid edit event base64 size"},
      {"trailing newline", with(f.modify(), "events", QJsonArray{padded + "\n"}), 400,
       "invalid edit event base64 encoding"},
      {"unpadded", with(f.modify(), "events", QJsonArray{unpadded}), 400,
       "invalid edit event base64 encoding"},
      {"not a frame", with(f.modify(), "events", QJsonArray{"AAAAAAAA"}), 400,
       "invalid MODEL edit transaction: Invalid edit transaction frame"},
      {"creation without membership", with(f.create(), "membership", kAbsent), 400,
       "missing membership for created or removed entity"},
      {"stale before image",
       f.body({f.event({f.edit(f.image(other), f.image(f.changed), j)})}, {f.put(j, f.image(f.changed))}),
       400, "MODEL event before-image differs from the saved draft"},
      {"creation of an existing entity",
       f.body({f.event({f.edit(std::nullopt, f.image(f.changed), j)})}, {f.put(j, f.image(f.changed))},
              QJsonArray{f.member(j)}),
       400, "MODEL event creates an entity that already exists"},
      {"candidate missing", f.body({modifyEvent}, {f.put(c, f.image(f.created))}), 400,
       "candidate record missing for an entity edited by MODEL events"},
      {"candidate differs", f.body({modifyEvent}, {f.put(j, f.image(other))}), 400,
       "candidate record differs from MODEL after-image"},
      {"candidate removes a modified entity", f.body({modifyEvent}, {f.remove(j)}), 400,
       "candidate record differs from MODEL after-image"},
      {"extra candidate", f.body({modifyEvent}, {f.put(j, f.image(f.changed)), f.put(c, f.image(f.created))}),
       400, "candidate contains a model change absent from MODEL events"},
      {"root edit beside another transaction",
       f.body({f.event({rootEdit}), modifyEvent}, {f.put(j, f.image(f.changed))}), 400,
       "only one reversible network-root edit is allowed in one event batch"},
      {"ordinary edit without records, one generation on",
       with(f.body({modifyEvent}, {}), "expectedGeneration", "1"), 400,
       "ordinary edit events require model records"},
      {"membership not an array", with(f.create(), "membership", QJsonObject()), 400,
       "membership must be an array"},
      {"empty membership", with(f.create(), "membership", QJsonArray()), 400,
       "membership requires 1..128 bounded operations"},
      {"129 members", with(f.create(), "membership", manyMembers), 400,
       "membership requires 1..128 bounded operations"},
      {"member not an object", with(f.create(), "membership", QJsonArray{1}), 400,
       "membership entry must be an object"},
      {"inserted as number", with(f.create(), "membership", QJsonArray{f.member(c, 1)}), 400,
       "invalid membership kind, collection or operation"},
      {"collection 18", with(f.create(), "membership", QJsonArray{f.member(c, true, 18)}), 400,
       "invalid membership kind or collection index"},
      {"kind 0", with(f.create(), "membership", QJsonArray{f.member(c, true, 9, 0)}), 400,
       "invalid membership kind or collection index"},
      {"kind 1.5", with(f.create(), "membership", QJsonArray{f.member(c, true, 9, 1.5)}), 400,
       "invalid membership kind or collection index"},
      {"member twice", with(f.create(), "membership", QJsonArray{f.member(c), f.member(c)}), 400,
       "duplicate membership entity in save"},
      {"member of another type", with(f.create(), "membership", QJsonArray{f.member(c, true, 10, 3)}), 400,
       "MODEL event does not describe requested membership type"},
      {"insertion of a modified entity",
       f.body({modifyEvent}, {f.put(j, f.image(f.changed))}, QJsonArray{f.member(j)}), 400,
       "membership insertion differs from MODEL after-image"},
      {"removal of a created entity", with(f.create(), "membership", QJsonArray{f.member(c, false)}), 400,
       "membership removal differs from MODEL before-image"},
      {"no session", with(f.modify(), "sessionId", kAbsent), 400, "missing or invalid string field"},
      {"generation as number", with(f.modify(), "expectedGeneration", 0), 400,
       "missing or invalid string field"},
      {"membership two generations behind", with(f.create(), "expectedGeneration", "7"), 409,
       "draft generation changed"},
  };
  const auto files = contentsOf(f.draft.db.draftDirectory(f.draft.writer.draft));
  const std::string path = "/zofta/v1/working-copies/" + f.draft.writer.draft + "/save-events";
  expectRefusals(f.draft.db.server, path, cases);
  EXPECT_EQ(messageOf(postJson(f.draft.db.server, "/zofta/v1/working-copies/../save-events", f.modify())),
            "invalid working-copy UUIDv7");
  EXPECT_EQ(contentsOf(f.draft.db.draftDirectory(f.draft.writer.draft)), files);

  // The fixtures themselves are valid.
  EXPECT_EQ(postJson(f.draft.db.server, path, f.modify()).status, 200);
}

}  // namespace
}  // namespace velto::zofta::http::test

namespace velto::zofta::http::test {
namespace {

// Two clients on one lease: save A at generation g is held inside its write until save B, which
// declares g + 1 and carries a network-root edit with garbage images, has reached the draft's
// lock. B is then checked against the draft A wrote, and refused in every round.
TEST(SaveEventsRouteTest, ASaveLandingInsideAnotherSaveIsStillChecked) {
  NetworkDraft draft(91, 4);
  EditBatchGenerator generator(92, draft.network);
  std::mutex mutex;
  std::condition_variable changed;
  bool aInside = false;
  bool bAtLock = false;
  bool holding = false;  // the current round's A is the save to hold
  draft.db.server.service().setEventSaveSeam([&](bool underLock) {
    std::unique_lock lock(mutex);
    if (underLock && holding) {
      holding = false;
      aInside = true;
      changed.notify_all();
      changed.wait_for(lock, 10s, [&] { return bAtLock; });
    } else if (!underLock && aInside) {
      bAtLock = true;
      changed.notify_all();
    }
  });
  const std::string path = "/zofta/v1/working-copies/" + draft.writer.draft + "/save-events";
  const QByteArray garbageFrame = frameWith(
      {model::ModelEntityEdit{draft.network.uuid, QString::fromLatin1(model::kNetworkHydraulicRootEntityType),
                              QByteArray("not a root image"), QByteArray("nor is this")}});
  const int rounds = 200;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const EventBatch a = draft.batchOf(generator.make(BatchKind::Scalar));
    ASSERT_FALSE(a.frames.empty());
    {
      std::lock_guard lock(mutex);
      aInside = bAtLock = false;
      holding = true;
    }
    Writer ahead = draft.writer;
    ahead.generation += 1;
    QJsonObject garbage = ahead.fenced();
    garbage.insert("events", QJsonArray{base64Of(garbageFrame)});
    garbage.insert("changes", QJsonArray());
    Answer b;
    std::thread second([&] {
      {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, 10s, [&] { return aInside; });
      }
      b = postJson(draft.db.server, path, garbage);
    });
    const Answer first = postJson(draft.db.server, path, eventBody(draft.writer, a));
    second.join();
    ASSERT_EQ(first.status, 200) << first.text;
    {
      std::lock_guard lock(mutex);
      ASSERT_TRUE(bAtLock) << "the second save never reached the draft's lock";
    }
    ASSERT_EQ(b.status, 409) << b.text;
    EXPECT_EQ(messageOf(b), "stale network-root MODEL before-image");
    draft.writer.generation += 1;
    zofta::test::applyBatch(draft.network, a.applied);
  }
  draft.db.server.service().setEventSaveSeam({});
  EXPECT_EQ(journalFrames(draft.db, draft.writer.draft).size(), std::size_t(rounds));
  const std::optional<model::NetworkHydraulic> saved = draft.saved();
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(zofta::test::canonicalImage(*saved), zofta::test::canonicalImage(draft.network));
}

}  // namespace
}  // namespace velto::zofta::http::test

namespace velto::zofta::http::test {
namespace {

// A record naming itself, or a record existing nowhere, could never be committed: the event save
// refuses it, naming the missing record, and the draft stays as it was.
TEST(SaveEventsRouteTest, AnEventSaveOfARecordWithABadReferenceIsRefused) {
  RefusalFixture f;
  QJsonObject record = f.put(f.junction.uuid, f.image(f.changed));
  record.insert("references", QJsonArray{QString::fromStdString(uuidText(f.junction.uuid))});
  const std::string missing = "0190a5b2-7c3d-7e4f-8a1b-00000000dead";
  QJsonObject dangling = f.put(f.junction.uuid, f.image(f.changed));
  dangling.insert("references", QJsonArray{QString::fromStdString(missing)});
  const std::string nowhere = "model record " + uuidText(f.junction.uuid) + " references " + missing +
                              ", which exists neither in this draft nor in its base revision";
  const auto files = contentsOf(f.draft.db.draftDirectory(f.draft.writer.draft));
  expectRefusals(
      f.draft.db.server, "/zofta/v1/working-copies/" + f.draft.writer.draft + "/save-events",
      {{"self reference", withMember(f.modify(), "changes", QJsonArray{record}), 400,
        "invalid model UUID reference"},
       {"missing target", withMember(f.modify(), "changes", QJsonArray{dangling}), 400, nowhere.c_str()}});
  EXPECT_EQ(contentsOf(f.draft.db.draftDirectory(f.draft.writer.draft)), files);
}

}  // namespace
}  // namespace velto::zofta::http::test

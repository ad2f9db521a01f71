// The History cursor of an unborn draft, which the client reads after every save and step, served
// from the journal the database keeps in memory (extended by each save, carried over each step)
// against a database that forgets everything before each request and proves the journal from
// the files. Both take the same seeded saves of every edit kind as the client sends them, undos,
// redos, jumps and files written by another program; after each step the replies, the cursor and the
// draft's files agree. The kept journal serves a field edit's save without a new proof, after an
// undo too, and is proven again when another process changes the draft.

#include "hydraulic_action_replay.h"
#include "network_draft_support.h"
#include "store_test_support.h"
#include "working_copy_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <random>

namespace velto::zofta::http::test {
namespace {

using zofta::test::BatchKind;
using zofta::test::EditBatchGenerator;

const std::string cursorCacheSession = "0190f5a7-3b2c-7d4e-8f01-00000000c0c5";

// One of the two databases: an unborn draft that imported `network` as its first save.
struct CursorTwin {
  CursorTwin(bool keepState, const model::NetworkHydraulic& network, const std::string& draftId)
      : keep(keepState), db(clock.leaseClock(), false) {
    writer.session = cursorCacheSession;
    db.createDraft(writer.session, draftId);
    writer.draft = draftId;
    writer.token = db.lease(draftId, writer.session, 120);
    writer.generation = service().workingCopyMeta(draftId).generation;
    writer.generation = service()
                            .saveWorkingCopyChanges(draftId, writer.session, writer.token, writer.generation,
                                                    hydraulic::fullDraftHydraulicNetworkChanges(network))
                            .generation;
  }
  ProjectService& service() { return db.server.service(); }
  std::string path(const std::string& rest) const {
    return "/zofta/v1/working-copies/" + writer.draft + rest;
  }
  void beforeRequest() {
    if (!keep) {
      working_copy::forgetCachedDrafts(service().root());
    }
  }
  Answer cursor() {
    beforeRequest();
    return getJson(db.server, path("/history/cursor"));
  }
  Answer save(const EventBatch& batch) {
    beforeRequest();
    Answer answer = postJson(db.server, path("/save-events"), eventBody(writer, batch));
    writer.generation = service().workingCopyMeta(writer.draft).generation;
    return answer;
  }
  Answer navigate(std::uint64_t position, const std::string& operation, const QUuid& network) {
    beforeRequest();
    QJsonObject body = writer.fenced();
    body.insert("operationId", QString::fromStdString(operation));
    body.insert("expectedHead", QJsonValue::Null);
    body.insert("actionPosition", QString::number(position));
    body.insert("networkId", QString::fromStdString(uuidText(network)));
    Answer answer = postJson(db.server, path("/history/navigate"), body);
    writer.generation = service().workingCopyMeta(writer.draft).generation;
    return answer;
  }
  // The draft's files as they are now.
  std::map<std::string, std::string> snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(db.draftDirectory(writer.draft))) {
      files[entry.path().filename().string()] = zofta::test::readFile(entry.path());
    }
    return files;
  }
  // Puts `files` back the way another program restoring a copy would: each file written anew
  // and renamed into place, the meta record last.
  void restore(const std::map<std::string, std::string>& files) {
    const std::filesystem::path directory = db.draftDirectory(writer.draft);
    const auto put = [&](const std::string& name, const std::string& bytes) {
      std::ofstream(directory / ".restored", std::ios::binary | std::ios::trunc) << bytes;
      std::filesystem::rename(directory / ".restored", directory / name);
    };
    for (const auto& [name, bytes] : files) {
      if (name != "meta") {
        put(name, bytes);
      }
    }
    put("meta", files.at("meta"));
    writer.generation = service().workingCopyMeta(writer.draft).generation;
  }
  // Saves `batch`, then, over the files as they were before it, reads the cursor and saves `other`
  // (which this database keeps its journal for); then the files of `batch`'s save come back, as
  // another program writing the draft would leave them: `batch`'s save at the generation the kept
  // journal names, in files this database did not write last.
  Answer saveOverAnotherWriter(const EventBatch& batch, const EventBatch& other) {
    const auto before = snapshot();
    const Answer saved = save(batch);
    const auto after = snapshot();
    restore(before);
    EXPECT_EQ(cursor().status, 200);
    EXPECT_EQ(save(other).status, 200);
    restore(after);
    return saved;
  }
  // The draft as its files hold it.
  WorkingCopyInfo onDisk() {
    std::optional<working_copy::StoredDraft> stored = working_copy::readDraftFromDisk(
        db.draftDirectory(writer.draft), working_copy::DraftLoad::Events, nullptr);
    EXPECT_TRUE(stored.has_value());
    return stored ? stored->info : WorkingCopyInfo{};
  }

  bool keep;
  HandClock clock;  // stopped: the lease outlives the sequence
  DraftServer db;
  Writer writer;
};

// What two databases answer alike: the status and the reply's body without the lease and the
// project's identity (the twins' fencing tokens and project ids differ).
QJsonObject comparableAnswer(const Answer& answer) {
  QJsonObject body = answer.body;
  for (const char* own : {"fencingToken", "projectId", "branchId"}) {
    body.remove(QLatin1String(own));
  }
  body.insert("status", answer.status);
  return body;
}

// The edit batch of `kind` over `network`, as the client derives it; empty when it changed nothing.
EventBatch batchOver(const model::NetworkHydraulic& network, EditBatchGenerator& generator, BatchKind kind) {
  EventBatch batch;
  const QByteArray frame = zofta::test::frameOf(network, generator.make(kind));
  if (!frame.isEmpty()) {
    batch.frames.push_back(frame);
    zofta::test::deriveFromFrame(frame, network.uuid, batch.changes, batch.intents, batch.applied);
  }
  return batch;
}

std::uint64_t cursorReferencePosition(const QJsonValue& reference) {
  return reference.toObject()["actionPosition"].toString().toULongLong();
}

// With `savesInARow`, some saves come two to five in a row with no read between (their hand-offs
// wait for the next reader), the database now and then losing its memory between two of them as
// a killed process does; the cursor read and an undo that follow are compared.
// Rows of saves hold 2 to `longestRow` saves.
void runCursorEquivalence(std::uint64_t seed, int steps, bool savesInARow = false, int longestRow = 5) {
  SCOPED_TRACE("seed " + std::to_string(seed));
  // Past one membership record of junctions (256), with room left in the second for creations.
  const model::NetworkHydraulic imported = zofta::test::seededNetwork(seed, 1, 260);
  const std::string draftId = newId();
  CursorTwin kept(true, imported, draftId);
  CursorTwin proved(false, imported, draftId);
  std::mt19937_64 random(seed);
  // states[p]: the network at journal position p; `at` the draft's position.
  std::vector<model::NetworkHydraulic> states{imported};
  std::size_t at = 0;
  int navigated = 0;
  const auto agree = [&](const Answer& a, const Answer& b) {
    EXPECT_EQ(comparableAnswer(a), comparableAnswer(b)) << a.text << "\n" << b.text;
  };
  const Answer opening = kept.cursor();
  agree(opening, proved.cursor());
  for (int i = 0; i < steps; ++i) {
    SCOPED_TRACE("step " + std::to_string(i));
    const Answer cursor = kept.cursor();
    ASSERT_EQ(cursor.status, 200) << cursor.text;
    agree(cursor, proved.cursor());
    // A second read on the same generation is answered from what the first one kept.
    agree(kept.cursor(), cursor);
    const unsigned roll = unsigned(random() % 100);
    const QJsonValue previous = cursor.body["previousAction"];
    const QJsonValue next = cursor.body["nextAction"];
    std::optional<std::uint64_t> target;
    if (roll < 20 && previous.isObject()) {
      target = cursorReferencePosition(previous);
    } else if (roll < 32 && next.isObject()) {
      target = cursorReferencePosition(next);
    } else if (roll < 38 && states.size() > 1) {
      target = random() % states.size();
    }
    if (target) {
      const std::string operation = newId();
      const Answer moved = kept.navigate(*target, operation, imported.uuid);
      agree(moved, proved.navigate(*target, operation, imported.uuid));
      if (moved.status == 200) {
        at = std::size_t(*target);
        ++navigated;
      }
    } else {
      // Mostly field edits, the client's commonest save; the other kinds now and then. (A deletion
      // of an imported entity leaves an unborn journal without steps: the sequence would end there.)
      static constexpr BatchKind kinds[] = {BatchKind::Scalar, BatchKind::Scalar,    BatchKind::Scalar,
                                            BatchKind::Scalar, BatchKind::Physical,  BatchKind::Catalogue,
                                            BatchKind::Rewire, BatchKind::Dependent, BatchKind::Creations};
      const BatchKind kind = kinds[random() % std::size(kinds)];
      EditBatchGenerator generator(random(), states[at]);
      const EventBatch batch = batchOver(states[at], generator, kind);
      if (batch.frames.empty()) {
        continue;
      }
      const auto accept = [&](const EventBatch& saved) {
        states.resize(at + 1);
        states.push_back(states[at]);
        zofta::test::applyBatch(states.back(), saved.applied);
        at = states.size() - 1;
      };
      bool accepted = false;
      if (savesInARow && roll < 60) {
        const int row = 2 + int(random() % std::uint64_t(longestRow - 1));
        bool killed = false;
        for (int save = 0; save < row; ++save) {
          SCOPED_TRACE("save in a row " + std::to_string(save));
          EventBatch next = batch;
          if (save > 0) {
            // Mostly field edits, whose hand-offs chain; a creation now and then breaks the chain.
            EditBatchGenerator rowGenerator(random(), states[at]);
            next = batchOver(states[at], rowGenerator,
                             random() % 6 == 0 ? BatchKind::Creations : BatchKind::Scalar);
            if (next.frames.empty()) {
              continue;
            }
            if (random() % 6 == 0) {
              // Killed between two saves: hand-offs unrun, kept journals and drafts gone.
              working_copy::forgetCachedDrafts(kept.service().root());
              killed = true;
            }
          }
          const Answer saved = kept.save(next);
          agree(saved, proved.save(next));
          if (saved.status == 200) {
            accept(next);
          }
        }
        SCOPED_TRACE(killed ? "killed in the row" : "not killed");
        const Answer after = kept.cursor();
        ASSERT_EQ(after.status, 200) << after.text;
        agree(after, proved.cursor());
        if (after.body["previousAction"].isObject()) {
          const std::uint64_t undo = cursorReferencePosition(after.body["previousAction"]);
          const std::string operation = newId();
          const Answer moved = kept.navigate(undo, operation, imported.uuid);
          agree(moved, proved.navigate(undo, operation, imported.uuid));
          if (moved.status == 200) {
            at = std::size_t(undo);
            ++navigated;
          }
        }
      } else if (roll >= 95) {
        // Files another program wrote: the kept journal of the other save must not answer.
        EditBatchGenerator otherGenerator(random(), states[at]);
        EventBatch other;
        while (other.frames.empty()) {
          other = batchOver(states[at], otherGenerator, BatchKind::Scalar);
        }
        const Answer saved = kept.saveOverAnotherWriter(batch, other);
        agree(saved, proved.saveOverAnotherWriter(batch, other));
        accepted = saved.status == 200;
      } else {
        const Answer saved = kept.save(batch);
        agree(saved, proved.save(batch));
        accepted = saved.status == 200;
      }
      if (accepted) {
        accept(batch);
      }
    }
    const WorkingCopyInfo keptDisk = kept.onDisk();
    const WorkingCopyInfo provedDisk = proved.onDisk();
    ASSERT_EQ(keptDisk.generation, provedDisk.generation);
    ASSERT_EQ(keptDisk.draftActionPosition, provedDisk.draftActionPosition);
    ASSERT_EQ(keptDisk.changes, provedDisk.changes);
    ASSERT_EQ(keptDisk.events, provedDisk.events);
    if (::testing::Test::HasFailure()) {
      return;
    }
  }
  // The sequence walked the journal, not only saved.
  EXPECT_GT(navigated, steps / 10);
}

TEST(HistoryCursorCache, KeptJournalAnswersWhatTheFullProofDoes) {
  for (std::uint64_t seed = 1; seed <= 3; ++seed) {
    runCursorEquivalence(seed, 90);
    if (HasFailure()) {
      return;
    }
  }
}

TEST(HistoryCursorCache, SavesInARowAnswerWhatTheFullProofDoes) {
  for (std::uint64_t seed = 21; seed <= 23; ++seed) {
    runCursorEquivalence(seed, 70, true);
    if (HasFailure()) {
      return;
    }
  }
}

// Rows longer than a few saves leave the cursor's undo target far from every plan kept before
// them: the plan is stepped over the row's frames, and the chained hand-offs take the journal
// before them over instead of copying it.
TEST(HistoryCursorCache, LongRowsOfSavesAnswerWhatTheFullProofDoes) {
  for (std::uint64_t seed = 31; seed <= 32; ++seed) {
    runCursorEquivalence(seed, 40, true, 24);
    if (HasFailure()) {
      return;
    }
  }
}

TEST(HistoryCursorCache, FieldEditSavesKeepTheJournalProvenAndOtherWritersDoNot) {
  const model::NetworkHydraulic imported = zofta::test::seededNetwork(7, 1, 50);
  CursorTwin twin(true, imported, newId());
  model::NetworkHydraulic network = imported;
  std::uint64_t batchSeed = 8;
  const auto saveOf = [&](BatchKind kind) {
    EventBatch batch;
    while (batch.frames.empty()) {
      EditBatchGenerator generator(batchSeed++, network);
      batch = batchOver(network, generator, kind);
    }
    return batch;
  };
  const auto accept = [&](const EventBatch& batch) {
    const Answer saved = twin.save(batch);
    EXPECT_EQ(saved.status, 200) << saved.text;
    zofta::test::applyBatch(network, batch.applied);
  };
  // The proofs from the files that the cursor's next read makes.
  const auto cursorProofs = [&] {
    const std::uint64_t before = hydraulic::journalProofsFromFiles();
    const Answer cursor = twin.cursor();
    EXPECT_EQ(cursor.status, 200) << cursor.text;
    EXPECT_TRUE(cursor.body["previousAction"].isObject()) << cursor.text;
    return hydraulic::journalProofsFromFiles() - before;
  };
  accept(saveOf(BatchKind::Scalar));
  EXPECT_EQ(cursorProofs(), 1u);  // the journal's first proof
  for (int i = 0; i < 3; ++i) {
    accept(saveOf(BatchKind::Scalar));
    EXPECT_EQ(cursorProofs(), 0u) << "field edit " << i;
  }
  // A creation changes the network's membership: its save leaves the proof to the next read.
  accept(saveOf(BatchKind::Creations));
  EXPECT_EQ(cursorProofs(), 1u);
  accept(saveOf(BatchKind::Scalar));
  EXPECT_EQ(cursorProofs(), 0u);
  // After an undo a save rewrites the journal: its prefix up to the cursor and the batch, which the
  // kept journal explains without a new proof whether the dropped action edited fields or created.
  for (const BatchKind dropped : {BatchKind::Scalar, BatchKind::Creations}) {
    SCOPED_TRACE(dropped == BatchKind::Scalar ? "field edit undone" : "creation undone");
    const model::NetworkHydraulic beforeDropped = network;
    accept(saveOf(dropped));
    cursorProofs();
    const Answer cursor = twin.cursor();
    ASSERT_TRUE(cursor.body["previousAction"].isObject()) << cursor.text;
    const Answer undone =
        twin.navigate(cursorReferencePosition(cursor.body["previousAction"]), newId(), imported.uuid);
    ASSERT_EQ(undone.status, 200) << undone.text;
    network = beforeDropped;
    const std::uint64_t events = twin.onDisk().eventCount;
    accept(saveOf(BatchKind::Scalar));
    EXPECT_EQ(twin.onDisk().eventCount, events) << "the save did not drop the undone action";
    EXPECT_EQ(cursorProofs(), 0u);
  }
  // Files another program wrote are not the ones the journal was kept for, even at the
  // generation it was kept for.
  const EventBatch foreign = saveOf(BatchKind::Scalar);
  const EventBatch mine = saveOf(BatchKind::Scalar);
  ASSERT_EQ(twin.saveOverAnotherWriter(foreign, mine).status, 200);
  zofta::test::applyBatch(network, foreign.applied);
  EXPECT_EQ(cursorProofs(), 1u);
  accept(saveOf(BatchKind::Scalar));
  EXPECT_EQ(cursorProofs(), 0u);
  // A save whose records its frames do not explain (the route refuses one, the database takes it
  // from a caller that checked nothing): no step is offered, kept journal or not.
  const EventBatch framed = saveOf(BatchKind::Scalar);
  std::vector<Bytes> frames;
  for (const QByteArray& frame : framed.frames) {
    frames.push_back(hydraulic::bytesFromQByteArray(frame));
  }
  std::vector<ModelChange> unexplained = framed.changes;
  ModelRecord& record = *unexplained.front().record;
  record.payload.back() ^= 1;
  twin.service().saveWorkingCopyTransactions(twin.writer.draft, twin.writer.session, twin.writer.token,
                                             twin.writer.generation, unexplained, frames, std::nullopt);
  const Answer refused = twin.cursor();
  ASSERT_EQ(refused.status, 200) << refused.text;
  EXPECT_TRUE(refused.body["previousAction"].isNull()) << refused.text;
}

// A field edit's save replies before its journal hand-off has run, and the cursor read that
// follows runs that hand-off (held here) instead of proving the journal from the files.
TEST(HistoryCursorCache, TheSaveRepliesBeforeItsHandOffAndTheCursorWaitsForIt) {
  const model::NetworkHydraulic imported = zofta::test::seededNetwork(13, 1, 50);
  CursorTwin twin(true, imported, newId());
  model::NetworkHydraulic network = imported;
  std::uint64_t batchSeed = 20;
  const auto fieldEdit = [&] {
    EventBatch batch;
    while (batch.frames.empty()) {
      EditBatchGenerator generator(batchSeed++, network);
      batch = batchOver(network, generator, BatchKind::Scalar);
    }
    return batch;
  };
  EventBatch first = fieldEdit();
  ASSERT_EQ(twin.save(first).status, 200);
  zofta::test::applyBatch(network, first.applied);
  ASSERT_EQ(twin.cursor().status, 200);  // the journal's first proof, kept
  for (int round = 0; round < 3; ++round) {
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> handedOff{false};
    hydraulic::setJournalHandOffSeam([released, &handedOff] {
      // Held until the test lets it go; a save that waited for it would stall here, then fail below.
      released.wait_for(std::chrono::seconds(20));
      handedOff = true;
    });
    const EventBatch batch = fieldEdit();
    const Answer saved = twin.save(batch);
    hydraulic::setJournalHandOffSeam({});
    ASSERT_EQ(saved.status, 200) << saved.text;
    zofta::test::applyBatch(network, batch.applied);
    EXPECT_FALSE(handedOff) << "the save waited for its hand-off, round " << round;
    const std::uint64_t proofs = hydraulic::journalProofsFromFiles();
    std::future<Answer> cursor = std::async(std::launch::async, [&] { return twin.cursor(); });
    // A cursor that did not wait would prove the journal from the files while the hand-off is held.
    EXPECT_EQ(cursor.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout) << round;
    release.set_value();
    const Answer answer = cursor.get();
    ASSERT_EQ(answer.status, 200) << answer.text;
    EXPECT_TRUE(answer.body["previousAction"].isObject()) << answer.text;
    EXPECT_TRUE(handedOff);
    EXPECT_EQ(hydraulic::journalProofsFromFiles() - proofs, 0u) << "round " << round;
  }
}

// Saves in a row: each save's journal hand-off waits for the next read, which runs them in order
// and answers as the full proof does without proving the journal from the files; a row longer
// than the hand-offs chain is left to a proof. Neither dropping the kept drafts nor closing the
// database runs a hand-off left pending; a read after a save runs it once.
TEST(HistoryCursorCache, SavesInARowLeaveTheJournalToTheNextReadAndNoCloseRunsAHandOff) {
  const model::NetworkHydraulic imported = zofta::test::seededNetwork(17, 1, 50);
  const std::string draftId = newId();
  std::atomic<int> handOffs{0};
  hydraulic::setJournalHandOffSeam([&handOffs] { ++handOffs; });
  struct ClearHandOffSeam {
    ~ClearHandOffSeam() { hydraulic::setJournalHandOffSeam({}); }
  } clearSeam;
  model::NetworkHydraulic network = imported;
  std::uint64_t batchSeed = 30;
  int ran = 1;  // hand-offs run so far
  const auto fieldEdit = [&] {
    EventBatch batch;
    while (batch.frames.empty()) {
      EditBatchGenerator generator(batchSeed++, network);
      batch = batchOver(network, generator, BatchKind::Scalar);
    }
    zofta::test::applyBatch(network, batch.applied);
    return batch;
  };
  {
    CursorTwin kept(true, imported, draftId);
    CursorTwin proved(false, imported, draftId);
    const EventBatch first = fieldEdit();
    ASSERT_EQ(kept.save(first).status, 200);
    ASSERT_EQ(proved.save(first).status, 200);
    ASSERT_EQ(kept.cursor().status, 200);  // the journal's first proof, kept
    const EventBatch single = fieldEdit();
    ASSERT_EQ(kept.save(single).status, 200);
    ASSERT_EQ(proved.save(single).status, 200);
    EXPECT_EQ(handOffs, 0) << "the save ran its own hand-off";
    std::uint64_t proofs = hydraulic::journalProofsFromFiles();
    ASSERT_EQ(kept.cursor().status, 200);
    EXPECT_EQ(handOffs, 1) << "the read after the save did not run its hand-off";
    EXPECT_EQ(hydraulic::journalProofsFromFiles() - proofs, 0u);
    // Rows of 2 and 3 saves run their hand-offs at the read; one of 40 is proven from the files.
    for (const int row : {2, 3, 40}) {
      for (int save = 0; save < row; ++save) {
        const EventBatch batch = fieldEdit();
        ASSERT_EQ(kept.save(batch).status, 200);
        ASSERT_EQ(proved.save(batch).status, 200);
      }
      EXPECT_EQ(handOffs, ran) << "a save in a row of " << row << " ran a hand-off";
      proofs = hydraulic::journalProofsFromFiles();
      const Answer answer = kept.cursor();
      ASSERT_EQ(answer.status, 200) << answer.text;
      const bool chained = row < 10;
      EXPECT_EQ(hydraulic::journalProofsFromFiles() - proofs, chained ? 0u : 1u) << "row of " << row;
      EXPECT_TRUE(answer.body["previousAction"].isObject()) << answer.text;
      EXPECT_EQ(comparableAnswer(answer), comparableAnswer(proved.cursor())) << "row of " << row;
      if (chained) {
        ran += row;
        EXPECT_EQ(handOffs, ran) << "row of " << row;
      }
      ran = handOffs;
    }
    ASSERT_EQ(kept.save(fieldEdit()).status, 200);
    ASSERT_EQ(kept.save(fieldEdit()).status, 200);
    working_copy::forgetCachedDrafts(kept.service().root());
    EXPECT_EQ(handOffs, ran) << "dropping the kept drafts ran a pending hand-off";
    ASSERT_EQ(kept.cursor().status, 200);
    ASSERT_EQ(kept.save(fieldEdit()).status, 200);
  }
  EXPECT_EQ(handOffs, ran) << "closing the database ran a pending hand-off";
}

// A walk down the journal, undo after undo, keeps the states of the steps around the cursor, not
// a whole network for every position it passed.
TEST(HistoryCursorCache, AWalkDownTheJournalKeepsOnlyTheStatesAroundTheCursor) {
  const model::NetworkHydraulic imported = zofta::test::seededNetwork(11, 1, 50);
  CursorTwin twin(true, imported, newId());
  model::NetworkHydraulic network = imported;
  for (std::uint64_t seed = 40; seed < 56; ++seed) {
    EditBatchGenerator generator(seed, network);
    const EventBatch batch = batchOver(network, generator, BatchKind::Scalar);
    if (batch.frames.empty()) {
      continue;
    }
    ASSERT_EQ(twin.save(batch).status, 200);
    zofta::test::applyBatch(network, batch.applied);
  }
  int undone = 0;
  for (; undone < 12; ++undone) {
    const Answer cursor = twin.cursor();
    ASSERT_EQ(cursor.status, 200) << cursor.text;
    const QJsonValue previous = cursor.body["previousAction"];
    if (!previous.isObject()) {
      break;
    }
    const Answer moved = twin.navigate(cursorReferencePosition(previous), newId(), imported.uuid);
    ASSERT_EQ(moved.status, 200) << moved.text;
    EXPECT_LE(hydraulic::keptJournalStates(), 6u) << "after undo " << undone;
  }
  EXPECT_GE(undone, 10);
}

}  // namespace
}  // namespace velto::zofta::http::test

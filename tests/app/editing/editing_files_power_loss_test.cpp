// The edit queue and the History and Commit intents on a disk that loses power: at every mutating
// file call of a short workload the power goes, the disk keeps what it could (a prefix of the
// directory changes; of each file's unflushed writes a prefix, a subset, or a prefix and part of
// the next), and the files reopen showing the state after the steps that reported success, or
// after the interrupted one too. A write not yet flushed is dropped or torn and never read; the
// queue goes on taking edits after it.

#include <velto/app/editing/personal_commit_intent_store.h>
#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/editing/personal_history_navigation_intent_store.h>

#include "editing_test_support.h"
#include "power_loss_backend.h"

#include <velto/model/uuid.h>
#include <velto/store/zofta_sys.h>

#include <QDir>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using velto::app::PersonalCommitIntent;
using velto::app::PersonalCommitIntentStore;
using velto::app::PersonalEditQueue;
using velto::app::PersonalHistoryNavigationIntent;
using velto::app::PersonalHistoryNavigationIntentStore;
using velto::model::createUuidV7;
using velto::zofta::test::PowerLossBackend;

QString powerCutId() {
  return createUuidV7().toString(QUuid::WithoutBraces);
}

using PowerCutSteps = std::vector<std::function<bool()>>;

// One workload: `start` lays down its durable starting point on the real disk below `root` and
// returns the steps that follow (holding whatever they work on); `state` reopens the files after
// the cut and says what they show. `states[i]` is what shows after the first i steps.
struct PowerCutWorkload {
  std::function<PowerCutSteps(const QString& root)> start;
  std::function<QString(const QString& root)> state;
  QStringList states;
};

// Runs the steps until the first that fails; how many succeeded.
int powerCutCompleted(PowerLossBackend& backend, const PowerCutSteps& steps) {
  velto::zofta::sys::Backend* previous = velto::zofta::sys::installBackend(&backend);
  int completed = 0;
  while (completed < int(steps.size()) && steps[std::size_t(completed)]())
    ++completed;
  velto::zofta::sys::installBackend(previous == &velto::zofta::sys::posixBackend() ? nullptr : previous);
  return completed;
}

void expectEveryPowerCutRecovers(const PowerCutWorkload& workload) {
  // The calls of one whole run, with the power on throughout.
  std::uint64_t calls = 0;
  {
    QTemporaryDir dir;
    const QString root = dir.filePath("root");
    ASSERT_TRUE(QDir().mkpath(root));
    PowerLossBackend backend(root.toStdString(), dir.filePath("shadow").toStdString());
    PowerCutSteps steps = workload.start(root);
    ASSERT_EQ(powerCutCompleted(backend, steps), int(steps.size()));
    steps.clear();
    calls = backend.mutatingCalls();
    EXPECT_EQ(workload.state(root), workload.states.last());
  }
  ASSERT_GT(calls, 0u);
  std::mt19937 random(0x9E11);
  for (std::uint64_t cut = 1; cut <= calls; ++cut) {
    for (const PowerLossBackend::Loss loss :
         {PowerLossBackend::Loss::Prefix, PowerLossBackend::Loss::Subset, PowerLossBackend::Loss::TornLast}) {
      SCOPED_TRACE("power cut at call " + std::to_string(cut) + " of " + std::to_string(calls) + ", loss " +
                   std::to_string(int(loss)));
      QTemporaryDir dir;
      const QString root = dir.filePath("root");
      ASSERT_TRUE(QDir().mkpath(root));
      PowerLossBackend backend(root.toStdString(), dir.filePath("shadow").toStdString());
      backend.cutPowerAt(cut);
      PowerCutSteps steps = workload.start(root);
      const int completed = powerCutCompleted(backend, steps);
      EXPECT_TRUE(backend.powerIsOff());
      steps.clear();  // every descriptor and lock closed before the disk loses what it loses
      backend.losePower(loss, random);
      const QString shown = workload.state(root);
      // The interrupted step may have taken effect or not.
      const QStringList allowed = workload.states.mid(completed, 2);
      EXPECT_TRUE(allowed.contains(shown)) << "after " << completed << " steps: " << shown.toStdString()
                                           << "; allowed: " << allowed.join(" or ").toStdString();
      if (::testing::Test::HasFailure())
        return;
    }
  }
}

struct QueueIdentity {
  QUuid repository = createUuidV7();
  QUuid draft = createUuidV7();
};

TEST(EditingFilesPowerLoss, TheEditQueueReopensWithWhatItConfirmedAndGoesOn) {
  const QueueIdentity scope;
  // Frames by name: A and B are queued before the power may go; C and D after.
  std::map<QByteArray, QString> names;
  QList<QByteArray> frames;
  for (const char* name : {"A", "B", "C", "D", "E"}) {
    frames.append(velto::test::junctionCreationFrame(createUuidV7()));
    names[frames.last()] = QString::fromLatin1(name);
  }
  PowerCutWorkload workload;
  workload.start = [&](const QString& root) {
    auto queue = std::make_shared<PersonalEditQueue>();
    EXPECT_TRUE(queue->open(root, scope.repository, scope.draft));
    EXPECT_TRUE(queue->append(frames[0]) && queue->append(frames[1]));
    const QUuid first = queue->pending().first().transactionId;
    return PowerCutSteps{
        [queue, &frames] { return queue->append(frames[2]); },
        [queue, first] { return queue->acknowledgePersisted(first); },
        [queue, &frames] { return queue->append(frames[3]); },
    };
  };
  workload.state = [&](const QString& root) {
    PersonalEditQueue queue;
    QString error;
    if (!queue.open(root, scope.repository, scope.draft, &error))
      return QStringLiteral("refused: ") + error;
    QStringList shown;
    for (const PersonalEditQueue::Entry& entry : queue.pending())
      shown.append(names.count(entry.frame) ? names[entry.frame] : QStringLiteral("?"));
    // The next edit is taken after everything left, the oldest still acknowledged first.
    const QList<PersonalEditQueue::Entry> before = queue.pending();
    if (!queue.append(frames[4], &error) || queue.pending().last().sequence <= before.last().sequence ||
        !queue.acknowledgePersisted(before.first().transactionId, &error))
      return shown.join(',') + QStringLiteral(" then refused: ") + error;
    return shown.join(',');
  };
  workload.states = {"A,B", "A,B,C", "B,C", "B,C,D"};
  expectEveryPowerCutRecovers(workload);
}

PersonalHistoryNavigationIntent historyIntentForPowerCut() {
  PersonalHistoryNavigationIntent intent;
  intent.repositoryId = powerCutId();
  intent.draftId = powerCutId();
  intent.projectId = powerCutId();
  intent.sessionId = powerCutId();
  intent.operationId = powerCutId();
  intent.sourceGeneration = "4";
  intent.sourceCursor = QJsonObject{{"actionPosition", "3"}, {"journalCount", "5"}};
  intent.targetCoordinate =
      QJsonObject{{"selectionKind", "draft"}, {"actionPosition", "2"}, {"revisionId", QJsonValue()}};
  intent.networkId = createUuidV7().toString(QUuid::WithoutBraces);
  intent.sourceNetworkSha256 = QString(64, QLatin1Char('c'));
  intent.journalCount = 40;
  return intent;
}

TEST(EditingFilesPowerLoss, AHistoryIntentIsWholeOrAbsent) {
  const PersonalHistoryNavigationIntent intent = historyIntentForPowerCut();
  PowerCutWorkload workload;
  workload.start = [&](const QString& root) {
    auto store = std::make_shared<PersonalHistoryNavigationIntentStore>(root);
    return PowerCutSteps{
        [store, &intent] { return store->create(intent); },
        [store, &intent] { return store->clear(intent.repositoryId, intent.draftId, intent.operationId); },
    };
  };
  workload.state = [&](const QString& root) {
    PersonalHistoryNavigationIntent read;
    QString error;
    switch (
        PersonalHistoryNavigationIntentStore(root).read(intent.repositoryId, intent.draftId, read, &error)) {
      case PersonalHistoryNavigationIntentStore::ReadResult::Absent:
        return QStringLiteral("absent");
      case PersonalHistoryNavigationIntentStore::ReadResult::Present:
        return read.operationId == intent.operationId && read.journalCount == intent.journalCount
                   ? QStringLiteral("written")
                   : QStringLiteral("another");
      case PersonalHistoryNavigationIntentStore::ReadResult::Failed:
        break;
    }
    return QStringLiteral("unreadable: ") + error;
  };
  workload.states = {"absent", "written", "absent"};
  expectEveryPowerCutRecovers(workload);

  // A removal left to a later flush may come back in a power cut until that flush returned, and
  // never after it (another draft's intent written next gives the power a later call to go at).
  PersonalHistoryNavigationIntent other = historyIntentForPowerCut();
  other.repositoryId = intent.repositoryId;
  workload.start = [&](const QString& root) {
    auto store = std::make_shared<PersonalHistoryNavigationIntentStore>(root);
    return PowerCutSteps{
        [store, &intent] { return store->create(intent); },
        [store, &intent] {
          return store->clear(intent.repositoryId, intent.draftId, intent.operationId, nullptr, {}, false);
        },
        [store, &intent] { return store->flushRemoval(intent.repositoryId, intent.draftId); },
        [store, &other] { return store->create(other); },
    };
  };
  workload.states = {"absent", "written", "written", "absent", "absent"};
  expectEveryPowerCutRecovers(workload);
}

// A pending Commit intent of a branch of its own.
PersonalCommitIntent pendingIntent() {
  PersonalCommitIntent intent;
  intent.repositoryId = powerCutId();
  intent.projectId = powerCutId();
  intent.branchId = powerCutId();
  intent.endpoint = QStringLiteral("http://127.0.0.1:8123/zofta/v1");
  intent.operationId = powerCutId();
  intent.body = QJsonObject{
      {"operationId", intent.operationId},
      {"draftId", powerCutId()},
      {"sessionId", powerCutId()},
      {"fencingToken", powerCutId()},
      {"expectedGeneration", "12"},
      {"expectedHead", powerCutId()},
      {"author", QJsonObject{{"id", powerCutId()}, {"name", "engineer"}}},
      {"message", "Pumps resized"},
  };
  intent.state = QStringLiteral("pending");
  return intent;
}

TEST(EditingFilesPowerLoss, ACommitIntentShowsOneOfItsStatesWhole) {
  const PersonalCommitIntent intent = pendingIntent();
  const QString revision = powerCutId();
  PowerCutWorkload workload;
  workload.start = [&](const QString& root) {
    auto store = std::make_shared<PersonalCommitIntentStore>(root);
    return PowerCutSteps{
        [store, &intent] {
          QString error;
          const bool created = store->create(intent, &error);
          EXPECT_TRUE(created || error.contains("Cannot")) << error.toStdString();
          return created;
        },
        [store, &intent, &revision] {
          return store->resolve(intent, QStringLiteral("succeeded"), revision, QString());
        },
        [store, &intent, &revision] {
          PersonalCommitIntent resolved = intent;
          resolved.state = QStringLiteral("succeeded");
          resolved.revision = revision;
          return store->acknowledge(resolved);
        },
    };
  };
  workload.state = [&](const QString& root) {
    PersonalCommitIntent read;
    QString error;
    switch (PersonalCommitIntentStore(root).read(intent.repositoryId, intent.projectId, intent.branchId, read,
                                                 &error)) {
      case PersonalCommitIntentStore::ReadResult::Absent:
        return QStringLiteral("absent");
      case PersonalCommitIntentStore::ReadResult::Present:
        return read.operationId != intent.operationId ? QStringLiteral("another")
                                                      : read.state + read.revision;
      case PersonalCommitIntentStore::ReadResult::Failed:
        break;
    }
    return QStringLiteral("unreadable: ") + error;
  };
  workload.states = {"absent", "pending", "succeeded" + revision, "absent"};
  expectEveryPowerCutRecovers(workload);
}

// A disk with no room left: every write is refused for want of it.
class NoRoomLeft final : public velto::zofta::sys::ForwardingBackend {
public:
  std::int64_t write(int, const void*, std::uint64_t) override {
    errno = ENOSPC;
    return -1;
  }
};

// An edit and a Commit intent refused for a full disk say so and what to do, and leave what was
// there; with room again both are taken.
TEST(EditingFilesPowerLoss, AFullDiskRefusesAnEditAndACommitIntentSayingSo) {
  QTemporaryDir dir;
  const QueueIdentity scope;
  PersonalEditQueue queue;
  ASSERT_TRUE(queue.open(dir.filePath("queue"), scope.repository, scope.draft));
  ASSERT_TRUE(queue.append(velto::test::junctionCreationFrame(createUuidV7())));
  const PersonalCommitIntentStore store(dir.filePath("intents"));
  const PersonalCommitIntent intent = pendingIntent();
  const QByteArray edit = velto::test::junctionCreationFrame(createUuidV7());
  NoRoomLeft full;
  velto::zofta::sys::Backend* previous = velto::zofta::sys::installBackend(&full);
  QString queueError;
  QString intentError;
  const bool appended = queue.append(edit, &queueError);
  const bool created = store.create(intent, &intentError);
  velto::zofta::sys::installBackend(previous == &velto::zofta::sys::posixBackend() ? nullptr : previous);
  EXPECT_FALSE(appended);
  EXPECT_EQ(queueError,
            "the disk is full. Free some space on it, then close the blocked draft and open it again; the "
            "edits saved before this one are kept");
  EXPECT_FALSE(created);
  EXPECT_EQ(intentError,
            "the disk of this computer is full. Free some space on it, then commit again; the "
            "draft is kept");
  EXPECT_EQ(queue.pending().size(), 1);
  PersonalCommitIntent read;
  EXPECT_EQ(store.read(intent.repositoryId, intent.projectId, intent.branchId, read),
            PersonalCommitIntentStore::ReadResult::Absent);

  EXPECT_TRUE(queue.append(edit));
  EXPECT_TRUE(store.create(intent));
}

}  // namespace

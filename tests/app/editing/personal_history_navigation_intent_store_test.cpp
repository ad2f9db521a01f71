// The durable History navigation intent: round trips with the network's fingerprint and the
// journal's length, still reads a first-version file with its network and journal, refuses
// whatever is not canonical or not its own, and is never seen torn after a SIGKILL.

#include <velto/app/editing/hydraulic_history_delta.h>
#include <velto/app/editing/personal_history_navigation_intent_store.h>
#include <velto/model/model_codec.h>
#include <velto/model/uuid.h>

#include "editing_test_support.h"
#include "kill_harness.h"
#include "test_paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <functional>
#include <random>
#include <string>

namespace {

using namespace velto::model;
using velto::app::HydraulicHistoryDelta;
using velto::app::PersonalHistoryNavigationIntent;
using velto::app::PersonalHistoryNavigationIntentStore;
using Result = PersonalHistoryNavigationIntentStore::ReadResult;

// Lower-case and without braces, the form the store accepts. The refusal cases below derive their
// bad ids from it with toUpper().
QString newId() {
  return createUuidV7().toString(QUuid::WithoutBraces);
}

// Builds an intent that passes isValid(). Each call draws fresh ids, so two samples never share a
// stored file unless a test copies repositoryId and draftId across. baseRevision stays unset and
// is expected to read back as an empty string.
PersonalHistoryNavigationIntent sampleIntent(qsizetype journalCount = 1) {
  PersonalHistoryNavigationIntent intent;
  intent.repositoryId = newId();
  intent.draftId = newId();
  intent.projectId = newId();
  intent.sessionId = newId();
  intent.operationId = newId();
  intent.sourceGeneration = "0";
  // Positions and counts travel as decimal strings, not JSON numbers, which is why spellings such
  // as "01" can be told apart from "1" and refused.
  intent.sourceCursor = QJsonObject{{"actionPosition", "3"}, {"journalCount", "5"}};
  // A draft coordinate has no revision but must still say so: revisionId is an explicit null, and
  // removing the member makes the intent invalid.
  intent.targetCoordinate =
      QJsonObject{{"selectionKind", "draft"}, {"actionPosition", "2"}, {"revisionId", QJsonValue()}};
  // Only the uuid is set, so a test can rebuild this same network later from networkId alone and
  // arrive at the same digest.
  NetworkHydraulic network;
  network.uuid = createUuidV7();
  intent.networkId = network.uuid.toString(QUuid::WithoutBraces);
  intent.sourceNetworkSha256 = HydraulicHistoryDelta::digest(network);
  intent.journalCount = journalCount;
  return intent;
}

// A first-version payload: the source network itself rather than its fingerprint, and one frame
// per journal event rather than their number.
void makeFirstVersion(QJsonObject& payload, const QString& networkId) {
  // Rebuilds the network the way sampleIntent() does. Passing a networkId other than the payload's
  // own yields a well-formed snapshot of a different network, which one of the damage cases relies
  // on.
  NetworkHydraulic network;
  network.uuid = QUuid::fromString(networkId);
  const QByteArray image = ModelCodec<NetworkHydraulic>::encode(network);
  payload["version"] = 1;
  payload["sourceNetworkBase64"] = QString::fromLatin1(image.toBase64());
  // The digest covers the raw encoded image, not its base64 text.
  payload["sourceSha256"] =
      QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex());
  QJsonArray journal;
  const QString frame = QString::fromLatin1(velto::test::junctionsCreationFrame(2, "J").toBase64());
  // take() reads the count and removes the member in one step, so the payload ends up with frames
  // instead of a length. It runs once, in the loop's initialiser: a stored "3" gives three copies
  // of the frame and no journalCount.
  for (int i = payload.take("journalCount").toString().toInt(); i > 0; --i) {
    journal.append(frame);
  }
  payload["journalEvents"] = journal;
}

// Rewrites the stored file's payload and signs it again, as a careless writer would.
void rewritePayload(const QString& path, const std::function<void(QJsonObject&)>& change,
                    bool resign = true) {
  // The ASSERT macros return from this helper only, not from the calling test. The same QFile is
  // closed and opened again for writing, and its destructor flushes it, so the new content is in
  // place when the helper returns.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QJsonObject envelope = QJsonDocument::fromJson(file.readAll()).object();
  file.close();
  QJsonObject payload = envelope.value("payload").toObject();
  change(payload);
  envelope["payload"] = payload;
  // With resign false the old digest stays beside the changed payload, which is how a checksum
  // mismatch is produced. With it true, the checks behind the checksum can be reached.
  if (resign) {
    // The digest is taken over the compact JSON of the payload object alone, not the envelope.
    // QJsonObject keeps its keys sorted, so the same members give the same bytes whatever order
    // they were set in.
    const QByteArray compact = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    envelope["payloadSha256"] =
        QString::fromLatin1(QCryptographicHash::hash(compact, QCryptographicHash::Sha256).toHex());
  }
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QJsonDocument(envelope).toJson(QJsonDocument::Compact));
}

TEST(PersonalHistoryNavigationIntentStoreTest, AnIntentRoundTripsAndClearsByItsOperation) {
  QTemporaryDir root;
  const PersonalHistoryNavigationIntentStore store(root.path());
  // The journal's limit; the file holds neither the network nor the journal, so it stays small.
  PersonalHistoryNavigationIntent intent = sampleIntent(4096);
  PersonalHistoryNavigationIntent read;
  QString error;
  // A file that does not exist is an ordinary outcome: the result is Absent and no error text is
  // set.
  EXPECT_EQ(store.read(intent.repositoryId, intent.draftId, read, &error), Result::Absent);
  EXPECT_TRUE(error.isEmpty());
  QByteArray written;
  // The third argument receives the exact bytes stored. clear() can later be given them as the
  // known content.
  ASSERT_TRUE(store.create(intent, &error, &written)) << error.toStdString();
  QFile file(store.path(intent.repositoryId, intent.draftId));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray stored = file.readAll();
  EXPECT_EQ(written, stored);
  // The file is the compact JSON of its own object.
  EXPECT_EQ(stored, QJsonDocument(QJsonDocument::fromJson(stored).object()).toJson(QJsonDocument::Compact));
  ASSERT_EQ(store.read(intent.repositoryId, intent.draftId, read, &error), Result::Present)
      << error.toStdString();
  EXPECT_EQ(read.operationId, intent.operationId);
  // sampleIntent() leaves baseRevision unset. A null QString compares equal to "", so this holds
  // whether it comes back null or empty.
  EXPECT_EQ(read.baseRevision, "");
  EXPECT_EQ(read.sourceCursor, intent.sourceCursor);
  EXPECT_EQ(read.targetCoordinate, intent.targetCoordinate);
  EXPECT_EQ(read.journalCount, 4096);
  EXPECT_EQ(read.networkId, intent.networkId);
  EXPECT_EQ(read.sourceNetworkSha256, intent.sourceNetworkSha256);
  // With a journal length of 4096, even one byte per event would pass this bound, so it shows that
  // only the number is kept.
  EXPECT_LT(stored.size(), 2048);

  // Same repository and draft, so the same path, but another operation. A draft holds one intent
  // at a time: create() must refuse rather than replace the one already there.
  PersonalHistoryNavigationIntent second = intent;
  second.operationId = newId();
  EXPECT_FALSE(store.create(second, &error));
  EXPECT_EQ(error, "History intent already exists or its directory is unavailable");
  // Tried without known bytes and with the right ones. Knowing the file's content does not stand
  // in for naming the operation that owns it.
  for (const QByteArray& known : {QByteArray(), written}) {
    EXPECT_FALSE(store.clear(intent.repositoryId, intent.draftId, second.operationId, &error, known));
    EXPECT_EQ(error, "Cannot clear a missing or different History operation");
  }
  ASSERT_TRUE(store.clear(intent.repositoryId, intent.draftId, intent.operationId, &error, written));
  EXPECT_EQ(store.read(intent.repositoryId, intent.draftId, read, &error), Result::Absent);
  // Creating again at the same path shows that the clear released it. The second clear then takes
  // the route without known bytes.
  ASSERT_TRUE(store.create(intent, &error));
  ASSERT_TRUE(store.clear(intent.repositoryId, intent.draftId, intent.operationId, &error));
  EXPECT_EQ(store.read(intent.repositoryId, intent.draftId, read, &error), Result::Absent);
}

TEST(PersonalHistoryNavigationIntentStoreTest, RefusesInvalidIntentsAndOversizedFiles) {
  QTemporaryDir root;
  const PersonalHistoryNavigationIntentStore store(root.path());
  // Each entry makes one change to an otherwise valid sample, so the refusal can only come from
  // that change. The message is the same for all of them; the name is what identifies a failing
  // case.
  const std::vector<std::pair<const char*, std::function<void(PersonalHistoryNavigationIntent&)>>> invalid = {
      {"upper-case id", [](auto& i) { i.draftId = i.draftId.toUpper(); }},
      {"generation 00", [](auto& i) { i.sourceGeneration = "00"; }},
      {"action position 4097", [](auto& i) { i.targetCoordinate["actionPosition"] = "4097"; }},
      {"action position 01", [](auto& i) { i.targetCoordinate["actionPosition"] = "01"; }},
      {"draft without revisionId", [](auto& i) { i.targetCoordinate.remove("revisionId"); }},
      {"archived upper-case revision",
       [](auto& i) {
         // Here the revisionId is present and the selection kind matches it, so only the letter
         // case of the id is at fault.
         i.targetCoordinate["selectionKind"] = "archived";
         i.targetCoordinate["revisionId"] = newId().toUpper();
       }},
      {"empty cursor", [](auto& i) { i.sourceCursor = {}; }},
      {"network id not a UUIDv7", [](auto& i) { i.networkId = i.networkId.toUpper(); }},
      {"upper-case fingerprint", [](auto& i) { i.sourceNetworkSha256 = i.sourceNetworkSha256.toUpper(); }},
      {"short fingerprint", [](auto& i) { i.sourceNetworkSha256.chop(1); }},
      {"no fingerprint", [](auto& i) { i.sourceNetworkSha256.clear(); }},
      {"4097 journal events", [](auto& i) { i.journalCount = 4097; }},
      {"negative journal length", [](auto& i) { i.journalCount = -1; }},
  };
  for (const auto& [name, change] : invalid) {
    SCOPED_TRACE(name);
    PersonalHistoryNavigationIntent intent = sampleIntent();
    change(intent);
    QString error;
    EXPECT_FALSE(store.create(intent, &error));
    EXPECT_EQ(error, "Invalid durable History navigation intent");
  }
  PersonalHistoryNavigationIntent accepted = sampleIntent();
  // The upper limits are inclusive: 4096 is accepted for both the action position and the journal
  // length, while 4097 is refused for each in the list above.
  accepted.targetCoordinate["actionPosition"] = "4096";
  accepted.journalCount = 4096;
  EXPECT_TRUE(accepted.isValid());

  // A cursor so large that the file would pass 32 MiB.
  PersonalHistoryNavigationIntent huge = sampleIntent();
  // 33 * 1024 * 1024 is 34,603,008 characters against a limit of 33,554,432 bytes. The expected
  // error is the size message and not the invalid-intent one, so an extra cursor member passes
  // validation and the size is what stops it. Nothing may be left at the intent's path.
  huge.sourceCursor["padding"] = QString(33 * 1024 * 1024, QLatin1Char('p'));
  QString error;
  EXPECT_FALSE(store.create(huge, &error));
  EXPECT_EQ(error, "History recovery record exceeds 32 MiB");
  EXPECT_FALSE(QFile::exists(store.path(huge.repositoryId, huge.draftId)));
}

TEST(PersonalHistoryNavigationIntentStoreTest, DamagedOrForeignFilesFailToRead) {
  QTemporaryDir root;
  const PersonalHistoryNavigationIntentStore store(root.path());
  // Converts the payload first, because journalEvents belongs to the first version only, then
  // replaces the whole journal with a single frame.
  const auto wrongBits = [](QJsonObject& p) {
    // "YQ==" is canonical; "YR==" decodes to the same byte with stray bits after it.
    makeFirstVersion(p, p["networkId"].toString());
    p["journalEvents"] = QJsonArray{"YR=="};
  };
  // The damage function gets the path of a freshly written, valid file. The expected text is
  // compared exactly, so a case also pins down which check refuses the file, not merely that one
  // does.
  struct Case {
    const char* name;
    std::function<void(const QString& path)> damage;
    QString expected;
  };
  // The order of the store's checks shows in the expected texts. Version 3 carries a renewed
  // digest and still reports the checksum message, whereas version 2 with first-version members
  // gets past that point and fails on identity.
  const std::vector<Case> cases = {
      {"changed value without a new digest",
       [](const QString& p) {
         // The last argument keeps the old digest, so the changed generation no longer agrees with
         // it.
         rewritePayload(
             p, [](QJsonObject& o) { o["sourceGeneration"] = "7"; }, false);
       },
       "Durable History intent checksum mismatch"},
      {"version 3", [](const QString& p) { rewritePayload(p, [](QJsonObject& o) { o["version"] = 3; }); },
       "Durable History intent checksum mismatch"},
      {"second version with a snapshot",
       [](const QString& p) {
         rewritePayload(p, [](QJsonObject& o) {
           makeFirstVersion(o, o["networkId"].toString());
           // This must follow makeFirstVersion(), which writes version 1 itself. The result claims
           // the second version while carrying the first version's members.
           o["version"] = 2;
         });
       },
       "Invalid durable History navigation identity"},
      {"first version of another network",
       [](const QString& p) { rewritePayload(p, [](QJsonObject& o) { makeFirstVersion(o, newId()); }); },
       "Invalid or noncanonical durable History MODEL snapshot"},
      {"third top-level member",
       [](const QString& p) {
         // The payload and its digest stay as they were, so the extra member beside them is the
         // only reason to refuse. The envelope must hold exactly what the store wrote.
         QFile file(p);
         file.open(QIODevice::ReadOnly);
         QJsonObject envelope = QJsonDocument::fromJson(file.readAll()).object();
         file.close();
         envelope["extra"] = 1;
         file.open(QIODevice::WriteOnly | QIODevice::Truncate);
         file.write(QJsonDocument(envelope).toJson());
       },
       "Invalid durable History intent envelope"},
      {"snapshot base64 with a line break",
       [](const QString& p) {
         rewritePayload(p, [](QJsonObject& o) {
           makeFirstVersion(o, o["networkId"].toString());
           // A lenient decoder, such as QByteArray::fromBase64 with its default options, skips the
           // line break and yields the same image. The refusal shows that the text itself must be
           // canonical.
           o["sourceNetworkBase64"] = o["sourceNetworkBase64"].toString().insert(8, QLatin1Char('\n'));
         });
       },
       "Invalid durable History source snapshot"},
      {"non-canonical model image",
       [](const QString& p) {
         rewritePayload(p, [](QJsonObject& o) {
           makeFirstVersion(o, o["networkId"].toString());
           // The image is decoded, extended by one zero byte and encoded again, so the base64 is
           // well formed and the surplus byte can only be noticed in the model image.
           QByteArray image = QByteArray::fromBase64(o["sourceNetworkBase64"].toString().toLatin1());
           image.append('\0');
           o["sourceNetworkBase64"] = QString::fromLatin1(image.toBase64());
         });
       },
       "Invalid or noncanonical durable History MODEL snapshot"},
      {"journal frame with stray bits", [&](const QString& p) { rewritePayload(p, wrongBits); },
       "Noncanonical durable History journal frame"},
      {"journal length 4097",
       [](const QString& p) { rewritePayload(p, [](QJsonObject& o) { o["journalCount"] = "4097"; }); },
       "Invalid durable History journal length"},
      {"journal length 01",
       [](const QString& p) { rewritePayload(p, [](QJsonObject& o) { o["journalCount"] = "01"; }); },
       "Invalid durable History journal length"},
      {"other draft's file",
       [](const QString& p) { rewritePayload(p, [](QJsonObject& o) { o["draftId"] = newId(); }); },
       "Durable History intent scope mismatch"},
      {"not JSON",
       [](const QString& p) {
         QFile f(p);
         // Opening for writing alone truncates the file, so the single brace is all that remains.
         f.open(QIODevice::WriteOnly);
         f.write("{");
       },
       "Invalid durable History intent JSON"},
      {"symbolic link",
       [](const QString& p) {
         // The link leads to a complete and valid intent. It is refused because it is a link, not
         // because of what it points to.
         QFile::rename(p, p + ".real");
         QFile::link(p + ".real", p);
       },
       "Invalid durable History intent file"},
      {"dangling link",
       [](const QString& p) {
         // QFile::exists() follows links and reports a dangling one as not existing. The store
         // must still answer Failed here, not Absent, since something does occupy the path.
         QFile::remove(p);
         QFile::link(p + ".gone", p);
       },
       "Invalid durable History intent file"},
      {"oversized file",
       [](const QString& p) { QFile(p).resize(PersonalHistoryNavigationIntentStore::kMaximumFileBytes + 1); },
       "Invalid durable History intent file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new sample per case gives a new path. That matters because the damaged file stays behind
    // after the refused clears and would block another create() at the same place.
    const PersonalHistoryNavigationIntent intent = sampleIntent();
    QString error;
    QByteArray written;
    ASSERT_TRUE(store.create(intent, &error, &written)) << error.toStdString();
    c.damage(store.path(intent.repositoryId, intent.draftId));
    PersonalHistoryNavigationIntent read;
    EXPECT_EQ(store.read(intent.repositoryId, intent.draftId, read, &error), Result::Failed);
    EXPECT_EQ(error, c.expected);
    // A damaged file cannot be cleared through the store, not even with the bytes first written.
    EXPECT_FALSE(store.clear(intent.repositoryId, intent.draftId, intent.operationId, &error));
    // In the symbolic link case the bytes reached through the link still equal the ones first
    // written, so a comparison of content alone would not be enough to refuse this.
    EXPECT_FALSE(store.clear(intent.repositoryId, intent.draftId, intent.operationId, &error, written));
  }
  PersonalHistoryNavigationIntent read;
  QString error;
  // An id that is not a UUID is reported as Failed with its own message, so a caller's mistake
  // cannot pass for a draft without an intent.
  EXPECT_EQ(store.read("not-a-uuid", newId(), read, &error), Result::Failed);
  EXPECT_EQ(error, "Invalid durable History intent scope");
}

// A file an earlier version left, holding the network itself, reads as that network's fingerprint
// and clears by its operation.
TEST(PersonalHistoryNavigationIntentStoreTest, AFirstVersionFileReadsAsItsNetworksFingerprint) {
  QTemporaryDir root;
  const PersonalHistoryNavigationIntentStore store(root.path());
  PersonalHistoryNavigationIntent intent = sampleIntent();
  // Sixty-four zeros have the shape of a fingerprint, so create() accepts them, but they are not
  // this network's digest. The right value read back further down must therefore come from the
  // embedded network.
  intent.sourceNetworkSha256 = QString(64, QLatin1Char('0'));
  QString error;
  ASSERT_TRUE(store.create(intent, &error)) << error.toStdString();
  rewritePayload(store.path(intent.repositoryId, intent.draftId),
                 [&](QJsonObject& o) { makeFirstVersion(o, intent.networkId); });
  NetworkHydraulic network;
  network.uuid = QUuid::fromString(intent.networkId);
  PersonalHistoryNavigationIntent read;
  ASSERT_EQ(store.read(intent.repositoryId, intent.draftId, read, &error), Result::Present)
      << error.toStdString();
  EXPECT_EQ(read.sourceNetworkSha256, HydraulicHistoryDelta::digest(network));
  // The sample's length of 1 became one frame in the rewritten file, and the store counts the
  // frames to get 1 again.
  EXPECT_EQ(read.journalCount, intent.journalCount);
  EXPECT_TRUE(store.clear(intent.repositoryId, intent.draftId, intent.operationId, &error))
      << error.toStdString();
}

// A child creates and clears intents in turn, reporting each success, until it is killed. The file
// then reads as the last reported intent, the one in flight, or absent; never torn.
TEST(PersonalHistoryNavigationIntentStoreTest, AKilledWriterLeavesAWholeIntentOrNone) {
  const int rounds = velto::test::testRounds(50);
  // A constant seed repeats the same journal lengths and kill delays on each run. The ids and the
  // scheduling of the child still vary.
  std::mt19937 random(777u);
  QTemporaryDir root;
  const PersonalHistoryNavigationIntentStore store(root.path());
  // The intents the child writes, in order, known to both sides; journals of varied length. Every
  // round starts without an intent, so the same list serves them all.
  QList<PersonalHistoryNavigationIntent> intents;
  // Lends its repository and draft to the whole list, so all 200 intents compete for one file.
  const PersonalHistoryNavigationIntent first = sampleIntent();
  for (int i = 0; i < 200; ++i) {
    // The remainder runs from 0 to 4096, the largest length the store accepts.
    PersonalHistoryNavigationIntent intent = sampleIntent(qsizetype(random() % 4097));
    intent.repositoryId = first.repositoryId;
    intent.draftId = first.draftId;
    intents.append(intent);
  }
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    // The pipe is made before the fork so that both processes hold it. The parent then closes its
    // copy of the write end; otherwise the pipe would not reach its end when the child dies.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t pid = ::fork();
    // The child must leave through _exit(). Falling out of this block would make it run the
    // parent's checks and later rounds as well, and destroy the temporary directory both share.
    if (pid == 0) {
      ::close(fds[0]);
      (void)!::write(fds[1], "O", 1);
      for (const PersonalHistoryNavigationIntent& intent : intents) {
        // The report follows the call and goes straight to the pipe without buffering. A reported
        // step has therefore finished, but a finished step may lack its report if the kill lands
        // between the two.
        if (store.create(intent)) {
          (void)!::write(fds[1], "C", 1);
        }
        if (store.clear(intent.repositoryId, intent.draftId, intent.operationId)) {
          (void)!::write(fds[1], "X", 1);
        }
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    // The first byte, written before any store call, satisfies the condition, so a kill can fall
    // even before the first creation. The extra delay is 0 to 29,999 microseconds, which spreads
    // the kills over many points of the cycle.
    const velto::test::KilledChild killed = velto::test::killOnceStarted(
        pid, fds[0], [](const std::string& journal) { return !journal.empty(); },
        std::chrono::microseconds(random() % 30000));
    ASSERT_FALSE(killed.journal.empty()) << "the child never started";
    const QByteArray reports = QByteArray::fromStdString(killed.journal);
    PersonalHistoryNavigationIntent read;
    QString error;
    const Result result = store.read(first.repositoryId, first.draftId, read, &error);
    // Failed would mean a file that exists but cannot be read as an intent, which is the torn
    // state this test rules out.
    ASSERT_NE(result, Result::Failed) << error.toStdString();
    const int created = int(reports.count('C'));
    const int cleared = int(reports.count('X'));
    // Reports "OCXC" give created 2 and cleared 1, so index 1: the second intent is still there.
    // Reports "OCX" with a file present give 1 and 1, again index 1: the second creation succeeded
    // but was not yet reported.
    if (result == Result::Present) {
      // The last reported creation not yet reported cleared, or the creation in flight.
      const int index = created > cleared ? created - 1 : created;
      ASSERT_LT(index, intents.size());
      EXPECT_EQ(read.operationId, intents.at(index).operationId);
      EXPECT_EQ(read.sourceNetworkSha256, intents.at(index).sourceNetworkSha256);
      // Removes what the killed child left, because the next round's child starts again at the
      // head of the list and its first create() needs a free path.
      ASSERT_TRUE(store.clear(first.repositoryId, first.draftId, read.operationId, &error));
    } else {
      // Absent: every reported creation was cleared, or the clear in flight went through.
      EXPECT_TRUE(created == cleared || created == cleared + 1);
    }
  }
}

}  // namespace

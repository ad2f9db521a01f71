// The durable edit queue: what it stores and refuses, what a damaged or foreign directory does to
// an open, exclusion between processes, and what survives a SIGKILL at any moment.

#include <velto/app/editing/personal_edit_queue.h>

#include "editing_test_support.h"
#include "kill_harness.h"
#include "test_paths.h"

#include <velto/model/uuid.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <random>
#include <string>

namespace {

using velto::app::PersonalEditQueue;
using velto::model::createUuidV7;
using velto::test::junctionCreationFrame;

// Scopes one queue to a temporary root and fresh UUIDs, so two queues opened through the same
// scope meet in the same directory. The tests declare the scope before the queue; the queue is
// therefore destroyed first, while its directory still exists.
struct QueueScope {
  QTemporaryDir root;
  QUuid repository = createUuidV7();
  QUuid draft = createUuidV7();
  // Has to follow the layout the queue itself uses, root/repository/draft with unbraced UUIDs, or
  // the tests would list a directory the queue never wrote to.
  QString directory() const {
    return root.filePath(repository.toString(QUuid::WithoutBraces) + "/" +
                         draft.toString(QUuid::WithoutBraces));
  }
  // Callers that don't need the message pass a null error.
  bool open(PersonalEditQueue& queue, QString* error) const {
    return queue.open(root.path(), repository, draft, error);
  }
};

// Every file of the directory with its bytes: what "nothing on disk changed" compares.
std::map<QString, QByteArray> snapshot(const QString& directory) {
  // Keyed by name, so two snapshots compare equal whatever order the directory is listed in.
  std::map<QString, QByteArray> files;
  // Hidden files are included so dot-files count as a change, and QDir::System is what makes Qt
  // list a symbolic link whose target is gone, which the symbolic link case below leaves behind.
  for (const QFileInfo& info :
       QDir(directory).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
    QFile file(info.filePath());
    // A link is recorded by its target and not followed. Something that can't be read, such as a
    // subdirectory, becomes "?", so its presence still counts.
    files[info.fileName()] = info.isSymLink()                 ? QFile::symLinkTarget(info.filePath()).toUtf8()
                             : file.open(QIODevice::ReadOnly) ? file.readAll()
                                                              : QByteArray("?");
  }
  return files;
}

TEST(PersonalEditQueueTest, StoresFramesOldestFirstAndReloadsThem) {
  QueueScope scope;
  PersonalEditQueue queue;
  QString error;
  ASSERT_TRUE(scope.open(queue, &error)) << error.toStdString();
  EXPECT_TRUE(queue.pending().isEmpty());
  const QByteArray first = junctionCreationFrame(createUuidV7());
  const QByteArray second = junctionCreationFrame(createUuidV7(), 100);
  ASSERT_TRUE(queue.append(first, &error)) << error.toStdString();
  ASSERT_TRUE(queue.append(second, &error));
  // The same frame again is confirmed without a second file.
  ASSERT_TRUE(queue.append(first, &error));
  // The names begin with a zero-padded sequence of 16 characters, so sorting by name is sorting by
  // age: names.at(0) is the first frame and names.at(1) the second.
  const QStringList names = QDir(scope.directory()).entryList({"*.txn"}, QDir::Files, QDir::Name);
  ASSERT_EQ(names.size(), 2);
  EXPECT_TRUE(names.at(0).startsWith("0000000000000001_"));
  // The static count reads the directory while the queue is still open and agrees with it.
  EXPECT_EQ(PersonalEditQueue::pendingTransactionFileCount(scope.root.path(), scope.repository, scope.draft),
            2);

  // Another frame under a pending frame's transaction UUID conflicts.
  const QUuid reused = queue.pending().at(1).transactionId;
  EXPECT_FALSE(queue.append(junctionCreationFrame(reused), &error));
  EXPECT_EQ(error, "Conflicting reuse of editing transaction UUID");
  EXPECT_FALSE(queue.append("not a frame", &error));
  // Just the prefix is compared; the detail after the colon is left free.
  EXPECT_TRUE(error.startsWith("Invalid MODEL editing transaction: ")) << error.toStdString();

  // Only the oldest may be acknowledged, and that removes exactly its file.
  EXPECT_FALSE(queue.acknowledgePersisted(queue.pending().at(1).transactionId, &error));
  EXPECT_EQ(error, "Only the oldest pending transaction may be acknowledged");
  // A refused acknowledgement must leave both entries pending.
  EXPECT_EQ(queue.pending().size(), 2);
  ASSERT_TRUE(queue.acknowledgePersisted(queue.pending().at(0).transactionId, &error));
  EXPECT_EQ(QDir(scope.directory()).entryList({"*.txn"}, QDir::Files), QStringList{names.at(1)});

  // The same object is closed, refuses work, and is then opened again, so what it holds afterwards
  // has come from disk.
  queue.close();
  EXPECT_FALSE(queue.isOpen());
  EXPECT_FALSE(queue.append(first, &error));
  EXPECT_EQ(error, "Personal editing queue is not open");
  ASSERT_TRUE(scope.open(queue, &error)) << error.toStdString();
  ASSERT_EQ(queue.pending().size(), 1);
  EXPECT_EQ(queue.pending().at(0).frame, second);
  // The survivor keeps the sequence it was stored with. It isn't renumbered to 1 although it is
  // now the oldest.
  EXPECT_EQ(queue.pending().at(0).sequence, 2u);
  // Emptied and reopened, the sequence starts again at 1.
  ASSERT_TRUE(queue.acknowledgePersisted(queue.pending().at(0).transactionId, &error));
  // The queue is still open here, so this also checks that open succeeds on an open queue.
  ASSERT_TRUE(scope.open(queue, &error));
  ASSERT_TRUE(queue.append(first, &error));
  EXPECT_EQ(queue.pending().at(0).sequence, 1u);
}

TEST(PersonalEditQueueTest, RefusesBadScopesAndCountsFilesWithoutOpening) {
  QueueScope scope;
  PersonalEditQueue queue;
  QString error;
  EXPECT_FALSE(queue.open(QString(), scope.repository, scope.draft, &error));
  EXPECT_EQ(error, "Editing queue requires a root and UUIDv7 repository/draft");
  // createUuid gives a random version 4 UUID: not null, but still refused because the queue wants
  // version 7.
  EXPECT_FALSE(queue.open(scope.root.path(), QUuid::createUuid(), scope.draft, &error));
  EXPECT_EQ(error, "Editing queue requires a root and UUIDv7 repository/draft");
  // An unusable scope counts as -1, which callers can tell from the 0 of a valid scope that has
  // nothing stored. No open has succeeded for this scope, so the last count runs without a queue
  // ever having set it up.
  EXPECT_EQ(PersonalEditQueue::pendingTransactionFileCount({}, scope.repository, scope.draft), -1);
  EXPECT_EQ(PersonalEditQueue::pendingTransactionFileCount(scope.root.path(), QUuid(), scope.draft), -1);
  EXPECT_EQ(PersonalEditQueue::pendingTransactionFileCount(scope.root.path(), scope.repository, scope.draft),
            0);
  EXPECT_TRUE(PersonalEditQueue::defaultRoot().endsWith("/personal-draft-edit-queues"));
}

// One damaged or foreign directory per case, built from a queue holding two good entries.
struct DamageCase {
  const char* name;
  // Receives the draft's directory and the two good file names in sorted order, so files[0] holds
  // sequence 1 and files[1] sequence 2.
  std::function<void(const QString& directory, const QStringList& files)> damage;
  QString expected;  // the message; "%1" stands for the first file's name
};

// Edits a file in place. Reading leaves the position at the end, so after truncation it is put
// back to zero before the changed bytes are written.
void rewrite(const QString& path, const std::function<void(QByteArray&)>& change) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray bytes = file.readAll();
  change(bytes);
  file.resize(0);
  file.seek(0);
  file.write(bytes);
}

TEST(PersonalEditQueueTest, DamagedOrForeignDirectoriesRefuseToOpenAndStayAsTheyAre) {
  const auto file = [](const QString& directory, const QString& name) { return directory + "/" + name; };
  const std::vector<DamageCase> cases = {
      {"stray text file",
       [&](const QString& d, const QStringList&) { QFile(file(d, "notes.txt")).open(QIODevice::WriteOnly); },
       "Unexpected or oversized editing queue record: notes.txt"},
      {"symbolic link",
       [&](const QString& d, const QStringList& f) {
         // The real file goes out to the parent directory once the link exists. Left here,
         // "elsewhere" would be a second foreign entry and the message might name it instead of
         // the link.
         QFile::rename(file(d, f[0]), file(d, "elsewhere"));
         QFile::link(file(d, "elsewhere"), file(d, f[0]));
         QFile::rename(file(d, "elsewhere"), file(d, "../elsewhere"));
       },
       "Unexpected or oversized editing queue record: %1"},
      {"sequence zero",
       [&](const QString& d, const QStringList& f) {
         // mid(16) keeps everything from the underscore on, so 0000000000000001_x.txn becomes
         // 0000000000000000_x.txn and the sequence alone is wrong.
         QFile::rename(file(d, f[0]), file(d, "0000000000000000" + f[0].mid(16)));
       },
       "Invalid editing queue sequence or UUID: 0000000000000000%2"},
      {"repeated sequence",
       [&](const QString& d, const QStringList& f) {
         // Both files now claim sequence 1 while their UUIDs still differ, so neither overwrites
         // the other.
         QFile::rename(file(d, f[1]), file(d, f[0].left(16) + f[1].mid(16)));
       },
       "Invalid editing queue sequence or UUID: %3"},
      {"upper-case name",
       [&](const QString& d, const QStringList& f) { QFile::rename(file(d, f[0]), file(d, f[0].toUpper())); },
       "Unexpected or oversized editing queue record: %4"},
      {"flipped payload byte",
       [&](const QString& d, const QStringList& f) {
         // One bit changes and the length stays the same, which leaves the checksum to notice it.
         rewrite(file(d, f[0]), [](QByteArray& b) { b[60] = char(b[60] ^ 1); });
       },
       "Editing queue frame checksum mismatch"},
      {"changed header sequence",
       [&](const QString& d, const QStringList& f) {
         // The file name still says 1, so the header and the name disagree.
         rewrite(file(d, f[0]), [](QByteArray& b) { b[15] = 9; });
       },
       "Editing queue frame length/sequence mismatch"},
      {"truncated file",
       [&](const QString& d, const QStringList& f) {
         // The expected message is the length one, not the checksum one: a short file has to be
         // caught by its length first.
         rewrite(file(d, f[0]), [](QByteArray& b) { b.chop(1); });
       },
       "Editing queue frame length/sequence mismatch"},
      {"short header",
       [&](const QString& d, const QStringList& f) {
         // Cut far shorter than the case above, the file is refused as no frame at all instead of
         // as one with a wrong length.
         rewrite(file(d, f[0]), [](QByteArray& b) { b.truncate(40); });
       },
       "Invalid editing queue frame"},
      {"oversized file",
       [&](const QString& d, const QStringList& f) {
         // One byte over the limit, the smallest size that must be refused. The file grows at its
         // end, so the original frame is still intact at the front.
         QFile(file(d, f[0])).resize(PersonalEditQueue::kMaximumFileBytes + 1);
       },
       "Unexpected or oversized editing queue record: %1"},
      {"name UUID differing from the frame",
       [&](const QString& d, const QStringList& f) {
         // left(17) keeps the sequence and the underscore. The name stays well formed and the
         // frame is undamaged; they just name different transactions. The message is compared
         // whole, so nothing may follow its colon and space.
         QFile::rename(file(d, f[0]),
                       file(d, f[0].left(17) + createUuidV7().toString(QUuid::WithoutBraces) + ".txn"));
       },
       "Editing queue transaction identity/content mismatch: "},
  };
  for (const DamageCase& damage : cases) {
    SCOPED_TRACE(damage.name);
    QueueScope scope;
    QStringList files;
    {
      // This queue is gone before the damage is done, so the refusal below can't come from a queue
      // still holding the directory.
      PersonalEditQueue queue;
      ASSERT_TRUE(scope.open(queue, nullptr));
      // UUIDv7s of one millisecond need not rise; the cases expect the second name to sort last.
      QUuid first = createUuidV7();
      QUuid second = createUuidV7();
      // Compared as text because file names sort as text. It matters for the repeated sequence,
      // where both names share their first 16 characters and the UUID decides which comes last.
      if (second.toString() < first.toString()) {
        std::swap(first, second);
      }
      ASSERT_TRUE(queue.append(junctionCreationFrame(first)));
      ASSERT_TRUE(queue.append(junctionCreationFrame(second)));
      files = QDir(scope.directory()).entryList({"*.txn"}, QDir::Files, QDir::Name);
    }
    damage.damage(scope.directory(), files);
    // Taken after the damage and before the open, so the comparison at the end shows whether the
    // refused open repaired, removed or added something.
    const auto before = snapshot(scope.directory());
    PersonalEditQueue queue;
    QString error;
    EXPECT_FALSE(scope.open(queue, &error));
    EXPECT_FALSE(queue.isOpen());
    EXPECT_TRUE(queue.pending().isEmpty());
    // The markers are replaced by name because QString::arg would fill the lowest one present,
    // giving a message that holds just %3 the first argument. %2 is the first name without its
    // sequence, %3 the later of the two names sharing a sequence, %4 the first name in upper case.
    EXPECT_EQ(error, QString(damage.expected)
                         .replace("%1", files[0])
                         .replace("%2", files[0].mid(16))
                         .replace("%3", std::max(files[0], files[0].left(16) + files[1].mid(16)))
                         .replace("%4", files[0].toUpper()));
    EXPECT_EQ(snapshot(scope.directory()), before);
  }
}

TEST(PersonalEditQueueTest, LeftoverTemporaryFilesAreSkippedAndKept) {
  QueueScope scope;
  PersonalEditQueue queue;
  // Opened once so that the directory exists; creating a file in it would fail otherwise.
  ASSERT_TRUE(scope.open(queue, nullptr));
  queue.close();
  const QString leftover =
      "0000000000000001_" + createUuidV7().toString(QUuid::WithoutBraces) + ".txn.aB3dE9";
  // A record name with six more characters after .txn is skipped, where a stray notes.txt makes
  // the open fail. The second file is the same name with a leading dot.
  QFile(scope.directory() + "/" + leftover).open(QIODevice::WriteOnly);
  QFile(scope.directory() + "/." + leftover).open(QIODevice::WriteOnly);
  QString error;
  ASSERT_TRUE(scope.open(queue, &error)) << error.toStdString();
  EXPECT_TRUE(queue.pending().isEmpty());
  EXPECT_TRUE(QFileInfo::exists(scope.directory() + "/" + leftover));
}

// Runs `child` in a forked process that reports through a pipe; returns what it wrote.
QByteArray runInChild(const std::function<void(int fd)>& child) {
  const velto::test::ReportingChild process = velto::test::forkReportingChild(child);
  EXPECT_GT(process.pid, 0);
  // Read before waiting: a child blocked on a full pipe would never exit, and the wait would never
  // end.
  const QByteArray output = velto::test::readReports(process.reports);
  int status = 0;
  ::waitpid(process.pid, &status, 0);
  return output;
}

// What the queue says when it refuses reads in the interface language, from the catalogues the
// program is built with; the English text is the source.
TEST(PersonalEditQueueTest, ItsRefusalsReadInTheInterfaceLanguage) {
  const struct {
    const char* language;
    const char* notOpen;
  } cases[] = {
      {"de", "Die persönliche Bearbeitungswarteschlange ist nicht geöffnet"},
      {"fr", "La file de modifications personnelle n’est pas ouverte"},
      {"es", "La cola de ediciones personal no está abierta"},
      {"ar", "قائمة التحرير الشخصية غير مفتوحة"},
  };
  // Never opened, so a valid frame is refused for that reason alone.
  PersonalEditQueue closed;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    QTranslator catalogue;
    ASSERT_TRUE(catalogue.load(QStringLiteral(":/i18n/velto_gui_%1.qm").arg(QLatin1String(c.language))));
    // Installed just around the call, since the message is translated when it is produced.
    // Removing it again keeps one language from answering for the next.
    QCoreApplication::installTranslator(&catalogue);
    QString error;
    EXPECT_FALSE(closed.append(junctionCreationFrame(createUuidV7()), &error));
    QCoreApplication::removeTranslator(&catalogue);
    EXPECT_EQ(error, QString::fromUtf8(c.notOpen));
  }
  QString error;
  // With no catalogue installed the English source text comes back.
  EXPECT_FALSE(closed.append(junctionCreationFrame(createUuidV7()), &error));
  EXPECT_EQ(error, QStringLiteral("Personal editing queue is not open"));
}

TEST(PersonalEditQueueTest, ASecondProcessFindsTheQueueInUseUntilTheOwnerCloses) {
  QueueScope scope;
  PersonalEditQueue queue;
  ASSERT_TRUE(scope.open(queue, nullptr));
  // Runs in the child with a queue object of its own and sends back either "opened" or the refusal
  // text.
  const auto tryOpen = [&](int fd) {
    PersonalEditQueue other;
    QString error;
    const QByteArray answer = other.open(scope.root.path(), scope.repository, scope.draft, &error)
                                  ? QByteArray("opened")
                                  : error.toUtf8();
    (void)!::write(fd, answer.constData(), size_t(answer.size()));
  };
  EXPECT_EQ(runInChild(tryOpen), "Personal draft edit queue is already in use");
  queue.close();
  EXPECT_EQ(runInChild(tryOpen), "opened");
}

// A child appends frames and now and then acknowledges the oldest, reporting every call that
// returned success, until it is killed at a random moment. Reopened, the queue holds exactly the
// reported appends that were not acknowledged, in order and byte for byte; only the call in
// flight may have gone either way.
TEST(PersonalEditQueueTest, NothingReportedIsLostWhenTheOwnerIsKilled) {
  const int rounds = velto::test::testRounds(50);
  // A fixed seed repeats the frame arguments, child seeds and kill delays from run to run. The
  // UUIDs and the scheduling still vary.
  std::mt19937 random(20261218u);
  QTemporaryDir root;
  const QUuid repository = createUuidV7();
  int inFlightSeen = 0;
  // The frames the child appends, known to both sides; every round has a draft of its own.
  QList<QByteArray> frames;
  // Built before the fork, so parent and child hold identical bytes and the child can report by
  // count alone. A new draft each round lets the same frames be appended again without meeting
  // earlier ones.
  for (int i = 0; i < 400; ++i) {
    frames.append(junctionCreationFrame(createUuidV7(), int(random() % 3000)));
  }
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    const QUuid draft = createUuidV7();
    const unsigned childSeed = random();
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Each side closes the pipe end it doesn't use; if the parent kept the write end, it would
    // never read end of file after the child dies. The child leaves through _exit, so it doesn't
    // run the destructors it inherited, such as the one that deletes the shared temporary root.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::mt19937 choice(childSeed);
      PersonalEditQueue queue;
      // A child that can't open the queue exits without reporting, which the parent sees as an
      // empty journal.
      if (!queue.open(root.path(), repository, draft)) {
        ::_exit(2);
      }
      (void)!::write(fds[1], "O", 1);
      for (int i = 0; i < frames.size(); ++i) {
        // The letter is written after the call has returned, so a kill in between leaves a
        // finished append unreported. Bytes already in the pipe outlive the child.
        if (queue.append(frames.at(i))) {
          (void)!::write(fds[1], "A", 1);
        }
        // Acknowledges after about one append in three, so the backlog tends to grow and a kill
        // usually finds entries pending.
        if (choice() % 3 == 0 && !queue.pending().isEmpty() &&
            queue.acknowledgePersisted(queue.pending().constFirst().transactionId)) {
          (void)!::write(fds[1], "K", 1);
        }
      }
      ::_exit(0);
    }
    ::close(fds[1]);
    // Killed only once the lock is written: a lock file cut short is not taken over at once.
    const velto::test::KilledChild killed = velto::test::killOnceStarted(
        pid, fds[0], [](const std::string& journal) { return !journal.empty(); },
        std::chrono::microseconds(random() % 25000));
    ASSERT_FALSE(killed.journal.empty()) << "the child never started";
    const QByteArray reports = QByteArray::fromStdString(killed.journal);
    const int appended = int(reports.count('A'));
    const int acknowledged = int(reports.count('K'));
    // The child appends in order and acknowledges oldest first: what must be pending.
    const QList<QByteArray> expected = frames.mid(acknowledged, appended - acknowledged);

    PersonalEditQueue queue;
    QString error;
    ASSERT_TRUE(queue.open(root.path(), repository, draft, &error)) << error.toStdString();
    QList<QByteArray> pending;
    for (const PersonalEditQueue::Entry& entry : queue.pending()) {
      pending.append(entry.frame);
    }
    const bool exact = pending == expected;
    // In that example the fourth frame may also be there. value() returns an empty array when all
    // the frames have been appended, where at() would be out of range.
    const bool appendInFlight = pending == expected + QList<QByteArray>{frames.value(appended)};
    // The acknowledgement may have removed the oldest entry before it could be reported; in the
    // example the third frame alone would remain.
    const bool acknowledgeInFlight = !expected.isEmpty() && pending == expected.mid(1);
    EXPECT_TRUE(exact || appendInFlight || acknowledgeInFlight)
        << "reported " << appended << " appends and " << acknowledged << " acknowledgements; "
        << pending.size() << " pending";
    // Counts the rounds in which the interrupted call had taken effect. Timing decides how many
    // there are, so the number is recorded with the test result and not asserted.
    inFlightSeen += exact ? 0 : 1;
    // The queue stays usable: a further append lands after the survivors.
    ASSERT_TRUE(queue.append(junctionCreationFrame(createUuidV7()), &error)) << error.toStdString();
  }
  RecordProperty("in_flight_outcomes", inFlightSeen);
}

}  // namespace

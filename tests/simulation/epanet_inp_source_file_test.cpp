// How the INP import reads its file: the path opened once, nothing but a plain file read and
// nothing waited on, the size limit taken from the open file, and the caller's cancel heard at
// every line with nothing of the network kept.
#include <velto/simulation/epanet_inp_import.h>
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velto::simulation {
namespace {

constexpr const char* kNetwork =
    "[JUNCTIONS]\nJ1 100 10\nJ2 90 5\n[RESERVOIRS]\nR1 150\n[PIPES]\n"
    "P1 R1 J1 1000 300 100\nP2 J1 J2 1000 200 100\n[END]\n";

class InpSourceFile : public testing::Test {
protected:
  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }
  QString write(const char* name, const QByteArray& text) const {
    QFile file(path(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(text), text.size());
    return file.fileName();
  }
  static QByteArray local(const QString& path) { return QFile::encodeName(path); }
  QTemporaryDir dir_;
};

TEST_F(InpSourceFile, OnlyAPlainFileIsReadAndNothingElseIsWaitedOn) {
  const QString fifo = path("pipe.inp");
  ASSERT_EQ(::mkfifo(local(fifo).constData(), 0600), 0);
  const QString folder = path("folder.inp");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString link = path("link.inp");
  ASSERT_EQ(::symlink(local(fifo).constData(), local(link).constData()), 0);
  // A socket is bound to a short name beside the others: socket paths are short.
  const QString socketPath = path("s.inp");
  const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(static_cast<std::size_t>(local(socketPath).size()), sizeof address.sun_path);
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", local(socketPath).constData());
  ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  // Sparse: a file one byte over the limit costs no disk.
  const QString large = write("large.inp", kNetwork);
  ASSERT_EQ(::truncate(local(large).constData(), kEpanetInpImportMaximumBytes + 1), 0);

  const struct {
    QString path;
    QString message;
  } cases[] = {
      {fifo, QStringLiteral("pipe.inp is a FIFO, not a plain file")},
      {folder, QStringLiteral("folder.inp is a folder, not a plain file")},
      {link, QStringLiteral("link.inp is a FIFO, not a plain file")},
      {socketPath, QStringLiteral("s.inp is a socket, not a plain file")},
      {QStringLiteral("/dev/zero"), QStringLiteral("zero is a character device, not a plain file")},
      {large, QStringLiteral("large.inp holds %1 bytes, more than the limit of %2 bytes")
                  .arg(kEpanetInpImportMaximumBytes + 1)
                  .arg(kEpanetInpImportMaximumBytes)},
      {path("missing.inp"), QStringLiteral("Could not open missing.inp: No such file or directory")},
  };
  for (const auto& c : cases) {
    const EpanetResultImport result = EpanetRunner().importInp(c.path);
    EXPECT_FALSE(result.status.success) << c.path.toStdString();
    EXPECT_EQ(result.status.message, c.message);
    EXPECT_FALSE(result.cancelled);
    EXPECT_FALSE(result.complete);
    ASSERT_FALSE(result.diagnostics.isEmpty());
    EXPECT_EQ(result.diagnostics.last().message, c.message);
    EXPECT_TRUE(result.network.nodes_junctions.isEmpty());
    EXPECT_EQ(result.network.name, QFileInfo(c.path).completeBaseName());
  }
  ::close(server);
}

// Another process that may write to the folder puts a FIFO in the file's place once the import has
// opened it: the import reads what it opened, and only that, and does not wait on the FIFO.
TEST_F(InpSourceFile, APathSwappedForAFifoDuringTheImportIsNotOpenedAgain) {
  const QString file = write("net.inp", kNetwork);
  const QString fifo = path("fifo");
  ASSERT_EQ(::mkfifo(local(fifo).constData(), 0600), 0);
  bool swapped = false;
  const EpanetResultImport result = EpanetRunner().importInp(file, [&] {
    if (!swapped) {
      swapped = ::rename(local(fifo).constData(), local(file).constData()) == 0;
    }
    return false;
  });
  ASSERT_TRUE(swapped);
  struct stat status {};
  ASSERT_EQ(::lstat(local(file).constData(), &status), 0);
  EXPECT_TRUE(S_ISFIFO(status.st_mode));
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  EXPECT_EQ(result.network.nodes_junctions.size(), 2);
  EXPECT_EQ(result.network.links_pipes.size(), 2);
}

TEST_F(InpSourceFile, ACancelledImportStopsWhereItIsAndKeepsNothing) {
  // A chain of junctions with coordinates, controls and report lines: every reader of the text
  // has lines to read.
  constexpr int kJunctions = 2000;
  QByteArray text = "[JUNCTIONS]\n";
  for (int i = 0; i < kJunctions; ++i) {
    text += "J" + QByteArray::number(i) + " 100 1\n";
  }
  text += "[RESERVOIRS]\nR 150\n[PIPES]\nP R J0 100 300 100\n";
  for (int i = 1; i < kJunctions; ++i) {
    text += "P" + QByteArray::number(i) + " J" + QByteArray::number(i - 1) + " J" + QByteArray::number(i) +
            " 100 300 100\n";
  }
  text += "[CONTROLS]\nLINK P1 CLOSED AT TIME 2\n[REPORT]\nNODES J1 J2\n[COORDINATES]\n";
  for (int i = 0; i < kJunctions; ++i) {
    text += "J" + QByteArray::number(i) + " " + QByteArray::number(i) + " 0\n";
  }
  text += "[END]\n";
  const QString file = write("chain.inp", text);
  const qsizetype lines = text.count('\n');

  int polls = 0;
  const EpanetResultImport whole = EpanetRunner().importInp(file, [&] {
    ++polls;
    return false;
  });
  ASSERT_TRUE(whole.status.success) << whole.status.message.toStdString();
  EXPECT_EQ(whole.network.nodes_junctions.size(), kJunctions);
  // Asked at every line by the toolkit's reading and by the readers after it.
  EXPECT_GT(polls, 2 * lines);

  // The first ask, in the toolkit's reading, in the readers of the text, and the last one.
  for (const int stopAt : {1, polls / 4, polls / 2, polls}) {
    int asked = 0;
    const EpanetResultImport result = EpanetRunner().importInp(file, [&] { return ++asked >= stopAt; });
    EXPECT_EQ(asked, stopAt) << "asked again after it said stop";
    EXPECT_TRUE(result.cancelled) << stopAt;
    EXPECT_FALSE(result.status.success);
    EXPECT_EQ(result.status.message, QStringLiteral("The INP import was cancelled"));
    EXPECT_FALSE(result.complete);
    EXPECT_TRUE(result.network.nodes_junctions.isEmpty());
    EXPECT_TRUE(result.network.links_pipes.isEmpty());
    EXPECT_TRUE(result.quality_runs.isEmpty());
    ASSERT_EQ(result.diagnostics.size(), 1);
    EXPECT_EQ(result.diagnostics.first().message, result.status.message);
  }
}

}  // namespace
}  // namespace velto::simulation

// A run's scratch folder is made in TMPDIR when it is set and not empty, else in /tmp; a name that
// is no folder is refused with that name, and nothing is made outside it.

#include "scratch_folder.h"

#include "scoped_env.h"
#include "small_disk.h"
#include "test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velto::simulation {
namespace {

QStringList scratchFoldersUnder(const QString& folder) {
  return QDir(folder).entryList({QStringLiteral("velto-scratch-test-*")},
                                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Where the folder was made ("in <parent>") and whether a file could be written in it, or why not.
std::string madeFolder() {
  const ScratchFolder folder("velto-scratch-test");
  if (!folder.isValid()) {
    return "refused: " + folder.error().toStdString();
  }
  QFile file(folder.filePath(QStringLiteral("network.inp")));
  const bool written =
      file.open(QIODevice::WriteOnly) && file.write(QByteArray(8192, 'x')) == 8192 && file.flush();
  return "in " + QFileInfo(QFileInfo(folder.filePath(QStringLiteral("x"))).path()).path().toStdString() +
         (written ? "" : ", unwritable");
}

TEST(ScratchFolder, IsMadeInTheTemporaryFolderNamedOrRefusedWithIt) {
  enum class Folder { Unset, Empty, Missing, Full, Long };
  QTemporaryDir directory;
  const QString missing = directory.filePath(QStringLiteral("no/such"));
  const QString full = directory.filePath(QStringLiteral("full"));
  const QString deep =
      directory.filePath(QString(200, 't') + '/' + QString(200, 'u') + '/' + QString(230, 'v'));
  ASSERT_TRUE(QDir().mkpath(deep));
  ASSERT_GT(QFile::encodeName(deep).size(), 620);
  const struct {
    const char* name;
    Folder folder;
    std::string expected;
  } cases[] = {
      {"unset", Folder::Unset, "in /tmp"},
      {"empty", Folder::Empty, "in /tmp"},
      {"missing", Folder::Missing,
       "refused: the temporary folder '" + missing.toStdString() +
           "' cannot be used (No such file or directory)"},
      {"full", Folder::Full, "in " + full.toStdString() + ", unwritable"},
      {"over 620 bytes", Folder::Long, "in " + deep.toStdString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList atRootBefore = scratchFoldersUnder(QStringLiteral("/"));
    std::string answer;
    if (c.folder == Folder::Full) {
      std::string why;
      const std::optional<std::string> inChild = velto::test::inFullTemporaryFolder(
          full.toStdString(),
          [&] { return madeFolder() + (scratchFoldersUnder(full).isEmpty() ? "" : ", left behind"); }, why);
      VELTO_REQUIRE(inChild.has_value(), "a full temporary folder needs a mount namespace (" + why + ")");
      answer = *inChild;
    } else {
      const char* value = c.folder == Folder::Unset ? nullptr : "";
      const QByteArray named = QFile::encodeName(c.folder == Folder::Missing ? missing : deep);
      const velto::test::ScopedEnv temporary(
          "TMPDIR", c.folder == Folder::Missing || c.folder == Folder::Long ? named.constData() : value);
      answer = madeFolder();
    }
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(scratchFoldersUnder(QStringLiteral("/")), atRootBefore) << "nothing is made at the root";
    EXPECT_FALSE(QFileInfo::exists(directory.filePath(QStringLiteral("no"))));
    EXPECT_TRUE(scratchFoldersUnder(deep).isEmpty()) << "the folder goes with its object";
  }
}

}  // namespace
}  // namespace velto::simulation

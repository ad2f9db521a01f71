// The start's sweep of the import's leftover copies looks in the temporary folder the reads make
// them in (TMPDIR when set and not empty) and nowhere else: a TMPDIR that names no folder sweeps
// nothing.

#include <velto/app/import_leftovers.h>

#include "scoped_env.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The folder a read of a process that has ended left behind, with its copy in it, under `parent`.
QString leftoverUnder(const QString& parent) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const QString folder = parent + QStringLiteral("/velto-epanet-js-%1-Ab3dEf").arg(qint64(child));
  EXPECT_TRUE(QDir().mkpath(folder));
  QFile copy(folder + QStringLiteral("/project.ejsdb"));
  EXPECT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write("copy") == 4);
  return folder;
}

TEST(ImportLeftovers, TheSweepLooksInTheNamedTemporaryFolderOnly) {
  QTemporaryDir temporary;
  ASSERT_TRUE(temporary.isValid());
  const QString left = leftoverUnder(temporary.path());
  {
    const velto::test::ScopedEnv missing("TMPDIR",
                                         QFile::encodeName(temporary.filePath("no/such")).toStdString());
    velto::app::removeImportLeftovers();
  }
  EXPECT_TRUE(QFileInfo::exists(left)) << "a TMPDIR that names no folder sweeps nothing";
  EXPECT_FALSE(QFileInfo::exists(temporary.filePath("no")));
  {
    const velto::test::ScopedEnv named("TMPDIR", QFile::encodeName(temporary.path()).toStdString());
    velto::app::removeImportLeftovers();
  }
  EXPECT_FALSE(QFileInfo::exists(left)) << "the folder named is swept";
}

}  // namespace

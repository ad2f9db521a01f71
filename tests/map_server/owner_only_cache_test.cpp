// A cached GLO-30 cell is used only as it was downloaded, and only when no other account could have
// written it or its record.

#include "copernicus_tiff_writer.h"

#include <velto/map_server/copernicus_terrain_provider.h>
#include <velto/map_server/owner_only_cache.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <functional>

namespace velto::map_server {
namespace {

// Writes a small valid cell into a cache, damages it or its record in one way per case, and checks
// that three answers agree: whether the cell is available, whether a problem is reported, and
// whether the offline provider can produce a tile from it. The undamaged case is the control that
// shows the setup itself is accepted. Each case works in its own cache directory under the
// fixture's temporary root.
test::CopernicusTiffLayout smallCellLayout() {
  test::CopernicusTiffLayout layout;
  layout.width = 64;
  layout.height = 64;
  layout.tileSize = 64;
  return layout;
}

// Sets both owner and group to the same number, and acts on a link itself rather than its target.
// Giving a file to another user normally needs root. A failed assertion returns from this helper
// only, not from the test that called it.
void chownTo(const QString& path, uid_t user) {
  ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), user, user), 0) << path.toStdString();
}

// The temporary directory lives as long as one test; if it could not be created, the fatal failure
// in SetUp keeps the test body from running.
class OwnerOnlyCellTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(root.isValid()); }
  QTemporaryDir root;
};

// A cell counts as cached only as downloaded: its length and digest as recorded, and nobody else
// able to have written it or its record.
TEST_F(OwnerOnlyCellTest, DamagedOrPlantedCellsAreNotAvailable) {
  const CopernicusSourceAddress cell{47, 8};
  struct Case {
    const char* name;
    std::function<void(const QString& cellPath)> damage;
    bool available;
  };
  // A negative position counts from the end, so -3 in a file of 1000 bytes changes byte 997.
  // Flipping one bit always alters the byte yet keeps the length, which leaves the digest to
  // reveal the damage.
  const auto flipByte = [](qint64 at) {
    return [at](const QString& path) {
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QByteArray bytes = file.readAll();
      const qint64 offset = at < 0 ? bytes.size() + at : at;
      bytes[offset] = char(bytes[offset] ^ 0x40);
      // Reading left the position at the end; without going back, the write would append a second
      // copy and change the length too.
      file.seek(0);
      file.write(bytes);
    };
  };
  const QList<Case> cases{
      {"as downloaded", [](const QString&) {}, true},
      {"no record beside it", [](const QString& p) { QFile::remove(copernicusSourceRecordPath(p)); }, false},
      {"cut short", [](const QString& p) { QFile::resize(p, QFileInfo(p).size() - 1); }, false},
      {"grown", [](const QString& p) { QFile::resize(p, QFileInfo(p).size() + 512); }, false},
      {"a byte changed in its header", flipByte(10), false},
      {"a byte changed in its last block", flipByte(-3), false},
      {"another user's", [](const QString& p) { chownTo(p, 65534); }, false},
      {"a record of another user's", [](const QString& p) { chownTo(copernicusSourceRecordPath(p), 65534); },
       false},
      {"writable by the group", [](const QString& p) { ::chmod(QFile::encodeName(p).constData(), 0620); },
       false},
      {"a symbolic link to a sound cell",
       [](const QString& p) {
         // Only the cell moves; its record stays beside the old path, and the link leads to the
         // same bytes, so the link itself is what must be refused.
         QFile::rename(p, p + ".real");
         QFile::link(p + ".real", p);
       },
       false},
      {"a damaged record",
       [](const QString& p) {
         // Opening for writing only truncates the file, so the text below replaces the whole
         // record while the cell stays intact.
         QFile record(copernicusSourceRecordPath(p));
         ASSERT_TRUE(record.open(QIODevice::WriteOnly));
         record.write("VELTO-COPERNICUS-CELL-1\nmany\n00\n");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case name becomes a directory name, so names must be unique and free of slashes.
    const QString cacheRoot = root.filePath(QString::fromLatin1(c.name));
    const QString path = copernicusSourceTileCachePath(cacheRoot, cell);
    ASSERT_TRUE(makeOwnerOnlyDirectory(QFileInfo(path).path()));
    QString error;
    ASSERT_TRUE(test::writeCopernicusTestTiff(path, cell, smallCellLayout(),
                                              test::copernicusTestHeights(cell, 64, 64, -32767.0F), &error))
        << error.toStdString();
    // Damage comes after the cell is written, since the cases change existing files.
    c.damage(path);
    EXPECT_EQ(copernicusSourceCellAvailableLocally(cacheRoot, cell), c.available)
        << copernicusSourceCellProblem(path).toStdString();
    EXPECT_EQ(copernicusSourceCellProblem(path).isEmpty(), c.available);
    // The provider does not read a cell it may not use; offline it has no source for the tile.
    CopernicusTerrainProvider provider(30, 120, 1800, QStringLiteral("http://127.0.0.1:9/"));
    // At zoom 14, column 8578 and row 5729 lie near 47.5 north, 8.5 east, inside the cell written
    // above.
    const auto produced = provider.fetchTile(copernicusDatasetId(), {14, 8578, 5729}, cacheRoot, false);
    EXPECT_EQ(produced.status == TerrainProviderFetchStatus::Ready, c.available)
        << produced.message.toStdString();
  }
}

}  // namespace
}  // namespace velto::map_server

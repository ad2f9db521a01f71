// The map settings repository over a scratch configuration root: first use, revision checks,
// damaged collections that touch one record only, file permissions, opening failures, and two
// processes saving at one revision.

#include <velto/map_server/settings_repository.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "map_settings_test_support.h"
#include "qt_printers.h"

namespace velto::map_server {
namespace {

using test::MapSettingsScratch;

// Key for the three records that are keyed by provider: routes, modes and overrides. Each of those
// saves therefore stores exactly one entry.
const QString repositoryTestProviderId = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");

// One of the five records seen through its save and read operations.
struct SettingsRecordKind {
  const char* name;
  // The name used to reach the storage beneath the repository directly. It must match the
  // collection the repository itself writes, or planted damage lands elsewhere and the object
  // count looks in the wrong place. The name field serves test traces only, and for some kinds it
  // differs, as with "routes" and "provider-upstream-routes".
  const char* collection;
  // Arguments after the repository are the expected revision, the new revision out and the error
  // out. The value saved is fixed inside each lambda, so repeated saves differ only in the
  // revision they present.
  std::function<bool(const SettingsRepository&, const QString&, QString*, QString*)> save;
  // The value read is dropped inside the lambda; callers see only success, revision and error.
  std::function<bool(const SettingsRepository&, QString*, QString*)> read;
};

// The tests loop over this table, so a new record added here joins the revision, damage and
// permission checks without further code. The list is built anew on each call.
std::vector<SettingsRecordKind> settingsRecordKinds() {
  return {
      {"providers", "providers",
       [](const SettingsRepository& r, const QString& expected, QString* revision, QString* error) {
         return r.saveProviders(defaultMapProviders(), expected, revision, error);
       },
       [](const SettingsRepository& r, QString* revision, QString* error) {
         QList<MapProvider> value;
         return r.readProviders(&value, revision, error);
       }},
      {"cascade", "cascade",
       [](const SettingsRepository& r, const QString& expected, QString* revision, QString* error) {
         return r.saveCascade(MapCascadeConfig(), expected, revision, error);
       },
       [](const SettingsRepository& r, QString* revision, QString* error) {
         MapCascadeConfig value;
         return r.readCascade(&value, revision, error);
       }},
      {"routes", "provider-upstream-routes",
       [](const SettingsRepository& r, const QString& expected, QString* revision, QString* error) {
         return r.saveProviderUpstreamRoutes({{repositoryTestProviderId, {QStringLiteral("north")}}},
                                             expected, revision, error);
       },
       [](const SettingsRepository& r, QString* revision, QString* error) {
         QHash<QString, QStringList> value;
         return r.readProviderUpstreamRoutes(&value, revision, error);
       }},
      {"modes", "provider-acquisition-modes",
       [](const SettingsRepository& r, const QString& expected, QString* revision, QString* error) {
         return r.saveProviderAcquisitionModes(
             {{repositoryTestProviderId, MapProviderAcquisitionMode::Direct}}, expected, revision, error);
       },
       [](const SettingsRepository& r, QString* revision, QString* error) {
         QHash<QString, MapProviderAcquisitionMode> value;
         return r.readProviderAcquisitionModes(&value, revision, error);
       }},
      {"overrides", "inherited-provider-overrides",
       [](const SettingsRepository& r, const QString& expected, QString* revision, QString* error) {
         return r.saveDisabledInheritedProviders({repositoryTestProviderId}, expected, revision, error);
       },
       [](const SettingsRepository& r, QString* revision, QString* error) {
         QSet<QString> value;
         return r.readDisabledInheritedProviders(&value, revision, error);
       }},
  };
}

// A revision as handed out by a save: exactly 32 lowercase hex digits. The empty revision, which
// stands for "nothing stored", does not match.
bool isSettingsRevisionText(const QString& revision) {
  static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}$"));
  return pattern.match(revision).hasMatch();
}

TEST(MapSettingsRepositoryTest, FirstUseGivesDefaultsAndEverySaveChecksTheRevision) {
  MapSettingsScratch scratch;
  auto repository = scratch.open();
  ASSERT_TRUE(repository);

  QList<MapProvider> providers;
  // Seeded with text so that the check below proves the read overwrites it with the empty revision
  // instead of leaving it alone. The jpegQuality set further down serves the same purpose for the
  // cascade value.
  QString revision = QStringLiteral("stale");
  ASSERT_TRUE(repository->readProviders(&providers, &revision));
  EXPECT_EQ(providers, defaultMapProviders());
  EXPECT_TRUE(revision.isEmpty());
  MapCascadeConfig cascade;
  cascade.jpegQuality = 10;
  ASSERT_TRUE(repository->readCascade(&cascade, &revision));
  EXPECT_EQ(cascade, MapCascadeConfig());

  // All kinds share one repository, so later kinds run while earlier records are already stored.
  // Each must still start from the empty revision, because revisions belong to a single record.
  for (const SettingsRecordKind& kind : settingsRecordKinds()) {
    SCOPED_TRACE(kind.name);
    QString error;
    QString read = QStringLiteral("x");
    ASSERT_TRUE(kind.read(*repository, &read, &error)) << error.toStdString();
    EXPECT_TRUE(read.isEmpty());

    // Nothing stored: only the empty revision creates.
    EXPECT_FALSE(kind.save(*repository, QStringLiteral("0123456789abcdef0123456789abcdef"), nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("MAP configuration revision conflict"));
    QString first;
    ASSERT_TRUE(kind.save(*repository, QString(), &first, &error)) << error.toStdString();
    EXPECT_TRUE(isSettingsRevisionText(first)) << first.toStdString();
    // The error still held the conflict text from the refused save, so an empty string here shows
    // that success clears it.
    EXPECT_TRUE(error.isEmpty());

    // Stored: the empty revision and any other text conflict; the current one replaces.
    QString untouched = QStringLiteral("kept");
    EXPECT_FALSE(kind.save(*repository, QString(), &untouched, &error));
    EXPECT_EQ(error, QStringLiteral("MAP configuration revision conflict"));
    EXPECT_EQ(untouched, QStringLiteral("kept"));
    QString second;
    ASSERT_TRUE(kind.save(*repository, first, &second, &error));
    // Both saves wrote the same value, so a revision must change with every save and cannot be
    // derived from the content alone.
    EXPECT_NE(second, first);
    QString third;
    ASSERT_TRUE(kind.save(*repository, second, &third, &error));
    // By now first is two saves old. Only the latest revision is accepted, not just any that was
    // once current.
    EXPECT_FALSE(kind.save(*repository, first, nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("MAP configuration revision conflict"));

    ASSERT_TRUE(kind.read(*repository, &read, &error));
    EXPECT_EQ(read, third);
    // Three saves succeeded, yet one object remains: a save replaces the stored object and does
    // not add another beside it.
    EXPECT_EQ(scratch.rawSettings().collection(kind.collection).value().readAll().value().objects.size(), 1u);
  }
}

// Two objects in one collection, or one entry the store cannot read, close that record alone.
TEST(MapSettingsRepositoryTest, DamagedCollectionTouchesOneRecordOnly) {
  for (const bool twoObjects : {true, false}) {
    for (const SettingsRecordKind& damaged : settingsRecordKinds()) {
      SCOPED_TRACE(std::string(damaged.name) + (twoObjects ? " two objects" : " unreadable entry"));
      // A new scratch for each of the ten rounds (two sorts of damage, five records) keeps damage
      // from one round out of the next.
      MapSettingsScratch scratch;
      auto repository = scratch.open();
      QString revision;
      QString error;
      ASSERT_TRUE(damaged.save(*repository, QString(), &revision, &error));
      // Taken before the damage, to be compared afterwards with what is still stored.
      const std::optional<std::string> before = scratch.storedPayload(damaged.collection);
      if (twoObjects) {
        scratch.plant(damaged.collection, "{\"version\":1}");
      } else {
        scratch.plantUnreadable(damaged.collection);
      }
      EXPECT_FALSE(damaged.read(*repository, nullptr, &error));
      EXPECT_EQ(error, QStringLiteral("MAP configuration collection is damaged or ambiguous"));
      // The revision is the correct one, so only the state of the collection can cause this
      // refusal, and the text must name the damage and not a conflict.
      EXPECT_FALSE(damaged.save(*repository, revision, nullptr, &error));
      EXPECT_EQ(error, QStringLiteral("MAP configuration collection is damaged or ambiguous"));
      // Nothing was rewritten or removed.
      const auto snapshot = scratch.rawSettings().collection(damaged.collection).value().readAll().value();
      // The sum covers both sorts of damage: two readable objects and none unreadable, or one of
      // each.
      EXPECT_EQ(snapshot.objects.size() + snapshot.unreadable.size(), 2u);
      // This expects the saved object to be listed first, ahead of a planted one.
      EXPECT_EQ(snapshot.objects.front().payload, *before);

      for (const SettingsRecordKind& other : settingsRecordKinds()) {
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not text.
        if (std::string(other.collection) == damaged.collection) {
          continue;
        }
        SCOPED_TRACE(other.name);
        EXPECT_TRUE(other.save(*repository, QString(), nullptr, &error)) << error.toStdString();
        EXPECT_TRUE(other.read(*repository, nullptr, &error)) << error.toStdString();
      }
    }
  }
}

TEST(MapSettingsRepositoryTest, RecordFilesAreTheUsersAlone) {
  MapSettingsScratch scratch;
  auto repository = scratch.open();
  for (const SettingsRecordKind& kind : settingsRecordKinds()) {
    ASSERT_TRUE(kind.save(*repository, QString(), nullptr, nullptr));
  }
  int files = 0;
  // Hidden entries are included so that dot files must meet the permission rule too.
  QDirIterator it(scratch.ownerFolder(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    struct stat info {};
    // lstat examines the entry itself, so a symbolic link would be judged as a link and not by its
    // target.
    ASSERT_EQ(::lstat(path.toLocal8Bit().constData(), &info), 0);
    const unsigned mode = info.st_mode & 0777;
    if (S_ISDIR(info.st_mode)) {
      EXPECT_EQ(mode, 0700u) << path.toStdString();
    } else {
      EXPECT_EQ(mode, 0600u) << path.toStdString();
      ++files;
    }
  }
  // At least one file for each of the five records; the lower bound leaves room for further files
  // the store may keep.
  EXPECT_GE(files, 5);
  // The iterator yields only what lies below the owner folder, so the folder itself needs its own
  // check.
  struct stat owner {};
  ASSERT_EQ(::stat(scratch.ownerFolder().toLocal8Bit().constData(), &owner), 0);
  EXPECT_EQ(owner.st_mode & 0777, 0700u);
}

TEST(MapSettingsRepositoryTest, OpeningFailuresReturnNoRepository) {
  MapSettingsScratch scratch;
  QString error;
  // Differs from the owner name accepted in form below only by its capital letter.
  EXPECT_FALSE(SettingsRepository::openForCurrentUser(QStringLiteral("Standalone-map"), &error));
  EXPECT_FALSE(error.isEmpty());
  error.clear();
  EXPECT_FALSE(SettingsRepository::openAtOwnerRoot(QStringLiteral("standalone-map"),
                                                   QStringLiteral("relative/dir"), &error));
  EXPECT_EQ(error, QStringLiteral("Configuration root must be an absolute path"));
  {
    velto::test::ScopedEnv relative("LOCALAPPDATA", "relative/folder");
    EXPECT_FALSE(SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), &error));
    EXPECT_FALSE(SettingsRepository::openStandaloneForCurrentUser(&error));
    // Both calls above write to the same error, so this text is the one from
    // openStandaloneForCurrentUser.
    EXPECT_EQ(error, QStringLiteral("LOCALAPPDATA is unset or not an absolute path"));
  }
  // Success clears the error text; an owner folder given directly is used as it is.
  auto repository =
      SettingsRepository::openAtOwnerRoot(QStringLiteral("other-owner"), scratch.root() + "/direct", &error);
  ASSERT_TRUE(repository);
  // The error still held the LOCALAPPDATA text going in.
  EXPECT_TRUE(error.isEmpty());
  ASSERT_TRUE(repository->saveCascade(MapCascadeConfig(), QString(), nullptr, &error));
  // The collection sits directly under the given folder, with no "other-owner" level in between.
  EXPECT_TRUE(QFileInfo(scratch.root() + "/direct/cascade").isDir());
}

TEST(MapSettingsRepositoryTest, OfTwoProcessesSavingAtOneRevisionExactlyOneSucceeds) {
  MapSettingsScratch scratch;
  auto repository = scratch.open();
  QString revision;
  ASSERT_TRUE(repository->saveProviders(defaultMapProviders(), QString(), &revision, nullptr));
  // Does not exist yet. Both children receive the path, and its appearance is the common signal to
  // go.
  const QString startFile = scratch.root() + QStringLiteral("/start");
  QProcess first;
  QProcess second;
  first.start(QStringLiteral(VELTO_MAP_SETTINGS_SAVE_CHILD),
              {scratch.ownerFolder(), revision, QStringLiteral("First"), startFile});
  second.start(QStringLiteral(VELTO_MAP_SETTINGS_SAVE_CHILD),
               {scratch.ownerFolder(), revision, QStringLiteral("Second"), startFile});
  // Both processes must be running before the signal is given, so that their saves come close
  // together.
  ASSERT_TRUE(first.waitForStarted() && second.waitForStarted());
  // Only the existence of the file matters: the temporary QFile creates it empty and closes it at
  // the end of the statement.
  QFile(startFile).open(QIODevice::WriteOnly);
  ASSERT_TRUE(first.waitForFinished(20000) && second.waitForFinished(20000));
  const QByteArray firstOutput = first.readAllStandardOutput().trimmed();
  const QByteArray secondOutput = second.readAllStandardOutput().trimmed();
  const int successes = (first.exitCode() == 0 ? 1 : 0) + (second.exitCode() == 0 ? 1 : 0);
  ASSERT_EQ(successes, 1) << firstOutput.toStdString() << " / " << secondOutput.toStdString();
  const QByteArray& loser = first.exitCode() == 0 ? secondOutput : firstOutput;
  EXPECT_EQ(loser, QByteArray("MAP configuration revision conflict"));
  // The winner exits with 0, so a sum of 3 means the loser exited with exactly 3.
  EXPECT_EQ(first.exitCode() + second.exitCode(), 3);

  QList<MapProvider> stored;
  ASSERT_TRUE(repository->readProviders(&stored, nullptr, nullptr));
  // Each child was given its own name to save, so the stored name shows whose write survived. The
  // repository was opened before the race and must still see a record written by another process.
  EXPECT_EQ(stored.front().name, first.exitCode() == 0 ? QStringLiteral("First") : QStringLiteral("Second"));
}

}  // namespace
}  // namespace velto::map_server

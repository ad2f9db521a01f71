/*
 * Exercises the loading and saving of a list of connection profiles kept as JSON records on disk,
 * plus the count that guards deletion of a WireGuard profile. Most tests seed raw records into a
 * fresh temporary store, call the load or save functions, which find that store through the global
 * config store, and then compare names, payload bytes, revisions or captured warnings. Seeding
 * bypasses the save path, so records that a save would refuse can still be put in front of the
 * loader. Two tests fork real processes to check the owner lock, with pipes fixing the order of
 * events.
 */
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/wireguard_profiles.h>

#include "disk_gui_store.h"
#include "settings_test_support.h"
#include "test_paths.h"

#include <QJsonArray>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

VELTO_SETTINGS_TEST_ENVIRONMENT(true)

namespace velto::app {
namespace {

using test::DiskGuiStore;
using test::with;
using velto::test::LogCapture;

// The three identities differ only in the digit that opens the fourth group (8, 9, a), each a
// valid variant digit for a version 7 UUID. They contain lower-case hex letters, which the
// upper-case tests rely on: toUpper() must produce a different string.
const QString kIdA = QStringLiteral("01890a5d-ac96-7abc-8def-0123456789ab");
const QString kIdB = QStringLiteral("01890a5d-ac96-7abc-9def-0123456789ab");
const QString kIdC = QStringLiteral("01890a5d-ac96-7abc-adef-0123456789ab");

// Holds just the keys needed for a record to load; the loader fills in the rest with defaults.
// Tests add or override single keys through with(), so each case differs from a valid record in
// one visible place.
QJsonObject record(const QString& name, const QString& repositoryId, int position = 0) {
  return QJsonObject{{"connection_version", 1},
                     {"service_type", "zofta"},
                     {"position", position},
                     {"name", name},
                     {"repository_id", repositoryId}};
}

// Lives in the same collection as the profiles but belongs to another service. Loading must pass
// over it silently and saving must leave it alone, yet its transport still counts as a use of a
// WireGuard profile.
const QJsonObject kMapServerRecord{{"connection_version", 1},
                                   {"service_type", "map-server"},
                                   {"position", 0},
                                   {"base_url", "http://maps.example:8080"},
                                   {"transport", QJsonObject{{"type", "wireguard"}, {"profile_id", "wg-1"}}}};

ProjectServerProfile profile(const QString& name, const QString& repositoryId) {
  return test::remoteProfile(name, repositoryId);
}

// Keeps the list order, so comparing the result checks the sorting as well as the selection.
QStringList names(const QList<ProjectServerProfile>& profiles) {
  QStringList result;
  for (const ProjectServerProfile& p : profiles) {
    result << p.name;
  }
  return result;
}

// The mask drops the file type bits and keeps the permissions together with setuid, setgid and
// sticky. If stat fails, the zeroed struct yields 0, which matches neither mode expected below.
unsigned modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(ProjectServerProfilesLoad, ValidatesOrdersAndDeduplicates) {
  struct Case {
    const char* what;
    std::vector<QJsonObject> records;
    QStringList expected;
    // Otherwise a fragment that must occur in a logged warning, not the whole message.
    const char* warning;  // null: no warning at all
  };
  // Sorting comes before the duplicate check: "Late" is seeded first but has position 2, so
  // "Early" at position 1 wins. Duplicates are judged by identity and, separately, by name without
  // regard to case, which is why "OFFICE" is dropped despite its own identity. The padded "
  // preview-remote " shows that identities are trimmed before they are validated.
  const std::vector<Case> cases = {
      {"a map server record alone", {kMapServerRecord}, {}, nullptr},
      {"map server records of any version are not ours",
       {with(kMapServerRecord, "connection_version", 2)},
       {},
       nullptr},
      {"another layout version",
       {with(record("A", kIdA), "connection_version", 2)},
       {},
       "unsupported version"},
      {"a version given as text",
       {with(record("A", kIdA), "connection_version", "1")},
       {},
       "unsupported version"},
      {"another service", {with(record("A", kIdA), "service_type", "mail")}, {}, "unsupported version"},
      {"ordered by position",
       {record("Second", kIdA, 1), record("First", kIdB, 0)},
       {"First", "Second"},
       nullptr},
      {"a repeated identity keeps the first in order",
       {record("Late", kIdA, 2), record("Early", kIdA, 1)},
       {"Early"},
       "Skipping invalid or duplicate connection record"},
      {"names compare ignoring case",
       {record("office", kIdA, 0), record("OFFICE", kIdB, 1)},
       {"office"},
       "Skipping invalid or duplicate connection record"},
      {"upper-case hex identity", {record("A", kIdA.toUpper())}, {}, "Skipping invalid or duplicate"},
      {"empty name after trimming", {record("   ", kIdA)}, {}, "Skipping invalid or duplicate"},
      {"demonstration identities",
       {record("L", "preview-local", 0), record("R", " preview-remote ", 1)},
       {"L", "R"},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A store per case keeps the records of one case from becoming duplicates in the next.
    DiskGuiStore store;
    store.seed(c.records);
    // Starts after the seeding, so the messages checked below come from the load.
    LogCapture log;
    EXPECT_EQ(names(loadProjectServerProfiles()), c.expected);
    if (c.warning == nullptr) {
      EXPECT_FALSE(log.contains(QtWarningMsg, QString())) << log.all().toStdString();
    } else {
      EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.warning))) << log.all().toStdString();
    }
  }
}

// Object ids are handed out by the store, so the test cannot know which record sorts first and
// derives the expected order by comparing the two ids. The unreadable entry must cost a warning
// but not the other records.
TEST(ProjectServerProfilesLoad, EqualPositionsKeepObjectIdOrderAndUnreadableEntriesAreSkipped) {
  DiskGuiStore store;
  const std::string first = store.seed(record("One", kIdA, 4));
  const std::string second = store.seed(record("Two", kIdB, 4));
  store.seedUnreadable();
  LogCapture log;
  const QList<ProjectServerProfile> loaded = loadProjectServerProfiles();
  const QStringList expected = first < second ? QStringList{"One", "Two"} : QStringList{"Two", "One"};
  EXPECT_EQ(names(loaded), expected);
  EXPECT_EQ(loaded[0].id.toStdString(), std::min(first, second));
  EXPECT_TRUE(log.contains(QtWarningMsg, "Skipping unreadable connection record"));
}

TEST(ProjectServerProfilesLoad, ReadsEveryKeyByItsRule) {
  DiskGuiStore store;
  // Each value probes one rule: identity, name, endpoint and profile id are padded to show
  // trimming, the description is padded to show that it is not trimmed, and the tags mix in a
  // number and a null that must be dropped.
  const QJsonObject full{{"connection_version", 1},
                         {"service_type", "zofta"},
                         {"position", 0},
                         {"repository_id", " " + kIdA + " "},
                         {"pending", false},
                         {"name", "  Office  "},
                         {"endpoint", " https://db.example/ "},
                         {"description", "  kept as is "},
                         {"tags", QJsonArray{"north", 7, "south", QJsonValue::Null}},
                         {"auth_mode", "User login"},
                         {"connection_type", "remote"},
                         {"local_path", "  "},
                         {"transport", QJsonObject{{"type", "wireguard"}, {"profile_id", " wg-7 "}}},
                         {"visible", false},
                         {"personal", true}};
  store.seed(full);
  // Enumerated values match exactly, including case. "Local" falls back to remote, and the unknown
  // auth mode "Token" falls back to "None".
  store.seed(with(with(record("Capital", kIdB, 1), "connection_type", "Local"), "auth_mode", "Token"));
  store.seed(with(with(record("Local", kIdC, 2), "connection_type", "local"), "transport",
                  QJsonObject{{"type", "wireguard"}, {"profile_id", "wg-7"}}));
  const QString d = QStringLiteral("01890a5d-ac96-7abc-bdef-0123456789ab");
  const QString e = QStringLiteral("01890a5d-ac96-7abc-bdef-0123456789ac");
  const QString f = QStringLiteral("01890a5d-ac96-7abc-bdef-0123456789ad");
  // A profile id that is blank after trimming, like the ssh type below, loads as
  // "unsupported-transport". That differs from the empty id of a record with no transport at all,
  // so an unusable transport cannot be mistaken for none.
  store.seed(
      with(record("No id", d, 3), "transport", QJsonObject{{"type", "wireguard"}, {"profile_id", "  "}}));
  store.seed(with(record("Odd", e, 4), "transport", QJsonObject{{"type", "ssh"}}));
  // "no" is text and not a boolean, so visible keeps its default of true.
  store.seed(with(with(record("Second personal", f, 5), "personal", true), "visible", "no"));

  const QList<ProjectServerProfile> loaded = loadProjectServerProfiles();
  // Must stop the test on a mismatch, since the lines below index the list up to 5.
  ASSERT_EQ(loaded.size(), 6);
  const ProjectServerProfile& office = loaded[0];
  EXPECT_EQ(office.repositoryId, kIdA);
  EXPECT_EQ(office.name, "Office");
  EXPECT_EQ(office.endpoint, "https://db.example/");
  EXPECT_EQ(office.description, "  kept as is ");
  EXPECT_EQ(office.tags, QStringList({"north", "south"}));
  EXPECT_EQ(office.authMode, "User login");
  EXPECT_EQ(office.wireGuardProfileId, "wg-7");
  EXPECT_FALSE(office.visible);
  EXPECT_TRUE(office.personal);

  EXPECT_EQ(loaded[1].connectionType, "remote");  // "Local" is not "local"
  EXPECT_EQ(loaded[1].authMode, "None");
  EXPECT_EQ(loaded[1].wireGuardProfileId, "");
  EXPECT_EQ(loaded[2].connectionType, "local");
  EXPECT_EQ(loaded[2].wireGuardProfileId, "");  // a local profile reads no transport
  EXPECT_EQ(loaded[3].wireGuardProfileId, "unsupported-transport");
  EXPECT_EQ(loaded[4].wireGuardProfileId, "unsupported-transport");
  EXPECT_FALSE(loaded[5].personal);  // only the first stays personal
  EXPECT_TRUE(loaded[5].visible);
}

// The pending record comes first by position, so it would take the single personal place if the
// loader checked for an earlier personal record before looking at pending. It still loads, just
// without the flag.
TEST(ProjectServerProfilesLoad, PendingPersonalRecordLoadsNotPersonalAndLeavesThePlaceToTheNext) {
  DiskGuiStore store;
  store.seed(with(with(record("Pending", kIdA, 0), "personal", true), "pending", true));
  store.seed(with(record("Confirmed", kIdB, 1), "personal", true));
  const QList<ProjectServerProfile> loaded = loadProjectServerProfiles();
  ASSERT_EQ(loaded.size(), 2);
  EXPECT_FALSE(loaded[0].personal);
  EXPECT_TRUE(loaded[0].pending);
  EXPECT_TRUE(loaded[1].personal);
}

TEST(ProjectServerProfilesSave, PayloadsAreByteEqualToGoldensInPrivateFiles) {
  DiskGuiStore store;
  ProjectServerProfile remote = profile(QStringLiteral("Office"), kIdA);
  remote.description = QStringLiteral("Main office");
  remote.tags = QStringList{"b", "a"};
  remote.wireGuardProfileId = QStringLiteral("wg-7");
  remote.personal = true;
  // Sets a WireGuard profile id that a local profile must not store: its golden has the transport
  // type "direct" and no profile_id.
  ProjectServerProfile local = profile(QStringLiteral("Lab"), QStringLiteral("preview-local"));
  local.endpoint.clear();
  local.connectionType = QStringLiteral("local");
  local.localPath = QStringLiteral("/data/lab");
  local.wireGuardProfileId = QStringLiteral("ignored for local");
  local.visible = false;
  // Not const, because the save writes the object ids it assigns back into the list, and the
  // lookups below use them as keys.
  QList<ProjectServerProfile> list{remote, local};
  ASSERT_TRUE(saveProjectServerProfiles(list));

  const auto payloads = store.payloads();
  ASSERT_EQ(payloads.size(), 2u);
  // Position is the index in the list, 0 here and 1 for the next record. QJsonObject keeps its
  // keys sorted, which makes the bytes stable, while the tags stay in the order given.
  EXPECT_EQ(
      payloads.at(list[0].id.toStdString()),
      R"({"auth_mode":"None","connection_type":"remote","connection_version":1,"description":"Main office",)"
      R"("endpoint":"https://db.example/zofta/v1","local_path":"","name":"Office","pending":false,)"
      R"("personal":true,"position":0,"repository_id":"01890a5d-ac96-7abc-8def-0123456789ab",)"
      R"("service_type":"zofta","tags":["b","a"],"transport":{"profile_id":"wg-7","type":"wireguard"},)"
      R"("visible":true})");
  EXPECT_EQ(payloads.at(list[1].id.toStdString()),
            R"({"auth_mode":"None","connection_type":"local","connection_version":1,"description":"",)"
            R"("endpoint":"","local_path":"/data/lab","name":"Lab","pending":false,"personal":false,)"
            R"("position":1,"repository_id":"preview-local","service_type":"zofta","tags":[],)"
            R"("transport":{"type":"direct"},"visible":false})");

  // The directory and each entry in it must be accessible to the owner alone.
  EXPECT_EQ(modeOf(store.collectionDirectory()), 0700u);
  for (const auto& entry : std::filesystem::directory_iterator(store.collectionDirectory())) {
    EXPECT_EQ(modeOf(entry.path()), 0600u) << entry.path();
  }
  // What was written loads back as it was saved.
  const QList<ProjectServerProfile> loaded = loadProjectServerProfiles();
  ASSERT_EQ(loaded.size(), 2);
  EXPECT_EQ(loaded[0].tags, remote.tags);
  EXPECT_EQ(loaded[0].wireGuardProfileId, "wg-7");
  EXPECT_EQ(loaded[1].localPath, "/data/lab");
  EXPECT_EQ(loaded[1].id, list[1].id);
}

TEST(ProjectServerProfilesSave, WritesOnlyWhatChangedAndNeverTouchesOtherServices) {
  DiskGuiStore store;
  const std::string mapServer = store.seed(kMapServerRecord);
  // Has a matching service type but a layout version the loader does not accept. It must survive
  // the saves below, even the one with an empty list.
  const std::string newerLayout = store.seed(with(record("Future", kIdC), "connection_version", 2));
  QList<ProjectServerProfile> list{profile("A", kIdA), profile("B", kIdB),
                                   profile("C", QStringLiteral("preview-remote"))};
  ASSERT_TRUE(saveProjectServerProfiles(list));
  for (const ProjectServerProfile& p : list) {
    EXPECT_TRUE(ZoftaIdentity::isUuidV7(p.id));
  }
  const auto before = store.revisions();
  // Three saved profiles and the two seeded records.
  ASSERT_EQ(before.size(), 5u);

  ASSERT_TRUE(saveProjectServerProfiles(list));
  EXPECT_EQ(store.revisions(), before) << "an unchanged save writes nothing";

  // Only the positions of A and B change, 0 to 1 and 1 to 0. C stays at position 2, so its record
  // must keep its revision.
  std::swap(list[0], list[1]);
  ASSERT_TRUE(saveProjectServerProfiles(list));
  const auto swapped = store.revisions();
  int changed = 0;
  for (const auto& [id, revision] : swapped) {
    // at() throws for an id that was not there before, so the loop also fails if a save replaces a
    // record instead of updating it.
    changed += before.at(id) != revision ? 1 : 0;
  }
  EXPECT_EQ(changed, 2);
  EXPECT_EQ(swapped.at(list[2].id.toStdString()), before.at(list[2].id.toStdString()));
  EXPECT_EQ(names(loadProjectServerProfiles()), QStringList({"B", "A", "C"}));

  // A new profile with a stored identity takes over that record.
  ProjectServerProfile again = profile("A renamed", kIdA);
  // After the swap, index 1 holds A, whose identity the new profile shares. The new profile
  // carries no object id, so the save has to find the record by repository identity; B and C are
  // erased in the same step.
  const QString storedId = list[1].id;
  QList<ProjectServerProfile> replaced{again};
  ASSERT_TRUE(saveProjectServerProfiles(replaced));
  EXPECT_EQ(replaced[0].id, storedId);

  // An empty list is a valid save that erases the stored profiles. What remains is the map server
  // record and the one with the newer layout, both at their first revisions.
  ASSERT_TRUE(saveProjectServerProfiles(QList<ProjectServerProfile>{}));
  const auto left = store.revisions();
  EXPECT_EQ(left.size(), 2u);
  EXPECT_EQ(left.at(mapServer), before.at(mapServer));
  EXPECT_EQ(left.at(newerLayout), before.at(newerLayout));
}

// The whole list is checked before anything is written, and a refusal is silent: it returns false
// without a log line, unlike the lock failure tested further down.
TEST(ProjectServerProfilesSave, RefusedListsWriteNothing) {
  ProjectServerProfile personalPending = profile("P", kIdA);
  personalPending.personal = true;
  personalPending.pending = true;
  ProjectServerProfile personalA = profile("A", kIdA);
  personalA.personal = true;
  ProjectServerProfile personalB = profile("B", kIdB);
  personalB.personal = true;
  const std::vector<std::pair<const char*, QList<ProjectServerProfile>>> cases = {
      {"upper-case hex", {profile("A", kIdA.toUpper())}},
      {"empty identity", {profile("A", QString())}},
      {"repeated identity", {profile("A", kIdA), profile("B", kIdA)}},
      {"two personal", {personalA, personalB}},
      {"pending personal", {personalPending}},
  };
  // One store serves all the cases, because a refused save must leave it exactly as it was.
  DiskGuiStore store;
  store.seed(record("Stored", kIdC));
  const auto before = store.revisions();
  for (const auto& [what, list] : cases) {
    SCOPED_TRACE(what);
    LogCapture log;
    EXPECT_FALSE(saveProjectServerProfiles(list));
    EXPECT_EQ(store.revisions(), before);
    EXPECT_TRUE(log.lines().isEmpty());
  }
}

// A save erases readable records of this service that are not in the list. The loader left the
// duplicate out, so loading and saving the same list removes it from disk. Records with another
// layout version are exempt, as the test above shows.
TEST(ProjectServerProfilesSave, ASkippedDuplicateIsErasedByTheNextSave) {
  DiskGuiStore store;
  store.seed(record("Kept", kIdA, 0));
  const std::string duplicate = store.seed(record("Duplicate", kIdA, 1));
  QList<ProjectServerProfile> loaded = loadProjectServerProfiles();
  ASSERT_EQ(names(loaded), QStringList{"Kept"});
  ASSERT_TRUE(saveProjectServerProfiles(loaded));
  const auto left = store.revisions();
  EXPECT_EQ(left.size(), 1u);
  EXPECT_EQ(left.count(duplicate), 0u);
}

// A child process that runs `work`, then waits to be killed.
template <typename Work>
pid_t spawnChild(Work&& work) {
  // The child leaves through _exit, which skips destructors and exit handlers, so it does not run
  // the parent's cleanup on the shared temporary store. It ends as soon as the work returns; work
  // that must stay alive has to block by itself.
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  return pid;
}

TEST(ProjectServerProfilesSave, FailsAndWritesNothingWhileAnotherProcessHoldsTheLock) {
  DiskGuiStore store;
  store.seed(record("Stored", kIdC));
  const auto before = store.payloads();
  // Carries one byte from the child once it has tried to take the lock. Without it, the parent
  // might save before the lock is held and succeed.
  std::array<int, 2> ready{};
  ASSERT_EQ(::pipe(ready.data()), 0);
  const pid_t child = spawnChild([&] {
    // The child opens the store anew instead of using the object inherited through fork, so the
    // lock belongs to a second, independent owner.
    auto own = velto::config::OwnerStore::open(store.root(), velto::config::OpenOptions{});
    auto session = own.ok() ? own->lock()
                            : velto::config::Result<velto::config::OwnerSession>(
                                  velto::config::makeError(velto::config::ErrorCode::SystemFailure, ""));
    const char signal = session.ok() ? 'y' : 'n';
    (void)!::write(ready[1], &signal, 1);
    // Keeps the session in scope, and with it the lock, until the parent kills the process.
    while (true) {
      ::pause();
    }
  });
  ::close(ready[1]);
  char signal = 0;
  // Blocks until the child reports. The parent has closed its own write end, so if the child dies
  // early the read returns 0 and the test fails instead of hanging.
  ASSERT_EQ(::read(ready[0], &signal, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(signal, 'y');

  LogCapture log;
  EXPECT_FALSE(saveProjectServerProfiles(QList<ProjectServerProfile>{profile("New", kIdA)}));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  EXPECT_TRUE(log.contains(QtWarningMsg, "Unable to save configured connections:"));
  // Compares payloads, so the stored record must be unchanged and the new profile absent.
  EXPECT_EQ(store.payloads(), before);
}

TEST(ProjectServerProfilesSave, TwoProcessesSavingAtOnceLeaveOneWholeList) {
  DiskGuiStore store;
  store.seed(kMapServerRecord);
  // Each profile gets a fresh identity, so the two lists share neither identities nor names and a
  // mixed result can be recognised.
  auto listOf = [](const QString& prefix) {
    QList<ProjectServerProfile> list;
    for (int i = 0; i < 12; ++i) {
      list.append(profile(QStringLiteral("%1 %2").arg(prefix).arg(i), ZoftaIdentity::newUuidV7()));
    }
    return list;
  };
  // Built before the forks, so the parent knows the same identities and names that the children
  // save.
  const QList<ProjectServerProfile> lists[2] = {listOf("left"), listOf("right")};
  const int rounds = velto::test::testRounds(3);
  for (int round = 0; round < rounds; ++round) {
    std::array<int, 2> go{};
    ASSERT_EQ(::pipe(go.data()), 0);
    pid_t children[2];
    for (int side = 0; side < 2; ++side) {
      children[side] = spawnChild([&, side] {
        ::close(go[1]);  // the start is the end of the pipe, once the parent's end is closed
        // Each process opens the store on its own, as a second application would.
        auto own = velto::config::OwnerStore::open(store.root(), velto::config::OpenOptions{});
        // Exit code 2 means the store did not open and 1 that the save failed; both fail the
        // status check in the parent.
        if (!own) {
          ::_exit(2);
        }
        // Replaces the store inherited from the parent, so the save below locks and writes through
        // this process's own one.
        setGuiConfigStore(&own.value());
        // No byte is ever sent. The read returns at end of file, which needs all copies of the
        // write end closed: the parent's and the one each child inherited.
        char byte = 0;
        (void)!::read(go[0], &byte, 1);
        ::_exit(saveProjectServerProfiles(lists[side]) ? 0 : 1);
      });
    }
    ::close(go[0]);
    ::close(go[1]);  // both children start at once
    for (pid_t child : children) {
      int status = -1;
      ::waitpid(child, &status, 0);
      // Both saves must succeed, so contention between the two may delay one of them but must not
      // make it fail.
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const QStringList loaded = names(loadProjectServerProfiles());
    // Whichever save comes last replaces the other list completely; a blend of "left" and "right"
    // names would mean that the two writes interleaved.
    EXPECT_TRUE(loaded == names(lists[0]) || loaded == names(lists[1])) << loaded.join(", ").toStdString();
    // Twelve profiles from one list plus the map server record. Leftovers from the losing list
    // would raise the count.
    EXPECT_EQ(store.revisions().size(), 13u);
  }
}

TEST(WireGuardProfileUse, CountsEveryServiceAndGuardsTheDeletion) {
  DiskGuiStore store;
  auto wireGuard = velto::config::WireGuardProfiles::open(*guiConfigStore()).value();
  const auto inUse = wireGuard.importText({"Office", "", "[Interface]\nAddress = 10.0.0.2/32\n"}).value();
  const auto unused = wireGuard.importText({"Spare", "", "[Interface]\nAddress = 10.0.0.3/32\n"}).value();
  const QString inUseId = QString::fromStdString(inUse.id.text());
  store.seed(
      with(record("A", kIdA), "transport", QJsonObject{{"type", "wireguard"}, {"profile_id", inUseId}}));
  // The stored id is padded and must still count, since the loader trims it too. A count that
  // missed it would allow a profile in use to be deleted.
  store.seed(with(record("B", kIdB), "transport",
                  QJsonObject{{"type", "wireguard"}, {"profile_id", " " + inUseId + " "}}));
  store.seed(
      with(kMapServerRecord, "transport", QJsonObject{{"type", "wireguard"}, {"profile_id", inUseId}}));
  // Names the profile but has the direct transport, so it is not a use. The expected count is
  // therefore 3: A, B and the map server record.
  store.seed(with(record("C", kIdC), "transport", QJsonObject{{"type", "direct"}, {"profile_id", inUseId}}));

  // Receives the session that the deletion already holds, so the count and the erase happen under
  // one lock and no reference can be added between them.
  const velto::config::WireGuardReferenceCounter counter = [](const velto::config::OwnerSession& session,
                                                              const velto::config::ObjectId& id) {
    return countConnectionsUsingWireGuardProfile(session, QString::fromStdString(id.text()));
  };
  // Opening the collection takes the owner lock: inside a session, a first use fails closed.
  {
    auto session = guiConfigStore()->lock().value();
    auto unopened = countConnectionsUsingWireGuardProfile(session, inUseId);
    ASSERT_FALSE(unopened.ok());
    EXPECT_EQ(static_cast<int>(unopened.error().code), 17);
  }
  // Called for its side effect: it opens the collection while no session is held, so the counts
  // below can run inside one.
  loadProjectServerProfiles();
  {
    auto session = guiConfigStore()->lock().value();
    auto count = countConnectionsUsingWireGuardProfile(session, inUseId);
    ASSERT_TRUE(count.ok()) << count.error().message;
    EXPECT_EQ(count.value(), 3u);
    // Ids are compared with regard to case, so the upper-case form matches nothing.
    EXPECT_EQ(countConnectionsUsingWireGuardProfile(session, inUseId.toUpper()).value(), 0u);
  }
  auto refused = wireGuard.erase(inUse.id, inUse.revision, counter);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, velto::config::ErrorCode::InUse);

  // Shows that the same counter permits a deletion when nothing refers to the profile. This has to
  // come before the unreadable record is seeded, which blocks deletions.
  const auto gone = wireGuard.importText({"Gone", "", "[Interface]\nAddress = 10.0.0.4/32\n"}).value();
  EXPECT_TRUE(wireGuard.erase(gone.id, gone.revision, counter).ok());

  // An unreadable record might refer to any profile, so the count becomes an error instead of a
  // number. Even the unreferenced "Spare" profile must then be kept, as the final read confirms.
  store.seedUnreadable();
  auto blind = wireGuard.erase(unused.id, unused.revision, counter);
  ASSERT_FALSE(blind.ok());
  EXPECT_EQ(static_cast<int>(blind.error().code), 17);
  EXPECT_EQ(blind.error().message,
            "Some connection records cannot be read, so WireGuard profile usage is unknown");
  EXPECT_TRUE(wireGuard.read(unused.id).ok());
}

}  // namespace
}  // namespace velto::app

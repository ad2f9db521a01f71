// The POSIX file backend: owner paths, private directories and files, the lock
// file, entry files and the clean-up of orphaned temporary files.

#include <velto/config/backend.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "config_test_support.h"
#include "posix_backend.h"

namespace velto::config::detail {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Differs from otherIdText only in its last digit, 7 against 8, so the two sort in a known order
// when a test lists a directory.
const ObjectId posixId = ObjectId::parse("01890a5d-ac96-774b-bcce-b302099a8057").value();
const std::string otherIdText = "01890a5d-ac96-774b-bcce-b302099a8058";

// Uses lstat, so a symbolic link reports its own mode and not its target's. The mask drops the
// file type but keeps setuid, setgid and sticky, so a stray special bit makes a comparison with
// 0700 fail.
mode_t modeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Replaces whatever the file held. The stream is a temporary that closes at the end of its
// statement; the chmod then sets the exact mode, because the mode given at creation is filtered by
// the umask and an existing file keeps its old one.
void writeFile(const fs::path& path, const std::string& bytes, mode_t mode = 0600) {
  std::ofstream(path, std::ios::binary) << bytes;
  ::chmod(path.c_str(), mode);
}

// Restores the process umask at the end of a scope.
class ScopedUmask {
public:
  // umask sets the new mask and returns the previous one in a single call, and there is no call
  // that only reads it. The mask belongs to the whole process, so it must be put back before other
  // tests create files.
  explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
  ~ScopedUmask() { ::umask(old_); }

private:
  mode_t old_;
};

// GoogleTest builds a new fixture for each test, so every test starts from its own scratch
// directory with no owner directory in it.
class PosixBackendTest : public ::testing::Test {
protected:
  // Lies three levels below the scratch directory. None of the three exists at first, which lets
  // tests watch how missing ancestors are created, refused or left alone.
  fs::path ownerDir() const { return scratch.path() / "a" / "velto" / "gui"; }

  // Opening succeeds even where the owner directory is missing or unfit; those errors come from
  // lock() on the result. With the 0ms timeout a lock that is already held fails at once instead
  // of stalling the test.
  std::shared_ptr<const OwnerBackend> open(BackendMode mode = BackendMode::ReadWrite) {
    return openNativeBackend(ownerDir(), mode, 0ms).value();
  }

  // Creates the owner directory through the backend.
  void prepare() { ASSERT_TRUE(open()->lock().ok()); }

  // Locks and opens a collection in one step, passing on the error of whichever fails. With create
  // set, leftover temporary files are cleaned up as well; without it, a read-write call still
  // makes a missing directory but removes nothing.
  Result<std::unique_ptr<CollectionSession>> collection(BackendMode mode, const char* name, bool create) {
    auto session = open(mode)->lock();
    if (!session) {
      return std::move(session).error();
    }
    // The collection keeps its own directory descriptor; the owner lock is not
    // needed for these single-threaded checks.
    return session.value()->collection(name, create);
  }

  test::ScratchDir scratch;
};

TEST(PosixOwnerPath, SplitsAndValidatesComponents) {
  // Repeated and trailing slashes produce no empty components, and the full path is rebuilt from
  // the parts that remain.
  auto split = splitOwnerPath("//home//x/velto/gui/");
  ASSERT_TRUE(split.ok());
  EXPECT_EQ(split->full, "/home/x/velto/gui");
  EXPECT_EQ(split->components, (std::vector<std::string>{"home", "x", "velto", "gui"}));

  struct Case {
    const char* path;
    const char* message;
  };
  // Three kinds of refusal: paths that are not absolute, absolute paths with no component left
  // ("///" reduces to the same as "/"), and components that are dots or hold a control character.
  const Case cases[] = {
      {"relative/gui", "Configuration root must be a local drive or UNC path"},
      {"", "Configuration root must be a local drive or UNC path"},
      {"/", "A drive or share root cannot be an owner directory"},
      {"///", "A drive or share root cannot be an owner directory"},
      {"/home/../gui", "Invalid configuration root component"},
      {"/home/./gui", "Invalid configuration root component"},
      {"/home/g\nui", "Invalid configuration root component"},
  };
  for (const Case& c : cases) {
    auto refused = splitOwnerPath(c.path);
    ASSERT_FALSE(refused.ok()) << c.path;
    EXPECT_EQ(refused.error().code, ErrorCode::UnsafeStorage);
    EXPECT_EQ(refused.error().message, c.message) << c.path;
    // The same paths already fail when the backend is opened, before any lock is tried.
    EXPECT_FALSE(openNativeBackend(c.path, BackendMode::ReadWrite, 0ms).ok());
  }
}

TEST(PosixOwnerPath, OperatingErrorsKeepTheStoreTextForm) {
  // The message is the operation's name followed by the error number. The expected text is built
  // from EACCES itself, since its value belongs to the platform.
  const Error denied = operatingError("Open owner lock", EACCES);
  EXPECT_EQ(denied.code, ErrorCode::PermissionDenied);
  EXPECT_EQ(denied.message, "Open owner lock failed (Windows error " + std::to_string(EACCES) + ")");
  EXPECT_EQ(operatingError("Open owner lock", EPERM).code, ErrorCode::PermissionDenied);
  // A number other than the two permission errors falls back to SystemFailure, here even zero.
  const Error other = operatingError("Sync object", 0);
  EXPECT_EQ(other.code, ErrorCode::SystemFailure);
  EXPECT_EQ(other.message, "Sync object failed (Windows error 0)");
}

TEST_F(PosixBackendTest, ReadOnlyOpeningOfAMissingRootCreatesNothing) {
  auto session = open(BackendMode::ReadOnly)->lock();
  ASSERT_FALSE(session.ok());
  EXPECT_EQ(session.error().code, ErrorCode::NotFound);
  EXPECT_EQ(session.error().message, "Configuration root does not exist");
  EXPECT_FALSE(fs::exists(scratch.path() / "a"));

  // Now only the last component is missing. The answer must be the same, and the existing parents
  // must not tempt the backend into creating it.
  fs::create_directories(ownerDir().parent_path());
  EXPECT_EQ(open(BackendMode::ReadOnly)->lock().error().message, "Configuration root does not exist");
  EXPECT_FALSE(fs::exists(ownerDir()));
}

TEST_F(PosixBackendTest, CreatesEverythingPrivateWhateverTheUmask) {
  // The two masks fail in opposite ways. Mask 0 lets through any group or other bits the backend
  // asks for. Mask 0277 takes away too much: 0700 becomes 0500 and 0600 becomes 0400, so the modes
  // below can only come out right if they are set explicitly after creation.
  for (const mode_t mask : {mode_t{0}, mode_t{0277}}) {
    ScopedUmask umask(mask);
    // Without this the second mask would meet the directories and files made under the first, and
    // nothing would be created under it.
    fs::remove_all(scratch.path() / "a");
    auto session = open()->lock();
    ASSERT_TRUE(session.ok()) << session.error().message;
    auto items = session.value()->collection("items", true);
    ASSERT_TRUE(items.ok()) << items.error().message;
    ASSERT_TRUE(items.value()->writeEntry(posixId, "{}", true).ok());

    EXPECT_EQ(modeOf(scratch.path() / "a"), 0700u);
    EXPECT_EQ(modeOf(scratch.path() / "a" / "velto"), 0700u);
    EXPECT_EQ(modeOf(ownerDir()), 0700u);
    EXPECT_EQ(modeOf(ownerDir() / ".lock"), 0600u);
    EXPECT_EQ(modeOf(ownerDir() / "items"), 0700u);
    EXPECT_EQ(modeOf(ownerDir() / "items" / (posixId.text() + ".json")), 0600u);
  }
}

TEST_F(PosixBackendTest, OwnerDirectoryOpenToOthersIsRefused) {
  prepare();
  ::chmod(ownerDir().c_str(), 0750);
  // Mode 0750 lets the group read and enter but not write. That is enough to refuse a read-write
  // store, while a read-only one is refused only once 0770 adds the group's write bit.
  auto readWrite = open()->lock();
  ASSERT_FALSE(readWrite.ok());
  EXPECT_EQ(readWrite.error().code, ErrorCode::PermissionDenied);
  EXPECT_EQ(readWrite.error().message,
            "Configuration directory must be owned by this user and grant access to nobody else");
  EXPECT_TRUE(open(BackendMode::ReadOnly)->lock().ok());  // others may read a read-only store

  ::chmod(ownerDir().c_str(), 0770);
  auto readOnly = open(BackendMode::ReadOnly)->lock();
  ASSERT_FALSE(readOnly.ok());
  EXPECT_EQ(readOnly.error().code, ErrorCode::PermissionDenied);
  EXPECT_EQ(
      readOnly.error().message,
      "Read-only configuration directory must have a trusted owner and grant write access to nobody else");
}

TEST_F(PosixBackendTest, DirectoryOwnedByAnotherUserIsRefused) {
  if (::geteuid() != 0) {
    GTEST_SKIP() << "changing a directory's owner needs root";
  }
  prepare();
  // Only the owner changes and the mode stays 0700, so ownership alone causes both refusals.
  // Read-only mode relaxes the rule on read access, but does not accept just any owner.
  ASSERT_EQ(::chown(ownerDir().c_str(), 54321, 54321), 0);
  EXPECT_EQ(open()->lock().error().code, ErrorCode::PermissionDenied);
  EXPECT_EQ(open(BackendMode::ReadOnly)->lock().error().code, ErrorCode::PermissionDenied);

  // Gives the directory back and checks that it locks again, so the next refusal can only come
  // from the owner of the lock file.
  ASSERT_EQ(::chown(ownerDir().c_str(), 0, 0), 0);
  ASSERT_TRUE(open()->lock().ok());
  ASSERT_EQ(::chown((ownerDir() / ".lock").c_str(), 54321, 54321), 0);
  EXPECT_EQ(open()->lock().error().message, "Unsafe owner lock file");
}

TEST_F(PosixBackendTest, LinksAndFilesInPlaceOfDirectoriesAreRefused) {
  fs::create_directories(scratch.path() / "target");
  ::chmod((scratch.path() / "target").c_str(), 0700);
  // The parents are real directories and the link's target has mode 0700, so the link in the last
  // component is the only thing left to object to.
  fs::create_directories(ownerDir().parent_path());
  fs::create_directory_symlink(scratch.path() / "target", ownerDir());
  auto linked = open()->lock();
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().code, ErrorCode::UnsafeStorage);
  EXPECT_EQ(linked.error().message,
            "Configuration owner or collection directory is a reparse point or not a directory");

  // remove_all deletes the link itself without following it. A plain file then takes the place of
  // the first ancestor, which is reported with a different message from a bad owner directory.
  fs::remove_all(scratch.path() / "a");
  writeFile(scratch.path() / "a", "not a directory");
  auto ancestor = open()->lock();
  ASSERT_FALSE(ancestor.ok());
  EXPECT_EQ(ancestor.error().code, ErrorCode::UnsafeStorage);
  EXPECT_EQ(ancestor.error().message, "Configuration ancestor is not a directory");
}

TEST_F(PosixBackendTest, UnsafeLockFilesAreRefused) {
  prepare();
  fs::remove(ownerDir() / ".lock");
  fs::create_directory(ownerDir() / ".lock");
  EXPECT_EQ(open()->lock().error().message, "Unsafe owner lock file");

  fs::remove(ownerDir() / ".lock");
  // The target is an empty private file that would pass as a lock file by itself, so the refusal
  // shows that the link is not followed.
  writeFile(scratch.path() / "elsewhere", "");
  fs::create_symlink(scratch.path() / "elsewhere", ownerDir() / ".lock");
  EXPECT_EQ(open()->lock().error().message, "Unsafe owner lock file");

  fs::remove(ownerDir() / ".lock");
  // A regular file of the right owner still fails when others can read it: 0644 instead of 0600.
  writeFile(ownerDir() / ".lock", "", 0644);
  auto shared = open()->lock();
  ASSERT_FALSE(shared.ok());
  EXPECT_EQ(shared.error().code, ErrorCode::UnsafeStorage);
  EXPECT_EQ(shared.error().message, "Unsafe owner lock file");
}

TEST_F(PosixBackendTest, ReadingCreatesTheCollectionButCleansOnlyForWrites) {
  prepare();
  const fs::path items = ownerDir() / "items";
  ASSERT_TRUE(collection(BackendMode::ReadWrite, "items", false).ok());
  ASSERT_TRUE(fs::is_directory(items));

  const std::string orphan = ".tmp-" + otherIdText;
  // Names that carry the prefix but not an id in lower-case form: one that is no id, one in upper
  // case and one with nothing after the prefix. The clean-up must leave them, as it removes only
  // names the backend could have written itself.
  const std::string kept[] = {".tmp-notanid", ".tmp-" + std::string("01890A5D-AC96-774B-BCCE-B302099A8058"),
                              ".tmp-"};
  writeFile(items / orphan, "half");
  for (const std::string& name : kept) {
    writeFile(items / name, "keep");
  }

  auto reader = collection(BackendMode::ReadWrite, "items", false);
  ASSERT_TRUE(reader.ok());
  // The collection holds four prefixed files at this point, so the ones that clean-up will keep
  // are hidden from the listing too.
  EXPECT_TRUE(reader.value()->entryNames()->empty());  // temporary files are never listed
  EXPECT_TRUE(fs::exists(items / orphan));

  ASSERT_TRUE(collection(BackendMode::ReadWrite, "items", true).ok());
  EXPECT_FALSE(fs::exists(items / orphan));
  for (const std::string& name : kept) {
    EXPECT_TRUE(fs::exists(items / name)) << name;
  }
}

TEST_F(PosixBackendTest, UnsafeTemporaryEntriesStopTheCleanUp) {
  prepare();
  const fs::path items = ownerDir() / "items";
  ASSERT_TRUE(collection(BackendMode::ReadWrite, "items", false).ok());
  writeFile(scratch.path() / "victim", "precious");
  // The name is one that clean-up would normally delete, but the entry is a link. Opening for a
  // write fails as a whole instead of skipping it, and the file it points to stays.
  fs::create_symlink(scratch.path() / "victim", items / (".tmp-" + otherIdText));
  auto refused = collection(BackendMode::ReadWrite, "items", true);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().code, ErrorCode::UnsafeStorage);
  EXPECT_EQ(refused.error().message, "Unsafe temporary entry in configuration collection");
  EXPECT_TRUE(fs::exists(scratch.path() / "victim"));

  fs::remove(items / (".tmp-" + otherIdText));
  fs::create_directory(items / (".tmp-" + otherIdText));
  EXPECT_EQ(collection(BackendMode::ReadWrite, "items", true).error().message,
            "Unsafe temporary entry in configuration collection");
}

TEST_F(PosixBackendTest, ObjectFilesMustBePrivateRegularFiles) {
  prepare();
  ASSERT_TRUE(collection(BackendMode::ReadWrite, "items", true).ok());
  const fs::path items = ownerDir() / "items";
  const fs::path file = items / (posixId.text() + ".json");

  // Mode 0644 separates the two modes: a read-write store insists on a private file, while a
  // read-only one accepts that others can read it and objects only when they can write, as with
  // 0666 below.
  writeFile(file, "{}", 0644);
  auto shared = collection(BackendMode::ReadWrite, "items", false).value()->readEntry(posixId);
  ASSERT_FALSE(shared.ok());
  EXPECT_EQ(shared.error().code, ErrorCode::UnsafeStorage);
  EXPECT_EQ(shared.error().message,
            "Object file must be a regular file owned by this user and private to it");
  EXPECT_EQ(collection(BackendMode::ReadOnly, "items", false).value()->readEntry(posixId).value(), "{}");

  ::chmod(file.c_str(), 0666);
  EXPECT_EQ(collection(BackendMode::ReadOnly, "items", false).value()->readEntry(posixId).error().message,
            "Read-only object file must be regular, have a trusted owner and not be writable by others");

  fs::remove(file);
  // The target is private and holds valid content, so only the link can be the reason for the
  // refusal.
  writeFile(scratch.path() / "private", "{}");
  fs::create_symlink(scratch.path() / "private", file);
  auto linked = collection(BackendMode::ReadWrite, "items", false).value()->readEntry(posixId);
  ASSERT_FALSE(linked.ok());
  EXPECT_EQ(linked.error().code, ErrorCode::UnsafeStorage);
  EXPECT_EQ(linked.error().message, "Object file is a directory or reparse point");

  fs::remove(file);
  fs::create_directory(file);
  auto items2 = collection(BackendMode::ReadWrite, "items", false);
  auto names = items2.value()->entryNames();
  ASSERT_TRUE(names.ok());
  // Listing goes by name alone, so a directory called like an object file is still returned; its
  // type is checked when the entry is read.
  EXPECT_EQ(names.value(), (std::vector<std::string>{posixId.text() + ".json"}));
  EXPECT_EQ(items2.value()->readEntry(posixId).error().message,
            "Object file is a directory or reparse point");
}

TEST_F(PosixBackendTest, ObjectFilesUpToEightMebibytesAreRead) {
  prepare();
  ASSERT_TRUE(collection(BackendMode::ReadWrite, "items", true).ok());
  const fs::path file = ownerDir() / "items" / (posixId.text() + ".json");
  // The limit is inclusive: a file of exactly maxStoredObjectBytes is read whole, and one byte
  // more gives TooLarge.
  writeFile(file, std::string(maxStoredObjectBytes, 'x'));
  EXPECT_EQ(collection(BackendMode::ReadWrite, "items", false).value()->readEntry(posixId)->size(),
            maxStoredObjectBytes);
  writeFile(file, std::string(maxStoredObjectBytes + 1, 'x'));
  auto tooLarge = collection(BackendMode::ReadWrite, "items", false).value()->readEntry(posixId);
  ASSERT_FALSE(tooLarge.ok());
  EXPECT_EQ(tooLarge.error().code, ErrorCode::TooLarge);
  EXPECT_EQ(tooLarge.error().message, "Stored object exceeds size limit");
}

TEST_F(PosixBackendTest, FailedAndSuccessfulWritesLeaveNoTemporaryFile) {
  prepare();
  auto session = open()->lock();
  ASSERT_TRUE(session.ok());
  auto items = session.value()->collection("items", true).value();
  ASSERT_TRUE(items->writeEntry(posixId, "one", true).ok());
  // The last argument asks for a new entry, so true on an existing id is a Conflict and false
  // replaces the content.
  EXPECT_EQ(items->writeEntry(posixId, "two", true).error().code, ErrorCode::Conflict);
  ASSERT_TRUE(items->writeEntry(posixId, "three", false).ok());
  // A directory in the object's place makes the install fail.
  const ObjectId blocked = ObjectId::parse(otherIdText).value();
  fs::create_directory(ownerDir() / "items" / (otherIdText + ".json"));
  // Passing false rules out the Conflict answer, so the error comes from the attempt to put the
  // file in place.
  EXPECT_EQ(items->writeEntry(blocked, "x", false).error().code, ErrorCode::SystemFailure);

  std::vector<std::string> names;
  // Reads the directory directly because entryNames() leaves out temporary files and would hide
  // the very leftovers this test looks for.
  for (const auto& entry : fs::directory_iterator(ownerDir() / "items")) {
    names.push_back(entry.path().filename().string());
  }
  // directory_iterator gives no fixed order. Once sorted, the id ending in 7 comes before the one
  // ending in 8.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{posixId.text() + ".json", otherIdText + ".json"}));
  // The content is that of the last successful write, so neither the Conflict nor the failed
  // install touched it.
  EXPECT_EQ(items->readEntry(posixId).value(), "three");
}

}  // namespace
}  // namespace velto::config::detail

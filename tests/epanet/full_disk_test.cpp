// The toolkit's writers on a disk that cannot take the whole file: the input file, the hydraulics
// file, the report and its copy each answer their error code and leave the file they were to
// replace byte for byte (written beside it, or in place where it has a second name), with nothing
// left beside it; once there is room, the same call writes the
// file. The disk is full in two ways: a file size limit (always) and a small filesystem, where
// mounting one is allowed (a tmpfs, and a copy-on-write btrfs image where mkfs.btrfs is installed).
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "test_paths.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> namesIn(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A disk with little room left: `narrow` takes the room away, `widen` gives it back.
struct Disk {
  std::function<void()> narrow;
  std::function<void()> widen;
  bool sizeLimit = false;  // a file size limit, not a full filesystem
};

// Writes to files stop at a kilobyte (EFBIG), as on a disk that is nearly full.
Disk fileSizeLimit() {
  return {[] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
            limit.rlim_cur = 1000;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
          },
          [] {
            rlimit limit{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
            limit.rlim_cur = limit.rlim_max;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            std::signal(SIGXFSZ, SIG_DFL);
          },
          true};
}

// A filler file takes all of a small filesystem, to its last byte.
Disk filledFilesystem(const fs::path& filler) {
  return {[filler] {
            const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            ASSERT_GE(fd, 0);
            const std::string block(1 << 20, 'f');
            for (std::size_t size = block.size(); size > 0; size /= 4)
              while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
              }
            ::close(fd);
          },
          [filler] { fs::remove(filler); }};
}

// A tmpfs of 256 KiB mounted on a folder, while allowed.
class SmallFilesystem {
public:
  explicit SmallFilesystem(const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir);
    mounted_ = ::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k") == 0;
  }
  ~SmallFilesystem() {
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
  }
  SmallFilesystem(const SmallFilesystem&) = delete;
  SmallFilesystem& operator=(const SmallFilesystem&) = delete;
  bool mounted() const { return mounted_; }

private:
  fs::path dir_;
  bool mounted_ = false;
};

struct Writer {
  const char* name;
  // Opens Net1 and readies what the call writes, with room on the disk; the report, when there is
  // one, goes to `target`.
  std::function<void(EN_Project, const std::string& target)> prepare;
  // Writes `target`, answering the codes it gives on the way.
  std::function<std::vector<int>(EN_Project&, const std::string& target)> write;
  std::vector<int> refused;  // the codes when the disk is full
  // Under a size limit, the limit is set before `prepare` already: a file copied over cannot be
  // put back past a size limit lowered after it was written, which a process never meets.
  bool fullFromTheStart = false;
};

std::vector<Writer> writers() {
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const auto openNet1 = [net1](EN_Project ph, const std::string&) {
    ASSERT_EQ(EN_open(ph, net1.c_str(), "", ""), 0);
    ASSERT_EQ(EN_solveH(ph), 0);
  };
  return {
      {"input file",
       openNet1,
       [](EN_Project& ph, const std::string& target) {
         return std::vector{EN_saveinpfile(ph, target.c_str())};
       },
       {308}},
      {"hydraulics file",
       openNet1,
       [](EN_Project& ph, const std::string& target) {
         return std::vector{EN_savehydfile(ph, target.c_str())};
       },
       {305}},
      {"report",
       [net1](EN_Project ph, const std::string& target) {
         ASSERT_EQ(EN_open(ph, net1.c_str(), target.c_str(), ""), 0);
         ASSERT_EQ(EN_setreport(ph, "NODES ALL"), 0);
         ASSERT_EQ(EN_setreport(ph, "LINKS ALL"), 0);
         ASSERT_EQ(EN_solveH(ph), 0);
         ASSERT_EQ(EN_saveH(ph), 0);
       },
       [](EN_Project& ph, const std::string&) {
         const int report = EN_report(ph);
         const int close = EN_close(ph);
         const int deleted = EN_deleteproject(ph);
         ph = nullptr;
         return std::vector{report, close, deleted};
       },
       {309, 309, 0},
       true},
      {"copy of the report",
       [net1](EN_Project ph, const std::string& target) {
         const std::string report = fs::path(target).replace_filename("own.rpt").string();
         ASSERT_EQ(EN_open(ph, net1.c_str(), report.c_str(), ""), 0);
         ASSERT_EQ(EN_setreport(ph, "NODES ALL"), 0);
         ASSERT_EQ(EN_solveH(ph), 0);
         ASSERT_EQ(EN_saveH(ph), 0);
         ASSERT_EQ(EN_report(ph), 0);
       },
       [](EN_Project& ph, const std::string& target) {
         return std::vector{EN_copyreport(ph, target.c_str())};
       },
       {303}},
  };
}

// The writers on `disk` in `dir`: refused while it is full, leaving the old file and nothing
// beside it; written once there is room.
void expectWritersKeepTheOldFile(const fs::path& dir, const Disk& disk) {
  const std::string old = "an existing file of the user's\n" + std::string(6000, 'x') + "\n";
  for (const Writer& w : writers())
    for (const bool twoNames : {false, true}) {
      // A file of two names is written in place, its old bytes put back after a failure.
      SCOPED_TRACE(std::string(w.name) + (twoNames ? ", two names" : ", one name"));
      const fs::path target = dir / "target";
      writeText(target, old);
      if (twoNames)
        fs::create_hard_link(target, dir / "second");
      for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full disk" : "room again");
        EN_Project ph = nullptr;
        ASSERT_EQ(EN_createproject(&ph), 0);
        const bool early = w.fullFromTheStart && disk.sizeLimit;
        if (full && early)
          disk.narrow();
        w.prepare(ph, target.string());
        if (full && !early)
          disk.narrow();
        const std::vector<int> codes = w.write(ph, target.string());
        if (full)
          disk.widen();
        if (ph != nullptr) {
          EXPECT_EQ(EN_deleteproject(ph), 0);
        }
        // A file written in place may fit in the room the old one took.
        const bool fitted = full && twoNames && codes == std::vector<int>(codes.size(), 0);
        if (full && !fitted) {
          EXPECT_EQ(codes, w.refused);
          EXPECT_TRUE(readText(target) == old) << "the old file changed";
          // Nothing left beside it: the target, its second name and the copied report's own file only.
          for (const std::string& name : namesIn(dir))
            EXPECT_TRUE(name == "target" || name == "own.rpt" || (twoNames && name == "second")) << name;
        } else {
          EXPECT_EQ(codes, std::vector<int>(codes.size(), 0));
          const std::string written = readText(target);
          EXPECT_TRUE(written != old) << "the file was not written";
          EXPECT_GT(written.size(), 1000u);
        }
        if (twoNames) {
          EXPECT_TRUE(readText(dir / "second") == readText(target)) << "the two names differ";
        }
      }
      for (const auto& entry : fs::directory_iterator(dir))
        fs::remove(entry.path());
    }
}

TEST(FullDisk, WritersLeaveTheOldFileUnderAFileSizeLimit) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-full-disk-limit");
  expectWritersKeepTheOldFile(scratch.path(), fileSizeLimit());
}

TEST(FullDisk, WritersLeaveTheOldFileOnAFullFilesystem) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-full-disk-tmpfs");
  const fs::path dir = scratch.path() / "small";
  const SmallFilesystem small(dir);
  if (!small.mounted())
    GTEST_SKIP() << "a small filesystem cannot be mounted here (mount needs CAP_SYS_ADMIN)";
  const fs::path fillerDir = scratch.path() / "small" / "filler";
  fs::create_directories(fillerDir);
  const fs::path work = dir / "work";
  fs::create_directories(work);
  expectWritersKeepTheOldFile(work, filledFilesystem(fillerDir / "filler"));
}

// A loop image of a copy-on-write filesystem (btrfs, data and metadata mixed) in the test's own
// folder, mounted on `dir`: there a full disk refuses even the creation of a file, and bytes
// written over cannot be put back.
class CopyOnWriteImage {
public:
  CopyOnWriteImage(const fs::path& image, const fs::path& dir) : dir_(dir) {
    fs::create_directories(dir);
    const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, 32 << 20) != 0) {
      reason_ = "the image cannot be made";
    } else if (!run({"mkfs.btrfs", "-q", "-M", image.string()})) {
      reason_ = "mkfs.btrfs failed";
    } else if (!run({"mount", "-o", "loop", image.string(), dir.string()})) {
      reason_ = "a loop device cannot be mounted here (mount needs CAP_SYS_ADMIN and /dev/loop-control)";
    } else {
      mounted_ = true;
    }
    if (fd >= 0)
      ::close(fd);
  }
  ~CopyOnWriteImage() {
    if (mounted_)
      ::umount2(dir_.c_str(), MNT_DETACH);
  }
  CopyOnWriteImage(const CopyOnWriteImage&) = delete;
  CopyOnWriteImage& operator=(const CopyOnWriteImage&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& reason() const { return reason_; }

private:
  // Runs a program with its output dropped; true when it ends with 0.
  static bool run(const std::vector<std::string>& words) {
    const pid_t child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      std::vector<char*> argv;
      for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

  fs::path dir_;
  bool mounted_ = false;
  std::string reason_;
};

bool hasProgram(const char* name) {
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"})
    if (::access((std::string(dir) + "/" + name).c_str(), X_OK) == 0)
      return true;
  return false;
}

// On a full copy-on-write disk no writer writes in place for want of room: each answers its code
// and the old file stays byte for byte, and a report named at EN_open on the full disk is refused
// there (303) with the old file as it was.
TEST(FullDisk, WritersLeaveTheOldFileOnAFullCopyOnWriteFilesystem) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (!hasProgram("mkfs.btrfs")) {
    if (runningUnderCi())
      FAIL() << "mkfs.btrfs is not installed (btrfs-progs, scripts/install-deps.sh)";
    GTEST_SKIP() << "mkfs.btrfs is not installed (btrfs-progs)";
  }
  const ScratchDir scratch = makeScratchDir("velto-full-disk-btrfs");
  const fs::path dir = scratch.path() / "cow";
  const CopyOnWriteImage image(scratch.path() / "cow.img", dir);
  if (!image.mounted())
    GTEST_SKIP() << image.reason();
  const fs::path work = dir / "work";
  fs::create_directories(work);
  const Disk disk = filledFilesystem(dir / "filler");
  expectWritersKeepTheOldFile(work, disk);

  const fs::path target = work / "run.rpt";
  const std::string old = "the report of an earlier run\n" + std::string(6000, 'o') + "\n";
  writeText(target, old);
  disk.narrow();
  EN_Project ph = nullptr;
  ASSERT_EQ(EN_createproject(&ph), 0);
  EXPECT_EQ(EN_open(ph, sharedNetwork("Net1.inp").c_str(), target.c_str(), ""), 303);
  EXPECT_EQ(EN_deleteproject(ph), 0);
  disk.widen();
  EXPECT_TRUE(readText(target) == old) << "the old report changed";
  EXPECT_EQ(namesIn(work), std::vector<std::string>{"run.rpt"});
}

// A file of two names larger than the file size limit (and than memory holds) takes a smaller new
// file: only the old bytes the new ones write over are held, so the save neither needs room for
// the whole old file nor writes past the limit, and no signal ends the program.
TEST(FullDisk, ASmallFileOverALargerOneOfTwoNamesIsWrittenUnderAFileSizeLimit) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-full-disk-larger");
  const fs::path target = scratch.path() / "saved.inp";
  writeText(target, "an earlier save\n");
  fs::resize_file(target, std::uintmax_t{17} << 20);  // past what is held in memory
  fs::create_hard_link(target, scratch.path() / "second.inp");
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 1 << 20;
    EN_Project ph = nullptr;
    const bool saved = setrlimit(RLIMIT_FSIZE, &limit) == 0 && EN_createproject(&ph) == 0 &&
                       EN_open(ph, net1.c_str(), "", "") == 0 && EN_saveinpfile(ph, target.c_str()) == 0 &&
                       EN_deleteproject(ph) == 0;
    ::_exit(saved ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "the save failed");
  const std::string saved = readText(target);
  EXPECT_NE(saved.find("[PIPES]"), std::string::npos);
  EXPECT_LT(saved.size(), 1u << 20);
  EXPECT_TRUE(readText(scratch.path() / "second.inp") == saved) << "the two names differ";
}

// A target that is no plain file keeps what it is: the writers write into /dev/null (a device
// renamed over would be gone for every program), named through a link as scripts often do, and
// into a FIFO that a reader drains.
TEST(FullDisk, WritersWriteIntoADeviceOrAFifoInPlace) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  for (const Writer& w : writers()) {
    SCOPED_TRACE(w.name);
    const ScratchDir scratch = makeScratchDir("velto-writers-device");
    const std::string target = (scratch.path() / "null").string();
    fs::create_symlink("/dev/null", target);
    EN_Project ph = nullptr;
    ASSERT_EQ(EN_createproject(&ph), 0);
    w.prepare(ph, target);
    const std::vector<int> codes = w.write(ph, target);
    if (ph != nullptr) {
      EXPECT_EQ(EN_deleteproject(ph), 0);
    }
    EXPECT_EQ(codes, std::vector<int>(codes.size(), 0));
    EXPECT_TRUE(fs::is_character_file("/dev/null")) << "/dev/null is no longer a device";
    EXPECT_TRUE(fs::is_symlink(target));
  }
  const ScratchDir scratch = makeScratchDir("velto-writers-fifo");
  const fs::path fifo = scratch.path() / "saved.inp";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = readText(fifo); });
  EN_Project ph = nullptr;
  ASSERT_EQ(EN_createproject(&ph), 0);
  ASSERT_EQ(EN_open(ph, sharedNetwork("Net1.inp").c_str(), "", ""), 0);
  EXPECT_EQ(EN_saveinpfile(ph, fifo.c_str()), 0);
  EXPECT_EQ(EN_deleteproject(ph), 0);
  reader.join();
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_NE(received.find("[PIPES]"), std::string::npos);
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"saved.inp"});
}

// A program that ends while its report is being written (it never closes the project) leaves the
// file the report was to replace and nothing beside it, where files can be made without a name.
TEST(FullDisk, ReportOfAProgramThatEndsEarlyLeavesTheOldFileAlone) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-report-ended");
  const int probe = ::open(scratch.path().c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0)
    GTEST_SKIP() << "files without a name cannot be made here (O_TMPFILE)";
  ::close(probe);
  const fs::path target = scratch.path() / "run.rpt";
  const std::string old = "the report of an earlier run\n";
  writeText(target, old);
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    EN_Project ph = nullptr;
    const bool started = EN_createproject(&ph) == 0 && EN_open(ph, net1.c_str(), target.c_str(), "") == 0 &&
                         EN_writeline(ph, std::string(100000, 'r').c_str()) == 0;
    ::_exit(started ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_TRUE(readText(target) == old);
  EXPECT_EQ(namesIn(scratch.path()), std::vector<std::string>{"run.rpt"});
}

}  // namespace
}  // namespace velto::test

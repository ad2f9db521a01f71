// The writers of a user's file (the toolkit's four and the window's export) on each kind of
// target a user's file can be: each writer is run on a
// target of that kind, in a child process that drops to an ordinary user where the case needs
// it, and its answer, the file and the file's metadata afterwards are checked: a target the
// caller may not write is refused with the reference's code and left byte for byte; otherwise
// the file gets the new bytes and keeps its owner, group, mode, ACL, extended attributes and
// every name it has; a link is followed as an open for writing follows it, and a name of the
// writer's own standard output (/dev/stdout) writes the file that output goes to. The table runs once
// where files beside the target are made without a name and once, with /proc hidden, where they
// are named at once (created with no more access than the old file gives).
#include <gtest/gtest.h>
#include <velto/config/checked_file_save.h>
#include <velto_epanet.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "test_paths.h"

namespace velto::test {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kUser = 65534;       // an ordinary user
constexpr gid_t kUserGroup = 65534;  // its own group
constexpr gid_t kOtherGroup = 100;   // a group it is a member of besides
// What a child whose standard output is the target writes to it after the writers.
constexpr const char* kLaterLine = "written to standard output later\n";

std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A POSIX access ACL as the system keeps it in its extended attribute: the owner rw-, user 1234
// rw-, the group r--, the mask rw-, others r--, so that the mode's group bits (the mask) say rw-
// while the group may only read.
std::string namedUserAcl() {
  struct Entry {
    std::uint16_t tag, perm;
    std::uint32_t id;
  };
  constexpr std::uint32_t kUndefined = 0xFFFFFFFFu;
  const Entry entries[] = {{0x01, 6, kUndefined},
                           {0x02, 6, 1234},
                           {0x04, 4, kUndefined},
                           {0x10, 6, kUndefined},
                           {0x20, 4, kUndefined}};
  std::string acl(4, '\0');
  const std::uint32_t version = 2;
  std::memcpy(acl.data(), &version, 4);
  for (const Entry& e : entries) {
    char raw[8];
    std::memcpy(raw, &e.tag, 2);
    std::memcpy(raw + 2, &e.perm, 2);
    std::memcpy(raw + 4, &e.id, 4);
    acl.append(raw, sizeof raw);
  }
  return acl;
}

std::string attribute(const fs::path& path, const char* name) {
  char value[256];
  const ssize_t n = ::getxattr(path.c_str(), name, value, sizeof value);
  return n < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(n));
}

struct Writer {
  const char* name;
  // The calls that write `target`, each one's answer, in a project of its own; the report's
  // own file, where the call copies one, goes to `own`.
  std::function<std::vector<int>(const std::string& target, const std::string& own)> write;
  std::vector<int> written;  // its answers when the file is written
  std::vector<int> refused;  // when the target cannot be written
};

std::vector<Writer> writers() {
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const auto inProject = [](const std::function<std::vector<int>(EN_Project)>& calls) {
    EN_Project ph = nullptr;
    if (EN_createproject(&ph) != 0)
      return std::vector<int>{-1};
    std::vector<int> codes = calls(ph);
    codes.push_back(EN_deleteproject(ph));
    return codes;
  };
  return {
      {"input file",
       [=](const std::string& target, const std::string&) {
         return inProject([&](EN_Project ph) {
           return std::vector{EN_open(ph, net1.c_str(), "", ""), EN_saveinpfile(ph, target.c_str())};
         });
       },
       {0, 0, 0},
       {0, 302, 0}},
      {"hydraulics file",
       [=](const std::string& target, const std::string&) {
         return inProject([&](EN_Project ph) {
           return std::vector{EN_open(ph, net1.c_str(), "", ""), EN_solveH(ph),
                              EN_savehydfile(ph, target.c_str())};
         });
       },
       {0, 0, 0, 0},
       {0, 0, 305, 0}},
      {"report",
       [=](const std::string& target, const std::string&) {
         return inProject([&](EN_Project ph) {
           const int open = EN_open(ph, net1.c_str(), target.c_str(), "");
           if (open != 0)
             return std::vector{open};
           return std::vector{open, EN_solveH(ph), EN_saveH(ph), EN_report(ph), EN_close(ph)};
         });
       },
       {0, 0, 0, 0, 0, 0},
       {303, 0}},
      {"copy of the report",
       [=](const std::string& target, const std::string& own) {
         return inProject([&](EN_Project ph) {
           return std::vector{EN_open(ph, net1.c_str(), own.c_str(), ""), EN_solveH(ph), EN_saveH(ph),
                              EN_report(ph), EN_copyreport(ph, target.c_str())};
         });
       },
       {0, 0, 0, 0, 0, 0},
       {0, 0, 0, 0, 303, 0}},
      {"window's export",
       [=](const std::string& target, const std::string&) {
         const QByteArray bytes = QByteArray::fromStdString(readText(net1));
         const velto::config::FileSaveResult saved =
             velto::config::saveFileChecked(QFile::decodeName(target.c_str()), bytes);
         return std::vector{saved.saved ? 0 : 1, saved.error.isEmpty() == saved.saved ? 0 : 2};
       },
       {0, 0},
       {1, 0}},
  };
}

// Hides /proc from this process (a mount namespace of its own), as on a system where files cannot
// be made without a name and named later: the writers then name the files beside at once.
bool hideProc() {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount("tmpfs", "/proc", "tmpfs", 0, "size=16k") == 0;
}

// Runs `write` in a child process, as the ordinary user (with its second group) when `asUser`,
// with /proc hidden when `named`, and answers its codes. With `output`, the child's standard
// output is that file, opened for appending as a shell's >> opens it, and a line is written to it
// after the writes.
std::vector<int> inChild(bool asUser, bool named, const std::function<std::vector<int>()>& write,
                         const std::string& output = "") {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0)
    return {-2};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipeFds[0]);
    const gid_t groups[] = {kOtherGroup};
    if (named && !hideProc())
      ::_exit(5);
    if (asUser && (::setgroups(1, groups) != 0 || ::setgid(kUserGroup) != 0 || ::setuid(kUser) != 0))
      ::_exit(3);
    if (!output.empty()) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (fd < 0 || ::dup2(fd, STDOUT_FILENO) != STDOUT_FILENO)
        ::_exit(6);
      ::close(fd);
    }
    std::array<int, 16> codes{};
    const std::vector<int> got = write();
    if (!output.empty() && ::write(STDOUT_FILENO, kLaterLine, std::strlen(kLaterLine)) < 0)
      ::_exit(7);
    const int n = static_cast<int>(std::min(got.size(), codes.size() - 1));
    codes[0] = n;
    std::copy_n(got.begin(), n, codes.begin() + 1);
    const bool sent = ::write(pipeFds[1], codes.data(), sizeof codes) == static_cast<ssize_t>(sizeof codes);
    ::_exit(sent ? 0 : 4);
  }
  ::close(pipeFds[1]);
  std::array<int, 16> codes{};
  const bool read =
      child > 0 && ::read(pipeFds[0], codes.data(), sizeof codes) == static_cast<ssize_t>(sizeof codes);
  ::close(pipeFds[0]);
  int status = 0;
  if (child > 0)
    ::waitpid(child, &status, 0);
  if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return {-3, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
  return {codes.begin() + 1, codes.begin() + 1 + codes[0]};
}

struct Metadata {
  uid_t uid = 0;
  gid_t gid = 0;
  mode_t mode = 0;
  nlink_t links = 0;
  std::string acl, note, trusted;
  int flags = 0;  // chattr's
  bool operator==(const Metadata&) const = default;
};

int inodeFlags(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  int flags = 0;
  if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) != 0)
    flags = 0;
  if (fd >= 0)
    ::close(fd);
  return flags;
}

Metadata metadataOf(const fs::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return {};
  return {st.st_uid,
          st.st_gid,
          st.st_mode & 07777,
          st.st_nlink,
          attribute(path, "system.posix_acl_access"),
          attribute(path, "user.note"),
          attribute(path, "trusted.note"),
          inodeFlags(path)};
}

std::ostream& operator<<(std::ostream& out, const Metadata& m) {
  return out << "uid " << m.uid << " gid " << m.gid << " mode " << std::oct << m.mode << std::dec << " links "
             << m.links << " acl of " << (m.acl == "(none)" ? 0 : m.acl.size()) << " bytes, note " << m.note
             << ", trusted " << m.trusted << ", flags " << std::hex << m.flags << std::dec;
}

struct Kind {
  const char* name;
  // Makes the target in `dir` (a folder of the ordinary user's) holding `old`; answers the name
  // a writer is given. A reason to skip instead when the file system cannot keep the case.
  std::function<std::string(const fs::path& dir, const std::string& old, std::string& skip)> make;
  bool asUser = true;  // the writer runs as the ordinary user
  bool writable = true;
  // The file the new bytes go to, its metadata checked (the name given when empty).
  const char* file = "";
  const char* alsoWritten = "";  // a second name that gets the new bytes too
  bool mounted = false;          // the target is a file mounted on its name, unmounted after
  bool onOutput = false;         // the target names the child's standard output, which is `file`
};

// A file of the ordinary user's, with `mode`.
fs::path userFile(const fs::path& path, const std::string& old, mode_t mode, uid_t uid = kUser,
                  gid_t gid = kUserGroup) {
  writeText(path, old);
  EXPECT_EQ(::chown(path.c_str(), uid, gid), 0);
  EXPECT_EQ(::chmod(path.c_str(), mode), 0);
  return path;
}

std::string skipWithout(const fs::path& path, const char* name, const std::string& value) {
  if (::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0)
    return "";
  return errno == ENOTSUP ? std::string("the file system keeps no ") + name : std::strerror(errno);
}

std::vector<Kind> kinds() {
  return {
      {"read-only",
       [](const fs::path& dir, const std::string& old, std::string&) {
         return userFile(dir / "target", old, 0444).string();
       },
       true, false},
      {"ACL",
       [](const fs::path& dir, const std::string& old, std::string& skip) {
         const fs::path path = userFile(dir / "target", old, 0644);
         skip = skipWithout(path, "system.posix_acl_access", namedUserAcl());
         return path.string();
       }},
      {"extended attribute",
       [](const fs::path& dir, const std::string& old, std::string& skip) {
         const fs::path path = userFile(dir / "target", old, 0640);
         skip = skipWithout(path, "user.note", "kept with the file");
         return path.string();
       }},
      {"secondary group",
       [](const fs::path& dir, const std::string& old, std::string&) {
         return userFile(dir / "target", old, 0660, kUser, kOtherGroup).string();
       }},
      {"another owner, saved by root",
       [](const fs::path& dir, const std::string& old, std::string&) {
         return userFile(dir / "target", old, 0600).string();
       },
       false},
      {"another owner's file the user may write",
       [](const fs::path& dir, const std::string& old, std::string&) {
         return userFile(dir / "target", old, 0666, 0, 0).string();
       }},
      {"hard link",
       [](const fs::path& dir, const std::string& old, std::string&) {
         const fs::path path = userFile(dir / "target", old, 0644);
         fs::create_hard_link(path, dir / "second");
         return path.string();
       },
       true, true, "", "second"},
      {"dangling link",
       [](const fs::path& dir, const std::string&, std::string&) {
         fs::create_symlink("made", dir / "link");
         return (dir / "link").string();
       },
       true, true, "made"},
      {"looping link",
       [](const fs::path& dir, const std::string&, std::string&) {
         fs::create_symlink("loop", dir / "loop");
         return (dir / "loop").string();
       },
       true, false},
      {"chattr flags",
       [](const fs::path& dir, const std::string& old, std::string& skip) {
         const fs::path path = userFile(dir / "target", old, 0644);
         const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
         int flags = 0;
         if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
           flags |= FS_NODUMP_FL | FS_NOATIME_FL;
           if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) != 0)
             skip = std::string("the file system keeps no chattr flags: ") + std::strerror(errno);
         } else {
           skip = std::string("the file system keeps no chattr flags: ") + std::strerror(errno);
         }
         ::close(fd);
         return path.string();
       }},
      {"trusted attribute, saved by root",
       [](const fs::path& dir, const std::string& old, std::string& skip) {
         const fs::path path = userFile(dir / "target", old, 0644);
         skip = skipWithout(path, "trusted.note", "kept by root");
         return path.string();
       },
       false},
      {"a file mounted on its name",
       [](const fs::path& dir, const std::string& old, std::string& skip) {
         const fs::path bound = userFile(dir.parent_path() / (dir.filename().string() + "-bound"), old, 0644);
         const fs::path path = userFile(dir / "target", "the name's own file\n", 0644);
         if (::mount(bound.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0)
           skip = std::string("a file cannot be mounted here: ") + std::strerror(errno);
         return path.string();
       },
       true, true, "", "", true},
      {"245-byte name",
       [](const fs::path& dir, const std::string& old, std::string&) {
         return userFile(dir / std::string(245, 'n'), old, 0644).string();
       }},
      {"write-only, in a folder the user cannot write",
       [](const fs::path& dir, const std::string& old, std::string&) {
         const fs::path path = userFile(dir / "target", old, 0222);
         userFile(dir / "own.rpt", "", 0644);  // the report that is copied
         EXPECT_EQ(::chown(dir.c_str(), 0, 0), 0);
         return path.string();
       }},
      {"write-only, with an extended attribute",
       [](const fs::path& dir, const std::string& old, std::string& skip) {
         const fs::path path = userFile(dir / "target", old, 0222);
         skip = skipWithout(path, "user.note", "kept with the file");
         return path.string();
       }},
      {"standard output redirected to the file, named /dev/stdout",
       [](const fs::path& dir, const std::string& old, std::string&) {
         userFile(dir / "target", old, 0644);
         return std::string("/dev/stdout");
       },
       true, true, "target", "", false, true},
      {"standard output redirected to the file, named /proc/self/fd/1",
       [](const fs::path& dir, const std::string& old, std::string&) {
         userFile(dir / "target", old, 0644);
         return std::string("/proc/self/fd/1");
       },
       true, true, "target", "", false, true},
  };
}

TEST(WriterTargets, EachKindOfTargetIsWrittenOrRefusedAsAnOpenForWritingWouldBe) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  if (::geteuid() != 0)
    GTEST_SKIP() << "the cases need root to make files of other users and to drop to one";
  const ScratchDir scratch = makeScratchDir("velto-writer-targets");
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const std::string old = "an existing file of the user's\n" + std::string(3000, 'x') + "\n";
  int folder = 0;
  // Where files beside can be made without a name, and where they are named at once.
  bool named = false;
  if (const pid_t probe = ::fork(); probe == 0) {
    ::_exit(hideProc() ? 0 : 1);
  } else {
    int status = 0;
    named =
        probe > 0 && ::waitpid(probe, &status, 0) == probe && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (!named)
    std::printf(
        "[  SKIPPED ] files beside named at once: /proc cannot be hidden here (mount needs CAP_SYS_ADMIN)\n");
  for (const bool hidden : {false, true}) {
    if (hidden && !named)
      break;
    for (const Kind& kind : kinds()) {
      // Standard output is named through /proc, which the second run hides.
      if (hidden && kind.onOutput)
        continue;
      for (const Writer& w : writers()) {
        SCOPED_TRACE(std::string(kind.name) + ", " + w.name + (hidden ? ", files beside named at once" : ""));
        const fs::path dir = scratch.path() / std::to_string(folder++);
        fs::create_directory(dir);
        ASSERT_EQ(::chown(dir.c_str(), kUser, kUserGroup), 0);
        std::string skip;
        const std::string target = kind.make(dir, old, skip);
        if (!skip.empty()) {
          // Only a file system that cannot keep the case excuses it, and never under CI (a mount
          // needs a privilege a container may not give).
          if (runningUnderCi() && !kind.mounted)
            ADD_FAILURE() << "cannot make the case: " << skip;
          else
            std::printf("[  SKIPPED ] %s, %s: %s\n", kind.name, w.name, skip.c_str());
          continue;
        }
        const fs::path file = *kind.file == '\0' ? fs::path(target) : dir / kind.file;
        std::error_code looping;
        const bool existed = fs::exists(file, looping);
        const Metadata before = metadataOf(file);
        const std::string own = (dir / "own.rpt").string();
        const std::vector<int> codes = inChild(
            kind.asUser, hidden, [&] { return w.write(target, own); }, kind.onOutput ? file.string() : "");
        EXPECT_EQ(codes, kind.writable ? w.written : w.refused);
        const std::string now = readText(file);
        if (kind.writable) {
          EXPECT_TRUE(now != old && now.size() > 500) << "the file was not written";
          if (existed) {
            EXPECT_EQ(metadataOf(file), before);
          } else {
            EXPECT_EQ(metadataOf(file).uid, kUser);
          }
        } else {
          EXPECT_TRUE(now == (existed ? old : "")) << "the target changed";
          EXPECT_EQ(metadataOf(file), before);
        }
        if (kind.onOutput) {
          // The file written is the one standard output goes on writing to.
          EXPECT_TRUE(now.size() > std::strlen(kLaterLine) &&
                      now.compare(now.size() - std::strlen(kLaterLine), std::string::npos, kLaterLine) == 0)
              << "standard output's later line went elsewhere";
        }
        if (*kind.alsoWritten != '\0') {
          EXPECT_TRUE(readText(dir / kind.alsoWritten) == now) << "the second name kept the old bytes";
        }
        if (fs::is_symlink(target) && fs::path(target).parent_path() == dir) {
          EXPECT_EQ(fs::read_symlink(target), fs::path(target).filename() == "loop" ? "loop" : kind.file);
        }
        if (kind.mounted) {
          EXPECT_EQ(::umount2(target.c_str(), MNT_DETACH), 0);
        }
        // Nothing left beside the target.
        for (const auto& entry : fs::directory_iterator(dir)) {
          const std::string name = entry.path().filename().string();
          EXPECT_TRUE(entry.path() == fs::path(target) || entry.path() == file || name == "own.rpt" ||
                      name == kind.alsoWritten)
              << name;
        }
      }
    }
  }
}

// A report whose name the user saves over (an editor writes beside and renames) or removes while
// the run goes is judged at its publish as a new target: a file the user may not write is refused
// with 303 and left as it is, one the user may write takes the report and keeps its own metadata,
// a name that holds nothing gets a new report. A report made read-only during the run cannot be
// started again: EN_clearreport answers 303, as the reference does.
TEST(WriterTargets, ReportSavedOverDuringTheRunIsJudgedAsANewTarget) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const bool root = ::geteuid() == 0;
  const ScratchDir scratch = makeScratchDir("velto-report-saved-over");
  ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const std::string earlier = "the report of an earlier run\n";
  const std::string notes = "the user's notes\n";
  const auto savedOver = [&notes](mode_t mode, bool note) {
    return [&notes, mode, note](const fs::path& rpt) {
      const fs::path edited = rpt.parent_path() / "edited";
      writeText(edited, notes);
      ::chmod(edited.c_str(), mode);
      if (note)
        ::setxattr(edited.c_str(), "user.note", "kept with the file", 18, 0);
      fs::rename(edited, rpt);
    };
  };
  struct Case {
    const char* name;
    std::function<void(const fs::path& rpt)> during;
    bool clear;
    std::vector<int> codes;  // EN_clearreport's when cleared, then EN_report's and EN_close's
    std::string file;        // empty: the run's report
    mode_t mode;             // 0: the mode a new file gets
    std::string note = "(none)";
  };
  const Case cases[] = {
      {"removed", [](const fs::path& rpt) { fs::remove(rpt); }, false, {0, 0}, "", 0},
      {"saved over, 0640 with an attribute",
       savedOver(0640, true),
       false,
       {0, 0},
       "",
       0640,
       "kept with the file"},
      {"saved over, read-only", savedOver(0444, false), false, {303, 303}, notes, 0444},
      {"removed, then a read-only file made",
       [&](const fs::path& rpt) {
         fs::remove(rpt);
         savedOver(0444, false)(rpt);
       },
       false,
       {303, 303},
       notes,
       0444},
      {"made read-only, then cleared",
       [](const fs::path& rpt) { ::chmod(rpt.c_str(), 0444); },
       true,
       {303, 0, 0},
       earlier,
       0444},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch.path() / std::to_string(folder++);
    fs::create_directory(dir);
    const fs::path rpt = dir / "net1.rpt";
    writeText(rpt, earlier);
    ::chmod(rpt.c_str(), 0644);
    if (root) {
      ASSERT_EQ(::chown(dir.c_str(), kUser, kUserGroup), 0);
      ASSERT_EQ(::chown(rpt.c_str(), kUser, kUserGroup), 0);
    }
    const std::vector<int> codes = inChild(root, false, [&] {
      const mode_t mask = ::umask(022);
      ::umask(mask);
      EN_Project ph = nullptr;
      if (EN_createproject(&ph) != 0 || EN_open(ph, net1.c_str(), rpt.c_str(), "") != 0 || EN_solveH(ph) != 0)
        return std::vector<int>{-1};
      c.during(rpt);
      std::vector<int> got;
      if (EN_saveH(ph) != 0)
        return std::vector<int>{-2};
      if (c.clear)
        got.push_back(EN_clearreport(ph));
      got.push_back(EN_report(ph));
      got.push_back(EN_close(ph));
      EN_deleteproject(ph);
      got.push_back(static_cast<int>(0666 & ~mask));
      return got;
    });
    ASSERT_EQ(codes.size(), c.codes.size() + 1);
    const mode_t made = static_cast<mode_t>(codes.back());
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.end() - 1), c.codes);
    const std::string now = readText(rpt);
    if (c.file.empty()) {
      EXPECT_NE(now.find("Analysis begun"), std::string::npos)
          << "not the run's report: " << now.substr(0, 200);
    } else {
      EXPECT_EQ(now, c.file);
    }
    const Metadata after = metadataOf(rpt);
    EXPECT_EQ(after.mode, c.mode != 0 ? c.mode : made);
    EXPECT_EQ(after.note, c.note);
    EXPECT_EQ(after.uid, root ? kUser : ::geteuid());
    for (const auto& entry : fs::directory_iterator(dir)) {
      EXPECT_EQ(entry.path(), rpt) << "left beside the report";
    }
  }
}

// Every node's quality at the end of a water-quality run of Net1 over the hydraulics file `hyd`;
// `midway` runs when the run is half done.
std::vector<double> qualityOver(const std::string& hyd, const std::function<void()>& midway) {
  EN_Project ph = nullptr;
  std::vector<double> quality;
  if (EN_createproject(&ph) != 0)
    return quality;
  EXPECT_EQ(EN_open(ph, sharedNetwork("Net1.inp").c_str(), "", ""), 0);
  EXPECT_EQ(EN_usehydfile(ph, hyd.c_str()), 0);
  EXPECT_EQ(EN_openQ(ph), 0);
  EXPECT_EQ(EN_initQ(ph, EN_NOSAVE), 0);
  long t = 0, step = 0;
  bool called = false;
  do {
    EXPECT_EQ(EN_runQ(ph, &t), 0);
    if (!called && t >= 12 * 3600) {
      midway();
      called = true;
    }
    EXPECT_EQ(EN_nextQ(ph, &step), 0);
  } while (step > 0 && !::testing::Test::HasFailure());
  int nodes = 0;
  EN_getcount(ph, EN_NODECOUNT, &nodes);
  for (int i = 1; i <= nodes; ++i) {
    double q = 0.0;
    EN_getnodevalue(ph, i, EN_QUALITY, &q);
    quality.push_back(q);
  }
  EN_closeQ(ph);
  EN_deleteproject(ph);
  return quality;
}

// A hydraulics file saved over while a project uses it for its water quality: that project reads
// on in the old bytes, as in a file renamed over, and the new file is the other network's.
TEST(WriterTargets, HydraulicsFileSavedOverWhileInUseIsReadOnAsItWas) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const ScratchDir scratch = makeScratchDir("velto-hydraulics-in-use");
  const std::string hyd = (scratch.path() / "run.hyd").string();
  const auto save = [&hyd](const char* network) {
    EN_Project ph = nullptr;
    ASSERT_EQ(EN_createproject(&ph), 0);
    ASSERT_EQ(EN_open(ph, sharedNetwork(network).c_str(), "", ""), 0);
    ASSERT_EQ(EN_solveH(ph), 0);
    EXPECT_EQ(EN_savehydfile(ph, hyd.c_str()), 0);
    EXPECT_EQ(EN_deleteproject(ph), 0);
  };
  save("Net1.inp");
  const std::vector<double> undisturbed = qualityOver(hyd, [] {});
  const std::vector<double> disturbed = qualityOver(hyd, [&] { save("Net2.inp"); });
  ASSERT_FALSE(undisturbed.empty());
  EXPECT_EQ(disturbed, undisturbed);
  EN_Project ph = nullptr;
  ASSERT_EQ(EN_createproject(&ph), 0);
  ASSERT_EQ(EN_open(ph, sharedNetwork("Net1.inp").c_str(), "", ""), 0);
  EXPECT_EQ(EN_usehydfile(ph, hyd.c_str()), 306) << "the saved file is not the other network's";
  EXPECT_EQ(EN_deleteproject(ph), 0);
}

}  // namespace
}  // namespace velto::test

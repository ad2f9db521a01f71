// The revision resolver: its layout and project binding, publishing once in parent order (alone
// and in batches whose files are flushed together), verified resolves and refusals that leave the
// bindings as they were. Malformed bindings and
// layouts are in the bad-input table.

#include "store_test_support.h"

#include <velto/store/revision_resolver.h>
#include <velto/store/zofta_sys.h>

#include <map>

namespace velto::zofta {
namespace {

namespace fs = std::filesystem;
using test::sampleRevision;

const ProjectId project = sampleRevision().project;

std::vector<std::string> entries(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The real file system that fails the flush of the `failAt`-th binding staged from now on
// (counted from 1; 0: none) with EIO.
class FailingStagedSyncBackend final : public sys::ForwardingBackend {
public:
  explicit FailingStagedSyncBackend(int failAt) : failAt_(failAt) {}
  int openat(int directory, const char* path, int flags, int mode) override {
    const int fd = real().openat(directory, path, flags, mode);
    if (fd >= 0 && std::string_view(path).starts_with(".stage-")) {
      staged_[fd] = ++count_;
    }
    return fd;
  }
  int fsync(int fd) override {
    if (const auto found = staged_.find(fd); found != staged_.end() && found->second == failAt_) {
      errno = EIO;
      return -1;
    }
    return real().fsync(fd);
  }

private:
  const int failAt_;
  std::map<int, int> staged_;
  int count_ = 0;
};

class ScopedBackend {
public:
  explicit ScopedBackend(sys::Backend& backend) { sys::installBackend(&backend); }
  ~ScopedBackend() { sys::installBackend(nullptr); }
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;
};

class RevisionResolverTest : public testing::Test {
protected:
  test::ScratchDir dir{"velto-resolver"};
  Repository repository{dir.path()};
  detail::NativeStore& store = test::native(repository);
  ObjectReader reader = store.objectReader();

  // The encoded record, stored in the pack.
  Bytes stored(const RevisionRecord& record) {
    Bytes bytes = encodeRevisionRecord(record);
    store.store(bytes);
    store.syncPack();
    return bytes;
  }
};

TEST_F(RevisionResolverTest, CreatesItsLayoutOnceForOneProject) {
  { RevisionResolver resolver(dir.path(), project); }
  const fs::path root = dir.path() / "revision-v2";
  EXPECT_EQ(entries(root), (std::vector<std::string>{"ids", "lock", "project"}));
  const std::string manifest = test::readFile(root / "project");
  EXPECT_EQ(manifest,
            std::string("PRJ\x02", 4) + std::string(project.value.bytes.begin(), project.value.bytes.end()));
  EXPECT_EQ(persistedProject(dir.path()), project);

  RevisionResolver again(dir.path(), project);
  EXPECT_EQ(again.project(), project);
  EXPECT_EQ(test::readFile(root / "project"), manifest);
  const ProjectId other = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000ff");
  EXPECT_STORAGE_ERROR(RevisionResolver(dir.path(), other), StorageErrorKind::Conflict,
                       "revision repository project UUID mismatch");
  ProjectId notV7 = project;
  notV7.value.bytes[6] = 0x4d;
  EXPECT_STORAGE_ERROR(RevisionResolver(dir.path(), notV7), StorageErrorKind::InvalidInput,
                       "invalid project UUIDv7");
}

TEST_F(RevisionResolverTest, PublishesOnceAfterTheParentsAndResolvesVerified) {
  RevisionResolver resolver(dir.path(), project);
  const RevisionRecord root = sampleRevision();
  const Bytes rootBytes = stored(root);
  RevisionRecord child = sampleRevision();
  child.id = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000010");
  child.parents = {{root.id, sha256(rootBytes)}};
  const Bytes childBytes = stored(child);
  const fs::path ids = dir.path() / "revision-v2" / "ids";

  EXPECT_STORAGE_ERROR(resolver.publish(childBytes, reader), StorageErrorKind::Corruption,
                       "parent UUID/SHA binding mismatch");
  EXPECT_TRUE(entries(ids).empty());

  EXPECT_EQ(resolver.publish(rootBytes, reader), sha256(rootBytes));
  EXPECT_EQ(resolver.publish(childBytes, reader), sha256(childBytes));
  EXPECT_EQ(resolver.publish(childBytes, reader), sha256(childBytes));
  EXPECT_EQ(entries(ids), (std::vector<std::string>{root.id.toString(), child.id.toString()}));
  const auto binding = bindingBytes(child.id, project, sha256(childBytes));
  EXPECT_EQ(test::readFile(ids / child.id.toString()), std::string(binding.begin(), binding.end()));
  EXPECT_EQ(test::readFile(ids / child.id.toString()).substr(0, 4), std::string("RID\x02", 4));

  EXPECT_TRUE(resolver.contains(child.id));
  const std::optional<ResolvedRevision> resolved = resolver.resolve(child.id, reader);
  ASSERT_TRUE(resolved.has_value());
  EXPECT_EQ(resolved->record, child);
  EXPECT_EQ(resolved->recordHash, sha256(childBytes));

  // A second handle (as another process would) sees the same bindings.
  RevisionResolver other(dir.path(), project);
  EXPECT_EQ(other.resolve(root.id, reader)->record, root);

  const RevisionId unbound = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000020");
  EXPECT_FALSE(resolver.contains(unbound));
  EXPECT_FALSE(resolver.resolve(unbound, reader).has_value());
  EXPECT_STORAGE_ERROR(resolver.resolve(unbound, {}), StorageErrorKind::InvalidInput,
                       "missing immutable revision object reader");
}

// A run of first parents is its revisions resolved one by one, whether the reader's answers are
// hashed again or not, and refuses a damaged binding of a parent as the single resolve does.
TEST_F(RevisionResolverTest, AFirstParentRunIsItsRevisionsResolvedOneByOne) {
  RevisionResolver resolver(dir.path(), project);
  std::vector<RevisionRecord> line{sampleRevision()};
  std::vector<Bytes> bytes{stored(line[0])};
  for (int i = 1; i < 4; ++i) {
    RevisionRecord child = sampleRevision();
    child.id = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-00000000005" + std::to_string(i));
    child.parents = {{line.back().id, sha256(bytes.back())}};
    line.push_back(child);
    bytes.push_back(stored(child));
  }
  for (const Bytes& record : bytes) {
    resolver.publish(record, reader);
  }
  const auto single = [&](std::size_t newest, std::size_t count) {
    std::vector<ResolvedRevision> read;
    for (std::size_t i = 0; i < count; ++i) {
      read.push_back(*resolver.resolve(line[newest - i].id, reader));
    }
    return read;
  };
  const auto same = [](const std::vector<ResolvedRevision>& left,
                       const std::vector<ResolvedRevision>& right) {
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(), [](const auto& a, const auto& b) {
             return a.record == b.record && a.recordHash == b.recordHash;
           });
  };
  for (const ReaderAnswers answers : {ReaderAnswers::Unproven, ReaderAnswers::Hashed}) {
    EXPECT_TRUE(same(resolver.resolveFirstParentRun(line[3].id, 10, reader, answers), single(3, 4)));
    EXPECT_TRUE(same(resolver.resolveFirstParentRun(line[3].id, 2, reader, answers), single(3, 2)));
    EXPECT_TRUE(same(resolver.resolveFirstParentRun(line[1].id, 10, reader, answers), single(1, 2)));
    EXPECT_TRUE(resolver
                    .resolveFirstParentRun(*RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000059"), 10,
                                           reader, answers)
                    .empty());
  }
  // The second revision's binding now names no record: its child is refused, run or not.
  const fs::path binding = dir.path() / "revision-v2" / "ids" / line[1].id.toString();
  std::string text = test::readFile(binding);
  std::fill(text.begin() + 36, text.end(), '\0');
  fs::remove(binding);
  test::writeFile(binding, text);
  EXPECT_STORAGE_ERROR(resolver.resolve(line[2].id, reader), StorageErrorKind::Corruption,
                       "zero revision SHA-256 binding");
  for (const ReaderAnswers answers : {ReaderAnswers::Unproven, ReaderAnswers::Hashed}) {
    EXPECT_STORAGE_ERROR(resolver.resolveFirstParentRun(line[3].id, 10, reader, answers),
                         StorageErrorKind::Corruption, "zero revision SHA-256 binding");
  }
  EXPECT_TRUE(same(resolver.resolveFirstParentRun(line[3].id, 1, reader), single(3, 1)));
}

TEST_F(RevisionResolverTest, ABatchPublishesInItsOrderAndStopsAtItsFirstFailure) {
  // A chain of twelve revisions, each the parent of the next; the batch lists them parents first.
  std::vector<RevisionRecord> chain;
  std::vector<Bytes> batch;
  for (int i = 0; i < 12; ++i) {
    RevisionRecord record = sampleRevision();
    char id[] = "0190f5a7-3b2c-7d4e-8f01-000000000000";
    std::snprintf(id + 24, 13, "%012x", 0x100 + i);
    record.id = *RevisionId::parse(id);
    if (i > 0) {
      record.parents = {{chain.back().id, sha256(batch.back())}};
    }
    chain.push_back(record);
    batch.push_back(stored(record));
  }
  const fs::path ids = dir.path() / "revision-v2" / "ids";
  const auto boundFirst = [&](std::size_t count) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < count; ++i) {
      names.push_back(chain[i].id.toString());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  RevisionResolver resolver(dir.path(), project);
  // The first three are bound before: met again, they are verified no-ops.
  for (std::size_t i = 0; i < 3; ++i) {
    resolver.publish(batch[i], reader);
  }

  // A failed flush of the n-th binding the batch writes: those before it are named, it and those
  // after are not, and no staging file is left.
  std::size_t bound = 3;
  for (const int failAt : {1, 3, 2}) {
    SCOPED_TRACE(failAt);
    FailingStagedSyncBackend backend(failAt);
    const ScopedBackend installed(backend);
    EXPECT_STORAGE_ERROR(resolver.publishAllUnsynced(batch, reader), StorageErrorKind::Io,
                         "sync revision resolver record: Input/output error");
    bound += static_cast<std::size_t>(failAt) - 1;
    EXPECT_EQ(entries(ids), boundFirst(bound));
  }
  ASSERT_EQ(bound, 6u);
  // A record refused partway: those before it are published, it and those after are not.
  {
    std::vector<Bytes> refused = batch;
    RevisionRecord rebound = chain[2];
    rebound.commit.message = "another message";
    refused[8] = stored(rebound);
    EXPECT_STORAGE_ERROR(resolver.publishAllUnsynced(refused, reader), StorageErrorKind::Conflict,
                         "attempt to rebind immutable revision UUID");
    EXPECT_EQ(entries(ids), boundFirst(8));
  }

  // A record listed twice is published once (the second time a verified no-op); another record
  // under a UUID staged earlier in the batch is a rebind.
  std::vector<Digest> hashes;
  for (const Bytes& bytes : batch) {
    hashes.push_back(sha256(bytes));
  }
  {
    std::vector<Bytes> twice = batch;
    RevisionRecord rebound = chain[10];
    rebound.commit.message = "another message";
    twice.insert(twice.begin() + 11, stored(rebound));
    EXPECT_STORAGE_ERROR(resolver.publishAllUnsynced(twice, reader), StorageErrorKind::Conflict,
                         "attempt to rebind immutable revision UUID");
    EXPECT_EQ(entries(ids), boundFirst(11));
  }
  std::vector<Bytes> repeated = batch;
  repeated.push_back(batch.back());
  hashes.push_back(hashes.back());
  EXPECT_EQ(resolver.publishAllUnsynced(repeated, reader), hashes);
  hashes.pop_back();
  resolver.syncPublished();
  EXPECT_EQ(entries(ids), boundFirst(12));
  RevisionResolver other(dir.path(), project);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    EXPECT_EQ(other.resolve(chain[i].id, reader)->recordHash, hashes[i]);
  }
  // A batch whose record names a parent neither bound nor before it in the batch is refused.
  RevisionRecord orphan = sampleRevision();
  orphan.id = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000400");
  orphan.parents = {{*RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000401"), hashes[0]}};
  EXPECT_STORAGE_ERROR(resolver.publishAllUnsynced({stored(orphan)}, reader), StorageErrorKind::Corruption,
                       "parent UUID/SHA binding mismatch");
  EXPECT_EQ(entries(ids), boundFirst(12));
}

TEST_F(RevisionResolverTest, RefusalsLeaveTheBindingsAsTheyWere) {
  RevisionResolver resolver(dir.path(), project);
  const RevisionRecord root = sampleRevision();
  const Bytes rootBytes = stored(root);
  resolver.publish(rootBytes, reader);
  const fs::path ids = dir.path() / "revision-v2" / "ids";
  const std::string bound = test::readFile(ids / root.id.toString());

  RevisionRecord rewritten = root;
  rewritten.commit.message = "another message";
  EXPECT_STORAGE_ERROR(resolver.publish(stored(rewritten), reader), StorageErrorKind::Conflict,
                       "attempt to rebind immutable revision UUID");

  RevisionRecord unstored = root;
  unstored.id = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000030");
  EXPECT_STORAGE_ERROR(resolver.publish(encodeRevisionRecord(unstored), reader), StorageErrorKind::Corruption,
                       "missing or altered immutable revision record");

  RevisionRecord foreign = unstored;
  foreign.project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000ff");
  EXPECT_STORAGE_ERROR(resolver.publish(stored(foreign), reader), StorageErrorKind::InvalidInput,
                       "cross-project revision publication");
  EXPECT_STORAGE_ERROR(resolver.publish(rootBytes, {}), StorageErrorKind::InvalidInput,
                       "missing immutable revision object reader");

  // Bound to a record the pack no longer answers for.
  EXPECT_STORAGE_ERROR(resolver.resolve(root.id, [](const Digest&) { return std::optional<Bytes>(); }),
                       StorageErrorKind::Corruption, "missing or altered immutable revision record");
  EXPECT_STORAGE_ERROR(
      resolver.resolve(root.id,
                       [&](const Digest&) { return std::optional<Bytes>(encodeRevisionRecord(unstored)); }),
      StorageErrorKind::Corruption, "missing or altered immutable revision record");

  EXPECT_EQ(entries(ids), std::vector<std::string>{root.id.toString()});
  EXPECT_EQ(test::readFile(ids / root.id.toString()), bound);
}

}  // namespace
}  // namespace velto::zofta

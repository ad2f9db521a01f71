// The revision resolver: its layout and project binding, publishing once in parent order,
// verified resolves and refusals that leave the bindings as they were. Malformed bindings and
// layouts are in the bad-input table.

#include "store_test_support.h"

#include <velto/store/revision_resolver.h>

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

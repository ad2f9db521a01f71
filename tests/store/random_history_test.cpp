// Seeded random operations on branches and revisions, checked after every step against a plain
// in-memory model of branches and revision states: heads, contents, incoming references,
// first-parent history, diffs and the revision graph, and exactly when stale-head guards fail.
// VELTO_STORE_RANDOM_STEPS asks for more steps, VELTO_STORE_RANDOM_SEED for another seed.

#include "history_test_support.h"
#include "test_paths.h"

#include <velto/store/repository.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <set>

namespace velto::zofta {
namespace {

using test::commitBy;
using test::modelKey;

struct ModelRevision {
  std::vector<RevisionId> parents;
  std::map<ModelKey, Bytes> values;  // encoded model records, or raw values
};

struct ModelBranch {
  BranchId id;
  std::optional<RevisionId> head;
  std::optional<RevisionId> fork;
  BranchMetadata metadata;
};

// Branch names begin with "m" (model histories) or "r" (raw histories); merges stay in a kind.
bool modelKind(const std::string& name) {
  return name.front() == 'm';
}

std::uint64_t envNumber(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && std::strtoull(text, nullptr, 10) > 0 ? std::strtoull(text, nullptr, 10)
                                                                 : fallback;
}

class RandomHistory {
public:
  RandomHistory(const std::filesystem::path& root, std::uint64_t seed)
      : root_(root), random_(static_cast<std::mt19937_64::result_type>(seed)) {
    repository_ = std::make_unique<Repository>(root_);
    for (const std::string name : {"m0", "r0"}) {
      branches_[name] = {repository_->createUnbornBranch(project_, name, std::nullopt, {}), {}, {}, {}};
    }
  }

  void step(std::uint64_t index) {
    step_ = index;
    const std::uint64_t pick = random_() % 100;
    if (pick < 40) {
      commit();
    } else if (pick < 50) {
      createBranch();
    } else if (pick < 54) {
      rename();
    } else if (pick < 57) {
      updateProperties();
    } else if (pick < 75) {
      merge();
    } else if (pick < 80) {
      truncate();
    } else if (pick < 83) {
      remove();
    } else if (pick < 85) {
      repository_.reset();
      repository_ = std::make_unique<Repository>(root_);
    } else if (pick < 86) {
      compactAndTransfer();
    } else {
      staleGuards();
    }
    checkBranches(index % 20 == 0);
  }

private:
  std::uint64_t below(std::uint64_t n) { return random_() % n; }

  template <typename T>
  const T& any(const std::vector<T>& items) {
    return items[below(items.size())];
  }

  std::vector<std::string> names(bool bornOnly, std::optional<bool> model = std::nullopt) const {
    std::vector<std::string> out;
    for (const auto& [name, branch] : branches_) {
      if ((!bornOnly || branch.head) && (!model || modelKind(name) == *model)) {
        out.push_back(name);
      }
    }
    return out;
  }

  // Compacts the pack, then carries a branch as a full bundle into a new repository, which must
  // show the same contents and verify.
  void compactAndTransfer() {
    const CompactionResult result = repository_->compact();
    EXPECT_LE(result.objectsAfter, result.objectsBefore);
    const std::vector<std::string> born = names(true);
    if (born.empty()) {
      return;
    }
    const std::string name = any(born);
    const std::filesystem::path mirror = root_.parent_path() / ("mirror-" + std::to_string(step_));
    {
      Repository target(mirror);
      ScratchFile file = repository_->createScratchFile();
      repository_->exportRevisionBundle(project_, name, file.fd(), {});
      const ModelBranch& branch = branches_.at(name);
      if (branch.fork && !ancestorOf(*branch.fork, *branch.head)) {
        // Truncating a branch that was fast-forwarded past its fork point along another line
        // of history can leave the fork revision outside its ancestry; such a bundle is refused.
        EXPECT_STORAGE_ERROR(target.importRevisionBundle(project_, file.fd(), name, {}),
                             StorageErrorKind::InvalidInput,
                             "bundle fork revision is not an ancestor of branch HEAD");
        return;
      }
      const BundleImportResult imported = target.importRevisionBundle(project_, file.fd(), name, {});
      EXPECT_EQ(imported.status, BundleImportStatus::created);
      EXPECT_EQ(imported.head, *branches_.at(name).head);
      std::map<ModelKey, Bytes> values;
      for (auto& [key, value] : target.scanAtRevision(project_, imported.head)) {
        values[key] = std::move(value);
      }
      EXPECT_EQ(values, contents(branches_.at(name)));
      EXPECT_NO_THROW(target.verifyRepository());
    }
    std::filesystem::remove_all(mirror);
  }

  bool ancestorOf(const RevisionId& ancestor, const RevisionId& head) const {
    std::vector<RevisionId> stack{head};
    std::set<RevisionId> seen;
    while (!stack.empty()) {
      const RevisionId id = stack.back();
      stack.pop_back();
      if (id == ancestor) {
        return true;
      }
      if (seen.insert(id).second) {
        const auto& parents = revisions_.at(id).parents;
        stack.insert(stack.end(), parents.begin(), parents.end());
      }
    }
    return false;
  }

  std::string freshName(const std::string& like) { return like.substr(0, 1) + std::to_string(++names_); }

  const std::map<ModelKey, Bytes>& contents(const ModelBranch& branch) const {
    static const std::map<ModelKey, Bytes> empty;
    return branch.head ? revisions_.at(*branch.head).values : empty;
  }

  void recordRevision(const RevisionId& id, std::vector<RevisionId> parents,
                      std::map<ModelKey, Bytes> values) {
    revisions_[id] = {std::move(parents), std::move(values)};
  }

  // Raw: one to three puts or removals. Model: puts referencing existing or batch keys, removals;
  // the model decides whether the batch keeps every reference and with which message it fails.
  void commit() {
    const std::string name = any(names(false));
    ModelBranch& branch = branches_[name];
    std::map<ModelKey, Bytes> next = contents(branch);
    std::vector<RevisionId> parents;
    if (branch.head) {
      parents.push_back(*branch.head);
    }
    const std::uint64_t count = 1 + below(3);
    if (!modelKind(name)) {
      std::vector<Change> changes;
      for (std::uint64_t i = 0; i < count; ++i) {
        const ModelKey key = modelKey(1 + static_cast<std::uint32_t>(below(12)));
        Change change{key, std::nullopt};
        if (below(4) != 0) {
          change.value = test::bytesOf("raw " + std::to_string(random_()));
          next[key] = *change.value;
        } else {
          next.erase(key);
        }
        changes.push_back(std::move(change));
      }
      const RevisionId id = repository_->commit(project_, name, changes, commitBy(), branch.head);
      recordRevision(id, parents, std::move(next));
      branch.head = id;
      return;
    }
    std::map<ModelKey, std::optional<ModelRecord>> batch;
    for (std::uint64_t i = 0; i < count; ++i) {
      batch[modelKey(1 + static_cast<std::uint32_t>(below(12)))];
    }
    for (auto& [key, record] : batch) {
      if (below(4) == 0) {
        continue;  // a removal
      }
      const auto kind = static_cast<std::uint16_t>(1 + below(3));
      ModelRecord made = test::modelRecord(kind, {}, std::to_string(random_()));
      for (std::uint64_t r = below(3); r > 0; --r) {
        const ModelKey target = modelKey(1 + static_cast<std::uint32_t>(below(below(20) == 0 ? 14 : 12)));
        if (target != key) {
          made.references.push_back(target);
        }
      }
      std::sort(made.references.begin(), made.references.end());
      made.references.erase(std::unique(made.references.begin(), made.references.end()),
                            made.references.end());
      record = std::move(made);
    }
    // Expected refusal, in the order the store checks.
    std::optional<std::string> refusal;
    for (const auto& [key, record] : batch) {
      for (const ModelKey& target : record ? record->references : std::vector<ModelKey>{}) {
        const auto inBatch = batch.find(target);
        if (refusal) {
          break;
        }
        if (inBatch != batch.end()) {
          if (!inBatch->second) {
            refusal = "model reference target deleted by same commit";
          }
        } else if (next.count(target) == 0) {
          refusal = "model reference target does not exist";
        }
      }
    }
    for (const auto& [key, record] : batch) {
      if (record) {
        next[key] = encodeModelRecord(*record);
      } else {
        next.erase(key);
      }
    }
    if (!refusal) {
      for (const auto& [key, record] : batch) {
        if (!record && referenced(next, key)) {
          refusal = "cannot delete referenced model UUID";
          break;
        }
      }
    }
    std::vector<ModelChange> changes;
    for (auto& [key, record] : batch) {
      changes.push_back({key, record});
    }
    const auto run = [&] {
      return repository_->commitModel(project_, name, changes, commitBy(), branch.head, true, std::nullopt);
    };
    if (refusal) {
      EXPECT_STORAGE_ERROR(run(), StorageErrorKind::InvalidInput, *refusal);
      return;
    }
    const RevisionId id = run();
    recordRevision(id, parents, std::move(next));
    branch.head = id;
  }

  static bool referenced(const std::map<ModelKey, Bytes>& values, const ModelKey& key) {
    for (const auto& [other, bytes] : values) {
      const auto references = decodeModelRecord(bytes).references;
      if (std::find(references.begin(), references.end(), key) != references.end()) {
        return true;
      }
    }
    return false;
  }

  // A record of the target that references `key` and that the merge neither deletes nor changes
  // to drop the reference.
  static bool survivingReferrer(const std::map<ModelKey, Bytes>& target,
                                const std::map<ModelKey, std::optional<Bytes>>& taken, const ModelKey& key) {
    for (const auto& [referrer, bytes] : target) {
      const auto references = decodeModelRecord(bytes).references;
      if (std::find(references.begin(), references.end(), key) == references.end()) {
        continue;
      }
      const auto change = taken.find(referrer);
      if (change == taken.end()) {
        return true;
      }
      if (change->second) {
        const auto now = decodeModelRecord(*change->second).references;
        if (std::find(now.begin(), now.end(), key) != now.end()) {
          return true;
        }
      }
    }
    return false;
  }

  std::vector<RevisionId> ancestors(const RevisionId& head) const {
    std::vector<RevisionId> out;
    std::set<RevisionId> seen;
    std::vector<RevisionId> stack{head};
    while (!stack.empty()) {
      const RevisionId id = stack.back();
      stack.pop_back();
      if (seen.insert(id).second) {
        out.push_back(id);
        for (const RevisionId& parent : revisions_.at(id).parents) {
          stack.push_back(parent);
        }
      }
    }
    return out;
  }

  void createBranch() {
    const std::vector<std::string> sources = names(true);
    if (sources.empty() || branches_.size() >= 8) {
      return;
    }
    const std::string source = any(sources);
    const std::string name = freshName(source);
    ModelBranch made;
    if (below(2) == 0) {
      const CreatedBranch created = repository_->createBranchWithIdentity(project_, name, source);
      made = {created.branchId, created.revision, created.forkRevisionId, {}};
    } else {
      const RevisionId at = any(ancestors(*branches_[source].head));
      const CreatedBranch created =
          repository_->createBranchAtRevisionWithIdentity(project_, name, source, at);
      made = {created.branchId, created.revision, created.forkRevisionId, {}};
    }
    EXPECT_EQ(made.fork, made.head);
    branches_[name] = made;
  }

  void rename() {
    const std::vector<std::string> born = names(true);
    if (born.empty()) {
      return;
    }
    const std::string name = any(born);
    const std::string newName = freshName(name);
    ModelBranch branch = branches_[name];
    const RevisionId expected = below(4) == 0 ? any(ancestors(*branch.head)) : *branch.head;
    if (expected != *branch.head) {
      EXPECT_STORAGE_ERROR(repository_->renameBranch(project_, name, newName, expected),
                           StorageErrorKind::Conflict, "branch HEAD advanced before rename");
      return;
    }
    repository_->renameBranch(project_, name, newName, expected);
    branches_.erase(name);
    branches_[newName] = branch;
  }

  void updateProperties() {
    const std::string name = any(names(false));
    ModelBranch& branch = branches_[name];
    const BranchMetadata metadata{"d" + std::to_string(below(3)), below(2) == 0
                                                                      ? std::vector<std::string>{}
                                                                      : std::vector<std::string>{"x", "y"}};
    if (below(5) == 0) {
      EXPECT_STORAGE_ERROR(
          repository_->updateBranchProperties(project_, branch.id, name + "?", name, metadata),
          StorageErrorKind::Conflict, "branch name changed before update");
      return;
    }
    repository_->updateBranchProperties(project_, branch.id, name, name, metadata);
    branch.metadata = metadata;
  }

  void merge() {
    const bool model = below(3) != 0;
    const std::vector<std::string> born = names(true, model);
    if (born.size() < 2) {
      return;
    }
    const std::string target = any(born);
    const std::string source = any(born);
    const RevisionId t = *branches_[target].head;
    const RevisionId s = *branches_[source].head;
    const auto run = [&] {
      return repository_->mergeBranches(project_, target, source, commitBy("merge"), t, s, MergeOptions{});
    };
    const std::vector<RevisionId> targetOrder = ancestors(t);
    const std::set<RevisionId> targetAncestors(targetOrder.begin(), targetOrder.end());
    const std::vector<RevisionId> sourceOrder = ancestors(s);
    const std::set<RevisionId> sourceAncestors(sourceOrder.begin(), sourceOrder.end());
    const auto contains = [](const std::set<RevisionId>& ids, const RevisionId& id) {
      return ids.count(id) != 0;
    };
    if (contains(targetAncestors, s)) {
      const MergeResult result = run();
      EXPECT_EQ(result.status, MergeStatus::upToDate);
      EXPECT_EQ(result.base, s);
      return;
    }
    if (contains(sourceAncestors, t)) {
      EXPECT_EQ(run().status, MergeStatus::fastForward);
      branches_[target].head = s;
      return;
    }
    std::vector<RevisionId> common;
    for (const RevisionId& id : targetOrder) {
      if (contains(sourceAncestors, id)) {
        common.push_back(id);
      }
    }
    if (common.empty()) {
      EXPECT_STORAGE_ERROR(run(), StorageErrorKind::Conflict, "branches have no common revision ancestor");
      return;
    }
    // The common ancestors that no other common ancestor reaches.
    std::set<RevisionId> reached;
    std::vector<RevisionId> stack;
    for (const RevisionId& id : common) {
      const auto& parents = revisions_.at(id).parents;
      stack.insert(stack.end(), parents.begin(), parents.end());
    }
    while (!stack.empty()) {
      const RevisionId id = stack.back();
      stack.pop_back();
      if (reached.insert(id).second) {
        const auto& parents = revisions_.at(id).parents;
        stack.insert(stack.end(), parents.begin(), parents.end());
      }
    }
    std::vector<RevisionId> bases;
    for (const RevisionId& id : common) {
      if (reached.count(id) == 0) {
        bases.push_back(id);
      }
    }
    if (bases.size() > 1) {
      EXPECT_STORAGE_ERROR(run(), StorageErrorKind::Conflict,
                           "multiple independent merge bases require recursive merging");
      return;
    }
    const auto& baseValues = revisions_.at(bases.front()).values;
    const auto& targetValues = revisions_.at(t).values;
    const auto& sourceValues = revisions_.at(s).values;
    const auto valueOf = [](const std::map<ModelKey, Bytes>& values, const ModelKey& key) {
      const auto found = values.find(key);
      return found == values.end() ? std::optional<Bytes>() : std::optional<Bytes>(found->second);
    };
    std::set<ModelKey> keys;
    for (const auto* values : {&baseValues, &targetValues, &sourceValues}) {
      for (const auto& entry : *values) {
        keys.insert(entry.first);
      }
    }
    std::vector<std::pair<ModelKey, std::string>> conflicts;
    std::map<ModelKey, std::optional<Bytes>> taken;
    for (const ModelKey& key : keys) {
      const auto b = valueOf(baseValues, key);
      const auto tv = valueOf(targetValues, key);
      const auto sv = valueOf(sourceValues, key);
      if (tv == sv || sv == b) {
        continue;
      }
      if (tv == b) {
        taken[key] = sv;
      } else {
        conflicts.emplace_back(key, "both branches changed the same UUID");
      }
    }
    std::map<ModelKey, Bytes> merged = targetValues;
    for (const auto& [key, value] : taken) {
      if (value) {
        merged[key] = *value;
      } else {
        merged.erase(key);
      }
    }
    if (conflicts.empty() && model) {
      for (const auto& [key, value] : taken) {
        if (value) {
          for (const ModelKey& target : decodeModelRecord(*value).references) {
            if (merged.count(target) == 0) {
              conflicts.emplace_back(key, "merged record has an invalid reference target");
              break;
            }
          }
        } else if (survivingReferrer(targetValues, taken, key)) {
          conflicts.emplace_back(key, "merged deletion leaves a surviving incoming reference");
        }
      }
    }
    const MergeResult result = run();
    EXPECT_EQ(result.base, bases.front());
    std::vector<std::pair<ModelKey, std::string>> reported;
    for (const MergeConflict& conflict : result.conflicts) {
      reported.emplace_back(conflict.key, conflict.reason);
    }
    EXPECT_EQ(reported, conflicts);
    if (!conflicts.empty()) {
      EXPECT_EQ(result.status, MergeStatus::conflicts);
      return;
    }
    ASSERT_EQ(result.status, MergeStatus::merged);
    recordRevision(*result.head, {t, s}, std::move(merged));
    branches_[target].head = *result.head;
  }

  std::vector<RevisionId> firstParents(const RevisionId& head) const {
    std::vector<RevisionId> chain{head};
    while (!revisions_.at(chain.back()).parents.empty()) {
      chain.push_back(revisions_.at(chain.back()).parents.front());
    }
    return chain;
  }

  void truncate() {
    const std::vector<std::string> born = names(true);
    if (born.size() < 3) {
      return;
    }
    const std::string name = any(born);
    const ModelBranch branch = branches_[name];
    const std::vector<RevisionId> chain = firstParents(*branch.head);
    const RevisionId selected = any(chain);
    const auto& parents = revisions_.at(selected).parents;
    const bool removed =
        parents.empty() || (branch.fork && (*branch.fork == selected || *branch.fork == parents[0]));
    const bool dryRun = below(4) == 0;
    EXPECT_EQ(repository_->truncateBranch(project_, branch.id, branch.head, selected, dryRun), removed);
    if (dryRun) {
      return;
    }
    if (removed) {
      branches_.erase(name);
    } else {
      branches_[name].head = parents[0];
    }
  }

  void remove() {
    if (branches_.size() < 4) {
      return;
    }
    const std::string name = any(names(false));
    const ModelBranch branch = branches_[name];
    if (branch.head && below(3) == 0) {
      EXPECT_STORAGE_ERROR(repository_->deleteBranch(project_, branch.id, std::nullopt),
                           StorageErrorKind::Conflict, "branch HEAD changed since deletion confirmation");
      return;
    }
    repository_->deleteBranch(project_, branch.id, branch.head);
    branches_.erase(name);
  }

  // Commits against an older HEAD fail, and exactly then.
  void staleGuards() {
    const std::vector<std::string> born = names(true);
    if (born.empty()) {
      return;
    }
    const std::string name = any(born);
    const RevisionId expected = any(ancestors(*branches_[name].head));
    if (expected == *branches_[name].head) {
      return;
    }
    const auto before = test::fingerprint(*repository_);
    if (modelKind(name)) {
      EXPECT_STORAGE_ERROR(
          repository_->commitModel(project_, name, {}, commitBy(), expected, below(2) == 0, std::nullopt),
          StorageErrorKind::Conflict, "branch HEAD changed since model edit was prepared");
    } else {
      EXPECT_STORAGE_ERROR(repository_->commit(project_, name, {}, commitBy(), expected),
                           StorageErrorKind::Conflict, "branch HEAD changed before commit");
    }
    EXPECT_EQ(test::fingerprint(*repository_), before);
  }

  void checkBranches(bool everything) {
    std::vector<std::string> expectedNames;
    for (const auto& entry : branches_) {
      expectedNames.push_back(entry.first);
    }
    ASSERT_EQ(repository_->listBranches(), expectedNames);
    for (const auto& [name, branch] : branches_) {
      SCOPED_TRACE("branch " + name);
      ASSERT_EQ(repository_->optionalHead(project_, name), branch.head);
      const auto head = repository_->branchById(project_, branch.id);
      ASSERT_TRUE(head);
      EXPECT_EQ(head->metadata, branch.metadata);
      EXPECT_EQ(head->forkRevisionId, branch.fork);
      if (!branch.head || (!everything && below(4) != 0)) {
        continue;
      }
      const auto scan = repository_->scanAtRevision(project_, *branch.head);
      const std::map<ModelKey, Bytes> scanned(scan.begin(), scan.end());
      EXPECT_EQ(scanned, contents(branch));
      std::vector<RevisionId> history;
      for (const auto& entry : repository_->history(project_, name, 1000, std::nullopt)) {
        history.push_back(entry.id);
      }
      const std::vector<RevisionId> chain = firstParents(*branch.head);
      const std::vector<RevisionId> page(chain.begin(),
                                         chain.begin() + std::min<std::ptrdiff_t>(1000, chain.size()));
      EXPECT_EQ(history, page);
      if (modelKind(name)) {
        const auto inverse = test::inverseReferences(*repository_, project_, *branch.head);
        for (std::uint32_t n = 1; n <= 12; ++n) {
          const auto found = inverse.find(modelKey(n));
          EXPECT_EQ(repository_->referencingModelAtRevision(project_, *branch.head, modelKey(n)),
                    found == inverse.end() ? std::vector<ModelKey>{} : found->second);
        }
      }
    }
    if (everything) {
      checkGraph();
      checkDiff();
    }
  }

  void checkDiff() {
    const std::vector<std::string> born = names(true);
    if (born.size() < 2) {
      return;
    }
    const ModelBranch& a = branches_[any(born)];
    const ModelBranch& b = branches_[any(born)];
    std::vector<ModelKey> expected;
    std::set<ModelKey> keys;
    for (const auto* values : {&contents(a), &contents(b)}) {
      for (const auto& entry : *values) {
        keys.insert(entry.first);
      }
    }
    for (const ModelKey& key : keys) {
      const auto x = contents(a).find(key);
      const auto y = contents(b).find(key);
      if ((x == contents(a).end()) != (y == contents(b).end()) ||
          (x != contents(a).end() && x->second != y->second)) {
        expected.push_back(key);
      }
    }
    std::vector<ModelKey> reported;
    for (const Difference& d : repository_->diffRevisions(project_, *a.head, *b.head, 1000)) {
      reported.push_back(d.key);
    }
    EXPECT_EQ(reported, expected);
  }

  // Every revision reachable from the heads once: first head first, first parents first.
  void checkGraph() {
    std::vector<RevisionId> expected;
    std::set<RevisionId> seen;
    std::vector<RevisionId> stack;
    for (auto branch = branches_.rbegin(); branch != branches_.rend(); ++branch) {
      if (branch->second.head) {
        stack.push_back(*branch->second.head);
      }
    }
    while (!stack.empty()) {
      const RevisionId id = stack.back();
      stack.pop_back();
      if (!seen.insert(id).second) {
        continue;
      }
      expected.push_back(id);
      const auto& parents = revisions_.at(id).parents;
      for (auto parent = parents.rbegin(); parent != parents.rend(); ++parent) {
        stack.push_back(*parent);
      }
    }
    std::vector<RevisionId> listed;
    std::optional<RevisionGraphCursor> cursor;
    do {
      RevisionGraphPage page = repository_->revisionGraph(project_, 1 + below(300), cursor);
      EXPECT_EQ(page.heads.size(), branches_.size());
      for (const auto& revision : page.revisions) {
        listed.push_back(revision.id);
      }
      cursor = std::move(page.next);
    } while (cursor);
    EXPECT_EQ(listed, expected);
  }

  std::filesystem::path root_;
  std::mt19937_64 random_;
  std::unique_ptr<Repository> repository_;
  const ProjectId project_ = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-0000000000b3");
  std::map<std::string, ModelBranch> branches_;
  std::map<RevisionId, ModelRevision> revisions_;
  int names_ = 0;
  std::uint64_t step_ = 0;
};

TEST(RandomHistoryTest, EveryStepAgreesWithAPlainModel) {
  const std::uint64_t seed = envNumber("VELTO_STORE_RANDOM_SEED", 20261217);
  // Each step checks the whole history so far, so the time grows faster than the steps: CI takes
  // 500 (about a fifth of the time of 1000), VELTO_TEST_ROUNDS or VELTO_STORE_RANDOM_STEPS more.
  const std::uint64_t steps =
      envNumber("VELTO_STORE_RANDOM_STEPS", static_cast<std::uint64_t>(velto::test::testRounds(500)));
  test::ScratchDir dir("velto-random-history");
  RandomHistory history(dir.path() / "repo", seed);
  for (std::uint64_t step = 0; step < steps; ++step) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
    history.step(step);
    if (testing::Test::HasFailure()) {
      return;
    }
  }
}

}  // namespace
}  // namespace velto::zofta

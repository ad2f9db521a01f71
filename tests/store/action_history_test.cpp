// Action history pages: newest first along the active action path (first parents, or a local
// commit's archived fork source with only the actions before its fork position), checked against
// a list built straight from the commits that made a seeded random history; cursors that go on
// after further saves; the draft's own journal pages; and refused requests.

#include "action_path_links.h"
#include "history_checkpoint_support.h"
#include "power_loss_backend.h"
#include "project_service_support.h"

#include <velto/store/zofta_sys.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <random>

namespace velto::zofta {
namespace {

using test::CommittedHistory;

// One revision as the test made it.
struct Made {
  RevisionId revision;
  // Stays empty for a revision made by commitPlainly; a draft commit stores its operation id here,
  // and draftOnHead needs it again to fork at that revision.
  std::string operation;
  // Event ids in journal order. The order matters because a fork position counts from the front of
  // this list.
  std::vector<std::string> actions;
  std::optional<std::size_t> forkIndex;  // into the list of made revisions
  // How many leading actions of the fork source stay on the path. It has meaning only while
  // forkIndex is set.
  std::uint64_t forkPosition = 0;
};

// The part of a page entry that the tests compare. logicalParent is empty only where the path
// ends, at the first revision made, which can never have a fork.
struct Expected {
  std::string revision;
  std::vector<std::string> actions;
  std::optional<std::string> logicalParent;
};

// The active path from `start` (cut to `position` actions when set), from the records alone.
std::vector<Expected> expectedPath(const std::vector<Made>& made, std::optional<std::size_t> start,
                                   std::optional<std::uint64_t> position) {
  std::vector<Expected> path;
  // The loop ends because each step goes to a smaller index: the first parent is one lower, and a
  // fork index was drawn before its own revision joined the list.
  while (start) {
    const Made& at = made[*start];
    Expected entry{at.revision.toString(), at.actions, std::nullopt};
    // The cut belongs to the revision the path has just entered through a fork. With position 2
    // and four actions the first two stay; with position 0 the revision is still listed, without
    // actions.
    if (position && *position < entry.actions.size()) {
      entry.actions.resize(static_cast<std::size_t>(*position));
    }
    // The made revisions form one line on one branch, so the first parent is the entry before. If
    // revision 5 was forked from revision 2 at position 1, the path is 5, 2 with one action, 1, 0;
    // revisions 3 and 4 drop out.
    std::optional<std::size_t> next = *start == 0 ? std::nullopt : std::optional<std::size_t>(*start - 1);
    // Cleared before the fork check, so a cut reaches one revision only, unless this revision sets
    // a new one for its own fork source.
    position.reset();
    if (at.forkIndex) {
      next = at.forkIndex;
      position = at.forkPosition;
    }
    if (next) {
      entry.logicalParent = made[*next].revision.toString();
    }
    path.push_back(std::move(entry));
    start = next;
  }
  return path;
}

// Collects the whole path by feeding each page's cursor into the next request. betweenPages runs
// after every page but the last, so a test can change a draft while a cursor is outstanding. The
// draft offset stays 0 and no generation is sent, so those saves cannot make the request stale.
std::vector<Expected> pagedPath(ProjectService& service, const std::string& project, std::mt19937& random,
                                std::optional<std::string_view> draftId,
                                const std::function<void()>& betweenPages) {
  std::vector<Expected> listed;
  std::optional<RevisionId> after;
  for (;;) {
    // Gives 1 to 10, the full accepted range; MalformedOrForeignRequestsAreRefused shows that 0
    // and 11 are refused. Varying the size puts page borders at different places on the path.
    const std::uint64_t limit = 1 + random() % 10;
    const BranchActionHistoryPage page =
        service.branchActionHistory(project, "main", limit, after, draftId, 0, std::nullopt);
    EXPECT_LE(page.commits.size(), limit);
    for (const BranchActionHistoryEntry& entry : page.commits) {
      listed.push_back({entry.revision.id.toString(), entry.actions, entry.logicalParentRevisionId});
    }
    if (!page.nextCursor) {
      return listed;
    }
    // A page may be short only when it is the last one, and the cursor names the last entry
    // listed, so the next page starts right after it with no gap or repeat.
    EXPECT_EQ(page.commits.size(), limit);
    EXPECT_EQ(*page.nextCursor, page.commits.back().revision.id);
    after = page.nextCursor;
    betweenPages();
  }
}

// Lets EXPECT_EQ compare whole vectors of entries, so order, action cuts and parents are checked
// together.
bool operator==(const Expected& left, const Expected& right) {
  return left.revision == right.revision && left.actions == right.actions &&
         left.logicalParent == right.logicalParent;
}

// The link a walk proves for each revision: where the path goes on, with the fork position it
// carries there.
action_paths::Links expectedLinks(const std::vector<Made>& made) {
  action_paths::Links links;
  // Covers every made revision, also those a fork took off the path, because a link depends only
  // on its own revision and not on where the walk started.
  for (std::size_t i = 0; i < made.size(); ++i) {
    action_paths::Link link;
    // A fork replaces the first parent as the way on. The first revision gets neither branch and
    // keeps the default link, which is still an entry in the map.
    if (made[i].forkIndex) {
      link.next = made[*made[i].forkIndex].revision;
      link.nextLimit = made[i].forkPosition;
    } else if (i > 0) {
      link.next = made[i - 1].revision;
    }
    links.emplace(made[i].revision, link);
  }
  return links;
}

// What is wrong with the links of a link file: a link unlike the one a walk proves, or a revision
// of `path` without one (revisions that a fork took off the path need none).
std::vector<std::string> wrongLinks(const action_paths::Links& links, const std::vector<Made>& made,
                                    const std::vector<Expected>& path) {
  const action_paths::Links proven = expectedLinks(made);
  std::vector<std::string> wrong;
  for (const auto& [revision, link] : links) {
    const auto expected = proven.find(revision);
    // A link for a revision the test never made counts as wrong too, so leftovers of a damaged
    // file cannot pass unseen.
    if (expected == proven.end() || !(expected->second == link)) {
      wrong.push_back("wrong link of " + revision.toString());
    }
  }
  for (const Expected& entry : path) {
    // The path's last revision needs a link as well, although nothing follows it. The parse result
    // can be dereferenced because the text came from RevisionId::toString.
    if (links.count(*RevisionId::parse(entry.revision)) == 0) {
      wrong.push_back("no link of " + entry.revision);
    }
  }
  return wrong;
}

// A seeded random history of local commits, some made from drafts forked at a random position
// of an earlier revision's archived actions.
struct RandomHistory {
  // Both arguments are held by reference and must outlive this object. Sharing the caller's
  // generator makes the shape of the history follow from the seed, while the ids are fresh in
  // every run.
  RandomHistory(test::DraftRoot& root, std::mt19937& random) : root(root), random(random) {}

  // A leased draft on HEAD with `events` journal events, forked at a random archived position.
  std::tuple<test::CommitRequest, std::optional<std::size_t>, std::uint64_t> draftOnHead(int events,
                                                                                         bool fork) {
    ProjectService& service = *root.service;
    const std::string session = test::freshId();
    // The last made revision is taken as the branch head, so a test that commits to this branch in
    // some other way would leave this list behind the branch.
    const std::optional<RevisionId> head = made.empty() ? std::nullopt : std::optional(made.back().revision);
    const WorkingCopyInfo draft =
        service.createWorkingCopyForBranch(root.projectId, root.branchId, head, session);
    const WorkingCopyLease lease = service.acquireWorkingCopyLease(draft.draftId, session, 120);
    // Each write to the draft returns a new generation, which the next write has to present; the
    // variable carries it from the lease through the fork to the save.
    std::uint64_t generation = lease.generation;
    std::optional<std::size_t> forkIndex;
    std::uint64_t position = 0;
    // A fork needs an archived revision to point at, so the first commit of a history is never
    // forked, whatever the caller asked for.
    if (fork && !made.empty()) {
      forkIndex = random() % made.size();
      // Both ends are included: a revision with 3 actions gives 0 to 3. The added 1 also keeps the
      // modulo from dividing by zero for a plain revision without actions.
      position = random() % (made[*forkIndex].actions.size() + 1);
      generation = service
                       .publishVerifiedHistoryActionNavigation(
                           test::freshId(), draft.draftId, session, lease.token, generation, *head,
                           made[*forkIndex].revision, made[*forkIndex].operation, position, {})
                       .generation;
    }
    std::vector<Bytes> frames;
    for (int i = 0; i < events; ++i) {
      frames.push_back(test::freshFrame("action " + std::to_string(i)));
    }
    // The key grows with the number of made revisions, so each recorded revision writes a key that
    // the earlier ones did not.
    const auto key = static_cast<int>(1 + made.size());
    generation = service
                     .saveWorkingCopyTransactions(draft.draftId, session, lease.token, generation,
                                                  {test::keyed(key, "v" + std::to_string(random() % 100))},
                                                  frames, std::nullopt)
                     .generation;
    // Hands back the fork choice with the request, since the caller needs it to record the
    // revision, and the generation after the save, since the commit must match the draft's latest
    // state.
    return std::tuple{
        test::CommitRequest{test::freshId(), draft.draftId, session, lease.token, generation, head},
        forkIndex, position};
  }

  // Revisions without a local commit on top.
  void commitPlainly(int steps) {
    for (int step = 0; step < steps; ++step) {
      const std::optional<RevisionId> head =
          made.empty() ? std::nullopt : std::optional(made.back().revision);
      const RevisionId revision = root.service->commitModel(
          root.projectId, "main", {test::keyed(static_cast<int>(1 + made.size()), "plain")},
          test::commitAuthor(), head);
      // No operation, no actions and no fork: on the path such a revision shows up with an empty
      // action list and leads on to its first parent.
      made.push_back(Made{revision, {}, {}, std::nullopt, 0});
    }
  }

  void commitDrafts(int steps) {
    for (int step = 0; step < steps; ++step) {
      // At least one event, so that every draft commit archives an action; the paging test
      // subtracts 1 from that count and relies on it.
      const int events = 1 + static_cast<int>(random() % 4);
      // About one commit in three starts from a fork.
      const auto [request, forkIndex, position] = draftOnHead(events, random() % 3 == 0);
      // Read before the commit, so the expected ids come from the draft's journal and not from the
      // archive that the pages are checked against.
      const std::vector<WorkingCopyEvent> journal = root.service->workingCopy(request.draftId, true).events;
      const LocalCommitInfo info = request.send(*root.service);
      // A failed ASSERT leaves only this function, not the test that called it. That is why the
      // callers check HasFatalFailure before they use the history.
      ASSERT_EQ(info.state, LocalCommitState::Succeeded);
      Made entry{*RevisionId::parse(info.revision), info.operationId, {}, forkIndex, position};
      for (const WorkingCopyEvent& event : journal) {
        entry.actions.push_back(event.eventId);
      }
      made.push_back(std::move(entry));
    }
  }

  test::DraftRoot& root;
  std::mt19937& random;
  // In commit order. expectedPath and expectedLinks both take the entry before as the first
  // parent, so nothing may be inserted or reordered here.
  std::vector<Made> made;
};

// Checks three views of one random history: the committed path while a draft keeps changing, the
// path of a forked draft, and a single page of archived actions. The trace prints the round, from
// which the seed follows.
TEST(ActionHistoryTest, PagesFollowTheActivePathOfRandomHistories) {
  const int rounds = test::crashRounds(2);
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("seed " + std::to_string(round));
    std::mt19937 random(0xAC7 + static_cast<unsigned>(round));
    test::ScratchDir dir("velto-action-history");
    test::DraftRoot root(dir.path() / "db");
    ProjectService& service = *root.service;
    RandomHistory history(root, random);
    history.commitDrafts(12);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Made>& made = history.made;
    const std::vector<Expected> expected = expectedPath(made, made.size() - 1, std::nullopt);
    // Saves of a draft between the pages move nothing on the committed path.
    const auto [pending, forkIndex, position] = history.draftOnHead(2, true);
    // Kept apart from the request, whose own generation is out of date after the first further
    // save.
    std::uint64_t generation = pending.expectedGeneration;
    // The request is captured under a new name because C++17 does not let a lambda capture a
    // structured binding directly.
    const auto saveMore = [&, &pendingDraft = pending] {
      generation = service
                       .saveWorkingCopyTransactions(pendingDraft.draftId, pendingDraft.sessionId,
                                                    pendingDraft.fencingToken, generation, {},
                                                    {test::freshFrame("later")}, std::nullopt)
                       .generation;
    };
    EXPECT_EQ(pagedPath(service, root.projectId, random, std::nullopt, saveMore), expected);
    // The forked draft's path starts at its fork with the actions before its position.
    EXPECT_EQ(pagedPath(service, root.projectId, random, pending.draftId, [] {}),
              expectedPath(made, forkIndex, position));
    // An archived page of one revision, cut as the path cuts it.
    const Made& last = made.back();
    // Starts at offset 1 with room for 2. A revision with 4 actions returns its second and third
    // and a next offset, since 1 + 2 < 4; one with a single action returns none and no next
    // offset.
    const RevisionActionPage actions =
        service.revisionActionPage(root.projectId, "main", last.revision, 1, 2, std::nullopt);
    EXPECT_EQ(actions.total, last.actions.size());
    // The subtraction cannot wrap below zero because commitDrafts gives every revision at least
    // one action. The ASSERT also protects the index used in the loop.
    ASSERT_EQ(actions.actions.size(), std::min<std::size_t>(2, last.actions.size() - 1));
    for (std::size_t i = 0; i < actions.actions.size(); ++i) {
      EXPECT_EQ(actions.actions[i].eventId, last.actions[i + 1]);
    }
    EXPECT_EQ(actions.nextOffset.has_value(), 1 + actions.actions.size() < last.actions.size());
  }
}

TEST(ActionHistoryTest, PagesAfterARestartAreTheWalksWhateverBecameOfTheLinkFile) {
  namespace fs = std::filesystem;
  // Measured with two 36-character placeholders, the length of a UUID as text, so the size holds
  // for the real repository and project ids too.
  const std::size_t header = action_paths::linkFileHeader(std::string(36, '0'), std::string(36, '0')).size();
  struct Damage {
    const char* name;
    std::function<void(const fs::path&)> apply;
  };
  // Replaces bytes in place, so the file keeps its length as long as the new bytes fit behind the
  // offset.
  const auto overwrite = [](const fs::path& file, std::uintmax_t offset, std::string_view bytes) {
    std::string content = test::readFile(file);
    content.replace(static_cast<std::size_t>(offset), bytes.size(), bytes);
    test::writeFile(file, content);
  };
  const auto records = [&](const fs::path& file) { return test::readFile(file).substr(header); };
  // The undamaged case has to stay first: the last check of the loop picks it out by round 0.
  const std::vector<Damage> damages = {
      {"kept", [](const fs::path&) {}},
      {"missing", [](const fs::path& file) { fs::remove(file); }},
      {"torn last record", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 20); }},
      {"a flipped bit in a middle record",
       [&](const fs::path& file) {
         // Points at byte 7 of the fifth record, so sound records lie before the damage. The XOR
         // with 0x10 changes exactly one bit of that byte.
         const std::size_t offset = header + action_paths::linkRecordBytes * 4 + 7;
         overwrite(file, offset, std::string(1, static_cast<char>(test::readFile(file)[offset] ^ 0x10)));
       }},
      {"zeros over the tail",
       [&](const fs::path& file) {
         // Two whole records become zeros while the file size stays the same, so the length alone
         // gives no hint of the damage.
         overwrite(file, fs::file_size(file) - 2 * action_paths::linkRecordBytes,
                   std::string(2 * action_paths::linkRecordBytes, '\0'));
       }},
      {"another project's file",
       [&](const fs::path& file) {
         // The records stay byte for byte as they were; only the ids in the header differ, so the
         // header has to be what rules them out.
         test::writeFile(file,
                         action_paths::linkFileHeader(test::freshId(), test::freshId()) + records(file));
       }},
      {"not an index, longer than the links",
       [](const fs::path& file) {
         test::writeFile(file, "VELTO-ACTION-PATHS-1\n" + std::string(4096, 'x'));
       }},
  };
  for (std::size_t round = 0; round < damages.size(); ++round) {
    const Damage& damage = damages[round];
    SCOPED_TRACE(damage.name);
    std::mt19937 random(0x11A7 + static_cast<unsigned>(round));
    test::ScratchDir dir("velto-action-path-links");
    test::DraftRoot root(dir.path() / "db");
    RandomHistory history(root, random);
    // Thirteen revisions in all, with the plain ones on top, so the walk starts at revisions
    // without actions and then meets forks.
    history.commitDrafts(10);
    history.commitPlainly(3);
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<Expected> expected = expectedPath(history.made, history.made.size() - 1, std::nullopt);
    const fs::path file = root.root / "projects" / root.projectId / action_paths::linkFileName;
    const std::string fileHeader = action_paths::linkFileHeader(root.service->repositoryId(), root.projectId);
    // The first walk proves what the commits left to it (revisions made from forked drafts).
    root.restart();
    EXPECT_EQ(pagedPath(*root.service, root.projectId, random, std::nullopt, [] {}), expected);
    // An ASSERT, since damaging a file that was already wrong or incomplete would prove nothing
    // about the repair.
    ASSERT_EQ(wrongLinks(action_paths::readLinkFile(file, fileHeader).links, history.made, expected),
              std::vector<std::string>{});
    damage.apply(file);
    // Taken before the restart, as the state to compare with afterwards; a removed file counts as
    // empty text.
    const std::string damaged = fs::exists(file) ? test::readFile(file) : std::string();
    root.restart();
    EXPECT_EQ(pagedPath(*root.service, root.projectId, random, std::nullopt, [] {}), expected);
    // What the damage lost is proven and written again over it.
    const action_paths::LoadedLinks repaired = action_paths::readLinkFile(file, fileHeader);
    EXPECT_EQ(wrongLinks(repaired.links, history.made, expected), std::vector<std::string>{});
    // Every byte of the file belongs to what the reader accepts, so no damaged rest is left behind
    // the repaired records.
    EXPECT_EQ(repaired.soundBytes, repaired.fileBytes);
    if (round == 0) {
      EXPECT_EQ(test::readFile(file), damaged) << "a sound file was written again";
    }
  }
}

// The real file system, counting lookups that find no revision index.
class MissingIndexLookups final : public sys::ForwardingBackend {
public:
  int lstat(const char* path, sys::Stat* out) override {
    const int result = real().lstat(path, out);
    // errno is tested right after the real call, before the path is built, because later calls may
    // overwrite it. Only a name that does not exist counts, not other failures.
    if (result != 0 && errno == ENOENT &&
        std::filesystem::path(path).parent_path().filename() == "local-commit-revisions") {
      ++missing;
    }
    return result;
  }
  // Atomic, so the count stays exact if the backend is called from more than one thread.
  std::atomic<std::uint64_t> missing{0};
};

// A walk without the link file over a path longer than the lookups it makes before listing the
// revision index: the same pages and the same links as the walk that wrote the file, local
// commits deep down the path found, and most revisions answered by the listing, also when the
// directory holds many other names and the listing comes later.
TEST(ActionHistoryTest, ALongWalkWithoutTheLinkFileListsTheRevisionIndexAndRebuildsTheSameLinks) {
  namespace fs = std::filesystem;
  std::mt19937 random(0x5EED);
  test::ScratchDir dir("velto-action-path-listing");
  test::DraftRoot root(dir.path() / "db");
  RandomHistory history(root, random);
  // Draft commits lie both at the bottom and between two plain stretches, 79 revisions in all, so
  // the walk must still recognise local commits after long runs of plain ones.
  history.commitDrafts(6);
  history.commitPlainly(30);
  history.commitDrafts(3);
  history.commitPlainly(40);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<Expected> expected = expectedPath(history.made, history.made.size() - 1, std::nullopt);
  // The path can be much shorter than the 79 revisions, because a fork among the three later
  // drafts may skip most of the first plain stretch. The fixed seed decides this, so a change to
  // the seed or to the order of random draws can make this fail.
  ASSERT_GT(expected.size(), 70u);
  const fs::path file = root.root / "projects" / root.projectId / action_paths::linkFileName;
  const std::string fileHeader = action_paths::linkFileHeader(root.service->repositoryId(), root.projectId);
  root.restart();
  EXPECT_EQ(pagedPath(*root.service, root.projectId, random, std::nullopt, [] {}), expected);
  const action_paths::Links kept = action_paths::readLinkFile(file, fileHeader).links;
  ASSERT_EQ(wrongLinks(kept, history.made, expected), std::vector<std::string>{});
  // The commits kept links of revisions that forks took off the path too; a walk proves the path.
  action_paths::Links keptOnPath;
  for (const Expected& entry : expected) {
    const RevisionId revision = *RevisionId::parse(entry.revision);
    // at() would throw for a missing link, but the check above has shown that every revision of
    // the path has one.
    keptOnPath.emplace(revision, kept.at(revision));
  }
  // The second round repeats the walk with 1500 further names in the index directory, which the
  // walk has to tell apart from revisions.
  for (const std::size_t otherNames : {std::size_t{0}, std::size_t{1500}}) {
    SCOPED_TRACE(std::to_string(otherNames) + " other names in the revision index");
    for (std::size_t i = 0; i < otherNames; ++i) {
      test::writeFile(root.root / "local-commit-revisions" / ("other-" + std::to_string(i)), "x");
    }
    // Removed before the restart, so the new service finds neither the file nor links remembered
    // from the round before.
    fs::remove(file);
    root.restart();
    // The page after a cursor near the root walks the whole path above it.
    MissingIndexLookups lookups;
    // Declared outside the block so that the page can be checked after the counting backend is
    // gone; the count then covers this one request only.
    BranchActionHistoryPage deep;
    {
      const test::InstalledBackend installed(lookups);
      // The cursor is the third entry from the end, so just two remain. With 75 entries the cursor
      // is entry 72, counted from 0, and the page holds 73 and 74, although the limit is 10.
      deep = root.service->branchActionHistory(root.projectId, "main", 10,
                                               RevisionId::parse(expected[expected.size() - 3].revision),
                                               std::nullopt, 0, std::nullopt);
    }
    // Asking for each revision by itself would miss once for every plain one, and those make up
    // most of this path; staying below half shows that the listing answered for them.
    EXPECT_LT(lookups.missing.load(), expected.size() / 2);
    std::vector<Expected> listed;
    for (const BranchActionHistoryEntry& entry : deep.commits) {
      listed.push_back({entry.revision.id.toString(), entry.actions, entry.logicalParentRevisionId});
    }
    EXPECT_EQ(listed, std::vector<Expected>(expected.end() - 2, expected.end()));
    EXPECT_EQ(pagedPath(*root.service, root.projectId, random, std::nullopt, [] {}), expected);
    const action_paths::LoadedLinks rebuilt = action_paths::readLinkFile(file, fileHeader);
    // Equality in both directions: a walk without the file must neither lose a link of the path
    // nor write one for a revision off it.
    EXPECT_EQ(rebuilt.links, keptOnPath);
    EXPECT_EQ(rebuilt.soundBytes, rebuilt.fileBytes);
  }
}

// Cuts the power at each mutating call of a walk that writes the link file, in three loss modes,
// then reopens the database and expects the same pages and a complete file.
TEST(ActionHistoryTest, APowerCutWhileTheLinkFileIsWrittenLeavesPagesAsTheWalkGivesThem) {
  namespace fs = std::filesystem;
  test::ScratchDir dir("velto-action-path-power");
  const fs::path baseline = dir.path() / "baseline";
  std::vector<Expected> expected;
  std::vector<Made> made;
  std::string projectId;
  std::string fileHeader;
  std::mt19937 random(0x9A7E);
  {
    // The block closes the service before its directory is copied. What the later checks need is
    // copied out, since the history ends with the block.
    test::DraftRoot root(baseline);
    RandomHistory history(root, random);
    history.commitDrafts(8);
    history.commitPlainly(2);
    ASSERT_FALSE(HasFatalFailure());
    expected = expectedPath(history.made, history.made.size() - 1, std::nullopt);
    made = history.made;
    projectId = root.projectId;
    fileHeader = action_paths::linkFileHeader(root.service->repositoryId(), root.projectId);
  }
  const fs::path linkFile = fs::path("projects") / projectId / action_paths::linkFileName;
  fs::remove(baseline / linkFile);  // the walk below writes every link
  // Pages from a fresh start under `backend`, until its power goes.
  const auto pageUnder = [&](const fs::path& db, test::PowerLossBackend& backend) {
    sys::Backend* previous = sys::installBackend(&backend);
    try {
      // Built after the backend is installed, so that opening the database runs under it as well,
      // and destroyed at the end of the try block while the backend is still in place.
      ProjectService service(db, 4);
      pagedPath(service, projectId, random, std::nullopt, [] {});
    } catch (const std::exception&) {
      // An exception is accepted only once the power has gone; one thrown earlier is a failure of
      // the test. The pages themselves are not compared here, as they may break off at any point.
      EXPECT_TRUE(backend.powerIsOff());
    }
    // Runs after a normal end and after a caught exception alike, so the next service does not
    // work on a backend that is about to be destroyed.
    sys::installBackend(previous == &sys::posixBackend() ? nullptr : previous);
  };
  std::uint64_t calls = 0;
  {
    const fs::path db = dir.path() / "calibration";
    fs::copy(baseline, db, fs::copy_options::recursive);
    test::PowerLossBackend backend(db, dir.path() / "shadow-calibration");
    pageUnder(db, backend);
    // The uncut run gives the number of mutating calls, which sets the range of cuts below.
    calls = backend.mutatingCalls();
    // If this run had not written the link file, none of the cuts could fall into its writing and
    // the loop would test nothing.
    ASSERT_TRUE(fs::exists(db / linkFile));
  }
  const test::PowerLossBackend::Loss modes[] = {test::PowerLossBackend::Loss::Prefix,
                                                test::PowerLossBackend::Loss::Subset,
                                                test::PowerLossBackend::Loss::TornLast};
  for (std::uint64_t cut = 1; cut <= calls; ++cut) {
    for (const test::PowerLossBackend::Loss mode : modes) {
      SCOPED_TRACE("cut at call " + std::to_string(cut) + ", mode " + std::to_string(static_cast<int>(mode)));
      const std::string name = std::to_string(cut) + "-" + std::to_string(static_cast<int>(mode));
      const fs::path db = dir.path() / ("db-" + name);
      fs::copy(baseline, db, fs::copy_options::recursive);
      {
        // The block ends the backend before the database is opened again on the real file system,
        // as after a reboot.
        test::PowerLossBackend backend(db, dir.path() / ("shadow-" + name));
        backend.cutPowerAt(cut);
        pageUnder(db, backend);
        // Called after the service is gone, so no further write follows the loss that the mode
        // applies to the directory.
        backend.losePower(mode, random);
      }
      ProjectService service(db, 4);
      EXPECT_EQ(pagedPath(service, projectId, random, std::nullopt, [] {}), expected);
      const action_paths::LoadedLinks after = action_paths::readLinkFile(db / linkFile, fileHeader);
      EXPECT_EQ(wrongLinks(after.links, made, expected), std::vector<std::string>{});
      // Checked after a full walk: whatever the cut left of the file has been completed, and no
      // torn rest remains in it.
      EXPECT_EQ(after.soundBytes, after.fileBytes);
      // Each cut and mode has its own copy of the database; removing it here keeps the scratch
      // directory from growing with every round.
      fs::remove_all(db);
    }
  }
}

TEST(ActionHistoryTest, DraftJournalPagesAndForkCutsOfArchivedActions) {
  test::ScratchDir dir("velto-action-history-draft");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  CommittedHistory::Writer writer = history.leasedDraft();
  // Parked two actions into the second revision, then edited: a fork at position 2 of 3.
  writer.generation =
      service
          .publishVerifiedHistoryActionNavigation(test::freshId(), writer.draftId, writer.session,
                                                  writer.token, writer.generation, history.head(),
                                                  history.revisions[1], history.operations[1], 2, {})
          .generation;
  std::vector<std::string> ids;
  for (int batch = 0; batch < 2; ++batch) {
    std::vector<Bytes> frames;
    for (int i = 0; i < 125; ++i) {
      frames.push_back(test::freshFrame());
    }
    const WorkingCopyInfo saved = service.saveWorkingCopyTransactions(
        writer.draftId, writer.session, writer.token, writer.generation, {}, frames, std::nullopt);
    writer.generation = saved.generation;
    // The ids are gathered batch by batch, 125 each, and give the order in which the journal pages
    // must list all 250.
    for (const WorkingCopyEvent& event : saved.events) {
      ids.push_back(event.eventId);
    }
  }
  std::vector<std::string> listed;
  std::uint64_t offset = 0;
  std::vector<std::uint64_t> offsets;
  for (;;) {
    offsets.push_back(offset);
    // The first page sends no generation, since it has no earlier page to agree with. Later pages
    // must name the generation their offset belongs to.
    const BranchActionHistoryPage page = service.branchActionHistory(
        history.drafts.projectId, "main", 10, std::nullopt, writer.draftId, offset,
        offset == 0 ? std::nullopt : std::optional<std::uint64_t>(writer.generation));
    EXPECT_EQ(page.draftJournalCount, 250u);
    // No commit cursor is sent, so every page repeats the same two revisions while only the
    // journal part moves on. The ASSERT guards the indexing below.
    ASSERT_EQ(page.commits.size(), 2u);  // the fork revision and the first
    EXPECT_EQ(page.commits[0].revision.id, history.revisions[1]);
    EXPECT_EQ(page.commits[0].actions.size(), 2u);
    listed.insert(listed.end(), page.draftActions.begin(), page.draftActions.end());
    if (!page.draftNextOffset) {
      break;
    }
    offset = *page.draftNextOffset;
  }
  // The journal comes in pages of 100, 100 and 50; the last is short and carries no next offset.
  EXPECT_EQ(offsets, (std::vector<std::uint64_t>{0, 100, 200}));
  EXPECT_EQ(listed, ids);
  // Offset 2 equals the cut count, which is allowed and gives an empty page. Without the draft's
  // cut the revision would have 3 actions and one left to list; offset 3 is refused below.
  const RevisionActionPage cut = service.revisionActionPage(history.drafts.projectId, "main",
                                                            history.revisions[1], 2, 100, writer.draftId);
  EXPECT_EQ(cut.total, 2u);
  EXPECT_TRUE(cut.actions.empty());
  EXPECT_PROJECT_ERROR(service.revisionActionPage(history.drafts.projectId, "main", history.revisions[1], 3,
                                                  100, writer.draftId),
                       ProjectErrorKind::Invalid, "archive offset exceeds active History action count");
  // The draft's path goes on from its fork in the second revision, so the branch head is not on
  // it, although it is on the branch's own path.
  EXPECT_PROJECT_ERROR(
      service.revisionActionPage(history.drafts.projectId, "main", history.head(), 0, 100, writer.draftId),
      ProjectErrorKind::Conflict, "revision is outside the active History action path");
  // The offset itself would be valid here; the generation, one behind the draft's, is what gets
  // refused.
  EXPECT_PROJECT_ERROR(service.branchActionHistory(history.drafts.projectId, "main", 10, std::nullopt,
                                                   writer.draftId, 100, writer.generation - 1),
                       ProjectErrorKind::Conflict, "draft history generation changed; restart pagination");
  // One past the 250 events, with the right generation, so only the offset is at fault.
  EXPECT_PROJECT_ERROR(service.branchActionHistory(history.drafts.projectId, "main", 10, std::nullopt,
                                                   writer.draftId, 251, writer.generation),
                       ProjectErrorKind::Invalid, "draft history offset exceeds current journal");
}

// The walk reads the path in runs of first parents: each run is the revisions as read one by one,
// cut at its limit, at the root, after a merge and before a revision that is not there.
TEST(ActionHistoryTest, AFirstParentRunIsItsRevisionsReadOneByOne) {
  test::ScratchDir dir("velto-action-history-runs");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  const std::string& project = history.drafts.projectId;
  const auto single = [&](std::initializer_list<RevisionId> ids) {
    std::vector<RevisionGraphRevision> read;
    for (const RevisionId& id : ids) {
      read.push_back(service.revision(project, id));
    }
    return read;
  };
  const std::vector<RevisionId>& made = history.revisions;
  EXPECT_EQ(service.firstParentRun(project, made[2], 2), single({made[2], made[1]}));
  // The limit of 10 is not reached: the run stops at the root after three revisions, and that is
  // no error.
  EXPECT_EQ(service.firstParentRun(project, made[2], 10), single({made[2], made[1], made[0]}));
  EXPECT_TRUE(service.firstParentRun(project, *RevisionId::parse(test::freshId()), 10).empty());
  service.createBranch(project, "side", std::string("main"));
  // Both branches commit on the same old head, so neither contains the other and joining them
  // takes a real merge revision.
  service.commitModel(project, "side", {test::keyed(20, "side")}, test::commitAuthor(), history.head());
  const RevisionId mainHead =
      service.commitModel(project, "main", {test::keyed(21, "main")}, test::commitAuthor(), history.head());
  const MergeResult merged =
      service.mergeBranches(project, "main", "side", test::commitAuthor(), mainHead, std::nullopt);
  ASSERT_TRUE(merged.head.has_value());
  // The merge itself is part of the run and ends it, even though it has a first parent that could
  // be followed.
  EXPECT_EQ(service.firstParentRun(project, *merged.head, 10), single({*merged.head}));
}

TEST(ActionHistoryTest, MalformedOrForeignRequestsAreRefused) {
  test::ScratchDir dir("velto-action-history-refusals");
  CommittedHistory history(dir.path() / "db");
  ProjectService& service = *history.drafts.service;
  const std::string& project = history.drafts.projectId;
  // Made while both branches share one head, so the later refusal of this draft comes from its
  // branch and not from a different head.
  service.createBranch(project, "side", std::string("main"));
  const std::string sideId = service.branchId(project, "side")->toString();
  const WorkingCopyInfo side =
      service.createWorkingCopyForBranch(project, sideId, history.head(), test::freshId());
  // A well-formed id that no revision has, so the request passes parsing and fails for not being
  // on the path.
  const RevisionId unrelated = *RevisionId::parse(test::freshId());
  struct Case {
    const char* name;
    std::function<void()> call;
    ProjectErrorKind kind;
    const char* message;
  };
  // The cases keep pointers into this string, so it has to outlive them and stay unchanged.
  const std::string invalidPage = "invalid history page size, draft or draft offset";
  const std::vector<Case> cases = {
      {"limit 0",
       [&] { service.branchActionHistory(project, "main", 0, std::nullopt, std::nullopt, 0, std::nullopt); },
       ProjectErrorKind::Invalid, invalidPage.c_str()},
      {"limit 11",
       [&] { service.branchActionHistory(project, "main", 11, std::nullopt, std::nullopt, 0, std::nullopt); },
       ProjectErrorKind::Invalid, invalidPage.c_str()},
      {"offset without draft",
       [&] { service.branchActionHistory(project, "main", 5, std::nullopt, std::nullopt, 1, 0); },
       ProjectErrorKind::Invalid, invalidPage.c_str()},
      {"offset without generation",
       [&] { service.branchActionHistory(project, "main", 5, std::nullopt, side.draftId, 1, std::nullopt); },
       ProjectErrorKind::Invalid, invalidPage.c_str()},
      {"draft id not UUIDv7",
       [&] {
         service.branchActionHistory(project, "main", 5, std::nullopt, std::string_view("draft"), 0,
                                     std::nullopt);
       },
       ProjectErrorKind::Invalid, invalidPage.c_str()},
      {"cursor off the path",
       [&] { service.branchActionHistory(project, "main", 5, unrelated, std::nullopt, 0, std::nullopt); },
       ProjectErrorKind::Invalid, "history cursor is not on the active action path"},
      {"draft of another branch",
       [&] { service.branchActionHistory(project, "main", 5, std::nullopt, side.draftId, 0, std::nullopt); },
       ProjectErrorKind::Conflict, "History fork draft belongs to a different HEAD or branch"},
      {"no such branch",
       [&] { service.branchActionHistory(project, "gone", 5, std::nullopt, std::nullopt, 0, std::nullopt); },
       ProjectErrorKind::NotFound, "history branch not found"},
      {"archived page size",
       [&] { service.revisionActionPage(project, "main", history.head(), 0, 101, std::nullopt); },
       ProjectErrorKind::Invalid, "invalid archived action page size or offset"},
      {"archived page offset",
       [&] { service.revisionActionPage(project, "main", history.head(), 4097, 1, std::nullopt); },
       ProjectErrorKind::Invalid, "invalid archived action page size or offset"},
  };
  // Runs before the commits below move either branch, as the cases expect the head they were set
  // up with.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_PROJECT_ERROR(c.call(), c.kind, c.message);
  }
  // A merge is a boundary: the page before it carries a cursor, the page with it fails.
  service.commitModel(project, "side", {test::keyed(20, "side")}, test::commitAuthor(), history.head());
  const RevisionId mainHead =
      service.commitModel(project, "main", {test::keyed(21, "main")}, test::commitAuthor(), history.head());
  const MergeResult merged =
      service.mergeBranches(project, "main", "side", test::commitAuthor(), mainHead, std::nullopt);
  ASSERT_TRUE(merged.head.has_value());
  // The merge is now the head of main, so even a page of one entry has to include it and cannot
  // stop short of it.
  EXPECT_PROJECT_ERROR(
      service.branchActionHistory(project, "main", 1, std::nullopt, std::nullopt, 0, std::nullopt),
      ProjectErrorKind::Conflict, "merge revision is a checkpoint-only History boundary");
}

}  // namespace
}  // namespace velto::zofta

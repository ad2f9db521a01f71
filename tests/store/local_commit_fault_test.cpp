// A commit whose file call fails while the process lives on. Every file call of the commit path
// fails in turn with an I/O error, a full disk and a read-only file system. Whatever the reply
// was, the recorded status, the branch and the draft agree with it: a revision on the branch has
// the draft on it, or the service says it must be restarted; and the draft commits again after the
// very same request, after a restart, and once more with a new edit.

#include "failing_file_call.h"
#include "local_commit_support.h"
#include "project_service_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>

namespace velto::zofta::commit_faults {
namespace {

namespace fs = std::filesystem;
using test::CommitRequest;

struct Prepared {
  std::string projectId;
  std::string branchId;
  RevisionId first;
  CommitRequest request;
};

// A private root whose "main" has one revision and a leased draft on it with saved changes.
Prepared prepareRoot(const fs::path& root, test::ManualClock& clock) {
  test::DraftRoot setup(root, clock.leaseClock());
  Prepared prepared{setup.projectId, setup.branchId, RevisionId{}, {}};
  prepared.first = setup.service->commitModel(setup.projectId, "main", test::numberedChanges(40, 2),
                                              test::commitAuthor("base"), std::nullopt);
  prepared.request = test::savedDraft(*setup.service, setup.projectId, setup.branchId, prepared.first,
                                      test::numberedChanges(0, 4), 2);
  return prepared;
}

bool unavailable(const std::function<void()>& call) {
  try {
    call();
  } catch (const ProjectError& error) {
    return error.kind() == ProjectErrorKind::Unavailable;
  }
  return false;
}

// Whether the reserved revision of the operation is the head of "main".
bool onBranch(ProjectService& service, const Prepared& prepared, const std::string& reserved) {
  const std::optional<RevisionId> head = service.optionalHead(prepared.projectId, "main");
  return head && reserved == head->toString();
}

// A draft the commit moved: on the revision, clean, one generation on.
void expectRebased(ProjectService& service, const Prepared& prepared, const std::string& revision) {
  const WorkingCopyInfo draft = service.workingCopy(prepared.request.draftId, true);
  EXPECT_EQ(draft.baseRevision, RevisionId::parse(revision));
  EXPECT_EQ(draft.generation, prepared.request.expectedGeneration + 1);
  EXPECT_FALSE(draft.dirty);
}

// After the failed request: what the service says now agrees with the branch and the draft.
void expectAgreement(ProjectService& service, const Prepared& prepared,
                     const std::optional<LocalCommitInfo>& reply) {
  const std::string draftId = prepared.request.draftId;
  if (unavailable([&] { service.workingCopy(draftId, false); })) {
    // Stopped: nothing is read or written until a restart settles it.
    EXPECT_TRUE(unavailable([&] { service.localCommitStatus(prepared.request.operationId); }));
    EXPECT_TRUE(unavailable([&] { prepared.request.send(service); }));
    return;
  }
  const std::optional<RevisionId> head = service.optionalHead(prepared.projectId, "main");
  ASSERT_TRUE(head.has_value());
  if (*head == prepared.first) {
    EXPECT_FALSE(reply && reply->state == LocalCommitState::Succeeded) << "succeeded with no revision";
    const WorkingCopyInfo draft = service.workingCopy(draftId, true);
    EXPECT_EQ(draft.baseRevision, prepared.first);
    EXPECT_TRUE(draft.dirty);
    EXPECT_EQ(draft.generation, prepared.request.expectedGeneration);
    return;
  }
  // The revision is on the branch: the draft is on it too, and the status says so.
  expectRebased(service, prepared, head->toString());
  const LocalCommitInfo status = service.localCommitStatus(prepared.request.operationId);
  EXPECT_EQ(status.state, LocalCommitState::Succeeded);
  EXPECT_EQ(status.revision, head->toString());
}

// The same request settles the operation, and the draft takes and commits a new edit.
void expectCommitsAgain(ProjectService& service, const Prepared& prepared) {
  const LocalCommitInfo info = prepared.request.send(service);
  ASSERT_EQ(info.state, LocalCommitState::Succeeded) << info.rejection;
  EXPECT_TRUE(onBranch(service, prepared, info.revision));
  EXPECT_EQ(service.history(prepared.projectId, "main", 10, std::nullopt).size(), 2u) << "one revision more";
  expectRebased(service, prepared, info.revision);
  const WorkingCopyInfo draft = service.workingCopy(prepared.request.draftId, true);
  const WorkingCopyLease lease =
      service.acquireWorkingCopyLease(draft.draftId, prepared.request.sessionId, 120);
  const WorkingCopyInfo saved = service.saveWorkingCopyChanges(
      draft.draftId, prepared.request.sessionId, lease.token, lease.generation, test::numberedChanges(20, 1));
  const CommitRequest next{test::freshId(),
                           draft.draftId,
                           prepared.request.sessionId,
                           lease.token,
                           saved.generation,
                           RevisionId::parse(info.revision),
                           test::commitAuthor("next")};
  EXPECT_EQ(next.send(service).state, LocalCommitState::Succeeded);
}

struct Round {
  std::optional<LocalCommitInfo> reply;
  std::string failedCall;
  std::string error;
  bool failed = false;
  bool settled = false;
  std::uint64_t calls = 0;
};

// Sends the request once with file call `failAt` failing with `error`, and checks what the live
// service says afterwards.
Round failOnce(const fs::path& root, const Prepared& prepared, test::ManualClock& clock, std::uint64_t failAt,
               int error) {
  ProjectService service(root, 4, clock.leaseClock());
  test::FailingFileCall backend(failAt, error);
  Round round;
  {
    const test::InstalledBackend installed(backend);
    try {
      round.reply = prepared.request.send(service);
    } catch (const std::exception& failure) {
      round.error = failure.what();
    }
  }
  round.failed = backend.failed();
  round.failedCall = backend.failedCall();
  round.calls = backend.calls();
  SCOPED_TRACE("call " + std::to_string(failAt) + " failing with " + std::strerror(error) + " (" +
               round.failedCall + "): " + round.error);
  if (round.failed) {
    expectAgreement(service, prepared, round.reply);
    // A service that still works settles the operation on the very same request.
    if (failAt % 2 == 1 && !unavailable([&] { service.workingCopy(prepared.request.draftId, false); })) {
      expectCommitsAgain(service, prepared);
      round.settled = true;
    }
  }
  return round;
}

TEST(LocalCommitFaultTest, EveryFailingFileCallLeavesReplyBranchAndDraftInAgreement) {
  test::ManualClock clock;
  test::ScratchDir dir("velto-lc-fault");
  const fs::path pristine = dir.path() / "pristine";
  const Prepared prepared = prepareRoot(pristine, clock);
  std::uint64_t total = 0;
  {
    const fs::path root = dir.path() / "calibration";
    fs::copy(pristine, root, fs::copy_options::recursive);
    const Round round = failOnce(root, prepared, clock, 0, EIO);
    ASSERT_TRUE(round.reply.has_value()) << round.error;
    ASSERT_EQ(round.reply->state, LocalCommitState::Succeeded);
    total = round.calls;
  }
  ASSERT_GT(total, 10u);
  const struct {
    int error;
    const char* name;
  } errors[] = {{EIO, "EIO"}, {ENOSPC, "ENOSPC"}, {EROFS, "EROFS"}};
  for (const auto& error : errors) {
    for (std::uint64_t call = 1; call <= total; ++call) {
      const fs::path root = dir.path() / (std::string(error.name) + "-" + std::to_string(call));
      fs::copy(pristine, root, fs::copy_options::recursive);
      const Round round = failOnce(root, prepared, clock, call, error.error);
      SCOPED_TRACE(std::string(error.name) + " at call " + std::to_string(call) + " of " +
                   std::to_string(total) + " (" + round.failedCall + "): " + round.error);
      ASSERT_TRUE(round.failed);
      if (!round.settled) {
        // The window's recovery and a restart ask for the status, then send the same request.
        ProjectService restarted(root, 4, clock.leaseClock());
        if (call % 2 == 0 && fs::exists(root / "local-commits" / prepared.request.operationId)) {
          EXPECT_NE(restarted.localCommitStatus(prepared.request.operationId).state,
                    LocalCommitState::Rejected);
        }
        expectCommitsAgain(restarted, prepared);
      }
      if (HasFailure()) {
        return;
      }
      fs::remove_all(root);
    }
  }
}

}  // namespace
}  // namespace velto::zofta::commit_faults

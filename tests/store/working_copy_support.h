/*
 * Builds the inputs and the environment the working-copy tests share. Frames and changes are made
 * from readable pieces, with the frame layout encoded here independently of the code under test. A
 * service runs on a private repository, and its leases can be timed by clocks that move only when
 * a test advances them. The clock object must outlive the service that was given its functions.
 */
#pragma once

// Helpers of the working-copy tests: edit-event frames, model changes and a private root with
// one project.

#include "project_service_support.h"

#include <velto/store/project_service.h>
#include <velto/store/working_copy.h>
#include <velto/store/zofta_crypto.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velto::zofta::test {

// A "VELE" version 1 frame whose payload starts with `id` and continues with `extra`.
inline Bytes editFrame(const UuidV7& id, std::string_view extra = "edit") {
  Bytes payload(id.bytes.begin(), id.bytes.end());
  payload.insert(payload.end(), extra.begin(), extra.end());
  Bytes frame{'V', 'E', 'L', 'E', 1};
  // Counts the payload only, id included: the default extra gives 16 + 4 = 20, and the frame 9 +
  // 20 + 32 = 61 bytes.
  const auto length = static_cast<std::uint32_t>(payload.size());
  for (int shift = 24; shift >= 0; shift -= 8) {
    frame.push_back(static_cast<std::uint8_t>(length >> shift));
  }
  frame.insert(frame.end(), payload.begin(), payload.end());
  // Computed over whatever was passed in, so a frame with an unacceptable id still has a matching
  // digest.
  const Digest digest = crypto::sha256(payload.data(), payload.size());
  frame.insert(frame.end(), digest.begin(), digest.end());
  return frame;
}

inline Bytes freshFrame(std::string_view extra = "edit") {
  return editFrame(UuidV7::generate(), extra);
}

inline ModelKey byteKey(std::uint8_t first, std::uint8_t last = 0) {
  ModelKey key{};
  // The other fourteen bytes stay zero, so keys sort by `first` and then by `last`.
  key[0] = first;
  key[15] = last;
  return key;
}

inline ModelChange putChange(const ModelKey& key, std::string_view payload, std::uint16_t kind = 3) {
  return ModelChange{key, ModelRecord{kind, {}, Bytes(payload.begin(), payload.end())}};
}

inline ModelChange removeChange(const ModelKey& key) {
  // The missing record is what marks a removal.
  return ModelChange{key, std::nullopt};
}

// Clocks a test moves by hand.
struct ManualClock {
  // Atomic because test threads advance the clock while the service reads it.
  std::atomic<std::uint64_t> wallMs{1'800'000'000'000};
  std::atomic<std::int64_t> steadyNs{1'000'000'000};

  LeaseClock leaseClock() {
    return LeaseClock{
        [this] { return wallMs.load(); },
        [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(steadyNs.load())); }};
  }
  void advance(std::chrono::milliseconds step) {
    // Moves both clocks together. To make them disagree, a test changes `wallMs` directly.
    wallMs += static_cast<std::uint64_t>(step.count());
    steadyNs += std::chrono::duration_cast<std::chrono::nanoseconds>(step).count();
  }
};

// A private root holding one project whose branch "main" is unborn.
struct DraftRoot {
  explicit DraftRoot(const std::filesystem::path& path, LeaseClock clock = {})
      : root(path), service(std::make_unique<ProjectService>(path, 4, std::move(clock))) {
    // Drafts are refused unless the repository is explicitly private, so the role comes before
    // anything else.
    service->configureRepositoryRole(RepositoryRole::Private);
    projectId = service->createUnbornProject("network").id;
    branchId = service->branchId(projectId, "main")->toString();
  }
  void restart(LeaseClock clock = {}) {
    // Destroys the old service before the new one opens the same root; assigning directly would
    // have both alive at once. A test with a manual clock must pass its functions again.
    service.reset();
    service = std::make_unique<ProjectService>(root, 4, std::move(clock));
  }
  WorkingCopyInfo createDraft(const std::string& session) {
    return service->createWorkingCopyForBranch(projectId, branchId, std::nullopt, session);
  }
  WorkingCopyInfo createDraft(const std::string& session, const std::string& draftId) {
    return service->createWorkingCopyForBranch(projectId, branchId, std::nullopt, session, draftId);
  }

  std::filesystem::path root;
  std::unique_ptr<ProjectService> service;
  std::string projectId;
  std::string branchId;
};

}  // namespace velto::zofta::test

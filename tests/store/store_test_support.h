#pragma once

// Helpers shared by the store engine tests.

#include "kill_harness.h"
#include "native_store.h"
#include "test_paths.h"

#include <velto/store/repository.h>
#include <velto/store/revision_record.h>
#include <velto/store/storage_error.h>

#include <gtest/gtest.h>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

namespace velto::zofta::test {

// A fresh directory under the system temporary folder, removed afterwards.
class ScratchDir : public velto::test::ScratchDir {
public:
  explicit ScratchDir(const std::string& prefix = "velto-store") : velto::test::ScratchDir(prefix) {}
};

inline Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Whole, through the stream's buffer: a character at a time costs seconds under the sanitizers
// for a draft's files.
inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return std::move(bytes).str();
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline detail::NativeStore& native(Repository& repository) {
  return detail::RepositoryAccess::native(repository);
}

// Runs `body` and returns the `StorageError` it throws; fails the test when it throws nothing.
template <typename Body>
StorageError captureStorageError(Body&& body) {
  try {
    body();
  } catch (const StorageError& error) {
    return error;
  }
  ADD_FAILURE() << "no StorageError was thrown";
  return StorageError(StorageErrorKind::Internal, "<nothing thrown>");
}

// A raw root revision: no parents, author name "A", message "m", root of 0x11 bytes, time
// 0x0102030405060708 (132 bytes encoded).
inline RevisionRecord sampleRevision() {
  RevisionRecord record;
  record.id = *RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-000000000001");
  record.project = *ProjectId::parse("0190f5a7-3b2c-7d4e-8f01-000000000002");
  record.root.fill(0x11);
  record.commit = {*UuidV7::parse("0190f5a7-3b2c-7d4e-8f01-000000000003"), "A", "m"};
  record.committedAtMs = 0x0102030405060708;
  return record;
}

// Bounded rounds of a loop under CI; VELTO_STORE_CRASH_ROUNDS asks for more.
inline int crashRounds(int defaultRounds) {
  if (const char* text = std::getenv("VELTO_STORE_CRASH_ROUNDS")) {
    const int rounds = std::atoi(text);
    if (rounds > 0) {
      return rounds;
    }
  }
  return defaultRounds;
}

// The kill harness of tests/support, under the names these tests know it by.
using ::velto::test::KilledChild;
using ::velto::test::killOnceStarted;

}  // namespace velto::zofta::test

#define EXPECT_STORAGE_ERROR(statement, expectedKind, expectedMessage)        \
  do {                                                                        \
    const ::velto::zofta::StorageError velto_error =                          \
        ::velto::zofta::test::captureStorageError([&] { statement; });        \
    EXPECT_EQ(velto_error.kind(), expectedKind) << velto_error.what();        \
    EXPECT_EQ(std::string(velto_error.what()), std::string(expectedMessage)); \
  } while (false)

// Errors, hex, SHA-256, random bytes, UUIDv7 and the bundle object set.

#include "store_test_support.h"

#include <velto/store/bundle_limits.h>
#include <velto/store/object_id.h>
#include <velto/store/zofta_crypto.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <stdexcept>
#include <type_traits>

namespace velto::zofta {
namespace {

TEST(StorageErrorTest, SystemErrorsCarryContextAndKind) {
  errno = ENOSPC;
  EXPECT_STORAGE_ERROR(throwSystemError("pwrite"), StorageErrorKind::ResourceExhausted,
                       std::string("pwrite: ") + std::strerror(ENOSPC));
  errno = ENOENT;
  EXPECT_STORAGE_ERROR(throwSystemError("open UUID branch record"), StorageErrorKind::Io,
                       std::string("open UUID branch record: ") + std::strerror(ENOENT));
  EXPECT_EQ(storageErrorKindName(StorageErrorKind::ResourceExhausted), "resource_exhausted");
  EXPECT_EQ(storageErrorKindName(static_cast<StorageErrorKind>(42)), "internal");
}

TEST(HexTest, RoundTripsAndRefusesAnythingElse) {
  const std::string text = "00ff10a0b1c2d3e4f5a6b7c8d9eaf00112233445566778899aabbccddeeff0f1";
  const Digest digest = fromHex(text);
  EXPECT_EQ(digest[1], 0xFF);
  EXPECT_EQ(toHex(digest), text);
  for (const std::string& bad : {std::string(), text.substr(0, 63), text + "0"}) {
    EXPECT_STORAGE_ERROR(fromHex(bad), StorageErrorKind::InvalidInput, "SHA-256 hex must be 64 characters");
  }
  for (char c : {'A', 'g', ' '}) {
    std::string bad = text;
    bad[17] = c;
    EXPECT_STORAGE_ERROR(fromHex(bad), StorageErrorKind::InvalidInput, "invalid SHA-256 hex digit");
  }
}

TEST(Sha256Test, MatchesKnownDigestsAcrossPaddingBoundaries) {
  EXPECT_EQ(toHex(sha256({})), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(toHex(sha256(test::bytesOf("abc"))),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(toHex(sha256(test::bytesOf("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  // Lengths around the one- and two-block padding paths, in pieces of every shape.
  std::mt19937 random(7);
  for (std::size_t length : {55u, 56u, 63u, 64u, 65u, 1000u}) {
    Bytes data(length);
    for (auto& byte : data) {
      byte = static_cast<std::uint8_t>(random());
    }
    const Digest whole = crypto::sha256(data.data(), data.size());
    for (std::size_t piece : {1u, 63u, 64u, 65u}) {
      crypto::Sha256 hash;
      hash.update(data.data(), 0);
      for (std::size_t at = 0; at < length; at += piece) {
        hash.update(data.data() + at, std::min(piece, length - at));
      }
      EXPECT_EQ(hash.finish(), whole) << length << " in pieces of " << piece;
    }
  }
}

TEST(Sha256Test, FinishedHashRefusesMoreCalls) {
  crypto::Sha256 hash;
  hash.finish();
  try {
    hash.update(nullptr, 0);
    FAIL() << "update after finish";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "SHA-256 updated after finish");
  }
  try {
    hash.finish();
    FAIL() << "second finish";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "SHA-256 finished twice");
  }
}

TEST(SecureRandomTest, FillsBuffersAndLeavesEmptyOnesAlone) {
  std::uint8_t untouched = 0x5A;
  EXPECT_TRUE(crypto::secureRandomBytes(&untouched, 0));
  EXPECT_EQ(untouched, 0x5A);
  Bytes a(4096), b(4096);
  ASSERT_TRUE(crypto::secureRandomBytes(a.data(), a.size()));
  ASSERT_TRUE(crypto::secureRandomBytes(b.data(), b.size()));
  EXPECT_NE(a, b);
}

TEST(UuidV7Test, ParsesOnlyCanonicalVersion7Text) {
  const std::string text = "0190f5a7-3b2c-7d4e-8f01-23456789abcd";
  const auto id = UuidV7::parse(text);
  ASSERT_TRUE(id);
  EXPECT_EQ(id->toString(), text);
  EXPECT_EQ(id->unixMilliseconds(), 0x0190f5a73b2cull);
  const std::string refused[] = {
      "0190F5a7-3b2c-7d4e-8f01-23456789abcd",   // capital
      "0190f5a73-b2c-7d4e-8f01-23456789abcd",   // dash moved
      "0190f5a7-3b2c-7d4e-8f01-23456789abc",    // 35
      "0190f5a7-3b2c-7d4e-8f01-23456789abcde",  // 37
      "0190f5a7-3b2c-4d4e-8f01-23456789abcd",   // version 4
      "0190f5a7-3b2c-7d4e-7f01-23456789abcd",   // variant 0
      "0190f5a7-3b2c-7d4e-cf01-23456789abcd",   // variant 11
      "00000000-0000-0000-0000-000000000000",
  };
  for (const std::string& bad : refused) {
    EXPECT_FALSE(UuidV7::parse(bad)) << bad;
  }
}

std::uint64_t counterBits(const UuidV7& id) {
  // 12 bits of byte 6/7 and 62 bits of bytes 8-15 form one 74-bit counter; its low 64 bits do.
  std::uint64_t high = (std::uint64_t{id.bytes[6]} & 0x0F) << 8 | id.bytes[7];
  std::uint64_t low = std::uint64_t{id.bytes[8]} & 0x3F;
  for (int i = 9; i < 16; ++i) {
    low = low << 8 | id.bytes[i];
  }
  return high << 62 | low;
}

TEST(UuidV7Test, GeneratorCountsUpWithinAMillisecondAndNeverGoesBack) {
  std::uint64_t now = 1000;
  UuidV7Generator generator([&] { return now; });
  const UuidV7 first = generator.generate();
  const UuidV7 second = generator.generate();
  EXPECT_EQ(first.unixMilliseconds(), 1000u);
  EXPECT_EQ(second.unixMilliseconds(), 1000u);
  EXPECT_EQ(counterBits(second), counterBits(first) + 1);
  now = 990;
  const UuidV7 third = generator.generate();
  EXPECT_EQ(third.unixMilliseconds(), 1000u);
  EXPECT_GT(third, second);
  now = 2000;
  const UuidV7 fourth = generator.generate();
  EXPECT_EQ(fourth.unixMilliseconds(), 2000u);
  EXPECT_TRUE(UuidV7::parse(fourth.toString()));
}

TEST(UuidV7Test, GeneratorRefusesTimeBeyond48Bits) {
  std::uint64_t now = (std::uint64_t{1} << 48) - 1;
  UuidV7Generator generator([&] { return now; });
  EXPECT_EQ(generator.generate().unixMilliseconds(), now);
  now = std::uint64_t{1} << 48;
  try {
    generator.generate();
    FAIL() << "timestamp beyond 48 bits accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "UUIDv7 timestamp overflow");
  }
}

TEST(UuidV7Test, ProcessWideIdsIncrease) {
  UuidV7 previous = UuidV7::generate();
  for (int i = 0; i < 1000; ++i) {
    const UuidV7 next = UuidV7::generate();
    ASSERT_GT(next, previous);
    previous = next;
  }
}

TEST(ObjectIdTest, TagsKeepIdsApart) {
  const auto branch = BranchId::parse("0190f5a7-3b2c-7d4e-8f01-23456789abcd");
  const auto revision = RevisionId::parse("0190f5a7-3b2c-7d4e-8f01-23456789abcd");
  ASSERT_TRUE(branch && revision);
  EXPECT_EQ(branch->value, revision->value);
  static_assert(!std::is_convertible_v<BranchId, RevisionId>);
  static_assert(!std::is_assignable_v<BranchId&, RevisionId>);
  EXPECT_FALSE(ProjectId::parse("not an id"));
}

TEST(BundleObjectTest, CountsDistinctDigestsAgainstTheLimit) {
  std::set<Digest> set;
  Digest a{}, b{}, c{};
  a[0] = 1;
  b[0] = 2;
  c[0] = 3;
  insertBundleObject(set, a, 2);
  insertBundleObject(set, b, 2);
  insertBundleObject(set, a, 2);
  EXPECT_STORAGE_ERROR(insertBundleObject(set, c, 2), StorageErrorKind::LimitExceeded,
                       "bundle transfer limit: object count exceeded");
  EXPECT_EQ(set.count(c), 1u);
  std::set<Digest> unbounded;
  for (int i = 0; i < 100; ++i) {
    Digest d{};
    d[0] = static_cast<std::uint8_t>(i);
    insertBundleObject(unbounded, d, 0);
  }
  EXPECT_EQ(unbounded.size(), 100u);
}

}  // namespace
}  // namespace velto::zofta

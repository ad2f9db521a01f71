#pragma once

#include <QHashFunctions>
#include <QUuid>

#include <cstddef>

namespace velto::model {

// A fresh version-7 UUID (RFC 9562): the first 48 bits are the Unix time in milliseconds, then
// the version and variant fields; every other bit is random. UUIDs made in later milliseconds
// therefore sort later byte by byte. Keeps no state; order inside one millisecond is not kept.
QUuid createUuidV7();

// A UUID as a hash key that every byte of it spreads. The plain UUID hash folds its words
// together by exclusive or: numbered or time-ordered UUIDs then fill long runs of neighbouring
// buckets, and each lookup that lands in one probes through it.
struct HashedUuid {
  QUuid uuid;
  friend bool operator==(const HashedUuid& a, const HashedUuid& b) { return a.uuid == b.uuid; }
  friend std::size_t qHash(const HashedUuid& key, std::size_t seed = 0) noexcept {
    return qHashBits(&key.uuid, sizeof(QUuid), seed);
  }
};

}  // namespace velto::model

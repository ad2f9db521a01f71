#pragma once

// The model record and its stored envelope "VEMD" version 1. The store knows a record's kind,
// the keys it refers to and its payload, nothing more; the payload belongs to its owner.

#include <velto/store/storage_error.h>

#include <array>
#include <cstdint>
#include <vector>

namespace velto::zofta {

using ModelKey = std::array<std::uint8_t, 16>;

struct ModelRecord {
  std::uint16_t kind = 0;  // never 0 in a valid record
  std::vector<ModelKey> references;
  Bytes payload;

  friend bool operator==(const ModelRecord&, const ModelRecord&) = default;
};

// Canonical: references sorted and without repeats (in a copy). `InvalidInput` for kind 0,
// `LimitExceeded` for more than 2^32 - 1 references or payload bytes.
Bytes encodeModelRecord(const ModelRecord& record);
// The same bytes appended to `out`.
void appendModelRecord(Bytes& out, const ModelRecord& record);

// References come back as stored. Every failure is `Corruption`.
ModelRecord decodeModelRecord(const Bytes& bytes);
// The references of the record in `size` bytes at `data`, after every check `decodeModelRecord`
// makes, without copying its payload.
std::vector<ModelKey> decodeModelRecordReferences(const std::uint8_t* data, std::size_t size);

}  // namespace velto::zofta

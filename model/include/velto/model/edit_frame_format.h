#pragma once

// The edit frame's outer layout, for readers that check a frame without decoding it (the store
// verifies the frames of a draft's journal as bytes). `model_edit_transaction.h` has the whole
// format and its codec.

#include <cstdint>

namespace velto::model {

// Sizes are of the codec's size type (Qt's qsizetype, a long long), spelt without Qt.
inline constexpr char kEditFrameMagic[] = "VELE";
inline constexpr long long kEditFrameMagicBytes = 4;
inline constexpr std::uint8_t kEditFrameVersion = 1;
// Magic, version and the payload's 4-byte length.
inline constexpr long long kEditFrameHeaderBytes = 9;
inline constexpr long long kEditFrameDigestBytes = 32;
inline constexpr long long kEditFrameMaximumPayloadBytes = 8'388'608;
// The payload opens with the transaction's UUID.
inline constexpr long long kEditFrameTransactionIdBytes = 16;

}  // namespace velto::model

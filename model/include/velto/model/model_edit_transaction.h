#pragma once

// One logical edit of a network and its frame, the only binary form in which an edit travels and
// is stored. The codec does not look inside the images it carries.
//
// Frame (big-endian, unsigned integers):
//   "VELE" | version (1 byte) 1 | payload length n (4 bytes, at most 8 MiB) | payload | SHA-256 of
//   the payload (32 bytes); exactly n + 41 bytes.
// Payload:
//   transaction UUID (16) | operation (UTF-8 field, limit 128) | label (UTF-8 field, limit 512) |
//   edit count (2 bytes, 1..4096) | the edits in strictly ascending order of their UUID bytes,
//   each: entity UUID (16) | entity type (UTF-8 field, limit 128) | before image | after image
// UTF-8 field: 2-byte length L, then L bytes. Image field: FF FF FF FF when absent, otherwise a
// 4-byte length in 1..1048576 followed by the image bytes.

#include <velto/model/edit_frame_format.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

#include <optional>

namespace velto::model {

inline constexpr qsizetype kEditMaximumCount = 4096;
inline constexpr qsizetype kEditMaximumImageBytes = 1'048'576;
inline constexpr qsizetype kEditIdentifierMaximumBytes = 128;  // operation and entity type
inline constexpr qsizetype kEditLabelMaximumBytes = 512;

inline constexpr char kEditInvalidTransactionMessage[] =
    "Invalid transaction UUID, operation or number of edits";
inline constexpr char kEditInvalidUtf8Message[] = "Invalid or oversized UTF-8 field";
inline constexpr char kEditInvalidEntityEditMessage[] =
    "Entity edits must be valid, changed and have unique non-null UUIDs";
inline constexpr char kEditInvalidImageSizeMessage[] = "Entity image must contain 1..1048576 bytes";
inline constexpr char kEditTooLargeMessage[] = "Transaction exceeds 8 MiB";
inline constexpr char kEditInvalidFrameMessage[] = "Invalid edit transaction frame";
inline constexpr char kEditInvalidLengthMessage[] = "Invalid edit transaction length";
inline constexpr char kEditDigestMismatchMessage[] = "Edit transaction digest mismatch";
inline constexpr char kEditMalformedPayloadMessage[] = "Malformed edit transaction payload";

// One entity touched by an edit: its model image before and after (a network-root image for the
// entity type "NetworkHydraulicRoot"). At least one image is present, and two present images differ.
struct ModelEntityEdit {
  QUuid entityUuid;                  // not null; any version
  QString entityType;                // the record class name, such as "HydraulicNodeJunction"
  std::optional<QByteArray> before;  // absent when the edit created the entity
  std::optional<QByteArray> after;   // absent when the edit deleted the entity
};

struct ModelEditTransaction {
  QUuid transactionUuid;         // a UUIDv7
  QString operation;             // such as "hydraulic.junction.create"
  QString label;                 // free text, may be empty
  QList<ModelEntityEdit> edits;  // 1 to 4096, no entity twice
};

// The identifier rule of operations and entity types: an ASCII letter, then ASCII letters,
// digits, "-", "." and "_".
bool asciiIdentifier(QStringView text);

// Both operations are pure; on refusal they return nothing and put the message into *error,
// which (when given) is emptied first.
class ModelEditTransactionCodec {
public:
  // The frame, with the edits sorted by entity UUID bytes; empty when the transaction is refused.
  static QByteArray encode(const ModelEditTransaction& transaction, QString* error = nullptr);

  // The transaction with the edits in frame order (ascending by entity UUID), or nothing.
  static std::optional<ModelEditTransaction> decode(QByteArrayView frame, QString* error = nullptr);
};

}  // namespace velto::model

#pragma once

// Verifies a History delta from the database against the client's own source network and replays
// it onto a copy: entity and root edits with their images before and after, then the position
// moves inside the collections. The result is handed out only when it encodes to exactly the
// destination fingerprint the delta announces; any disagreement refuses the whole delta and
// leaves the caller's network untouched. Also the network fingerprint: the lower-case hexadecimal
// SHA-256 of the whole-network model image. Stateless and pure.

#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace velto::app {

class HydraulicStateFingerprints;

class HydraulicHistoryDelta {
public:
  HydraulicHistoryDelta() = delete;

  static constexpr qsizetype kMaximumEdits = 20000;
  static constexpr qsizetype kMaximumMoves = 20000;
  static constexpr qint64 kMaximumPosition = 2'000'000;
  static constexpr qsizetype kMaximumImageCharacters = 16'777'216;

  // On success `output` becomes the destination network (it may be `source` itself); on failure it
  // is untouched and *error (cleared at entry) holds the first failure.
  static bool apply(const QJsonObject& delta, const model::NetworkHydraulic& source,
                    model::NetworkHydraulic& output, QString* error = nullptr);
  // The same, for a caller that already holds the source's fingerprint (proven on that very
  // network), which spares encoding the whole source once more.
  // With `fingerprints`, the destination's fingerprint is taken from them: a state they kept
  // needs no hashing, any other only its changed entities written.
  static bool apply(const QJsonObject& delta, const model::NetworkHydraulic& source,
                    const QString& sourceSha256, model::NetworkHydraulic& output, QString* error = nullptr,
                    HydraulicStateFingerprints* fingerprints = nullptr);

  // The network fingerprint; empty when the network cannot be encoded.
  static QString digest(const model::NetworkHydraulic& network);

  // Whether both networks encode to the same image, without encoding either whole: the root is
  // compared by its image, a collection that shares its storage with the other's is equal as it
  // stands (a copy, or a network taken from the other), any other one record by record: by their
  // members' bytes in memory (what a copy left shared), and by their images where those differ.
  // False when the root or a record compared by its image cannot be encoded.
  static bool sameImage(const model::NetworkHydraulic& a, const model::NetworkHydraulic& b);

  // One image member: JSON null is an absent image, otherwise canonical padded Base64 of a
  // non-empty image.
  static bool decodeImage(const QJsonValue& value, std::optional<QByteArray>& image,
                          QString* error = nullptr);

  // One entity edit on the collection of its type (defined for the eighteen entity record types).
  template <class T>
  static bool applyEntity(QList<T>& collection, const QUuid& id, const std::optional<QByteArray>& before,
                          const std::optional<QByteArray>& after, QString* error = nullptr);

  // Moves the entity to `position`, the elements between shifting by one.
  template <class T>
  static bool moveEntity(QList<T>& collection, const QUuid& id, qint64 position, QString* error = nullptr);
};

}  // namespace velto::app

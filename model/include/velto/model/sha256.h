#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCryptographicHash>

namespace velto::model {

// The 32-byte SHA-256 digest of the bytes.
QByteArray sha256(QByteArrayView data);

// The same hash fed piece by piece, for data that does not sit in one buffer (a region of a
// file read in chunks). `result` may be called once, after the last `addData`.
class Sha256Stream {
public:
  Sha256Stream() : hash_(QCryptographicHash::Sha256) {}

  void addData(QByteArrayView data) { hash_.addData(data); }
  QByteArray result() const { return hash_.result(); }

private:
  QCryptographicHash hash_;
};

}  // namespace velto::model

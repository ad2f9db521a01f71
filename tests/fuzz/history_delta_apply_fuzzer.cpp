// Applies the input, read as JSON, as a History delta to a fixed network. Whatever the input, the
// call ends with a verdict: success exactly when the error text is empty, and a network that
// matches the announced destination fingerprint.

#include <velto/app/editing/hydraulic_history_delta.h>

#include "history_delta_fuzz_network.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using velto::app::HydraulicHistoryDelta;
  static const velto::model::NetworkHydraulic source = velto::fuzz::historyDeltaSource();
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)));
  if (!document.isObject()) {
    return 0;
  }
  velto::model::NetworkHydraulic output;
  QString error;
  const bool applied = HydraulicHistoryDelta::apply(document.object(), source, output, &error);
  if (applied != error.isEmpty()) {
    std::abort();
  }
  if (applied && HydraulicHistoryDelta::digest(output) != document.object().value("toSha256").toString()) {
    std::abort();
  }
  if (!applied && !output.uuid.isNull()) {
    std::abort();  // a refused delta leaves the output alone
  }
  return 0;
}

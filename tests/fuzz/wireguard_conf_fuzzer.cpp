// Feeds arbitrary bytes to the WireGuard configuration parser: the error flag is set exactly when
// an Error finding was raised (up to the limit), a rejected text gives a default configuration,
// the findings stay within their limit and every line number lies within the text.

#include <velto/tunnel/wireguard_conf.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void checkWireGuardConf(bool condition) {
  if (!condition) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velto::network;
  const QByteArrayView text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const WireGuardConfParseResult result = parseWireGuardConf(text);
  checkWireGuardConf(result.diagnostics.size() <= wireGuardConfMaxDiagnostics);
  const bool errorStored = std::any_of(
      result.diagnostics.begin(), result.diagnostics.end(),
      [](const WireGuardConfDiagnostic& d) { return d.severity == WireGuardConfSeverity::Error; });
  // An error can be dropped only once the list is full.
  checkWireGuardConf(result.hasErrors == errorStored ||
                     (result.hasErrors && result.diagnostics.size() == wireGuardConfMaxDiagnostics));
  if (result.hasErrors) {
    checkWireGuardConf(result.config == WireGuardConfig{});
  }
  const quint64 lines = static_cast<quint64>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const WireGuardConfDiagnostic& d : result.diagnostics) {
    checkWireGuardConf(d.line <= lines);
    checkWireGuardConf(!d.message.isEmpty());
  }
  return 0;
}

// Feeds arbitrary bytes to the epanet-js import. Nothing may crash; refused bytes carry one of the
// reader's messages, a read project converts to a result whose success matches its diagnostics,
// and every call leaves no temporary copy and no SQL connection behind.

#include <velto/epanet_js/epanet_js_conversion.h>

#include <QCoreApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QStringList>

#include <cstdint>
#include <cstdlib>

#include <unistd.h>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool knownReaderMessage(const QString& message) {
  static const QStringList exact{
      QStringLiteral("The selected file is not a SQLite database."),
      QStringLiteral("Qt SQLite driver QSQLITE is not available."),
      QStringLiteral("The SQLite database does not contain a recognizable epanet-js project schema.")};
  static const QStringList prefixes{
      QStringLiteral("The project file is damaged or incomplete: "),
      QStringLiteral("The project file is refused: "), QStringLiteral("Could not open SQLite project: "),
      QStringLiteral("Could not enumerate SQLite tables: "), QStringLiteral("Could not read table '")};
  if (exact.contains(message)) {
    return true;
  }
  for (const QString& prefix : prefixes) {
    if (message.startsWith(prefix)) {
      return true;
    }
  }
  return false;
}

bool readerLeftSomething() {
  for (const QString& name : QSqlDatabase::connectionNames()) {
    if (name.startsWith(QLatin1String("velto_epanet_js_"))) {
      return true;
    }
  }
  // The reader's private folders carry the process's id.
  return !QDir(QDir::tempPath())
              .entryList({QStringLiteral("velto-epanet-js-%1-*").arg(::getpid())},
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
              .isEmpty();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The SQL drivers are plugins that Qt finds through the application object.
  static QCoreApplication application(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const velto::epanet_js::EpanetJsProjectImportResult result =
      velto::epanet_js::EpanetJsProjectImporter::importBytes(bytes);
  if (!result.ok) {
    check(knownReaderMessage(result.errorMessage));
    check(result.conversion.diagnostics.isEmpty());
  } else {
    check(result.errorMessage.isEmpty());
    check(result.conversion.success == !result.conversion.hasErrors());
    check(!result.conversion.network.uuid.isNull());
  }
  check(!readerLeftSomething());
  return 0;
}

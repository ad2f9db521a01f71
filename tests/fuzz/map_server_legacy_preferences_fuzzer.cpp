// Arbitrary GUI preference envelopes (one per input line) carried over into fresh map settings:
// nothing may crash; the GUI preferences are never changed; a successful open leaves records that
// read back, and a failed one writes no provider record.

#include <velto/config/config_root.h>
#include <velto/config/object_store.h>
#include <velto/config/owner_id.h>
#include <velto/map_server/settings_repository.h>

#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void checkLegacyMigration(bool condition) {
  if (!condition) {
    std::abort();
  }
}

struct LegacyScratch {
  LegacyScratch() {
    ::setenv("LOCALAPPDATA", (dir.path() + "/local").toLocal8Bit().constData(), 1);
    ::setenv("XDG_CONFIG_HOME", (dir.path() + "/config").toLocal8Bit().constData(), 1);
  }
  QTemporaryDir dir;
};

std::vector<std::string> legacyPayloads(const velto::config::ObjectCollection& preferences) {
  std::vector<std::string> payloads;
  auto snapshot = preferences.readAll();
  checkLegacyMigration(snapshot.ok());
  for (const auto& object : snapshot->objects) {
    payloads.push_back(object.payload);
  }
  return payloads;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace config = velto::config;
  namespace server = velto::map_server;
  static LegacyScratch scratch;
  const std::filesystem::path root = scratch.dir.path().toStdString();
  std::filesystem::remove_all(root / "local");
  std::filesystem::remove_all(root / "config");

  auto guiRoot =
      config::ConfigRoot::fromNamespaceRoot(config::OwnerId::parse("gui").value(), root / "config/velto");
  auto gui = config::OwnerStore::open(guiRoot.value(), config::OpenOptions{});
  checkLegacyMigration(gui.ok());
  const config::ObjectCollection preferences = gui->collection("preferences").value();
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (int lines = 0; start <= input.size() && lines < 8; ++lines) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    (void)preferences.create(input.substr(start, end - start));  // the store refuses what is no object
    start = end + 1;
  }
  const std::vector<std::string> before = legacyPayloads(preferences);

  QString error;
  auto repository = server::SettingsRepository::openStandaloneForCurrentUser(&error);
  checkLegacyMigration(legacyPayloads(preferences) == before);
  if (!repository) {
    checkLegacyMigration(!error.isEmpty());
    repository = server::SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), &error);
    checkLegacyMigration(repository != nullptr);
    QList<server::MapProvider> providers;
    QString revision;
    checkLegacyMigration(repository->readProviders(&providers, &revision, &error) && revision.isEmpty());
    return 0;
  }
  server::MapCascadeConfig cascade;
  QList<server::MapProvider> providers;
  checkLegacyMigration(repository->readCascade(&cascade, nullptr, &error));
  checkLegacyMigration(server::validateCascadeSettings(cascade, nullptr));
  checkLegacyMigration(repository->readProviders(&providers, nullptr, &error));
  return 0;
}

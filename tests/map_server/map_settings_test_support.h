#pragma once

// What the map settings tests share: a scratch configuration root (LOCALAPPDATA and the XDG
// configuration home point into a temporary folder), the repository over it, and raw access to
// the stored objects underneath (to plant prepared or damaged records and read the exact bytes).

#include <velto/config/config_root.h>
#include <velto/config/object_store.h>
#include <velto/config/owner_id.h>
#include <velto/map_server/settings_repository.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "scoped_env.h"

namespace velto::map_server::test {

class MapSettingsScratch {
public:
  MapSettingsScratch()
      : localData_("LOCALAPPDATA", (dir_.path() + QStringLiteral("/local")).toStdString()),
        configHome_("XDG_CONFIG_HOME", (dir_.path() + QStringLiteral("/config")).toStdString()) {}

  QString root() const { return dir_.path(); }
  // The owner folder of "standalone-map" for the current user.
  QString ownerFolder() const { return dir_.path() + QStringLiteral("/local/velto/standalone-map"); }
  QString guiFolder() const { return dir_.path() + QStringLiteral("/config/velto/gui"); }

  std::unique_ptr<SettingsRepository> open() const {
    QString error;
    auto repository = SettingsRepository::openForCurrentUser(QStringLiteral("standalone-map"), &error);
    EXPECT_TRUE(repository) << error.toStdString();
    return repository;
  }

  static config::OwnerStore rawStore(const QString& ownerFolder, const char* owner) {
    auto root = config::ConfigRoot::fromOwnerRoot(config::OwnerId::parse(owner).value(),
                                                  std::filesystem::path(ownerFolder.toStdString()));
    return config::OwnerStore::open(root.value(), config::OpenOptions{}).value();
  }
  config::OwnerStore rawSettings() const { return rawStore(ownerFolder(), "standalone-map"); }
  config::OwnerStore rawGui() const { return rawStore(guiFolder(), "gui"); }

  // Adds one object with this payload to a collection of the settings owner.
  void plant(const char* collection, const std::string& payload) const {
    auto created = rawSettings().collection(collection).value().create(payload);
    ASSERT_TRUE(created) << created.error().message;
  }
  // The payload of the single object of a collection, or nothing.
  std::optional<std::string> storedPayload(const char* collection) const {
    auto snapshot = rawSettings().collection(collection).value().readAll().value();
    if (snapshot.objects.size() != 1) {
      return std::nullopt;
    }
    return snapshot.objects.front().payload;
  }
  // A file in a collection's folder that the store cannot read.
  void plantUnreadable(const char* collection) const {
    (void)rawSettings().collection(collection);
    QFile file(ownerFolder() + QLatin1Char('/') + QLatin1String(collection) +
               QStringLiteral("/0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an object file");
  }

private:
  QTemporaryDir dir_;
  velto::test::ScopedEnv localData_;
  velto::test::ScopedEnv configHome_;
};

}  // namespace velto::map_server::test

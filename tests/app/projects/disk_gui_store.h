#pragma once

// A fresh GUI owner store on the real (POSIX) backend in a temporary folder, in place of the
// process's GUI store for as long as it lives, with helpers to seed and inspect the collection
// "connections".

#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/config/object_store.h>

#include <QJsonObject>
#include <QTemporaryDir>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velto::app::test {

class DiskGuiStore {
public:
  explicit DiskGuiStore(std::chrono::milliseconds lockTimeout = std::chrono::milliseconds(300));
  ~DiskGuiStore();
  DiskGuiStore(const DiskGuiStore&) = delete;
  DiskGuiStore& operator=(const DiskGuiStore&) = delete;

  const velto::config::ConfigRoot& root() const { return *root_; }
  std::filesystem::path collectionDirectory(const std::string& name = "connections") const;
  velto::config::ObjectCollection collection(const std::string& name = "connections") const;

  // Stores the object as a new record and returns its id.
  std::string seed(const QJsonObject& payload) const;
  void seed(const std::vector<QJsonObject>& payloads) const;
  // A damaged entry that the store lists as unreadable.
  void seedUnreadable() const;
  // Object id to revision of every readable record.
  std::map<std::string, std::string> revisions() const;
  // Object id to payload text of every readable record.
  std::map<std::string, std::string> payloads() const;

private:
  QTemporaryDir directory_;
  std::optional<velto::config::ConfigRoot> root_;
  std::optional<velto::config::OwnerStore> store_;
};

// The object with one key set.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value);

// A remote profile at "https://db.example/zofta/v1" without authentication.
ProjectServerProfile remoteProfile(const QString& name, const QString& repositoryId);

}  // namespace velto::app::test

/*
 * Opens a GUI owner store in a temporary directory and registers its address as the process-wide
 * GUI store. Seeding and the snapshot maps go through that store's collection, while the damaged
 * entry is written straight to disk. The registered address is a plain pointer, so it has to be
 * withdrawn before the store is destroyed.
 */
#include "disk_gui_store.h"

#include <velto/config/gui_config_store.h>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <fstream>

namespace velto::app::test {

using velto::config::ConfigRoot;
using velto::config::OwnerId;
using velto::config::OwnerStore;

DiskGuiStore::DiskGuiStore(std::chrono::milliseconds lockTimeout) {
  root_.emplace(
      ConfigRoot::fromNamespaceRoot(OwnerId::parse("gui").value(), directory_.path().toStdString() + "/velto")
          .value());
  auto opened =
      OwnerStore::open(*root_, velto::config::OpenOptions{velto::config::AccessMode::ReadWrite, lockTimeout});
  EXPECT_TRUE(opened.ok()) << opened.error().message;
  store_.emplace(std::move(opened).value());
  // The pointer refers into this object's own optional; a copy would hold a different store while
  // the registration still named this one.
  setGuiConfigStore(&*store_);
}

DiskGuiStore::~DiskGuiStore() {
  // The destructor body runs before the members go in reverse order (store, root, directory), so
  // the pointer is cleared while its target still exists.
  setGuiConfigStore(nullptr);
}

std::filesystem::path DiskGuiStore::collectionDirectory(const std::string& name) const {
  return root_->ownerDirectory() / name;
}

velto::config::ObjectCollection DiskGuiStore::collection(const std::string& name) const {
  return store_->collection(name).value();
}

std::string DiskGuiStore::seed(const QJsonObject& payload) const {
  const QByteArray text = QJsonDocument(payload).toJson(QJsonDocument::Compact);
  auto created = collection().create(text.toStdString());
  EXPECT_TRUE(created.ok()) << created.error().message;
  // After a failed create the test goes on with an empty id.
  return created.ok() ? created->id.text() : std::string();
}

void DiskGuiStore::seed(const std::vector<QJsonObject>& payloads) const {
  for (const QJsonObject& payload : payloads) {
    seed(payload);
  }
}

void DiskGuiStore::seedUnreadable() const {
  const std::filesystem::path directory = collectionDirectory();
  // Nothing may have been seeded yet, so the directory can be missing; an existing one is accepted
  // too.
  std::filesystem::create_directories(directory);
  const std::filesystem::path file =
      directory / (velto::config::ObjectId::generate().value().text() + ".json");
  // The temporary stream closes at the end of this statement, so the text is written before the
  // permissions change.
  std::ofstream(file) << "{ not a record";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::replace);
}

std::map<std::string, std::string> DiskGuiStore::revisions() const {
  std::map<std::string, std::string> result;
  const auto snapshot = collection().readAll();
  for (const auto& object : snapshot.value().objects) {
    result[object.id.text()] = object.revision;
  }
  return result;
}

std::map<std::string, std::string> DiskGuiStore::payloads() const {
  std::map<std::string, std::string> result;
  const auto snapshot = collection().readAll();
  for (const auto& object : snapshot.value().objects) {
    result[object.id.text()] = object.payload;
  }
  return result;
}

// The object is taken by value, so the caller's stays unchanged; a key already present gets the
// new value.
QJsonObject with(QJsonObject object, const QString& key, const QJsonValue& value) {
  object.insert(key, value);
  return object;
}

ProjectServerProfile remoteProfile(const QString& name, const QString& repositoryId) {
  ProjectServerProfile made;
  made.name = name;
  made.repositoryId = repositoryId;
  made.authMode = QStringLiteral("None");
  made.endpoint = QStringLiteral("https://db.example/zofta/v1");
  return made;
}

}  // namespace velto::app::test

#include "scratch_settings.h"

#include <cstdlib>

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <velto/config/gui_config_store.h>

#include "settings_test_support.h"

namespace velto::test {
namespace {

velto::config::ObjectCollection collectionNamed(const char* name) {
  QString error;
  velto::config::OwnerStore* store = guiConfigStore(&error);
  if (store == nullptr) {
    ADD_FAILURE() << "GUI store unavailable: " << error.toStdString();
    std::abort();
  }
  auto collection = store->collection(name);
  if (!collection) {
    ADD_FAILURE() << collection.error().message;
    std::abort();
  }
  return collection.value();
}

}  // namespace

void clearStoredSettings() {
  useMemoryGuiStore();
}

velto::config::ObjectCollection unitProfileCollection() {
  return collectionNamed("unit-profiles");
}

std::vector<velto::config::StoredObject> storedUnitProfiles() {
  auto stored = unitProfileCollection().readAll();
  if (!stored) {
    ADD_FAILURE() << stored.error().message;
    return {};
  }
  return stored->objects;
}

QJsonObject payloadOf(const velto::config::StoredObject& object) {
  return QJsonDocument::fromJson(QByteArray::fromStdString(object.payload)).object();
}

QJsonObject storedUnitsPreferences() {
  auto stored = collectionNamed("preferences").readAll();
  if (!stored) {
    ADD_FAILURE() << stored.error().message;
    return {};
  }
  for (const velto::config::StoredObject& object : stored->objects) {
    const QJsonObject record = payloadOf(object);
    if (record.value("group").toString() == "units") {
      return record.value("values").toObject();
    }
  }
  return {};
}

}  // namespace velto::test

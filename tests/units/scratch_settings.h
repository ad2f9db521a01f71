#pragma once

#include <vector>

#include <QJsonObject>

#include <velto/config/object_store.h>

// Stored unit profiles in the GUI's owner store of a settings test program (see
// settings_test_support.h: a fresh in-memory store per test).
namespace velto::test {

// Gives the test a fresh, empty in-memory GUI store and drops the preference
// cache.
void clearStoredSettings();

// The GUI store's collection "unit-profiles" (aborts the test program when the
// store is unavailable).
velto::config::ObjectCollection unitProfileCollection();
std::vector<velto::config::StoredObject> storedUnitProfiles();
QJsonObject payloadOf(const velto::config::StoredObject& object);

// The values of preference group "units" as stored on disk (not the cache).
QJsonObject storedUnitsPreferences();

}  // namespace velto::test

/*
 * Keeps the unit profiles in two matching lists: `collection` holds the ids, names and explicit
 * choices, and `profiles` holds display copies with each quantity resolved, in the same order. A
 * change goes into `collection` first, and `rebuild` then refreshes the copies, so an index into
 * one list fits the other. The selection is stored as an id and turned into an index on demand.
 * `persist` and `notify` both read `profiles`, so they have to run after `rebuild` whenever names,
 * units or the set of profiles changed.
 */
#include <velto/units/unit_profile_manager.h>

#include <algorithm>

#include <velto/units/units.h>

#include "listener_map.h"
#include "profile_id.h"

namespace velto::units {

namespace {

// The length is passed along because a string_view need not end in a null character.
QString fromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

UnitProfileManager::Profile displayProfile(const velto::units::UnitProfile& profile) {
  UnitProfileManager::Profile shown;
  shown.id = fromUtf8(profile.id);
  shown.name = fromUtf8(profile.name);
  shown.builtIn = profile.builtIn;
  for (const velto::units::UnitField& field : velto::units::unit_fields) {
    shown.units.insert(fromUtf8(field.key), fromUtf8(velto::units::resolvedUnit(profile, field.key)));
  }
  return shown;
}

// The result points into `collection`, so use it before the collection changes; null means no
// profile has this id.
const velto::units::UnitProfile* findById(const velto::units::UnitProfileCollection& collection,
                                          const QString& id) {
  const std::string wanted = id.toStdString();
  const auto found =
      std::find_if(collection.profiles.begin(), collection.profiles.end(),
                   [&](const velto::units::UnitProfile& profile) { return profile.id == wanted; });
  return found == collection.profiles.end() ? nullptr : &*found;
}

}  // namespace

UnitProfileManager& UnitProfileManager::instance() {
  static UnitProfileManager manager;
  return manager;
}

// The canonical id is selected before anything is loaded, so a stored selection that matches
// nothing still leaves a usable one.
UnitProfileManager::UnitProfileManager() {
  // Built-in profiles go in directly: add() refuses them by design.
  collection.profiles = velto::units::predefinedProfiles();
  collection.selectedId = std::string(velto::units::detail::kCanonicalProfileId);
  UnitProfileSnapshot stored = storage.load();
  for (velto::units::UnitProfile& profile : stored.profiles) {
    collection.add(std::move(profile));  // a refused profile is dropped silently
  }
  // Has to come before the lookup by name and before `activeIndex`, since both search `profiles`.
  rebuild();
  // The stored id decides; the stored name counts only when no id was stored.
  if (!stored.selectedProfileId.isEmpty()) {
    // An id that matches no profile keeps the canonical selection; the stored name is not tried as
    // a second chance.
    if (findById(collection, stored.selectedProfileId) != nullptr) {
      collection.selectedId = stored.selectedProfileId.toStdString();
    }
  } else {
    const auto named = std::find_if(profiles.begin(), profiles.end(), [&](const Profile& profile) {
      return profile.name == stored.selectedProfileName;
    });
    if (named != profiles.end()) {
      collection.selectedId = named->id.toStdString();
    }
  }
  // Set directly, without a new revision, so a later `notify` with the same units does not
  // announce them as a change.
  context.units = profiles.at(activeIndex()).units;
}

void UnitProfileManager::rebuild() {
  profiles.clear();
  profiles.reserve(static_cast<qsizetype>(collection.profiles.size()));
  for (const velto::units::UnitProfile& profile : collection.profiles) {
    profiles.append(displayProfile(profile));
  }
}

// Returns 0 for an empty list too, so callers check that `profiles` has entries before using the
// index.
int UnitProfileManager::activeIndex() const {
  const QString selected = fromUtf8(collection.selectedId);
  for (qsizetype index = 0; index < profiles.size(); ++index) {
    if (profiles[index].id == selected) {
      return static_cast<int>(index);
    }
  }
  return 0;
}

void UnitProfileManager::persist() const {
  UnitProfileSnapshot snapshot;
  std::copy_if(collection.profiles.begin(), collection.profiles.end(), std::back_inserter(snapshot.profiles),
               [](const velto::units::UnitProfile& profile) { return !profile.builtIn; });
  snapshot.selectedProfileId = fromUtf8(collection.selectedId);
  if (!profiles.isEmpty()) {
    snapshot.selectedProfileName = profiles.at(activeIndex()).name;
  }
  storage.save(snapshot);  // failures are logged by the storage
}

// The units are compared first, so a rename reaches the profile-list listeners without making
// views format again. `source` is skipped only among the profile-list listeners; the context
// listeners are called without regard to it.
void UnitProfileManager::notify(QObject* source) {
  if (!profiles.isEmpty()) {
    const QJsonObject& active = profiles.at(activeIndex()).units;
    if (context.units != active) {
      context.units = active;
      ++context.revision;
      context.callListeners();
    }
  }
  UnitProfileNotifications::instance().callListeners(source);
}

bool UnitProfileManager::create(int sourceIndex, const QString& name, QObject* source) {
  if (sourceIndex < 0 || sourceIndex >= profiles.size()) {
    return false;
  }
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() ||
      std::any_of(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.name == trimmed; })) {
    return false;
  }
  // Copied from `collection`, not from the display copy, whose units are already resolved: the new
  // profile takes over the original's own choices only.
  const velto::units::UnitProfile* original = findById(collection, profiles[sourceIndex].id);
  if (original == nullptr) {
    return false;
  }
  velto::units::UnitProfile copy = *original;
  copy.id = velto::units::detail::newProfileId();
  copy.name = trimmed.toStdString();
  copy.builtIn = false;
  // Kept aside because `copy` is moved from in the next step.
  const std::string id = copy.id;
  if (!collection.add(std::move(copy))) {
    return false;
  }
  // Without this, `persist` would not find the new id in `profiles` and would save the name at
  // index 0 beside it.
  rebuild();
  collection.selectedId = id;
  persist();
  notify(source);
  return true;
}

// The profile is built apart from `collection`, so one refused choice drops it whole. With
// `select` false the active units stay as they are, but the list listeners still hear of the new
// entry.
bool UnitProfileManager::createFromUnits(const QString& name, const QJsonObject& units, bool select,
                                         QObject* source) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty() ||
      std::any_of(profiles.begin(), profiles.end(), [&](const Profile& p) { return p.name == trimmed; })) {
    return false;
  }
  velto::units::UnitProfile profile;
  profile.id = velto::units::detail::newProfileId();
  profile.name = trimmed.toStdString();
  // Ascending key order: "pressure" is applied before "pressure_head".
  for (auto member = units.begin(); member != units.end(); ++member) {
    if (!member.value().isString() ||
        !velto::units::setProfileUnit(profile, member.key().toStdString(),
                                      member.value().toString().toStdString())) {
      return false;
    }
  }
  const std::string id = profile.id;
  if (!collection.add(std::move(profile))) {
    return false;
  }
  if (select) {
    collection.select(id);
  }
  rebuild();
  persist();
  notify(source);
  return true;
}

// No `rebuild` is needed, as only the selected id changes. Choosing the profile that is already
// active still saves and calls the list listeners.
void UnitProfileManager::select(int index, QObject* source) {
  if (index < 0 || index >= profiles.size()) {
    return;
  }
  const velto::units::UnitProfile* profile = findById(collection, profiles[index].id);
  if (profile == nullptr) {
    return;
  }
  collection.selectedId = profile->id;
  persist();
  notify(source);
}

UnitProfileNotifications& UnitProfileNotifications::instance() {
  static UnitProfileNotifications notifications;
  return notifications;
}

UnitProfileNotifications::~UnitProfileNotifications() = default;

void UnitProfileNotifications::subscribe(QObject* receiver, std::function<void()> callback) {
  velto::units::detail::addListener(this, listeners, nextListenerId, receiver,
                                    Listener{receiver, std::move(callback)});
}

void UnitProfileNotifications::callListeners(const QObject* source) const {
  velto::units::detail::callLiveListeners(listeners, source,
                                          [](const Listener& listener) { listener.callback(); });
}

}  // namespace velto::units

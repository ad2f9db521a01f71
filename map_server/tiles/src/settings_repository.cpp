/*
 * Opens an owner's configuration store and moves three kinds of provider setting in and out of it:
 * upstream routes, acquisition modes and disabled inherited ids. A save encodes and validates the
 * value, then compares the caller's expected revision with the stored one under the store's lock
 * before writing. A read parses the stored record, validates it again and returns the value
 * together with its revision. That revision ties the two halves together: a caller passes the one
 * it last read to its next save, and a save based on an outdated one is refused.
 */
#include <velto/map_server/settings_repository.h>

#include <velto/config/config_root.h>
#include <velto/config/owner_id.h>

#include <QDir>
#include <QJsonDocument>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <optional>

#include "settings_records.h"

namespace velto::map_server {

namespace settings_detail {

QString storeMessage(const config::Error& error) {
  return QString::fromStdString(error.message);
}

namespace {

constexpr const char* damagedCollectionMessage = "MAP configuration collection is damaged or ambiguous";

// Stores the message when the caller wants one and returns false whatever happens, so a failing
// step can be written as a single return statement.
bool failSettings(QString* error, const QString& message) {
  if (error != nullptr) {
    *error = message;
  }
  return false;
}

// An empty collection is not damage, it just means nothing has been saved yet. Two or more objects
// are, because nothing here says which of them is the current one.
bool isDamagedSettingsCollection(const config::ObjectSnapshot& snapshot) {
  return !snapshot.unreadable.empty() || snapshot.objects.size() > 1;
}

}  // namespace

// Fills the record only on success; on failure it is left as the caller passed it. A successful
// read does not touch the error text, so clearing an old message is up to the caller.
bool readCollection(const config::OwnerStore& store, const char* collectionName, Record* record,
                    QString* error) {
  auto collection = store.collection(collectionName);
  if (!collection) {
    return failSettings(error, storeMessage(collection.error()));
  }
  auto snapshot = collection->readAll();
  if (!snapshot) {
    return failSettings(error, storeMessage(snapshot.error()));
  }
  if (isDamagedSettingsCollection(*snapshot)) {
    return failSettings(error, QString::fromLatin1(damagedCollectionMessage));
  }
  // Nothing stored counts as a successful read. The empty revision returned here is also what
  // writeRecord expects for a first save.
  if (snapshot->objects.empty()) {
    *record = Record{};
    return true;
  }
  // Refers into the snapshot, which has to stay alive until the payload and the revision have been
  // copied out below.
  const config::StoredObject& object = snapshot->objects.front();
  QJsonParseError parseError;
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray::fromStdString(object.payload), &parseError);
  // Valid JSON is not enough: a payload such as [] parses without error but is refused, since a
  // record body must be an object.
  if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
    return failSettings(error, QStringLiteral("Invalid MAP configuration JSON record"));
  }
  record->revision = QString::fromStdString(object.revision);
  record->body = document.object();
  return true;
}

// Replaces the collection's single record, or creates it, provided expectedRevision still matches
// what is stored. The new revision is handed out only after the write succeeds; on failure
// newRevision keeps its old content.
bool writeRecord(const config::ObjectCollection& collection, const QJsonObject& body,
                 const QString& expectedRevision, QString* newRevision, QString* error) {
  // The session spans the revision check and the write, so no other writer slips in between.
  auto session = collection.store().lock();
  if (!session) {
    return failSettings(error, storeMessage(session.error()));
  }
  // Reads through the held session, so the revision compared below is the one the write will
  // replace. A snapshot taken before locking could already be outdated.
  auto snapshot = collection.readAll(*session);
  if (!snapshot) {
    return failSettings(error, storeMessage(snapshot.error()));
  }
  // A damaged collection is refused rather than overwritten, so a save never picks one of several
  // objects to replace.
  if (isDamagedSettingsCollection(*snapshot)) {
    return failSettings(error, QString::fromLatin1(damagedCollectionMessage));
  }
  const QByteArray text = QJsonDocument(body).toJson(QJsonDocument::Compact);
  // The view borrows the bytes of the array above, which must therefore outlive the create or
  // update call.
  const std::string_view payload(text.constData(), std::size_t(text.size()));
  // Starts empty so that either branch can construct the store's result in place; each path that
  // reaches the check below has filled it.
  std::optional<config::Result<config::StoredObject>> written;
  if (snapshot->objects.empty()) {
    // A caller that expects a revision has read a record that is no longer there. Creating a new
    // one would hide that, so it is reported as a conflict.
    if (!expectedRevision.isEmpty()) {
      return failSettings(error, QStringLiteral("MAP configuration revision conflict"));
    }
    written.emplace(collection.create(*session, payload));
  } else {
    const config::StoredObject& stored = snapshot->objects.front();
    // Example: a caller reads revision "a", another writer saves and the record becomes "b". The
    // first caller's save still expects "a", which differs from "b", so nothing is written and it
    // has to read again. An empty expected revision fails here in the same way once a record with
    // a revision exists.
    if (expectedRevision != QString::fromStdString(stored.revision)) {
      return failSettings(error, QStringLiteral("MAP configuration revision conflict"));
    }
    // Updates the existing object by its id. Creating a second object instead would make the
    // collection ambiguous, and later reads and writes would refuse it.
    written.emplace(collection.update(*session, stored.id, payload, stored.revision));
  }
  if (!*written) {
    return failSettings(error, storeMessage(written->error()));
  }
  if (newRevision != nullptr) {
    *newRevision = QString::fromStdString((*written)->revision);
  }
  if (error != nullptr) {
    error->clear();
  }
  return true;
}

// Looks the collection up by name and leaves the locking, the revision check and the write to
// writeRecord.
bool writeCollection(const config::OwnerStore& store, const char* collectionName, const QJsonObject& body,
                     const QString& expectedRevision, QString* newRevision, QString* error) {
  auto collection = store.collection(collectionName);
  if (!collection) {
    return failSettings(error, storeMessage(collection.error()));
  }
  return writeRecord(*collection, body, expectedRevision, newRevision, error);
}

bool isInteger(const QJsonValue& value, double minimum, double maximum) {
  if (!value.isDouble()) {
    return false;
  }
  const double number = value.toDouble();
  // JSON numbers arrive as doubles, so wholeness is tested by value: 1.0 passes as 1, while 1.5
  // fails because its floor is 1. The decoders call this with the range 1 to 1, which accepts
  // version 1 and nothing else; the string "1" has already been refused by the type check.
  return std::isfinite(number) && number >= minimum && number <= maximum && std::floor(number) == number;
}

bool isUpstreamName(const QString& name) {
  if (name.isEmpty() || name.size() > 64) {
    return false;
  }
  // Compares explicit ranges instead of using Qt's own letter test, which would also accept
  // letters outside ASCII.
  const auto letter = [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
  };
  if (!letter(name.front())) {
    return false;
  }
  // Skipping the first character is valid because the empty name was refused above. For example
  // "osm-2" passes, while "2osm" fails on its first character and "osm.2" on the dot.
  return std::all_of(name.begin() + 1, name.end(), [&](QChar c) {
    return letter(c) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') ||
           c == QLatin1Char('-');
  });
}

// The parser accepts several spellings, such as braces or upper-case digits. Formatting the parsed
// value again and comparing it with the input lets through just one spelling per UUID, so the same
// provider cannot appear under two different keys.
bool isCanonicalProviderUuid(const QString& text) {
  const QUuid uuid = QUuid::fromString(text);
  return !uuid.isNull() && uuid.toString(QUuid::WithoutBraces) == text;
}

// --- Upstream routes ---------------------------------------------------------------------------

bool encodeUpstreamRoutesObject(const QHash<QString, QStringList>& routes, QJsonObject* body,
                                QString* error) {
  if (routes.size() > 256) {
    return failSettings(error, QStringLiteral("Too many provider upstream routes"));
  }
  QStringList ids = routes.keys();
  // Hash order is not fixed. With sorted ids, input that has several faults reports the same one
  // first each time.
  std::sort(ids.begin(), ids.end());
  QJsonObject encoded;
  for (const QString& id : ids) {
    if (!isCanonicalProviderUuid(id)) {
      return failSettings(error, QStringLiteral("Invalid provider UUID for upstream route"));
    }
    const QStringList& route = routes.value(id);
    // A route holds 1 to 32 names; both ends of that range give the same message.
    if (route.isEmpty() || route.size() > 32) {
      return failSettings(error, QStringLiteral("Provider upstream route must be nonempty"));
    }
    QJsonArray names;
    for (qsizetype i = 0; i < route.size(); ++i) {
      // Looks for the name among the ones before it. In the route a, b, a the check fails at index
      // 2, since the first two entries already contain a. The cap of 32 names keeps this repeated
      // scan small.
      if (!isUpstreamName(route[i]) || route.mid(0, i).contains(route[i])) {
        return failSettings(error, QStringLiteral("Invalid or duplicate provider upstream name"));
      }
      names.append(route[i]);
    }
    encoded.insert(id, names);
  }
  *body = QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("routes"), encoded}};
  return true;
}

// Checks a stored body as strictly as new input, because the store may hold text that the encoder
// did not write. The destination is assigned only once each entry has passed, so there are no
// partial results.
bool decodeUpstreamRoutesObject(const QJsonObject& body, QHash<QString, QStringList>* routes,
                                QString* error) {
  const QJsonValue members = body.value(QLatin1String("routes"));
  // A missing member reads as an undefined value, which fails these type checks, so no separate
  // test for absence is needed.
  if (!isInteger(body.value(QLatin1String("version")), 1, 1) || !members.isObject()) {
    return failSettings(error, QStringLiteral("Invalid provider upstream routing record"));
  }
  const QJsonObject object = members.toObject();
  if (object.size() > 256) {
    return failSettings(error, QStringLiteral("Too many provider upstream routes"));
  }
  QHash<QString, QStringList> decoded;
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!isCanonicalProviderUuid(it.key()) || !it.value().isArray()) {
      return failSettings(error, QStringLiteral("Invalid provider upstream routing entry"));
    }
    const QJsonArray array = it.value().toArray();
    if (array.isEmpty() || array.size() > 32) {
      return failSettings(error, QStringLiteral("Invalid provider upstream routing length"));
    }
    QStringList route;
    for (const QJsonValue& element : array) {
      // A non-string element converts to an empty string here, and the isString test below refuses
      // it.
      const QString name = element.toString();
      if (!element.isString() || !isUpstreamName(name) || route.contains(name)) {
        return failSettings(error, QStringLiteral("Invalid or duplicate provider upstream name"));
      }
      route.append(name);
    }
    decoded.insert(it.key(), route);
  }
  *routes = std::move(decoded);
  return true;
}

// --- Acquisition modes -------------------------------------------------------------------------

bool encodeAcquisitionModesObject(const QHash<QString, MapProviderAcquisitionMode>& modes, QJsonObject* body,
                                  QString* error) {
  if (modes.size() > 256) {
    return failSettings(error, QStringLiteral("Too many provider acquisition modes"));
  }
  QStringList ids = modes.keys();
  std::sort(ids.begin(), ids.end());
  QJsonObject encoded;
  for (const QString& id : ids) {
    if (!isCanonicalProviderUuid(id)) {
      return failSettings(error, QStringLiteral("Invalid provider UUID for acquisition mode"));
    }
    encoded.insert(id, mapProviderAcquisitionModeText(modes.value(id)));
  }
  *body = QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("modes"), encoded}};
  return true;
}

// One bad entry fails the whole record instead of being skipped, and the caller's map then stays
// as it was.
bool decodeAcquisitionModesObject(const QJsonObject& body, QHash<QString, MapProviderAcquisitionMode>* modes,
                                  QString* error) {
  const QJsonValue members = body.value(QLatin1String("modes"));
  if (!isInteger(body.value(QLatin1String("version")), 1, 1) || !members.isObject()) {
    return failSettings(error, QStringLiteral("Invalid provider acquisition mode record"));
  }
  const QJsonObject object = members.toObject();
  if (object.size() > 256) {
    return failSettings(error, QStringLiteral("Too many provider acquisition modes"));
  }
  QHash<QString, MapProviderAcquisitionMode> decoded;
  for (auto it = object.begin(); it != object.end(); ++it) {
    const QString text = it.value().toString();
    // Stays empty for an unknown word, which is refused below. Matching is exact, so "Direct" is
    // not accepted. A new mode needs a branch here as well as its text in the encoder, or a record
    // saved with it could not be read back.
    std::optional<MapProviderAcquisitionMode> mode;
    if (text == QLatin1String("automatic")) {
      mode = MapProviderAcquisitionMode::Automatic;
    } else if (text == QLatin1String("cascade")) {
      mode = MapProviderAcquisitionMode::Cascade;
    } else if (text == QLatin1String("direct")) {
      mode = MapProviderAcquisitionMode::Direct;
    }
    if (!isCanonicalProviderUuid(it.key()) || !it.value().isString() || !mode) {
      return failSettings(error, QStringLiteral("Invalid provider acquisition mode entry"));
    }
    decoded.insert(it.key(), *mode);
  }
  *modes = std::move(decoded);
  return true;
}

// --- Inherited-provider overrides --------------------------------------------------------------

bool encodeDisabledInheritedObject(const QSet<QString>& ids, QJsonObject* body, QString* error) {
  if (ids.size() > 4096) {
    return failSettings(error, QStringLiteral("Too many disabled inherited providers"));
  }
  QStringList sorted(ids.begin(), ids.end());
  // An array keeps the order it is given, so sorting makes equal sets produce the same stored
  // text.
  std::sort(sorted.begin(), sorted.end());
  QJsonArray array;
  for (const QString& id : sorted) {
    if (!isCanonicalProviderUuid(id)) {
      return failSettings(error, QStringLiteral("Invalid inherited provider UUID"));
    }
    array.append(id);
  }
  *body = QJsonObject{{QStringLiteral("version"), 1}, {QStringLiteral("disabled_ids"), array}};
  return true;
}

bool decodeDisabledInheritedObject(const QJsonObject& body, QSet<QString>* ids, QString* error) {
  const QJsonValue members = body.value(QLatin1String("disabled_ids"));
  if (!isInteger(body.value(QLatin1String("version")), 1, 1) || !members.isArray()) {
    return failSettings(error, QStringLiteral("Invalid inherited provider overrides record"));
  }
  const QJsonArray array = members.toArray();
  if (array.size() > 4096) {
    return failSettings(error, QStringLiteral("Too many disabled inherited providers"));
  }
  QSet<QString> decoded;
  for (const QJsonValue& element : array) {
    if (!element.isString()) {
      return failSettings(error, QStringLiteral("Invalid inherited provider UUID"));
    }
    const QString id = element.toString();
    // The encoder starts from a set and cannot write duplicates, so a repeated id marks the record
    // as invalid instead of being merged silently.
    if (!isCanonicalProviderUuid(id) || decoded.contains(id)) {
      return failSettings(error, QStringLiteral("Invalid or duplicate inherited provider UUID"));
    }
    decoded.insert(id);
  }
  *ids = std::move(decoded);
  return true;
}

}  // namespace settings_detail

namespace {

using settings_detail::Record;

// Goes from owner text to checked id, to configuration root, to open store, and stops at the first
// step that fails with a null pointer and that step's message. A null ownerFolder selects the
// current user's root; otherwise the given folder is used.
std::unique_ptr<SettingsRepository> openSettingsStore(const QString& owner, const QString* ownerFolder,
                                                      QString* error) {
  const auto fail = [&](const config::Error& failure) {
    if (error != nullptr) {
      *error = settings_detail::storeMessage(failure);
    }
    return std::unique_ptr<SettingsRepository>();
  };
  auto ownerId = config::OwnerId::parse(owner.toStdString());
  if (!ownerId) {
    return fail(ownerId.error());
  }
  // Both branches move from ownerId, but only the chosen one is evaluated, so the id is moved
  // once. It must not be used after this statement.
  auto root = ownerFolder == nullptr
                  ? config::ConfigRoot::forCurrentUser(std::move(ownerId).value())
                  : config::ConfigRoot::fromOwnerRoot(std::move(ownerId).value(),
                                                      std::filesystem::path(ownerFolder->toStdString()));
  if (!root) {
    return fail(root.error());
  }
  auto store = config::OwnerStore::open(
      *root, config::OpenOptions{config::AccessMode::ReadWrite, std::chrono::milliseconds(5000)});
  if (!store) {
    return fail(store.error());
  }
  if (error != nullptr) {
    error->clear();
  }
  return std::make_unique<SettingsRepository>(
      std::make_unique<SettingsRepository::Impl>(SettingsRepository::Impl{std::move(store).value()}));
}

void clearSettingsText(QString* text) {
  if (text != nullptr) {
    text->clear();
  }
}

// Reports a null destination pointer as an ordinary failure, so a reader can refuse it before
// readSmallRecord dereferences it.
bool failMissingSettingsDestination(QString* error, const char* message) {
  if (error != nullptr) {
    *error = QString::fromLatin1(message);
  }
  return false;
}

// The shared tail of the three small records' readers: read, take defaults when none is stored,
// decode, hand out the revision. The destination stays empty on failure.
template <typename Value, typename Decode>
bool readSmallRecord(const config::OwnerStore& store, const char* collection, Value* destination,
                     QString* revision, QString* error, Decode decode) {
  *destination = Value();
  // Cleared before anything can fail, so a revision left over from an earlier read cannot be
  // passed on to a save.
  clearSettingsText(revision);
  Record record;
  if (!settings_detail::readCollection(store, collection, &record, error)) {
    return false;
  }
  // An empty revision means nothing is stored. Decoding has to be skipped then, since the empty
  // body has no version and would be refused; the default value stands and the read succeeds.
  if (!record.revision.isEmpty() && !decode(record.body, destination, error)) {
    *destination = Value();
    return false;
  }
  // Handed out only after decoding has succeeded, so a caller never gets a revision that belongs
  // to a value it could not read.
  if (revision != nullptr) {
    *revision = record.revision;
  }
  clearSettingsText(error);
  return true;
}

}  // namespace

SettingsRepository::SettingsRepository(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete Impl type, which
// settings_records.h supplies.
SettingsRepository::~SettingsRepository() = default;

std::unique_ptr<SettingsRepository> SettingsRepository::openForCurrentUser(const QString& owner,
                                                                           QString* error) {
  return openSettingsStore(owner, nullptr, error);
}

std::unique_ptr<SettingsRepository> SettingsRepository::openAtOwnerRoot(const QString& owner,
                                                                        const QString& ownerFolder,
                                                                        QString* error) {
  return openSettingsStore(owner, &ownerFolder, error);
}

// Opens the store of the fixed owner "standalone-map" and runs the migration of older GUI
// preferences before handing it out. If the migration fails, the opened repository is dropped and
// the caller gets null with the migration's message.
std::unique_ptr<SettingsRepository> SettingsRepository::openStandaloneForCurrentUser(QString* error) {
  auto repository = openForCurrentUser(QStringLiteral("standalone-map"), error);
  if (repository && !repository->migrateLegacyStandaloneGuiPreferences(error)) {
    return nullptr;
  }
  return repository;
}

bool SettingsRepository::migrateLegacyStandaloneGuiPreferences(QString* error) const {
  // Passes both this repository and the raw store beneath it, so the migration can use either
  // level.
  return settings_detail::migrateLegacyGuiPreferences(*this, impl_->store, error);
}

bool SettingsRepository::readProviderUpstreamRoutes(QHash<QString, QStringList>* destination,
                                                    QString* revision, QString* error) const {
  // The null check comes first because the shared reader resets the destination straight away. The
  // revision is cleared on this path too, as on other failed reads.
  if (destination == nullptr) {
    clearSettingsText(revision);
    return failMissingSettingsDestination(error, "Missing provider upstream routing destination");
  }
  return readSmallRecord(impl_->store, settings_detail::routesCollection, destination, revision, error,
                         settings_detail::decodeUpstreamRoutesObject);
}

bool SettingsRepository::saveProviderUpstreamRoutes(const QHash<QString, QStringList>& routes,
                                                    const QString& expectedRevision, QString* newRevision,
                                                    QString* error) const {
  QJsonObject body;
  // The encoder runs first and the && stops on failure, so an invalid value never takes the lock
  // or reaches the store. When both steps succeed, writeRecord has cleared the error text.
  return settings_detail::encodeUpstreamRoutesObject(routes, &body, error) &&
         settings_detail::writeCollection(impl_->store, settings_detail::routesCollection, body,
                                          expectedRevision, newRevision, error);
}

bool SettingsRepository::readProviderAcquisitionModes(QHash<QString, MapProviderAcquisitionMode>* destination,
                                                      QString* revision, QString* error) const {
  if (destination == nullptr) {
    clearSettingsText(revision);
    return failMissingSettingsDestination(error, "Missing provider mode destination");
  }
  // The decoder passed here has to match the collection name: each record keeps its data under its
  // own member, and another record's decoder would refuse the body.
  return readSmallRecord(impl_->store, settings_detail::modesCollection, destination, revision, error,
                         settings_detail::decodeAcquisitionModesObject);
}

bool SettingsRepository::saveProviderAcquisitionModes(const QHash<QString, MapProviderAcquisitionMode>& modes,
                                                      const QString& expectedRevision, QString* newRevision,
                                                      QString* error) const {
  QJsonObject body;
  // Writes the complete map, not a change to it. To alter one provider's mode, a caller reads the
  // map, edits it and saves it with the revision from that read.
  return settings_detail::encodeAcquisitionModesObject(modes, &body, error) &&
         settings_detail::writeCollection(impl_->store, settings_detail::modesCollection, body,
                                          expectedRevision, newRevision, error);
}

bool SettingsRepository::readDisabledInheritedProviders(QSet<QString>* destination, QString* revision,
                                                        QString* error) const {
  if (destination == nullptr) {
    clearSettingsText(revision);
    return failMissingSettingsDestination(error, "Missing inherited provider overrides destination");
  }
  // With nothing stored this gives an empty set and succeeds, so no inherited provider counts as
  // disabled until a set has been saved.
  return readSmallRecord(impl_->store, settings_detail::overridesCollection, destination, revision, error,
                         settings_detail::decodeDisabledInheritedObject);
}

bool SettingsRepository::saveDisabledInheritedProviders(const QSet<QString>& ids,
                                                        const QString& expectedRevision, QString* newRevision,
                                                        QString* error) const {
  QJsonObject body;
  // Saving an empty set writes a record with an empty list and does not delete the stored one.
  // Later reads then return a real revision, which the next save must supply.
  return settings_detail::encodeDisabledInheritedObject(ids, &body, error) &&
         settings_detail::writeCollection(impl_->store, settings_detail::overridesCollection, body,
                                          expectedRevision, newRevision, error);
}

}  // namespace velto::map_server

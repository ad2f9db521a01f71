// The root's repository identity and its tracking file: role, remote registry and
// remote-tracking refs.

#include "project_files.h"

#include <velto/store/zofta_sys.h>

#include <cerrno>
#include <set>

namespace velto::zofta {
namespace fs = std::filesystem;
using namespace project_files;

// Keeps a repository's own UUID and its knowledge of other repositories in two files under the
// root, read with strict checks and written through staging names. Loading parses the tracking
// file line by line into maps, then checks the entries against each other; anything unexpected is
// thrown as corruption rather than skipped. The service members work on such maps in memory: each
// change is validated under the mutex, applied to the map, and followed by a rewrite of the whole
// file. The endpoint rule below serves both sides, so the service does not accept an endpoint that
// the loader would later refuse.
bool validRemoteEndpoint(std::string_view endpoint) {
  if (endpoint.size() < 7 || endpoint.size() > 2048) {
    return false;
  }
  std::size_t scheme = 0;
  if (endpoint.starts_with("http://")) {
    scheme = 7;
  } else if (endpoint.starts_with("https://")) {
    scheme = 8;
  } else if (!endpoint.starts_with("file:///")) {
    return false;
  }
  if (scheme != 0) {
    if (endpoint.size() == scheme) {
      return false;
    }
    const char first = endpoint[scheme];
    if (first == '/' || first == '?' || first == ':') {
      return false;
    }
  }
  // Only printable ASCII without the space is allowed, which also shuts out tabs and line breaks.
  // Refusing '@' means an endpoint cannot carry a user name or password before its host.
  for (const char c : endpoint) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte < 0x21 || byte > 0x7E || c == '#' || c == '@' || c == '\\') {
      return false;
    }
  }
  return true;
}

namespace project_files {
namespace {

[[noreturn]] void trackingCorrupt(const std::string& message) {
  throw StorageError(StorageErrorKind::Corruption, message);
}

// Writes the complete identity under a staging name that contains the new UUID, then gives it its
// final name, so repository.id never appears half written.
std::string createRepositoryIdentity(const fs::path& root) {
  const std::string id = UuidV7::generate().toString();
  std::string content(identityMagic);
  content += id;
  content += '\n';
  const fs::path staging = root / (".repository-id-creating-" + id);
  writeNewFile(staging, content,
               {"stage ZOFTA repository identity", "write ZOFTA repository identity",
                "sync ZOFTA repository identity", "close ZOFTA repository identity"});
  // A hard link fails if repository.id already exists, where a rename would silently replace it.
  // An identity published in the meantime is therefore kept and this call throws.
  syscallChecked(sys::link(staging, root / "repository.id") == 0, "publish ZOFTA repository identity");
  // The directory is synced before the staging name goes, so that the final name is durable before
  // the other name for the same file is removed.
  syncProjectDirectory(root);
  syscallChecked(sys::unlink(staging) == 0, "remove ZOFTA identity staging file");
  syncProjectDirectory(root);
  return id;
}

}  // namespace

// Returns the stored UUID, creating one only when the file is absent. A damaged file is an error
// and is not replaced, since a new UUID would turn this into a different repository for its peers.
std::string loadRepositoryIdentity(const fs::path& root) {
  const fs::path file = root / "repository.id";
  if (!entryExists(file)) {
    return createRepositoryIdentity(root);
  }
  sys::Stat status;
  // lstat does not follow symbolic links, so a link named repository.id is refused even if it
  // points to a regular file.
  if (sys::lstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
    trackingCorrupt("unsafe ZOFTA repository identity file: " + file.string());
  }
  if (status.st_size > 80) {
    trackingCorrupt("oversized ZOFTA repository identity: " + file.string());
  }
  const std::optional<std::string> content = readWholeFile(file, 80);
  if (!content) {
    trackingCorrupt("cannot read ZOFTA repository identity");
  }
  // The layout has a fixed length: the marker, 36 characters of UUID and one newline. With 56
  // bytes in total, that leaves 19 for the marker; a change to the marker's length must change
  // this number too.
  if (content->size() != 56 || !content->starts_with(identityMagic) || content->back() != '\n') {
    trackingCorrupt("invalid ZOFTA repository identity format");
  }
  const std::string id = content->substr(identityMagic.size(), 36);
  if (!UuidV7::parse(id)) {
    trackingCorrupt("invalid ZOFTA repository UUIDv7");
  }
  return id;
}

std::string_view roleText(RepositoryRole role) {
  switch (role) {
    case RepositoryRole::Unconfigured:
      return "unconfigured";
    case RepositoryRole::Private:
      return "private";
    case RepositoryRole::Shared:
      return "shared";
  }
  throw ProjectError(ProjectErrorKind::Invalid, "invalid repository role");
}

// The limit is two hex digits for each byte of the longest valid endpoint: 2 * 2048 = 4096. It is
// tested before decoding, so an oversized field is not decoded at all.
std::string decodeRemoteEndpoint(std::string_view field) {
  std::optional<std::string> endpoint;
  if (field.size() <= 4096) {
    endpoint = decodeHex(field);
  }
  if (!endpoint) {
    trackingCorrupt("invalid remote endpoint encoding");
  }
  return std::move(*endpoint);
}

namespace {

// Empty fields are kept, so a line with n tabs gives n + 1 fields and an empty line gives one
// empty field. The views point into the caller's text, which must outlive them.
std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) {
      return fields;
    }
    line.remove_prefix(tab + 1);
  }
}

// A staging file found here was never renamed into place, so its change was not published and it
// can be dropped. A file that has vanished by the time of the unlink is accepted as well.
void discardStagedTracking(const fs::path& root) {
  const fs::path staged = root / "repository.tracking.tmp";
  if (!entryExists(staged)) {
    return;
  }
  if (!plainFile(staged)) {
    trackingCorrupt("unsafe stale tracking staging file");
  }
  syscallChecked(sys::unlink(staged) == 0 || errno == ENOENT, "discard unpublished tracking staging file");
  syncProjectDirectory(root);
}

// Adds one line to the state, choosing the kind by both field count and first word; a known word
// with a wrong count falls through to the error at the end. Rules that span several records are
// left to loadTrackingState.
void readRecord(const std::vector<std::string_view>& fields, std::string_view ownRepositoryId,
                TrackingStateOnDisk& state) {
  if (fields.size() == 3 && fields[0] == "remote") {
    const std::string id(fields[1]);
    if (!UuidV7::parse(id) || id == ownRepositoryId) {
      trackingCorrupt("invalid remote repository UUID in tracking registry");
    }
    std::string endpoint = decodeRemoteEndpoint(fields[2]);
    if (!validRemoteEndpoint(endpoint)) {
      trackingCorrupt("invalid stored remote endpoint");
    }
    const bool inserted = state.remotes.emplace(id, RemoteRepository{id, std::move(endpoint)}).second;
    // The size is tested after the insertion, so exactly the maximum is allowed and one more is
    // refused.
    if (!inserted || state.remotes.size() > maxRemoteRepositories) {
      trackingCorrupt("duplicate or excessive remote registry entries");
    }
    return;
  }
  if (fields.size() == 5 && fields[0] == "ref") {
    // "-" stands for a ref observed without a head. Since a failed parse also leaves head empty,
    // the check below looks at the text again to tell the two apart.
    std::optional<RevisionId> head;
    if (fields[4] != "-") {
      head = RevisionId::parse(fields[4]);
    }
    if (!UuidV7::parse(fields[1]) || !UuidV7::parse(fields[2]) || !UuidV7::parse(fields[3]) ||
        (fields[4] != "-" && !head)) {
      trackingCorrupt("invalid qualified remote tracking ref");
    }
    RemoteTrackingRef ref{std::string(fields[1]), std::string(fields[2]), std::string(fields[3]), head};
    TrackingKey key{ref.remoteRepositoryId, ref.projectId, ref.branchId};
    const bool inserted = state.trackingRefs.emplace(std::move(key), std::move(ref)).second;
    if (!inserted || state.trackingRefs.size() > maxRemoteTrackingRefs) {
      trackingCorrupt("duplicate or excessive remote tracking refs");
    }
    return;
  }
  trackingCorrupt("unknown repository tracking record");
}

}  // namespace

// Returns the default state when there is no tracking file. The returned state owns its strings;
// the views used while parsing end with this call.
TrackingStateOnDisk loadTrackingState(const fs::path& root, std::string_view ownRepositoryId) {
  discardStagedTracking(root);
  TrackingStateOnDisk state;
  const fs::path file = root / "repository.tracking";
  if (!entryExists(file)) {
    return state;
  }
  sys::Stat status;
  if (sys::lstat(file, &status) != 0 || !S_ISREG(status.st_mode) ||
      static_cast<std::uint64_t>(status.st_size) > maxTrackingBytes) {
    trackingCorrupt("invalid repository tracking metadata file");
  }
  const std::optional<std::string> content = readWholeFile(file, maxTrackingBytes);
  if (!content) {
    trackingCorrupt("cannot read repository tracking metadata");
  }
  if (content->size() > maxTrackingBytes) {
    trackingCorrupt("invalid repository tracking metadata file");
  }
  // nextLine relies on this final newline. Without it, find would return npos, end + 1 would wrap
  // to 0 and the rest would never shrink.
  if (content->empty() || content->back() != '\n') {
    trackingCorrupt("truncated repository tracking metadata");
  }
  std::string_view rest = *content;
  const auto nextLine = [&rest] {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 1);
    return line;
  };
  if (nextLine() != trackingMagic) {
    trackingCorrupt("invalid repository tracking metadata marker");
  }
  if (rest.empty()) {
    trackingCorrupt("missing repository tracking role");
  }
  const std::string_view roleLine = nextLine();
  bool roleKnown = false;
  for (const RepositoryRole role :
       {RepositoryRole::Unconfigured, RepositoryRole::Private, RepositoryRole::Shared}) {
    // The prefix "role" plus a tab is 5 characters. Matching against roleText keeps the reader in
    // step with the writer.
    if (roleLine.starts_with("role\t") && roleLine.substr(5) == roleText(role)) {
      state.role = role;
      roleKnown = true;
    }
  }
  if (!roleKnown) {
    trackingCorrupt("invalid repository tracking role");
  }
  while (!rest.empty()) {
    readRecord(splitTabs(nextLine()), ownRepositoryId, state);
  }
  // The map already makes UUIDs unique; this makes endpoints unique too, as
  // registerRemoteRepository requires.
  std::set<std::string_view> endpoints;
  for (const auto& [id, remote] : state.remotes) {
    if (!endpoints.insert(remote.endpoint).second) {
      trackingCorrupt("remote endpoint assigned to multiple repository UUIDs");
    }
  }
  // Checked only after all lines are read, so a ref line may come before the line of its remote.
  for (const auto& [key, ref] : state.trackingRefs) {
    if (!state.remotes.contains(ref.remoteRepositoryId)) {
      trackingCorrupt("tracking ref references an unregistered repository");
    }
  }
  return state;
}

// The inverse of loadTrackingState. The marker holds no newline, as the loader compares it with a
// line already cut. Map order fixes the line order, so equal states give equal text.
std::string encodeTrackingState(RepositoryRole role, const std::map<std::string, RemoteRepository>& remotes,
                                const std::map<TrackingKey, RemoteTrackingRef>& refs) {
  std::string text(trackingMagic);
  text += "\nrole\t";
  text += roleText(role);
  text += '\n';
  for (const auto& [id, remote] : remotes) {
    text += "remote\t" + id + '\t' + encodeName(remote.endpoint) + '\n';
  }
  for (const auto& [key, ref] : refs) {
    text += "ref\t" + ref.remoteRepositoryId + '\t' + ref.projectId + '\t' + ref.branchId + '\t' +
            (ref.observedHeadRevisionId ? ref.observedHeadRevisionId->toString() : std::string("-")) + '\n';
  }
  return text;
}

}  // namespace project_files

// The service's members over the tracking state; every change and its file write happen under
// one hold of the service mutex.

RepositoryRole ProjectService::repositoryRole() const {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  return role_;
}

// Throws the caller's message for a shared repository and also for one not yet configured.
void ProjectService::requirePrivateRepository(const char* message) const {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  if (role_ != RepositoryRole::Private) {
    throw ProjectError(ProjectErrorKind::Conflict, message);
  }
}

void ProjectService::configureRepositoryRole(RepositoryRole role) {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  if (role != RepositoryRole::Private && role != RepositoryRole::Shared) {
    throw ProjectError(ProjectErrorKind::Invalid, "choose private or shared role explicitly");
  }
  // Repeating the current role succeeds without a file write; only a real change from one
  // configured role to another is a conflict.
  if (role == role_) {
    return;
  }
  if (role_ != RepositoryRole::Unconfigured) {
    throw ProjectError(ProjectErrorKind::Conflict, "repository role already configured");
  }
  role_ = role;
  persistTrackingMetadata();
}

std::vector<RemoteRepository> ProjectService::remoteRepositories() const {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  std::vector<RemoteRepository> list;
  for (const auto& [id, remote] : remotes_) {
    list.push_back(remote);
  }
  return list;
}

std::vector<RemoteTrackingRef> ProjectService::remoteTrackingRefs() const {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  std::vector<RemoteTrackingRef> list;
  for (const auto& [key, ref] : trackingRefs_) {
    list.push_back(ref);
  }
  return list;
}

// Keeps UUIDs and endpoints one to one: a known UUID cannot move to another endpoint, nor an
// endpoint to another UUID. Repeating an identical registration does nothing, even when the
// registry is full, because the limit is tested last.
void ProjectService::registerRemoteRepository(std::string_view repositoryId, std::string_view endpoint) {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  if (!UuidV7::parse(repositoryId) || repositoryId == repositoryId_ || !validRemoteEndpoint(endpoint)) {
    throw ProjectError(ProjectErrorKind::Invalid, "invalid remote identity or endpoint");
  }
  if (const auto found = remotes_.find(std::string(repositoryId)); found != remotes_.end()) {
    if (found->second.endpoint == endpoint) {
      return;
    }
    throw ProjectError(ProjectErrorKind::Conflict,
                       "remote repository UUID already registered at another endpoint");
  }
  for (const auto& [id, remote] : remotes_) {
    if (remote.endpoint == endpoint) {
      throw ProjectError(ProjectErrorKind::Conflict, "remote endpoint already registered under another UUID");
    }
  }
  if (remotes_.size() >= maxRemoteRepositories) {
    throw ProjectError(ProjectErrorKind::Invalid, "remote registry limit exceeded");
  }
  const std::string id(repositoryId);
  remotes_.emplace(id, RemoteRepository{id, std::string(endpoint)});
  persistTrackingMetadata();
}

// A compare-and-set on the observed head. An empty outer optional means the ref must not exist
// yet; a filled one holding an empty inner optional means it must exist without a head. With head
// A stored, expecting A and passing B stores B, while expecting C is a conflict. A plain
// std::nullopt argument empties the outer optional.
void ProjectService::recordRemoteTrackingRef(
    const RemoteTrackingRef& ref, const std::optional<std::optional<RevisionId>>& expectedObservedHead) {
  const std::lock_guard lock(serviceMutex_);
  ensureHealthy();
  if (!remotes_.contains(ref.remoteRepositoryId) || !ProjectId::parse(ref.projectId) ||
      !BranchId::parse(ref.branchId)) {
    throw ProjectError(ProjectErrorKind::Invalid,
                       "tracking ref must target a registered repository and UUIDv7 project/branch");
  }
  TrackingKey key{ref.remoteRepositoryId, ref.projectId, ref.branchId};
  const auto found = trackingRefs_.find(key);
  if (found == trackingRefs_.end()) {
    if (expectedObservedHead) {
      throw ProjectError(ProjectErrorKind::Conflict, "remote tracking HEAD changed");
    }
    if (trackingRefs_.size() >= maxRemoteTrackingRefs) {
      throw ProjectError(ProjectErrorKind::Invalid, "remote tracking ref limit exceeded");
    }
    trackingRefs_.emplace(std::move(key), ref);
    persistTrackingMetadata();
    return;
  }
  if (!expectedObservedHead) {
    throw ProjectError(ProjectErrorKind::Conflict, "remote tracking ref already exists");
  }
  if (found->second.observedHeadRevisionId != *expectedObservedHead) {
    throw ProjectError(ProjectErrorKind::Conflict, "remote tracking HEAD changed");
  }
  // Tested after the expectation, so a stale caller gets a conflict even if its new head equals
  // the stored one.
  if (found->second.observedHeadRevisionId == ref.observedHeadRevisionId) {
    return;
  }
  found->second = ref;
  persistTrackingMetadata();
}

// Call with serviceMutex_ held and the members already changed. The new text is written in full
// beside the old file and then renamed over it, so a reader finds either the old state or the new
// one.
void ProjectService::persistTrackingMetadata() {
  const fs::path staged = root_ / "repository.tracking.tmp";
  try {
    const std::string text = encodeTrackingState(role_, remotes_, trackingRefs_);
    if (text.size() > maxTrackingBytes) {
      throw StorageError(StorageErrorKind::InvalidInput, "repository tracking metadata exceeds size limit");
    }
    writeNewFile(staged, text,
                 {"stage repository tracking metadata", "write repository tracking metadata",
                  "sync repository tracking metadata", "close repository tracking metadata"},
                 true);
    if (sys::rename(staged, root_ / "repository.tracking") != 0) {
      // The unlink may overwrite errno, which must still describe the failed rename when the error
      // is thrown.
      const int error = errno;
      sys::unlink(staged);
      errno = error;
      throwSystemError("publish repository tracking metadata");
    }
    syncProjectDirectory(root_);
  } catch (...) {
    // The members are not rolled back, and a failure in the last sync comes after the rename, so
    // memory and disk may differ. Exceeding the size limit also ends here.
    markUncertainLocked();
    throw;
  }
}

}  // namespace velto::zofta

#include <velto/config/config_root.h>

#include <QStandardPaths>
#include <QString>

#include <cstdlib>

namespace velto::config {
namespace {

// Roots are absolute POSIX paths: a root directory is required (there is no
// root name on this platform). Only lexical work is done here.
Result<std::filesystem::path> absoluteRoot(const std::filesystem::path& path) {
  if (path.empty() || !path.has_root_directory() || !path.is_absolute()) {
    return makeError(ErrorCode::InvalidRoot, "Configuration root must be an absolute path");
  }
  return path.lexically_normal();
}

// The user's local application data folder: LOCALAPPDATA when it holds a
// value (an empty value counts as unset), else the XDG data home.
std::filesystem::path localApplicationData() {
  const char* value = std::getenv("LOCALAPPDATA");
  if (value != nullptr && value[0] != '\0') {
    return std::filesystem::path(value);
  }
  const QString generic = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return std::filesystem::path(generic.toStdString());
}

}  // namespace

Result<ConfigRoot> ConfigRoot::fromOwnerRoot(OwnerId owner, const std::filesystem::path& ownerDirectory) {
  auto root = absoluteRoot(ownerDirectory);
  if (!root) {
    return std::move(root).error();
  }
  return ConfigRoot(std::move(owner), std::move(root).value());
}

Result<ConfigRoot> ConfigRoot::fromNamespaceRoot(OwnerId owner,
                                                 const std::filesystem::path& namespaceDirectory) {
  auto root = absoluteRoot(namespaceDirectory);
  if (!root) {
    return std::move(root).error();
  }
  std::filesystem::path directory = std::move(root).value() / owner.text();
  return ConfigRoot(std::move(owner), std::move(directory));
}

Result<ConfigRoot> ConfigRoot::forCurrentUser(OwnerId owner) {
  const std::filesystem::path base = localApplicationData();
  if (base.empty() || !base.has_root_directory() || !base.is_absolute()) {
    return makeError(ErrorCode::UserRootUnavailable, "LOCALAPPDATA is unset or not an absolute path");
  }
  return fromNamespaceRoot(std::move(owner), base / "velto");
}

}  // namespace velto::config

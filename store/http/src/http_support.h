#pragma once

// What every route of the database API is built from: the strict readers of path parameters,
// query values and JSON bodies, the repository pin, and the one error envelope into which every
// failure is turned.

#include <velto/store/bundle_limits.h>
#include <velto/store/http/transfer_staging_budget.h>
#include <velto/store/project_service.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <httplib.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velto::zofta::http::detail {

inline constexpr std::uint64_t kSmallBody = 16384;
inline constexpr std::uint64_t kMergeBody = 262144;
inline constexpr std::uint64_t kLargeBody = 8388608;

struct Reply {
  int status = 200;
  QJsonObject body;
  int retryAfterSeconds = 0;
};

// One request as a route sees it: the matched route's path parameters by name, and the body,
// already read by the frame except on the streamed upload, which reads through `reader`.
struct Call {
  const httplib::Request& request;
  httplib::Response& response;
  std::vector<std::pair<std::string, std::string>> params;
  std::string body;
  const httplib::ContentReader* reader = nullptr;
};

QString qtext(std::string_view utf8);
std::string utf8(const QString& text);

// Input helpers: a fault throws `ProjectError` invalid with the message.
void requireInput(bool condition, const char* message);
std::string pathParam(const Call& call, std::string_view name);
std::optional<std::string> queryValue(const httplib::Request& request, const std::string& name);
QJsonObject parseBody(const Call& call, std::uint64_t limit);
void requireKeys(const QJsonObject& object, std::initializer_list<const char*> allowed);
std::string requiredString(const QJsonObject& object, const char* key);
std::uint64_t strictUint64(const QJsonObject& object, const char* key);
std::array<std::uint8_t, 16> parseUuid(std::string_view text);
ProjectId requestProject(const Call& call);
RevisionId parseRevisionId(std::string_view text);
void requireBranch(Repository& repository, const std::string& name);
RevisionId revisionForRead(Repository& repository, const ProjectId& project, const std::string& branch,
                           const httplib::Request& request);
std::optional<std::uint64_t> declaredLength(const httplib::Request& request);
CommitMetadata parseCommitMetadata(const QJsonObject& body, const std::optional<std::string>& defaultMessage);
std::optional<Reply> repositoryPinFailure(const httplib::Request& request, const ProjectService& service);
// A base-10 number of at most 32 bits as Qt reads it (`QString::toUInt`), within 1..max.
std::optional<std::uint32_t> pageSize(const std::optional<std::string>& text, std::uint32_t fallback,
                                      std::uint32_t max);

std::string revisionIdString(const RevisionId& revision);
std::string hashString(const Digest& digest);
QJsonValue optionalText(const std::optional<std::string>& text);

// Reply helpers.
Reply okReply(QJsonObject body, int status = 200);
// True when the repository pin refused the request; the refusal has then been sent.
bool pinRefused(const ProjectService& service, Call& call);
void send(httplib::Response& response, const Reply& reply);
void sendAndClose(httplib::Response& response, const Reply& reply);
Reply errorReply(int status, const char* code, const QString& message);
Reply failureReply(const std::exception_ptr& error);
// A failure answered by a service that has stopped taking changes says so in its error object
// ("stopped": true) with what stopped it ("cause": "disk_full", "read_only_storage",
// "too_many_open_files" or "io"), so that a client says first why, then how to get out.
void markStopped(httplib::Response& response, const ProjectService& service);

// Runs a route's body; any exception becomes `failureReply`, written with `send`.
template <typename Body>
void guarded(httplib::Response& response, Body&& body) {
  try {
    body();
  } catch (...) {
    send(response, failureReply(std::current_exception()));
  }
}

// Route registration shared by the route files.
using RouteHandler = std::function<void(Call&)>;
struct RouteSpec {
  const char* method;
  const char* pattern;  // ":name" segments are parameters
  std::uint64_t limit;  // the body limit, checked before the body is read; 0: no body or streamed
  RouteHandler handler;
  bool streamsBody = false;
};
using RouteList = std::vector<RouteSpec>;

// A route body bound to the service, run under the route guard.
RouteHandler guardedRoute(ProjectService& service, void (*route)(ProjectService&, Call&));

void addRepositoryRoutes(RouteList& routes, ProjectService& service);
void addProjectRoutes(RouteList& routes, ProjectService& service);
void addBundleRoutes(RouteList& routes, ProjectService& service, BundleLimits limits,
                     std::shared_ptr<TransferStagingBudget> budget);
void addBranchRoutes(RouteList& routes, ProjectService& service);
void addRevisionRoutes(RouteList& routes, ProjectService& service);
void addGraphRoutes(RouteList& routes, ProjectService& service);
void addDraftNetworkRoutes(RouteList& routes, ProjectService& service);
void addBranchNetworkRoutes(RouteList& routes, ProjectService& service);
void addActionHistoryRoutes(RouteList& routes, ProjectService& service);
void addHistoryRoutes(RouteList& routes, ProjectService& service);
void addMergeRoutes(RouteList& routes, ProjectService& service);
void addHydraulicMergeRoutes(RouteList& routes, ProjectService& service);

// JSON forms shared by several routes.
QJsonArray branchTagsJson(const BranchMetadata& metadata);
QJsonObject branchHeadJson(const RevisionGraphHead& head);
BranchMetadata parseBranchMetadata(const QJsonObject& body);
QJsonObject revisionJson(const RevisionGraphRevision& revision);
QJsonObject mergeJson(const MergeResult& result);
// A merge choice: false for "target", true for "source"; anything else is refused.
bool mergeSide(const QJsonValue& value);

}  // namespace velto::zofta::http::detail

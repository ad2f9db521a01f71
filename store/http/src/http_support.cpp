// Request reading and the error envelope shared by every route.

#include "http_support.h"

#include <velto/store/http/zofta_http_routes.h>
#include <velto/store/http/zofta_http_server.h>

#include <QJsonDocument>
#include <QJsonParseError>

#include <cerrno>
#include <filesystem>
#include <iostream>

namespace velto::zofta::http::detail {
namespace {

// One log line in one write, so that lines of concurrent requests do not interleave.
void logLine(const std::string& line) {
  std::cerr << (line + "\n") << std::flush;
}

// The exception text is passed on to the client for each kind, so it must be fit for outside
// readers. Only the busy case sets a retry delay, and a kind not listed here becomes 400.
Reply projectFailure(const ProjectError& error) {
  const QString message = qtext(error.what());
  switch (error.kind()) {
    case ProjectErrorKind::NotFound:
      return errorReply(404, "not_found", message);
    case ProjectErrorKind::Conflict:
      return errorReply(409, "conflict", message);
    case ProjectErrorKind::Unavailable:
      return errorReply(503, "unavailable", message);
    case ProjectErrorKind::Busy: {
      Reply reply = errorReply(503, "busy", message);
      reply.retryAfterSeconds = 1;
      return reply;
    }
    case ProjectErrorKind::Invalid:
    default:
      return errorReply(400, "invalid_request", message);
  }
}

// The detail goes to the log and the client gets a fixed sentence, so text from an unexpected
// exception does not leave the server.
Reply internalFailure(const std::string& text) {
  logLine("VELTO database request failed: " + text);
  return errorReply(500, "internal_error", QStringLiteral("database operation failed"));
}

// Kinds the client can act on (400, 404, 409, 413) echo the exception text. The others answer with
// a fixed sentence, and apart from Busy they also log the detail. A case that ends in break falls
// to the generic 500 at the bottom.
Reply storageFailure(const StorageError& error) {
  const QString message = qtext(error.what());
  const std::string text = error.what();
  switch (error.kind()) {
    case StorageErrorKind::InvalidInput:
      return errorReply(400, "invalid_request", message);
    case StorageErrorKind::NotFound:
      return errorReply(404, "not_found", message);
    case StorageErrorKind::Conflict:
      return errorReply(409, "conflict", message);
    case StorageErrorKind::LimitExceeded:
      return errorReply(413, "limit_exceeded", message);
    case StorageErrorKind::Unavailable:
      logLine("VELTO database unavailable: " + text);
      return errorReply(503, "unavailable", QStringLiteral("repository temporarily unavailable"));
    case StorageErrorKind::Busy: {
      Reply reply = errorReply(503, "scratch_busy", QStringLiteral("native internal scratch budget is busy"));
      reply.retryAfterSeconds = 1;
      return reply;
    }
    case StorageErrorKind::ResourceExhausted:
      logLine("VELTO database storage exhausted: " + text);
      return errorReply(507, "insufficient_storage", QStringLiteral("database storage is exhausted"));
    case StorageErrorKind::Corruption:
      logLine("VELTO database request failed [corruption]: " + text);
      break;
    case StorageErrorKind::Io:
      logLine("VELTO database request failed [io]: " + text);
      // EMFILE is the limit of this process and ENFILE that of the whole system. Both can pass
      // once files are closed, hence 503 and not 500.
      if (error.systemError() == EMFILE || error.systemError() == ENFILE) {
        return errorReply(503, "too_many_open_files",
                          QStringLiteral("the database cannot open its files: too many files are open; close "
                                         "other programs, or raise the limit of open files, then try again"));
      }
      // A folder the database may no longer write to is read-only to it, whatever made it so.
      if (error.systemError() == EROFS || error.systemError() == EACCES) {
        return errorReply(
            500, "read_only_storage",
            QStringLiteral("the database folder is read-only; make it writable, then try again"));
      }
      break;
    default:
      logLine("VELTO database request failed [internal]: " + text);
      break;
  }
  return errorReply(500, "internal_error", QStringLiteral("database operation failed"));
}

// Uppercase digits are refused, so a UUID has exactly one accepted spelling.
bool isLowerHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

}  // namespace

QString qtext(std::string_view utf8Text) {
  // The length is passed explicitly because a string_view need not end in a null character.
  return QString::fromUtf8(utf8Text.data(), static_cast<qsizetype>(utf8Text.size()));
}

std::string utf8(const QString& text) {
  return text.toUtf8().toStdString();
}

// The throw is the way out for bad input: failureReply turns this kind into a 400 carrying the
// message, so callers need no error path of their own.
void requireInput(bool condition, const char* message) {
  if (!condition) {
    throw ProjectError(ProjectErrorKind::Invalid, message);
  }
}

std::string pathParam(const Call& call, std::string_view name) {
  for (const auto& [key, value] : call.params) {
    if (key == name) {
      return value;
    }
  }
  throw ProjectError(ProjectErrorKind::Invalid, "missing path parameter");
}

// An absent parameter gives nullopt, while one present without a value gives whatever text the
// parsed parameters hold. A repeated one throws instead of letting one of the values win.
std::optional<std::string> queryValue(const httplib::Request& request, const std::string& name) {
  const auto found = request.params.find(name);
  if (found == request.params.end()) {
    return std::nullopt;
  }
  // The library keeps one copy of a repeated identical pair, so repeats are counted in the raw
  // query.
  const std::size_t mark = request.target.find('?');
  std::size_t count = 0;
  if (mark != std::string::npos) {
    const std::string query = request.target.substr(mark + 1);
    std::size_t start = 0;
    // The bound includes query.size() so that an empty query or a trailing '&' yields one last
    // empty pair. For "a=1&a=1", seven characters long, start goes 0, 4, 8 and the loop ends with
    // a count of 2.
    while (start <= query.size()) {
      std::size_t end = query.find('&', start);
      end = end == std::string::npos ? query.size() : end;
      const std::string pair = query.substr(start, end - start);
      // A pair without '=' is all key, since substr accepts npos as a length.
      const std::string key = pair.substr(0, pair.find('='));
      // The key is decoded before the comparison, so "%72evision" counts as another "revision".
      count += httplib::detail::decode_url(key, true) == name ? 1 : 0;
      start = end + 1;
    }
  }
  // The raw count catches identical pairs that were merged, and the count of parsed parameters
  // catches repeats with different values.
  requireInput(count <= 1 && request.params.count(name) == 1, "query parameter given more than once");
  return found->second;
}

// The size is checked before parsing, so an oversized body costs no parse. A body of exactly limit
// bytes passes, and a top-level array or scalar is refused even when it is valid JSON.
QJsonObject parseBody(const Call& call, std::uint64_t limit) {
  requireInput(!call.body.empty() && call.body.size() <= limit,
               "request body is empty or exceeds the endpoint size limit");
  QJsonParseError error{};
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(call.body.data(), static_cast<qsizetype>(call.body.size())), &error);
  requireInput(error.error == QJsonParseError::NoError && document.isObject(), "expected a JSON object");
  return document.object();
}

// This refuses unknown keys but does not demand the allowed ones: an empty object passes, and
// required fields are checked when they are read. Objects nested inside are not looked at.
void requireKeys(const QJsonObject& object, std::initializer_list<const char*> allowed) {
  for (auto it = object.begin(); it != object.end(); ++it) {
    bool known = false;
    for (const char* key : allowed) {
      known = known || it.key() == QLatin1String(key);
    }
    requireInput(known, "unknown JSON field");
  }
}

std::string requiredString(const QJsonObject& object, const char* key) {
  // A missing key reads as an undefined value, so absent, null and non-string fields all fail the
  // same test. An empty string passes.
  const QJsonValue value = object.value(QLatin1String(key));
  requireInput(value.isString(), "missing or invalid string field");
  return utf8(value.toString());
}

// The number travels as a JSON string because a double holds whole numbers exactly only up to
// 2^53. Signs, spaces and fractions are refused; leading zeros are accepted, so "007" gives 7.
std::uint64_t strictUint64(const QJsonObject& object, const char* key) {
  const std::string text = requiredString(object, key);
  // Twenty digits is the length of the largest 64-bit value, 18446744073709551615. Some numbers of
  // that length still overflow, which the loop catches.
  requireInput(
      !text.empty() && text.size() <= 20 && text.find_first_not_of("0123456789") == std::string::npos,
      "invalid unsigned decimal field");
  std::uint64_t value = 0;
  for (const char c : text) {
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before the multiplication, since unsigned arithmetic would wrap silently. With value
    // 1844674407370955161 the digit 5 passes and gives the maximum, while 6 lowers the bound to
    // 1844674407370955160 and is refused.
    requireInput(value <= (UINT64_MAX - digit) / 10, "invalid or overflowing unsigned decimal field");
    value = value * 10 + digit;
  }
  return value;
}

// Checks the textual form only: 32 lowercase hex digits with hyphens in the fixed places. The
// version and variant bits are not examined.
std::array<std::uint8_t, 16> parseUuid(std::string_view text) {
  requireInput(text.size() == 36, "UUID must be canonical lowercase without braces");
  std::array<std::uint8_t, 16> bytes{};
  // Counts hex digits only, so it stands still on hyphens and index / 2 stays the right output
  // byte.
  std::size_t index = 0;
  bool nil = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      requireInput(text[i] == '-', "invalid canonical UUID");
      continue;
    }
    requireInput(isLowerHex(text[i]), "invalid canonical UUID");
    const int nibble = text[i] <= '9' ? text[i] - '0' : text[i] - 'a' + 10;
    // An even digit fills the high half of the byte and an odd one the low half: "a7" first gives
    // 0xa0, then 0xa7.
    bytes[index / 2] = static_cast<std::uint8_t>(bytes[index / 2] | (nibble << ((index % 2) ? 0 : 4)));
    nil = nil && nibble == 0;
    ++index;
  }
  requireInput(!nil, "invalid canonical UUID");
  return bytes;
}

ProjectId requestProject(const Call& call) {
  const std::optional<ProjectId> project = ProjectId::parse(pathParam(call, "id"));
  requireInput(project.has_value(), "project ID must be a UUIDv7");
  return *project;
}

RevisionId parseRevisionId(std::string_view text) {
  const std::optional<RevisionId> revision = RevisionId::parse(text);
  requireInput(revision.has_value(), "revision ID must be a valid UUIDv7");
  return *revision;
}

// The name is validated before the repository is asked, so a malformed name answers 400 and a
// well-formed but unknown one 404.
void requireBranch(Repository& repository, const std::string& name) {
  requireInput(ProjectService::validBranchName(name), "invalid branch name");
  if (!repository.hasBranch(name)) {
    throw ProjectError(ProjectErrorKind::NotFound, "branch not found");
  }
}

// Without a "revision" parameter the branch head is read. A given revision must be reachable from
// that same head, so naming a branch does not give access to revisions outside its history.
RevisionId revisionForRead(Repository& repository, const ProjectId& project, const std::string& branch,
                           const httplib::Request& request) {
  requireBranch(repository, branch);
  const RevisionId head = repository.head(project, branch);
  const std::optional<std::string> text = queryValue(request, "revision");
  if (!text) {
    return head;
  }
  const RevisionId revision = parseRevisionId(*text);
  if (!repository.revisionReachableFrom(project, head, revision)) {
    throw StorageError(StorageErrorKind::NotFound, "revision is not an ancestor of branch HEAD");
  }
  return revision;
}

// An absent header gives nullopt, which callers can tell from a declared length of 0. Failures are
// std::runtime_error and not ProjectError, so failureReply would answer them with 500.
std::optional<std::uint64_t> declaredLength(const httplib::Request& request) {
  if (!request.has_header("Content-Length")) {
    return std::nullopt;
  }
  const std::string text = request.get_header_value("Content-Length");
  std::uint64_t value = 0;
  std::size_t digits = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    const auto digit = static_cast<std::uint64_t>(text[digits] - '0');
    // The same overflow test as in strictUint64, made before the multiplication.
    if (value > (UINT64_MAX - digit) / 10) {
      throw std::runtime_error("Content-Length beyond 64 bits");
    }
    value = value * 10 + digit;
  }
  if (digits == 0) {
    throw std::runtime_error("Content-Length is not a number");
  }
  return value;
}

// Unknown keys are refused inside the author object only; those of the body itself are left to the
// caller.
CommitMetadata parseCommitMetadata(const QJsonObject& body,
                                   const std::optional<std::string>& defaultMessage) {
  const QJsonValue author = body.value(QLatin1String("author"));
  requireInput(author.isObject(), "missing author object");
  const QJsonObject authorObject = author.toObject();
  requireKeys(authorObject, {"id", "name"});
  const std::optional<UuidV7> authorId = UuidV7::parse(requiredString(authorObject, "id"));
  requireInput(authorId.has_value(), "author id must be a UUIDv7");
  CommitMetadata metadata;
  metadata.authorId = *authorId;
  metadata.authorName = requiredString(authorObject, "name");
  // The default applies only when the key is absent. A message that is present but null or not a
  // string fails in requiredString.
  if (body.contains(QLatin1String("message"))) {
    metadata.message = requiredString(body, "message");
  } else {
    requireInput(defaultMessage.has_value(), "missing commit message");
    metadata.message = *defaultMessage;
  }
  // Runs last so that a default message passes through the same validation as one sent by the
  // client.
  validateCommitMetadata(metadata);
  return metadata;
}

// Lets a client tie a request to one repository. Nullopt means go on, either because no pin was
// sent or because it matches; a mismatch returns a 409 reply, and a malformed header throws.
std::optional<Reply> repositoryPinFailure(const httplib::Request& request, const ProjectService& service) {
  static constexpr const char* header = "X-VELTO-Expected-Repository-Id";
  const std::size_t count = request.get_header_value_count(header);
  // Must come before the early return below: an empty header can show up as a count of 0, and
  // would otherwise be taken for no pin at all.
  requireInput(count > 0 || !requestHasEmptyHeader(header), "expected repository header must not be empty");
  if (count == 0) {
    return std::nullopt;
  }
  requireInput(count == 1, "expected repository header must appear exactly once");
  const std::string value = request.get_header_value(header);
  requireInput(!value.empty(), "expected repository header must not be empty");
  if (value == service.repositoryId()) {
    return std::nullopt;
  }
  return errorReply(409, "repository_mismatch", QStringLiteral("repository identity changed"));
}

// Nullopt means an invalid size, not an absent one, and the caller must produce the error. Values
// outside 1 to max are refused, not clamped, and the fallback is returned without being checked
// against max.
std::optional<std::uint32_t> pageSize(const std::optional<std::string>& text, std::uint32_t fallback,
                                      std::uint32_t max) {
  if (!text) {
    return fallback;
  }
  bool ok = false;
  const uint value = qtext(*text).toUInt(&ok, 10);
  if (!ok || value < 1 || value > max) {
    return std::nullopt;
  }
  return value;
}

std::string revisionIdString(const RevisionId& revision) {
  return revision.toString();
}

std::string hashString(const Digest& digest) {
  return toHex(digest);
}

// Absent text becomes an explicit JSON null, so the key stays in the reply and differs from an
// empty string.
QJsonValue optionalText(const std::optional<std::string>& text) {
  return text ? QJsonValue(qtext(*text)) : QJsonValue(QJsonValue::Null);
}

Reply okReply(QJsonObject body, int status) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  return reply;
}

// True means the refusal is already written to the response and the handler must stop. A malformed
// header leaves as an exception from repositoryPinFailure.
bool pinRefused(const ProjectService& service, Call& call) {
  if (std::optional<Reply> pin = repositoryPinFailure(call.request, service)) {
    send(call.response, *pin);
    return true;
  }
  return false;
}

void send(httplib::Response& response, const Reply& reply) {
  response.status = reply.status;
  if (reply.retryAfterSeconds > 0) {
    response.set_header("Retry-After", std::to_string(reply.retryAfterSeconds));
  }
  const QByteArray json = QJsonDocument(reply.body).toJson(QJsonDocument::Compact);
  response.set_content(json.constData(), static_cast<std::size_t>(json.size()), "application/json");
}

void sendAndClose(httplib::Response& response, const Reply& reply) {
  send(response, reply);
  response.set_header("Connection", "close");
}

// The nesting of code and message under "error" is what markStopped looks for, so a change of
// shape must be made in both places.
Reply errorReply(int status, const char* code, const QString& message) {
  Reply reply;
  reply.status = status;
  reply.body.insert(QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), QLatin1String(code)},
                                                         {QStringLiteral("message"), message}});
  return reply;
}

// Works on a finished response, so it must run after send has set the status and body. It changes
// only server errors, and only when the service reports a stop cause.
void markStopped(httplib::Response& response, const ProjectService& service) {
  if (response.status < 500) {
    return;
  }
  const std::optional<int> cause = service.stopCause();
  if (!cause) {
    return;
  }
  QJsonParseError parsed{};
  QJsonObject body = QJsonDocument::fromJson(QByteArray::fromStdString(response.body), &parsed).object();
  // A body that is not the error envelope is left untouched.
  if (parsed.error != QJsonParseError::NoError || !body.value(QLatin1String("error")).isObject()) {
    return;
  }
  // This is a copy, so the extended object has to be inserted into the body again below.
  QJsonObject error = body.value(QLatin1String("error")).toObject();
  error.insert(QStringLiteral("stopped"), true);
  error.insert(QStringLiteral("cause"), QLatin1String(stopCauseName(*cause)));
  body.insert(QStringLiteral("error"), error);
  const QByteArray json = QJsonDocument(body).toJson(QJsonDocument::Compact);
  response.set_content(json.constData(), static_cast<std::size_t>(json.size()), "application/json");
}

// Rethrowing lets the catch clauses sort the exception by type. The pointer must not be null, and
// the specific types must stay ahead of std::exception, which would otherwise swallow
// filesystem_error.
Reply failureReply(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const ProjectError& failure) {
    return projectFailure(failure);
  } catch (const StorageError& failure) {
    return storageFailure(failure);
  } catch (const std::filesystem::filesystem_error& failure) {
    // The platform's file-system library fails as the file layer does: the same replies.
    const int number = systemErrorNumber(failure.code());
    // The system error number is carried along so that storageFailure can tell its cases apart:
    // ENOSPC ends as 507, EMFILE as 503, and EACCES as the read-only reply.
    return storageFailure(
        StorageError(number == ENOSPC ? StorageErrorKind::ResourceExhausted : StorageErrorKind::Io,
                     failure.what(), number));
  } catch (const std::exception& failure) {
    return internalFailure(failure.what());
  } catch (...) {
    return internalFailure("non-standard exception");
  }
}

}  // namespace velto::zofta::http::detail

namespace velto::zofta::http {

// Clients see these words as "cause" in the envelope. An unlisted number, 0 included, reads as
// "io". A full disk is "disk_full" here, while the error code in storageFailure is
// "insufficient_storage".
const char* stopCauseName(int systemError) {
  switch (systemError) {
    case ENOSPC:
      return "disk_full";
    case EROFS:
    case EACCES:
      return "read_only_storage";
    case EMFILE:
    case ENFILE:
      return "too_many_open_files";
    default:
      return "io";
  }
}

}  // namespace velto::zofta::http

// The server frame: settings, the pre-request, error and exception handlers, and one route table
// that both routes requests and drives the per-route body limits.
//
// cpp-httplib 0.11 runs its pre-routing handler before it routes, so the frame routes itself:
// one catch-all handler per method looks the path up in the table, in registration order, and
// the pre-request checks look it up the same way. Every body is read by the frame within the
// payload maximum (chunked ones included), never by the library unbounded.

#include <velto/store/http/zofta_http_routes.h>
#include <velto/store/http/zofta_http_server.h>

#include "http_support.h"
#include "working_copy_routes.h"

#include <malloc.h>

#include <limits>
#include <stdexcept>
#include <string_view>

namespace velto::zofta::http {
namespace {

using namespace detail;

std::vector<std::string_view> segments(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = path.find('/', start);
    parts.push_back(
        path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) {
      return parts;
    }
    start = slash + 1;
  }
}

struct Route {
  std::string method;
  std::vector<std::string> parts;  // a part beginning with ':' is a parameter
  std::uint64_t limit = 0;
  RouteHandler handler;
  bool streamsBody = false;
};

class RouteTable {
public:
  void add(RouteSpec spec) {
    Route route;
    route.method = spec.method;
    for (std::string_view part : segments(spec.pattern)) {
      route.parts.emplace_back(part);
    }
    route.limit = spec.limit;
    route.handler = std::move(spec.handler);
    route.streamsBody = spec.streamsBody;
    routes_.push_back(std::move(route));
  }

  // The first route, in registration order, whose method and pattern match; with its parameters.
  const Route* find(const std::string& method, std::string_view path,
                    std::vector<std::pair<std::string, std::string>>* params) const {
    const std::vector<std::string_view> given = segments(path);
    for (const Route& route : routes_) {
      if (route.method != method || route.parts.size() != given.size()) {
        continue;
      }
      bool matches = true;
      for (std::size_t i = 0; i < given.size() && matches; ++i) {
        const std::string& part = route.parts[i];
        matches = (!part.empty() && part[0] == ':') ? !given[i].empty() : given[i] == part;
      }
      if (!matches) {
        continue;
      }
      if (params != nullptr) {
        params->clear();
        for (std::size_t i = 0; i < given.size(); ++i) {
          if (!route.parts[i].empty() && route.parts[i][0] == ':') {
            params->emplace_back(route.parts[i].substr(1), std::string(given[i]));
          }
        }
      }
      return &route;
    }
    return nullptr;
  }

private:
  std::vector<Route> routes_;
};

const char* reasonPhrase(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 409:
      return "Conflict";
    case 411:
      return "Length Required";
    case 413:
      return "Payload Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 416:
      return "Range Not Satisfiable";
    case 417:
      return "Expectation Failed";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 507:
      return "Insufficient Storage";
    default:
      return status >= 500 ? "Internal Server Error" : "Bad Request";
  }
}

bool isChunked(const httplib::Request& request) {
  return request.has_header("Transfer-Encoding");
}

bool readsBody(const std::string& method) {
  return method == "POST" || method == "PATCH" || method == "PUT" || method == "DELETE";
}

// Framing that the library would accept but that leaves the request's end in doubt. Refusals
// close the connection: whatever follows cannot be trusted to start a request.
std::optional<Reply> framingFault(const httplib::Request& request) {
  const std::size_t lengths = request.get_header_value_count("Content-Length");
  const std::size_t encodings = request.get_header_value_count("Transfer-Encoding");
  const char* fault = nullptr;
  if (lengths > 0 && encodings > 0) {
    fault = "Content-Length and Transfer-Encoding must not be combined";
  } else if (lengths > 1) {
    fault = "Content-Length must appear once";
  } else if (lengths == 1) {
    const std::string value = request.get_header_value("Content-Length");
    if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string::npos) {
      fault = "Content-Length must be a decimal number";
    }
  } else if (encodings > 1 ||
             (encodings == 1 && request.get_header_value("Transfer-Encoding") != "chunked")) {
    fault = "only chunked transfer encoding is accepted";
  }
  if (fault == nullptr) {
    return std::nullopt;
  }
  return errorReply(400, "invalid_request", QString::fromLatin1(fault));
}

Reply routeLimitReply() {
  return errorReply(413, "limit_exceeded", QStringLiteral("request body exceeds the endpoint size limit"));
}

// Left to the library, a JSON reply to a client that offers "br" (Qt's client does) is coded
// with Brotli at its slowest setting: about 1.7 ms for a 200-byte reply and 1.3 s a megabyte,
// far more than sending it as it is costs. Replies go out as the routes made them (the graph
// pages code themselves); called once the route has read the request.
void sendAsMade(const httplib::Request& request) {
  // The server's own request object: handlers get it as const, the library reads it again to
  // choose the reply's coding.
  const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
}

httplib::Server::HandlerResponse handled(httplib::Response& response, const Reply& reply) {
  sendAndClose(response, reply);
  return httplib::Server::HandlerResponse::Handled;
}

httplib::Server::HandlerResponse preRequest(const RouteTable& table, const Server* own,
                                            std::uint64_t payloadMax, const httplib::Request& request,
                                            httplib::Response& response) {
  if (std::optional<Reply> fault = framingFault(request)) {
    return handled(response, *fault);
  }
  if (own != nullptr) {
    if (std::optional<std::string> refusal = own->refusesOrigin(request)) {
      return handled(response, errorReply(403, "forbidden", qtext(*refusal)));
    }
    if (!own->credentialAccepted(request)) {
      response.set_header("WWW-Authenticate", "Bearer");
      return handled(response, errorReply(401, "unauthorized",
                                          QStringLiteral("this database requires its access credential")));
    }
  }
  const std::optional<std::uint64_t> length = declaredLength(request);
  const bool hasBody = isChunked(request) || (length && *length > 0);
  const Route* route = table.find(request.method, request.path, nullptr);
  if (route == nullptr) {
    const Reply reply = errorReply(404, "not_found", QStringLiteral("no such route"));
    if (hasBody) {
      return handled(response, reply);
    }
    send(response, reply);
    return httplib::Server::HandlerResponse::Handled;
  }
  if (!readsBody(request.method) && hasBody) {
    return handled(response,
                   errorReply(400, "invalid_request", QStringLiteral("this request must not carry a body")));
  }
  if (request.method == "POST" && route->limit > 0 && !length) {
    return handled(response, errorReply(411, "length_required",
                                        QStringLiteral("JSON requests must declare Content-Length")));
  }
  // A declared body above the route's own limit is refused before a byte of it is read.
  if (route->limit > 0 && length && *length > route->limit) {
    return handled(response, routeLimitReply());
  }
  if (length && *length > payloadMax) {
    return handled(response, errorReply(413, "limit_exceeded", QString::fromLatin1(reasonPhrase(413))));
  }
  return httplib::Server::HandlerResponse::Unhandled;
}

httplib::Server::HandlerResponse errorEnvelope(const httplib::Request& request, httplib::Response& response) {
  sendAsMade(request);
  if (!response.body.empty()) {
    return httplib::Server::HandlerResponse::Unhandled;
  }
  const int status = response.status;
  const char* code = "invalid_request";
  if (status == 404) {
    code = "not_found";
  } else if (status == 413) {
    code = "limit_exceeded";
  } else if (status == 414) {
    code = "uri_too_long";
  } else if (status == 431) {
    code = "header_too_large";
  } else if (status >= 500) {
    code = "internal_error";
  }
  send(response, errorReply(status, code, QString::fromLatin1(reasonPhrase(status))));
  // The library's own refusals (a bad request line or header, a body it could not read) leave
  // the rest of the connection unframed.
  if (status == 400 || status == 413 || status == 414 || status == 431) {
    response.set_header("Connection", "close");
  }
  return httplib::Server::HandlerResponse::Handled;
}

// Reads a body the frame has admitted: declared lengths are already within the limits, chunked
// bodies are cut at the route's limit (or the payload maximum). A request without either has no
// body. A refused body's memory goes back to the system at once: many of them at a time would
// otherwise stay in the allocator's arenas.
bool readBody(const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& reader, std::uint64_t routeLimit, std::uint64_t payloadMax,
              std::string& body) {
  const std::optional<std::uint64_t> length = declaredLength(request);
  if (!isChunked(request) && (!length || *length == 0)) {
    return true;
  }
  const std::uint64_t limit = routeLimit > 0 ? std::min(routeLimit, payloadMax) : payloadMax;
  bool tooLarge = false;
  const bool complete = reader([&](const char* data, std::size_t size) {
    if (size > limit - std::min<std::uint64_t>(limit, body.size())) {
      tooLarge = true;
      return false;
    }
    body.append(data, size);
    return true;
  });
  if (complete) {
    return true;
  }
  std::string().swap(body);
  ::malloc_trim(0);
  if (tooLarge) {
    sendAndClose(response, routeLimit > 0
                               ? routeLimitReply()
                               : errorReply(413, "limit_exceeded", QString::fromLatin1(reasonPhrase(413))));
  } else {
    // The library has set the status of its failed read; the error handler writes the envelope.
    response.set_header("Connection", "close");
  }
  return false;
}

void dispatch(const RouteTable& table, const ProjectService& service, std::uint64_t payloadMax,
              const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader* reader) {
  Call call{request, response, {}, {}, nullptr};
  const Route* route = table.find(request.method, request.path, &call.params);
  if (route == nullptr) {
    response.status = 404;
    return;
  }
  if (reader != nullptr) {
    if (route->streamsBody) {
      call.reader = reader;
    } else if (!readBody(request, response, *reader, route->limit, payloadMax, call.body)) {
      return;
    }
  }
  // Every route that writes honours a repository pin when one is present.
  if (readsBody(request.method)) {
    std::optional<Reply> refusal;
    try {
      refusal = repositoryPinFailure(request, service);
    } catch (...) {
      refusal = failureReply(std::current_exception());
    }
    if (refusal) {
      // An unread streamed body leaves the connection unframed.
      route->streamsBody ? sendAndClose(response, *refusal) : send(response, *refusal);
      return;
    }
  }
  route->handler(call);
  markStopped(response, service);
}

void healthRoute(RouteList& routes) {
  routes.push_back({"GET", "/zofta/v1/health", 0, [](Call& call) {
                      Reply reply;
                      reply.body.insert(QStringLiteral("status"), QStringLiteral("ok"));
                      send(call.response, reply);
                    }});
}

}  // namespace

void registerRoutes(httplib::Server& server, ProjectService& service, BundleLimits limits,
                    std::shared_ptr<TransferStagingBudget> stagingBudget) {
  static constexpr const char* limitFault = "HTTP transfer limit must be finite and fit the staging budget";
  if (limits.maxBundleBytes == 0) {
    throw std::invalid_argument(limitFault);
  }
  if (!stagingBudget) {
    if (limits.maxBundleBytes > std::numeric_limits<std::uint64_t>::max() / 4) {
      throw std::invalid_argument(limitFault);
    }
    stagingBudget = std::make_shared<TransferStagingBudget>(limits.maxBundleBytes * 4);
  }
  if (limits.maxBundleBytes > stagingBudget->capacityBytes()) {
    throw std::invalid_argument(limitFault);
  }
  const std::uint64_t payloadMax = std::max<std::uint64_t>(limits.maxBundleBytes, kLargeBody);

  RouteList routes;
  healthRoute(routes);
  addRepositoryRoutes(routes, service);
  addProjectRoutes(routes, service);
  addWorkingCopyRoutes(routes, service);
  addBundleRoutes(routes, service, limits, stagingBudget);
  addBranchRoutes(routes, service);
  addRevisionRoutes(routes, service);
  addGraphRoutes(routes, service);
  addDraftNetworkRoutes(routes, service);
  addBranchNetworkRoutes(routes, service);
  addActionHistoryRoutes(routes, service);
  addHistoryRoutes(routes, service);
  addMergeRoutes(routes, service);
  addHydraulicMergeRoutes(routes, service);
  auto table = std::make_shared<RouteTable>();
  for (RouteSpec& spec : routes) {
    table->add(std::move(spec));
  }

  server.set_keep_alive_timeout(10);
  server.set_read_timeout(30, 0);
  server.set_write_timeout(60, 0);
  server.set_payload_max_length(static_cast<std::size_t>(payloadMax));

  const Server* own = dynamic_cast<const Server*>(&server);
  server.set_pre_routing_handler(
      [table, own, payloadMax](const httplib::Request& request, httplib::Response& response) {
        const httplib::Server::HandlerResponse handledHere =
            preRequest(*table, own, payloadMax, request, response);
        if (handledHere == httplib::Server::HandlerResponse::Handled) {
          sendAsMade(request);
        }
        return handledHere;
      });
  server.set_exception_handler(
      [](const httplib::Request& request, httplib::Response& response, std::exception_ptr error) {
        send(response, failureReply(error));
        sendAsMade(request);
      });
  server.set_error_handler(httplib::Server::HandlerWithResponse(errorEnvelope));

  // One catch-all per method; the table decides, in registration order.
  static constexpr const char* any = "/.*";
  server.Get(any,
             [table, &service, payloadMax](const httplib::Request& request, httplib::Response& response) {
               dispatch(*table, service, payloadMax, request, response, nullptr);
               sendAsMade(request);
             });
  const auto withBody = [table, &service, payloadMax](const httplib::Request& request,
                                                      httplib::Response& response,
                                                      const httplib::ContentReader& reader) {
    dispatch(*table, service, payloadMax, request, response, &reader);
    sendAsMade(request);
  };
  server.Post(any, withBody);
  server.Patch(any, withBody);
}

}  // namespace velto::zofta::http

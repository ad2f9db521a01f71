/*
 * Runs an HTTP/1.1 proxy on the loopback address between a client and its upstream, and breaks
 * chosen exchanges on purpose. An accept thread starts a worker thread for each client connection;
 * the worker reads a request, lets the rules pick its fate, and may send it upstream and then pass
 * on, cut, hold or drop the reply. The test changes rules and reads logs meanwhile, so the shared
 * state lies under one mutex, and a condition variable wakes the waits on the logs. Open sockets
 * are kept in a set, which lets the destructor unblock the workers before it joins them.
 */
#include "fault_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <regex.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>

namespace velto::test {

namespace {

// Heads larger than this are not HTTP any test sends; the connection is closed instead.
constexpr std::size_t kMaximumHeadBytes = 1 << 20;

// Ignores case, as header names need. The characters pass as unsigned char because tolower is
// undefined for other negative values than EOF.
bool sameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Searches for a substring, so "Keep-Alive, Close" contains "close". Only the value is lowered:
// the token must be given in lower case.
bool containsToken(const std::string& value, const std::string& token) {
  std::string lower = value;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return lower.find(token) != std::string::npos;
}

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The first header wins when a name is repeated. The pointer goes into the list and is valid only
// as long as the list is unchanged; null means no such header, unlike a header with an empty
// value.
const std::string* findHeader(const HeaderList& headers, const std::string& name) {
  for (const auto& [key, value] : headers) {
    if (sameText(key, name)) {
      return &value;
    }
  }
  return nullptr;
}

// send may take only part of the bytes, so the loop moves on by what went. MSG_NOSIGNAL turns a
// write to a closed connection into an error return; without it, SIGPIPE would by default end the
// test process.
bool sendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t sent = ::send(fd, data, size, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return false;
    }
    data += sent;
    size -= std::size_t(sent);
  }
  return true;
}

bool sendAll(int fd, const std::string& bytes) {
  return sendAll(fd, bytes.data(), bytes.size());
}

// Buffered reads of one socket; every function appends what it consumed to its output.
class SocketReader {
public:
  using Clock = std::chrono::steady_clock;

  explicit SocketReader(int fd) : fd_(fd) {}

  bool empty() const { return buffer_.empty(); }

  // `firstByte`, when given, becomes the time the head's first byte was read.
  bool readHead(std::string& out, Clock::time_point* firstByte = nullptr) {
    for (;;) {
      // An earlier read may have brought this head already, so the buffer is searched before the
      // socket is read; reading first could block for bytes that never come.
      const std::size_t end = buffer_.find("\r\n\r\n");
      if (end != std::string::npos) {
        // The time has to be copied before take, which moves bufferedSince_ on.
        if (firstByte != nullptr) {
          *firstByte = bufferedSince_;
        }
        // The four bytes of the empty line stay part of the head. parseHead and withoutHeader find
        // the end of the headers by them.
        return take(end + 4, out);
      }
      // On failure nothing is added to the output; bytes that did come stay in the buffer.
      if (buffer_.size() > kMaximumHeadBytes || !fill()) {
        return false;
      }
    }
  }

  bool readLine(std::string& out) {
    for (;;) {
      const std::size_t end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        return take(end + 2, out);
      }
      if (buffer_.size() > kMaximumHeadBytes || !fill()) {
        return false;
      }
    }
  }

  // All or nothing: the output gets no part of a body that ended early. A size of zero succeeds
  // without touching the socket.
  bool readExactly(std::size_t size, std::string& out) {
    while (buffer_.size() < size) {
      if (!fill()) {
        return false;
      }
    }
    return take(size, out);
  }

  // The end of the stream and a read error end the loop alike, so the caller cannot tell one from
  // the other.
  void readToEnd(std::string& out) {
    while (fill()) {
    }
    take(buffer_.size(), out);
  }

private:
  // Blocks until some bytes come; false at the end of the stream or on an error. When the
  // destructor shuts the socket down, recv returns too, and that is how a worker waiting for a
  // next request comes to its end.
  bool fill() {
    char chunk[16384];
    for (;;) {
      const ssize_t received = ::recv(fd_, chunk, sizeof chunk, 0);
      if (received < 0 && errno == EINTR) {
        continue;
      }
      if (received <= 0) {
        return false;
      }
      lastFill_ = Clock::now();
      // Bytes that join others already waiting do not change the time, which belongs to the first
      // byte of the buffer.
      if (buffer_.empty()) {
        bufferedSince_ = lastFill_;
      }
      buffer_.append(chunk, std::size_t(received));
      return true;
    }
  }

  // Moves bytes from the front of the buffer to the output. The callers have made sure that so
  // many are there; the fixed true lets them return the call's result as their own.
  bool take(std::size_t size, std::string& out) {
    out.append(buffer_, 0, size);
    buffer_.erase(0, size);
    // What is left came with the last read at the latest.
    bufferedSince_ = lastFill_;
    return true;
  }

  int fd_;
  // Received but not yet consumed. It can reach past the current message into the next one, so one
  // reader has to serve a connection for its whole life.
  std::string buffer_;
  Clock::time_point lastFill_;
  Clock::time_point bufferedSince_;  // when the buffer's first byte was read
};

struct MessageHead {
  std::string first;   // method, or the status code's text
  std::string second;  // target, or the reason phrase
  HeaderList headers;
};

// Expects a head as readHead delivers it, empty line included. A start line with too few blanks or
// a header line without a colon makes the whole head invalid, and the callers then give up the
// connection.
std::optional<MessageHead> parseHead(const std::string& head, bool request) {
  MessageHead parsed;
  std::size_t lineEnd = head.find("\r\n");
  const std::string startLine = head.substr(0, lineEnd);
  const std::size_t firstBlank = startLine.find(' ');
  if (firstBlank == std::string::npos) {
    return std::nullopt;
  }
  const std::size_t secondBlank = startLine.find(' ', firstBlank + 1);
  if (request) {
    if (secondBlank == std::string::npos) {
      return std::nullopt;
    }
    parsed.first = startLine.substr(0, firstBlank);
    parsed.second = startLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  } else {
    // For "HTTP/1.1 200 OK" the blanks are at 8 and 12, which gives "200". Without a reason phrase
    // secondBlank is npos, the length comes out huge, and substr stops at the end of the line.
    parsed.first = startLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
  }
  for (std::size_t start = lineEnd + 2; start < head.size();) {
    lineEnd = head.find("\r\n", start);
    // A line break right at the start of a line is the empty line that ends the headers.
    if (lineEnd == std::string::npos || lineEnd == start) {
      break;
    }
    const std::string line = head.substr(start, lineEnd - start);
    start = lineEnd + 2;
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
      return std::nullopt;
    }
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(" \t"));
    // For a value of blanks alone the erase above has emptied it; find_last_not_of then gives
    // npos, npos + 1 wraps to 0, and this erase has nothing to remove.
    value.erase(value.find_last_not_of(" \t") + 1);
    parsed.headers.emplace_back(line.substr(0, colon), value);
  }
  return parsed;
}

// The message with every header line of that name left out of its head.
std::string withoutHeader(const std::string& message, const std::string& name) {
  const std::size_t headEnd = message.find("\r\n\r\n");
  std::string result;
  std::size_t start = 0;
  // headEnd is where the last header line's own line break begins, so that line is still visited,
  // and start is left at the empty line. With "GET / HTTP/1.1" and "Host: a", headEnd is 23 and
  // start ends at 25.
  for (std::size_t end; start < headEnd && (end = message.find("\r\n", start)) != std::string::npos;
       start = end + 2) {
    const std::string line = message.substr(start, end - start);
    const std::size_t colon = line.find(':');
    // The start line is kept whatever it holds, since a colon in its target does not make it a
    // header.
    if (start == 0 || colon == std::string::npos || !sameText(line.substr(0, colon), name)) {
      result += line + "\r\n";
    }
  }
  // The rest is the empty line and the body, copied without a look, so body lines that resemble
  // the header survive.
  return result + message.substr(start);
}

// Removing first and then adding one line after the request line leaves exactly one Host header,
// whether the client sent none, one or several. HTTP/1.1 servers may refuse a request with any
// other number.
std::string withHost(const std::string& message, int port) {
  const std::string rest = withoutHeader(message, "Host");
  const std::size_t lineEnd = rest.find("\r\n");
  return rest.substr(0, lineEnd + 2) + "Host: 127.0.0.1:" + std::to_string(port) + "\r\n" +
         rest.substr(lineEnd + 2);
}

// The message with its Authorization header replaced by the bearer credential.
std::string withBearer(const std::string& message, const std::string& credential) {
  const std::string rest = withoutHeader(message, "Authorization");
  const std::size_t lineEnd = rest.find("\r\n");
  return rest.substr(0, lineEnd + 2) + "Authorization: Bearer " + credential + "\r\n" +
         rest.substr(lineEnd + 2);
}

// Guards the lookup below, which every proxy of the process shares. As a local static it is built
// at first use, whatever the order in which other static objects start.
std::mutex& faultProxyLookupMutex() {
  static std::mutex mutex;
  return mutex;
}

// To be touched only with the mutex above held. The function is empty until a lookup is set, and
// credentialFor tests for that before calling it.
std::function<std::string(int)>& faultProxyCredentialLookup() {
  static std::function<std::string(int)> lookup;
  return lookup;
}

// Takes digits alone: a sign, a blank or an empty text gives nothing. The limit of 15 digits keeps
// stoull from overflowing, so it cannot throw here. Status codes are read with it as well as
// lengths.
std::optional<std::size_t> decimalLength(const std::string& text) {
  if (text.empty() || text.size() > 15 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  return std::size_t(std::stoull(text));
}

// Reads one message body framed as the head says; raw gets the bytes as sent, decoded the content.
// A body without length or chunking runs to the end of the connection when untilClose is set.
bool readBody(SocketReader& reader, const HeaderList& headers, bool untilClose, std::string& raw,
              std::string& decoded) {
  // Chunked framing is tried first and so wins over a Content-Length in the same head, as HTTP/1.1
  // requires.
  const std::string* encoding = findHeader(headers, "Transfer-Encoding");
  if (encoding != nullptr && containsToken(*encoding, "chunked")) {
    for (;;) {
      std::string line;
      if (!reader.readLine(line)) {
        return false;
      }
      raw += line;
      std::size_t size = 0;
      try {
        // The size is hexadecimal and may carry an extension: "1a;x=1" is cut at the semicolon and
        // gives 26. A line without digits makes stoul throw, which ends the read as a broken body.
        size = std::stoul(line.substr(0, line.find_first_of(";\r")), nullptr, 16);
      } catch (const std::exception&) {
        return false;
      }
      if (size == 0) {
        // Trailers up to the empty line.
        for (;;) {
          std::string trailer;
          if (!reader.readLine(trailer)) {
            return false;
          }
          raw += trailer;
          if (trailer == "\r\n") {
            return true;
          }
        }
      }
      std::string data;
      // The two extra bytes are the line break after the data: a chunk of 26 bytes reads 28. raw
      // keeps all of them, decoded only the 26.
      if (!reader.readExactly(size + 2, data)) {
        return false;
      }
      raw += data;
      decoded.append(data, 0, size);
    }
  }
  if (const std::string* length = findHeader(headers, "Content-Length")) {
    const std::optional<std::size_t> size = decimalLength(*length);
    std::string data;
    // A length that is not a plain number fails like a body that ended early; where the message
    // ends would be unknown.
    if (!size || !reader.readExactly(*size, data)) {
      return false;
    }
    raw += data;
    decoded += data;
    return true;
  }
  // A request without framing has no body, and reading on would wait for a client that itself
  // waits for the answer. For a reply, the closing of the connection marks the end of the body.
  if (untilClose) {
    std::string data;
    reader.readToEnd(data);
    raw += data;
    decoded += data;
  }
  return true;
}

// The defaults describe an exchange that failed: status 0 and not complete. serveOne then closes
// the client's connection after passing on whatever raw holds.
struct UpstreamReply {
  std::string raw;
  std::size_t headEnd = 0;  // where the final head ends in raw
  int status = 0;
  bool complete = false;
  bool keepAlive = true;
};

// The upstream's whole reply to one request, interim 1xx replies included.
UpstreamReply readReply(SocketReader& reader, bool headRequest) {
  UpstreamReply reply;
  for (;;) {
    std::string head;
    if (!reader.readHead(head)) {
      // readHead added nothing, so raw holds at most the interim replies that came before, and
      // status stays 0.
      reply.raw += head;
      return reply;
    }
    reply.raw += head;
    const std::optional<MessageHead> parsed = parseHead(head, false);
    const std::optional<std::size_t> status = parsed ? decimalLength(parsed->first) : std::nullopt;
    if (!status) {
      return reply;
    }
    // Interim replies stay in raw and reach the client together with the final one. 101 counts as
    // final, because the connection leaves HTTP after it.
    if (*status >= 100 && *status < 200 && *status != 101) {
      continue;
    }
    reply.headEnd = reply.raw.size();
    reply.status = int(*status);
    const std::string* connection = findHeader(parsed->headers, "Connection");
    reply.keepAlive = connection == nullptr || !containsToken(*connection, "close");
    // These replies have no body even if a Content-Length is present, as it often is for HEAD;
    // reading one would block until the upstream closed. Of the codes below 200, only 101 gets
    // this far when the upstream sends valid ones.
    const bool noBody = headRequest || *status == 204 || *status == 304 || *status < 200;
    std::string decoded;
    if (noBody) {
      reply.complete = true;
      return reply;
    }
    const bool framed = findHeader(parsed->headers, "Content-Length") != nullptr ||
                        findHeader(parsed->headers, "Transfer-Encoding") != nullptr;
    // A body without framing ends where the connection ends, so the client's connection has to
    // close too; otherwise the client would go on waiting for more.
    reply.keepAlive = reply.keepAlive && framed;
    reply.complete = readBody(reader, parsed->headers, true, reply.raw, decoded);
    return reply;
  }
}

std::string reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 204:
      return "No Content";
    case 400:
      return "Bad Request";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// The length is taken from the body, so the connection can carry a next request. Status 404 with
// the body "{}" gives "HTTP/1.1 404 Not Found" and "Content-Length: 2"; the rule's own headers go
// out as they are.
std::string answerBytes(const FaultRule& rule, bool close) {
  std::string bytes = "HTTP/1.1 " + std::to_string(rule.status) + " " + reasonPhrase(rule.status) + "\r\n";
  if (!rule.contentType.empty()) {
    bytes += "Content-Type: " + rule.contentType + "\r\n";
  }
  for (const auto& [name, value] : rule.headers) {
    bytes += name + ": " + value + "\r\n";
  }
  bytes += "Content-Length: " + std::to_string(rule.body.size()) + "\r\n";
  if (close) {
    bytes += "Connection: close\r\n";
  }
  return bytes + "\r\n" + rule.body;
}

// Port 0 lets the system pick a free port, which boundPort reads back. Only the loopback address
// is bound, so other machines cannot connect.
int listenLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    throw std::runtime_error("fault proxy: no socket");
  }
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(std::uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
    ::close(fd);
    throw std::runtime_error("fault proxy: cannot listen on 127.0.0.1:" + std::to_string(port));
  }
  return fd;
}

int boundPort(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  return ntohs(address.sin_port);
}

// Returns -1 where listenLoopback throws: it is called on worker threads, and an exception that
// left a thread's function would end the process.
int connectLoopback(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    return -1;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(std::uint16_t(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A compiled POSIX extended expression, kept by a shared pointer so rules stay copyable.
class TargetPattern {
public:
  // When regcomp fails the constructor throws, so the destructor does not run and regfree is not
  // called on an expression that was never compiled.
  explicit TargetPattern(const std::string& expression) {
    if (::regcomp(&compiled_, expression.c_str(), REG_EXTENDED) != 0) {
      throw std::invalid_argument("fault proxy: bad path expression " + expression);
    }
  }
  ~TargetPattern() { ::regfree(&compiled_); }
  TargetPattern(const TargetPattern&) = delete;
  TargetPattern& operator=(const TargetPattern&) = delete;

  // regexec is content with a match anywhere, so the span is compared with the whole text.
  // "/db/[0-9]+" matches "/db/12" from 0 to 6, its full size; in "/db/12/x" the match also ends at
  // 6, but the size is 8.
  bool matchesWhole(const std::string& text) const {
    regmatch_t match{};
    return ::regexec(&compiled_, text.c_str(), 1, &match, 0) == 0 && match.rm_so == 0 &&
           std::size_t(match.rm_eo) == text.size();
  }

private:
  regex_t compiled_{};
};

// Tells whether a request raises the rule's counter; whether the rule then acts is for fits to
// say. An empty method or prefix and a missing pattern match everything. A target shorter than the
// prefix compares unequal.
bool counts(const FaultRule& rule, const std::shared_ptr<TargetPattern>& pattern,
            const ProxiedRequest& request) {
  return (rule.method.empty() || rule.method == request.method) &&
         request.target.compare(0, rule.pathPrefix.size(), rule.pathPrefix) == 0 &&
         (!pattern || pattern->matchesWhole(request.target));
}

// `count` includes the present request. With occurrence 2 the rule acts on the second match only,
// with andLater on the second and all after it; zero or below acts on each match.
bool fits(const FaultRule& rule, int count) {
  return rule.occurrence <= 0 || count == rule.occurrence || (rule.andLater && count > rule.occurrence);
}

FaultRule makeRule(FaultAction action, std::string method, std::string pathPrefix, int occurrence) {
  FaultRule rule;
  rule.method = std::move(method);
  rule.pathPrefix = std::move(pathPrefix);
  rule.occurrence = occurrence;
  rule.action = action;
  return rule;
}

// With `replied`, only entries whose upstream reply came whole count, as noteUpstreamReply sets
// the status for no others. The log belongs to the proxy, so the caller holds its mutex.
int countMatching(const std::vector<ProxiedRequest>& log, const std::string& method,
                  const std::string& pathPrefix, bool replied = false) {
  return int(std::count_if(log.begin(), log.end(), [&](const ProxiedRequest& r) {
    return (method.empty() || r.method == method) &&
           r.target.compare(0, pathPrefix.size(), pathPrefix) == 0 && (!replied || r.upstreamStatus != 0);
  }));
}

}  // namespace

// A missing header and an empty one both give an empty string.
std::string ProxiedRequest::header(const std::string& name) const {
  const std::string* value = findHeader(headers, name);
  return value == nullptr ? std::string() : *value;
}

FaultRule FaultRule::forward(std::string method, std::string pathPrefix, int occurrence) {
  return makeRule(FaultAction::Forward, std::move(method), std::move(pathPrefix), occurrence);
}

// The request is read and logged as seen, but no byte of it goes upstream; the client just finds
// its connection closed.
FaultRule FaultRule::dropRequest(std::string method, std::string pathPrefix, int occurrence) {
  return makeRule(FaultAction::DropRequest, std::move(method), std::move(pathPrefix), occurrence);
}

// Here the upstream does get the request and its reply is read before the client's connection
// closes, so the work may be done without the client learning of it.
FaultRule FaultRule::dropReply(std::string method, std::string pathPrefix, int occurrence) {
  return makeRule(FaultAction::DropReply, std::move(method), std::move(pathPrefix), occurrence);
}

// `bytes` counts from the start of the reply, head included, while cutReplyBody counts from the
// end of the head.
FaultRule FaultRule::cutReply(std::string method, std::string pathPrefix, std::size_t bytes, int occurrence) {
  FaultRule rule = makeRule(FaultAction::CutReply, std::move(method), std::move(pathPrefix), occurrence);
  rule.cutBytes = bytes;
  return rule;
}

FaultRule FaultRule::holdReply(std::string method, std::string pathPrefix, int occurrence) {
  return makeRule(FaultAction::HoldReply, std::move(method), std::move(pathPrefix), occurrence);
}

FaultRule FaultRule::cutReplyBody(std::string method, std::string pathPrefix, std::size_t bodyBytes,
                                  int occurrence) {
  FaultRule rule = cutReply(std::move(method), std::move(pathPrefix), bodyBytes, occurrence);
  rule.cutInBody = true;
  return rule;
}

FaultRule FaultRule::answer(std::string method, std::string pathPrefix, int status, std::string body,
                            int occurrence) {
  FaultRule rule = makeRule(FaultAction::Answer, std::move(method), std::move(pathPrefix), occurrence);
  rule.status = status;
  rule.body = std::move(body);
  return rule;
}

struct FaultProxy::Impl {
  // The counter belongs to the rule as it was set: setting the same rule again starts it from
  // zero.
  struct ActiveRule {
    FaultRule rule;
    std::shared_ptr<TargetPattern> pattern;
    int count = 0;
  };

  // This, the pipe and the port are set before the accept thread starts and closed after all
  // threads are joined, so they are read without the mutex.
  int listenFd = -1;
  // A byte written into the second end gets the accept thread out of poll when the proxy stops.
  int wakePipe[2] = {-1, -1};
  int port = 0;
  std::thread acceptThread;

  // Guards the members below it. The destructor alone walks the workers without it, once the
  // accept thread, the only one that adds to them, has ended.
  mutable std::mutex mutex;
  // Notified when an entry joins either request log and when an upstream status is filled in, the
  // events that waitFor can wait for.
  mutable std::condition_variable logged;
  bool stopping = false;
  int releases = 0;  // counts releaseHeldReplies calls
  int upstreamPort = 0;
  int switchFrom = 0;  // 0: no switch planned
  int switchPort = 0;
  // Counts requests over all connections and is not reset by clearLog, so switchUpstreamFrom
  // numbers them from the start of the proxy.
  int requestNumber = 0;
  int connectionNumber = 0;
  int logGeneration = 0;  // counts clearLog calls
  bool connectOnAccept = false;
  std::vector<ActiveRule> rules;
  std::map<int, std::string> credentials;  // by upstream port
  std::vector<ProxiedRequest> seen;
  std::vector<ProxiedRequest> forwarded;
  std::vector<ProxiedExchangeTiming> timings;
  // Client and upstream sockets alike, since a worker may block on either one.
  std::set<int> openSockets;
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Worker> workers;

  static ActiveRule activate(FaultRule rule) {
    ActiveRule active{std::move(rule), nullptr, 0};
    if (!active.rule.pathRegex.empty()) {
      active.pattern = std::make_shared<TargetPattern>(active.rule.pathRegex);
    }
    return active;
  }

  // Keeps the socket where the destructor can shut it down; false (and closed) once stopping.
  bool adopt(int fd) {
    std::lock_guard<std::mutex> lock(mutex);
    // The destructor sets the flag and shuts the sockets down under this same mutex, so a socket
    // is either in the set by then or closed here. None is left for a worker to block on forever.
    if (stopping) {
      ::close(fd);
      return false;
    }
    openSockets.insert(fd);
    return true;
  }

  // Leaves the set before it is closed: a closed number can be given out again at once, and the
  // destructor would then shut down a socket that is not this one.
  void release(int fd) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      openSockets.erase(fd);
    }
    ::close(fd);
  }

  // Logs the request as seen and picks the rule and the upstream for it.
  FaultRule decide(ProxiedRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    ++requestNumber;
    // With a switch planned from request 5, request 4 still goes to the old port; request 5 sets
    // the new one and clears the plan.
    if (switchFrom > 0 && requestNumber >= switchFrom) {
      upstreamPort = switchPort;
      switchFrom = 0;
    }
    std::optional<FaultRule> chosen;
    for (ActiveRule& active : rules) {
      // The order of the tests matters: the counter of each matching rule goes up even when an
      // earlier rule was chosen, and the first that fits wins. Two rules for one target with
      // occurrences 1 and 2 therefore act on its first and its second request.
      if (counts(active.rule, active.pattern, request) && fits(active.rule, ++active.count) && !chosen) {
        chosen = active.rule;
      }
    }
    FaultRule rule = chosen.value_or(FaultRule{});
    // A port in the rule sends this one request elsewhere; zero stands for the proxy's current
    // upstream.
    if (rule.upstreamPort == 0) {
      rule.upstreamPort = upstreamPort;
    }
    seen.push_back(request);
    logged.notify_all();
    // Returned as a copy, so the worker goes on without the mutex while the test may replace the
    // rules.
    return rule;
  }

  // Where the entry went in the log, to be completed by noteUpstreamReply.
  std::pair<std::size_t, int> logForwarded(const ProxiedRequest& request) {
    std::lock_guard<std::mutex> lock(mutex);
    forwarded.push_back(request);
    logged.notify_all();
    // The index alone would not do: after clearLog it could point to another request's entry or
    // past the end, so the generation goes with it.
    return {forwarded.size() - 1, logGeneration};
  }

  void noteUpstreamReply(std::pair<std::size_t, int> entry, const UpstreamReply& reply) {
    std::lock_guard<std::mutex> lock(mutex);
    // An entry from before a clearLog is gone, and its reply is dropped here. A reply that was not
    // whole leaves the status at 0, so waitForUpstreamReplies does not count it.
    if (reply.complete && entry.second == logGeneration) {
      forwarded[entry.first].upstreamStatus = reply.status;
      logged.notify_all();
    }
  }

  // Writes the reply and, when all of it went, notes the time its last byte did.
  bool sendReply(int client, const char* data, std::size_t size, ProxiedExchangeTiming& timing) {
    // Sent without the mutex, as a slow client may block the write for long and would stop every
    // other connection.
    if (!sendAll(client, data, size)) {
      return false;
    }
    timing.replyOut = ProxiedExchangeTiming::Clock::now();
    // The entry comes after the bytes, so a client can hold its reply a moment before
    // exchangeTimings lists it.
    std::lock_guard<std::mutex> lock(mutex);
    timings.push_back(timing);
    return true;
  }

  bool sendReply(int client, const std::string& bytes, ProxiedExchangeTiming& timing) {
    return sendReply(client, bytes.data(), bytes.size(), timing);
  }

  bool waitFor(const std::vector<ProxiedRequest>& log, const std::string& method,
               const std::string& pathPrefix, int count, bool replied,
               std::chrono::milliseconds timeout) const {
    // `log` is one of the members the mutex guards. wait_for holds the mutex whenever it tests the
    // condition, and tests it before the first wait, so requests that came earlier count.
    std::unique_lock<std::mutex> lock(mutex);
    return logged.wait_for(lock, timeout,
                           [&] { return countMatching(log, method, pathPrefix, replied) >= count; });
  }

  void acceptLoop() {
    for (;;) {
      // Waits on both without a time limit; the pipe is looked at first, so a stop wins over a
      // client that arrives at the same time.
      pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) {
          continue;
        }
        return;
      }
      if (fds[1].revents != 0) {
        return;
      }
      const int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
      if (client < 0) {
        continue;
      }
      std::lock_guard<std::mutex> lock(mutex);
      // Under the mutex the destructor stops with: either this connection joins openSockets and is
      // shut down there, or it is closed here and gets no worker.
      if (stopping) {
        ::close(client);
        return;
      }
      openSockets.insert(client);
      joinFinishedWorkers();
      const int number = ++connectionNumber;
      auto done = std::make_shared<std::atomic<bool>>(false);
      // The thread starts with the mutex held, but waits for it in connectEarly, so it goes no
      // further before the list has its entry. The done flag is the last thing it sets.
      workers.push_back({std::thread([this, client, number, done] {
                           serve(client, number);
                           *done = true;
                         }),
                         done});
    }
  }

  std::string credentialFor(int upstream) const {
    {
      std::lock_guard<std::mutex> lock(mutex);
      const auto found = credentials.find(upstream);
      // An empty credential counts as none, so the shared lookup is asked.
      if (found != credentials.end() && !found->second.empty()) {
        return found->second;
      }
    }
    // The proxy's own mutex is free again by now, so the two are not held together. The lookup
    // runs under this one and must not call setCredentialLookup, which would lock it a second
    // time.
    std::lock_guard<std::mutex> lock(faultProxyLookupMutex());
    const std::function<std::string(int)>& lookup = faultProxyCredentialLookup();
    return lookup ? lookup(upstream) : std::string();
  }

  // serveOne takes this mark before the request goes upstream; holdUntilReleased compares it with
  // the counter later. A counter rather than a flag lets one release free all replies held at that
  // time and none of a later request.
  int releaseMark() const {
    std::lock_guard<std::mutex> lock(mutex);
    return releases;
  }

  // True once the test released held replies after `mark`; false when the peer closed its end or
  // the proxy is stopping. Reads nothing from the client.
  bool holdUntilReleased(int fd, int mark) const {
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex);
        if (stopping) {
          return false;
        }
        if (releases != mark) {
          return true;
        }
      }
      // Waits for the peer's end of stream only, so bytes of a next request do not end the hold.
      // The limit of 10 milliseconds is how long a release or a stop can go unnoticed.
      pollfd entry{fd, POLLRDHUP, 0};
      const int ready = ::poll(&entry, 1, 10);
      if (ready > 0 || (ready < 0 && errno != EINTR)) {
        return false;
      }
    }
  }

  // Under the mutex: a test with many connections does not keep a thread for each of them.
  void joinFinishedWorkers() {
    for (auto it = workers.begin(); it != workers.end();) {
      // A worker sets done when it no longer needs the mutex, so joining it here with the mutex
      // held cannot deadlock.
      if (*it->done) {
        it->thread.join();
        it = workers.erase(it);
      } else {
        ++it;
      }
    }
  }

  // An upstream connection opened before the request that will use it came.
  struct EarlyUpstream {
    int fd = -1;
    int port = 0;
  };

  EarlyUpstream connectEarly() {
    int port = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!connectOnAccept) {
        return {};
      }
      port = upstreamPort;
    }
    // The connection is made without the mutex, since connect may block.
    const int fd = connectLoopback(port);
    // adopt closes the socket itself when the proxy is stopping, so an empty result leaves nothing
    // to clean up. A failed connection is not an error yet: the first forwarded request tries
    // again.
    return fd >= 0 && adopt(fd) ? EarlyUpstream{fd, port} : EarlyUpstream{};
  }

  void serve(int client, int number) {
    SocketReader reader(client);
    EarlyUpstream early = connectEarly();
    while (serveOne(client, number, reader, early)) {
    }
    // Still set when no request was forwarded, for example when the client closed early or each
    // request was answered by a rule.
    if (early.fd >= 0) {
      release(early.fd);
    }
    release(client);
  }

  // One request of the client connection; false when the connection is to be closed.
  bool serveOne(int client, int number, SocketReader& reader, EarlyUpstream& early) {
    std::string raw;
    ProxiedExchangeTiming timing;
    // The time of the first byte is noted here, so the timing covers the reading of the request as
    // well as the upstream's work.
    if (!reader.readHead(raw, &timing.requestIn)) {
      return false;
    }
    const std::optional<MessageHead> head = parseHead(raw, true);
    if (!head) {
      return false;
    }
    timing.connection = number;
    timing.method = head->first;
    timing.target = head->second;
    ProxiedRequest request;
    request.connection = number;
    request.method = head->first;
    request.target = head->second;
    request.headers = head->headers;
    // The body is read whole even for a request that will be dropped, so the rules act on complete
    // requests and the next one starts at the right byte.
    if (!readBody(reader, head->headers, false, raw, request.body)) {
      return false;
    }
    const std::string* connectionHeader = findHeader(head->headers, "Connection");
    const bool clientCloses = connectionHeader != nullptr && containsToken(*connectionHeader, "close");
    const FaultRule rule = decide(request);
    // Taken before forwarding: a release that comes while the request is upstream lets it pass.
    const int held = releaseMark();
    switch (rule.action) {
      case FaultAction::DropRequest:
        return false;
      case FaultAction::Answer:
        // Raw bytes may break the framing, so the connection cannot be used again after them.
        if (!rule.rawReply.empty()) {
          sendReply(client, rule.rawReply, timing);
          return false;
        }
        return sendReply(client, answerBytes(rule, clientCloses), timing) && !clientCloses;
      case FaultAction::Forward:
      case FaultAction::DropReply:
      case FaultAction::CutReply:
      case FaultAction::HoldReply:
        break;
    }
    if (rule.action == FaultAction::CutReply && rule.cutInBody) {
      // Qt takes a cut compressed body for a whole one; a plain body is cut where the rule says.
      raw = withoutHeader(raw, "Accept-Encoding");
      // The entry in the forwarded log loses the header too, as the upstream does not get it. The
      // Host and Authorization lines put in below are not written to the entry.
      request.headers.erase(
          std::remove_if(request.headers.begin(), request.headers.end(),
                         [](const auto& h) { return sameText(h.first, "Accept-Encoding"); }),
          request.headers.end());
    }
    // The request names the upstream as its host: a loopback database refuses a host that is
    // not its own listener.
    raw = withHost(raw, rule.upstreamPort);
    // Without a credential the client's own Authorization header, if there is one, passes
    // unchanged.
    if (const std::string credential = credentialFor(rule.upstreamPort); !credential.empty()) {
      raw = withBearer(raw, credential);
    }
    // Takes the early connection out of `early`, so it serves one request at most and serve does
    // not release it a second time.
    int upstream = std::exchange(early.fd, -1);
    // The upstream may have changed since the client connected, or the rule names another port;
    // the early connection then leads to the wrong place.
    if (upstream >= 0 && early.port != rule.upstreamPort) {
      release(upstream);
      upstream = -1;
    }
    if (upstream < 0 && ((upstream = connectLoopback(rule.upstreamPort)) < 0 || !adopt(upstream))) {
      // As a database that went away: the client sees its connection closed.
      return false;
    }
    UpstreamReply reply;
    // When the write fails the request is not logged as forwarded and the reply stays empty, so
    // the client gets no bytes and its connection closes.
    if (sendAll(upstream, raw)) {
      request.upstreamPort = rule.upstreamPort;
      const auto entry = logForwarded(request);
      SocketReader upstreamReader(upstream);
      reply = readReply(upstreamReader, request.method == "HEAD");
      noteUpstreamReply(entry, reply);
    }
    // Each request has an upstream connection to itself, closed before the reply is passed on, so
    // a held reply keeps none open.
    release(upstream);
    switch (rule.action) {
      case FaultAction::DropReply:
        return false;
      case FaultAction::HoldReply:
        if (!holdUntilReleased(client, held)) {
          return false;
        }
        // The connection goes on only after a whole reply that neither side wanted to be the last.
        // A reply that broke off has to end with the connection, or the client would wait for the
        // rest.
        return sendReply(client, reply.raw, timing) && reply.complete && reply.keepAlive && !clientCloses;
      case FaultAction::CutReply:
        // With a head of 120 bytes and a cut after 10 body bytes, 130 bytes go out, or the whole
        // reply if it is shorter. headEnd counts interim replies too, so the cut still falls in
        // the final body.
        sendReply(client, reply.raw.data(),
                  std::min(rule.cutBytes + (rule.cutInBody ? reply.headEnd : 0), reply.raw.size()), timing);
        return false;
      default:
        return sendReply(client, reply.raw, timing) && reply.complete && reply.keepAlive && !clientCloses;
    }
  }
};

FaultProxy::FaultProxy(int upstreamPort, int listenPort) : impl_(std::make_unique<Impl>()) {
  impl_->upstreamPort = upstreamPort;
  impl_->listenFd = listenLoopback(listenPort);
  impl_->port = boundPort(impl_->listenFd);
  // The destructor does not run when a constructor throws, so the listening socket has to be
  // closed here.
  if (::pipe2(impl_->wakePipe, O_CLOEXEC) != 0) {
    ::close(impl_->listenFd);
    throw std::runtime_error("fault proxy: no pipe");
  }
  Impl* impl = impl_.get();
  // Started last, because the thread reads the listening socket and the pipe at once.
  impl_->acceptThread = std::thread([impl] { impl->acceptLoop(); });
}

FaultProxy::~FaultProxy() {
  {
    // The flag and the shutdowns go under one lock, so no socket can be added between them. The
    // sockets are not closed here; their workers do that in release.
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->stopping = true;
    for (const int fd : impl_->openSockets) {
      ::shutdown(fd, SHUT_RDWR);
    }
  }
  const char wake = 1;
  [[maybe_unused]] const ssize_t written = ::write(impl_->wakePipe[1], &wake, 1);
  // Joined before the workers, since it could otherwise add to the list while it is walked. The
  // mutex must be free here, as both kinds of thread need it to finish.
  impl_->acceptThread.join();
  // No thread is added once stopping is set, and every socket a thread blocks on is shut down.
  for (Impl::Worker& worker : impl_->workers) {
    worker.thread.join();
  }
  ::close(impl_->listenFd);
  ::close(impl_->wakePipe[0]);
  ::close(impl_->wakePipe[1]);
}

int FaultProxy::port() const {
  return impl_->port;
}

std::string FaultProxy::url() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}

void FaultProxy::setRules(std::vector<FaultRule> rules) {
  std::vector<Impl::ActiveRule> active;
  for (FaultRule& rule : rules) {
    // A bad expression throws here, before the lock, and the rules in force stay as they were.
    active.push_back(Impl::activate(std::move(rule)));
  }
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->rules = std::move(active);
}

void FaultProxy::addRule(FaultRule rule) {
  Impl::ActiveRule active = Impl::activate(std::move(rule));
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->rules.push_back(std::move(active));
}

void FaultProxy::clearRules() {
  setRules({});
}

void FaultProxy::releaseHeldReplies() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // No notification is sent; the holding workers see the new number at their next look.
  ++impl_->releases;
}

void FaultProxy::setUpstream(int upstreamPort) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->upstreamPort = upstreamPort;
  // A planned switch is cancelled, or it would later undo this choice. Requests already decided
  // keep the port they were given.
  impl_->switchFrom = 0;
}

void FaultProxy::setUpstreamCredential(int upstreamPort, std::string credential) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->credentials[upstreamPort] = std::move(credential);
}

void FaultProxy::setCredentialLookup(std::function<std::string(int upstreamPort)> lookup) {
  std::lock_guard<std::mutex> lock(faultProxyLookupMutex());
  // Replaces the lookup for every proxy of the process; a credential set for a port on one proxy
  // still comes first there.
  faultProxyCredentialLookup() = std::move(lookup);
}

void FaultProxy::connectUpstreamOnAccept(bool on) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // Read when a worker starts, so connections already being served are not changed.
  impl_->connectOnAccept = on;
}

void FaultProxy::switchUpstreamFrom(int nthRequest, int upstreamPort) {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // After 3 requests, asking for the 4th switches now, since the next request is that one; asking
  // for the 5th leaves a plan for decide to carry out.
  if (nthRequest <= impl_->requestNumber + 1) {
    impl_->upstreamPort = upstreamPort;
    impl_->switchFrom = 0;
    return;
  }
  impl_->switchFrom = nthRequest;
  impl_->switchPort = upstreamPort;
}

std::vector<ProxiedRequest> FaultProxy::seen() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  // A copy, as workers go on adding to the log once the mutex is free.
  return impl_->seen;
}

std::vector<ProxiedRequest> FaultProxy::forwarded() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->forwarded;
}

int FaultProxy::seenCount(const std::string& method, const std::string& pathPrefix) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return countMatching(impl_->seen, method, pathPrefix);
}

int FaultProxy::forwardedCount(const std::string& method, const std::string& pathPrefix) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return countMatching(impl_->forwarded, method, pathPrefix);
}

bool FaultProxy::waitForSeen(const std::string& method, const std::string& pathPrefix, int count,
                             std::chrono::milliseconds timeout) const {
  return impl_->waitFor(impl_->seen, method, pathPrefix, count, false, timeout);
}

bool FaultProxy::waitForForwarded(const std::string& method, const std::string& pathPrefix, int count,
                                  std::chrono::milliseconds timeout) const {
  return impl_->waitFor(impl_->forwarded, method, pathPrefix, count, false, timeout);
}

bool FaultProxy::waitForUpstreamReplies(const std::string& method, const std::string& pathPrefix, int count,
                                        std::chrono::milliseconds timeout) const {
  return impl_->waitFor(impl_->forwarded, method, pathPrefix, count, true, timeout);
}

std::vector<ProxiedExchangeTiming> FaultProxy::exchangeTimings() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->timings;
}

void FaultProxy::clearLog() {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  impl_->seen.clear();
  impl_->forwarded.clear();
  impl_->timings.clear();
  // Makes the replies still under way miss the emptied log. The numbering of requests and
  // connections and the counters of the rules go on as before.
  ++impl_->logGeneration;
}

}  // namespace velto::test

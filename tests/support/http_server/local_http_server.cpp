/*
 * Runs an HTTP or HTTPS server on a free loopback port in its own thread and answers requests
 * through the test's callable. Each routed request is stored before that callable runs, so a test
 * can already see a request whose answer is still held back. Server workers and the test share the
 * request list, which is guarded by the Impl mutex. The gate is independent of the server:
 * handlers block in it while the test waits for their arrival and then opens it.
 */
#include "local_http_server.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace velto::map::test {

bool ReplyGate::hold(std::chrono::milliseconds guard) {
  std::unique_lock lock(mutex_);
  ++reached_;
  // One condition variable serves both the test and the handlers, so notify_all is needed:
  // notify_one could wake the wrong kind of waiter.
  wake_.notify_all();
  const bool opened = wake_.wait_for(lock, guard, [this] { return open_; });
  // Counted after a timeout as well, so the difference between the two counters stays the number
  // of handlers waiting now.
  ++passed_;
  wake_.notify_all();
  return opened;
}

bool ReplyGate::waitUntilHeld(int count, std::chrono::milliseconds guard) {
  std::unique_lock lock(mutex_);
  // With 3 reached and 1 passed, 2 are held: a count of 2 succeeds, a count of 3 waits on.
  return wake_.wait_for(lock, guard, [&] { return reached_ - passed_ >= count; });
}

void ReplyGate::open() {
  {
    const std::lock_guard lock(mutex_);
    open_ = true;
  }
  wake_.notify_all();
}

int ReplyGate::reached() const {
  const std::lock_guard lock(mutex_);
  return reached_;
}

int ReplyGate::passed() const {
  const std::lock_guard lock(mutex_);
  return passed_;
}

struct LocalHttpServer::Impl {
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  mutable std::mutex mutex;
  std::vector<RecordedRequest> requests;
};

LocalHttpServer::LocalHttpServer(Handler handler, const std::string& certificatePath,
                                 const std::string& keyPath)
    : impl_(std::make_unique<Impl>()) {
  if (certificatePath.empty()) {
    impl_->server = std::make_unique<httplib::Server>();
  } else {
    impl_->server = std::make_unique<httplib::SSLServer>(certificatePath.c_str(), keyPath.c_str());
  }
  // Headers and body go out as separate writes: without this each answer on a kept-alive
  // connection waits for the client's delayed acknowledgement.
  impl_->server->set_tcp_nodelay(true);
  // Each of the client's network managers keeps its connection alive and so holds a worker.
  impl_->server->new_task_queue = [] { return new httplib::ThreadPool(48); };
  // The workers use this raw pointer; it stays valid because the destructor joins the thread
  // before impl_ is released.
  Impl* impl = impl_.get();
  auto route = [impl, handler](const httplib::Request& request, httplib::Response& response) {
    RecordedRequest recorded;
    recorded.method = request.method;
    recorded.path = request.path;
    recorded.body = request.body;
    for (const auto& [name, value] : request.headers) {
      std::string lower = name;
      std::transform(lower.begin(), lower.end(), lower.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
      // When a header name repeats, the last value visited replaces the earlier ones.
      recorded.headers[lower] = value;
    }
    {
      std::lock_guard<std::mutex> lock(impl->mutex);
      impl->requests.push_back(recorded);
    }
    // Runs without the lock, since a handler may block for long while other requests arrive and
    // the test reads the list.
    const Reply reply = handler(recorded);
    response.status = reply.status;
    for (const auto& [name, value] : reply.headers) {
      response.set_header(name, value);
    }
    if (reply.contentType.empty()) {
      response.body = reply.body;
    } else {
      response.set_content(reply.body, reply.contentType.c_str());
    }
  };
  impl_->server->Get(R"(.*)", route);
  impl_->server->Put(R"(.*)", route);
  impl_->server->Post(R"(.*)", route);
  impl_->server->Delete(R"(.*)", route);
  impl_->server->Patch(R"(.*)", route);
  port_ = impl_->server->bind_to_any_port("127.0.0.1");
  impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
  while (!impl_->server->is_running()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

LocalHttpServer::~LocalHttpServer() {
  // stop() makes the listening call return; joining first would wait forever.
  impl_->server->stop();
  impl_->thread.join();
}

std::vector<RecordedRequest> LocalHttpServer::requests() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->requests;
}

int LocalHttpServer::count(const std::string& method, const std::string& pathPrefix) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return int(std::count_if(impl_->requests.begin(), impl_->requests.end(), [&](const RecordedRequest& r) {
    // Searching backwards from position 0 can match only at the start: "/a" matches "/a/b" but not
    // "/x/a".
    return r.method == method && r.path.rfind(pathPrefix, 0) == 0;
  }));
}

bool LocalHttpServer::writeSelfSignedCertificate(const std::string& dir, std::string* certificatePath,
                                                 std::string* keyPath) {
  *certificatePath = dir + "/cert.pem";
  *keyPath = dir + "/key.pem";
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" + *keyPath +
      "' -out '" + *certificatePath + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

}  // namespace velto::map::test

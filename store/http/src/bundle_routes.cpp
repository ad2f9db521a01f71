// Revision bundles in and out: streamed through an unnamed scratch file of the project's
// repository, never held in memory, each transfer charged the whole per-transfer limit against
// the shared staging budget while it runs.

#include "http_support.h"

#include <velto/store/revision_bundle.h>
#include <velto/store/zofta_sys.h>

#include <cerrno>
#include <memory>
#include <vector>

namespace velto::zofta::http::detail {
namespace {

constexpr const char* kBundleMediaType = "application/vnd.velto.revision-bundle-v2";
constexpr std::size_t kPiece = 65536;

Reply stagingBusy() {
  Reply reply = errorReply(503, "staging_busy", QStringLiteral("revision bundle staging capacity exhausted"));
  reply.retryAfterSeconds = 1;
  return reply;
}

Reply tooLarge() {
  return errorReply(413, "transfer_too_large", QStringLiteral("revision bundle exceeds transfer limit"));
}

struct BundleTarget {
  ProjectId project;
  std::string projectText;
  std::string branch;
};

BundleTarget bundleTarget(const Call& call) {
  BundleTarget target;
  target.projectText = pathParam(call, "id");
  const std::optional<ProjectId> project = ProjectId::parse(target.projectText);
  requireInput(project.has_value(), "project must be UUIDv7");
  target.project = *project;
  target.branch = pathParam(call, "branch");
  requireInput(ProjectService::validBranchName(target.branch), "invalid branch name");
  return target;
}

class BundleRoutes {
public:
  BundleRoutes(ProjectService& service, BundleLimits limits, std::shared_ptr<TransferStagingBudget> budget)
      : service_(service), limits_(limits), budget_(std::move(budget)) {}

  void download(Call& call) const {
    guarded(call.response, [&] { exportBundle(call); });
  }

  void upload(Call& call) const {
    bool bodyConsumed = false;
    try {
      importBundle(call, bodyConsumed);
    } catch (...) {
      const Reply reply = failureReply(std::current_exception());
      if (bodyConsumed) {
        send(call.response, reply);
      } else {
        sendAndClose(call.response, reply);
      }
    }
  }

private:
  void exportBundle(Call& call) const {
    const BundleTarget target = bundleTarget(call);
    for (const auto& [name, value] : call.request.params) {
      requireInput(name == "base", "unknown revision-bundle query parameter");
    }
    std::optional<RevisionId> base;
    if (const std::optional<std::string> text = queryValue(call.request, "base")) {
      base = RevisionId::parse(*text);
      requireInput(base.has_value(), "base must be a revision UUIDv7");
    }
    std::optional<TransferStagingBudget::Reservation> reservation =
        budget_->tryReserve(limits_.maxBundleBytes);
    if (!reservation) {
      send(call.response, stagingBusy());
      return;
    }
    auto held = std::make_shared<TransferStagingBudget::Reservation>(std::move(*reservation));
    auto file = std::make_shared<ScratchFile>();
    service_.withRepository(target.projectText, [&](Repository& repository) {
      *file = repository.createScratchFile();
      if (base) {
        repository.exportIncrementalRevisionBundle(target.project, target.branch, *base, file->fd(), limits_);
      } else {
        repository.exportRevisionBundle(target.project, target.branch, file->fd(), limits_);
      }
    });
    sys::Stat stat;
    if (sys::fstat(file->fd(), &stat) != 0) {
      throwSystemError("stat exported bundle");
    }
    const auto size = static_cast<std::uint64_t>(stat.st_size);
    if (limits_.maxBundleBytes != 0 && size > limits_.maxBundleBytes) {
      send(call.response, tooLarge());
      return;
    }
    call.response.status = 200;
    if (size == 0) {
      return;
    }
    // The provider owns the file and the reservation until the server drops it.
    call.response.set_content_provider(
        static_cast<std::size_t>(size), kBundleMediaType,
        [file, held](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          std::vector<char> buffer(std::min(length, kPiece));
          const std::int64_t read =
              sys::pread(file->fd(), buffer.data(), buffer.size(), static_cast<std::int64_t>(offset));
          if (read <= 0) {
            return false;
          }
          return sink.write(buffer.data(), static_cast<std::size_t>(read));
        });
  }

  void importBundle(Call& call, bool& bodyConsumed) const {
    const BundleTarget target = bundleTarget(call);
    requireInput(call.request.params.empty() && call.request.target.find('?') == std::string::npos,
                 "revision-bundle upload does not accept query parameters");
    const std::optional<std::uint64_t> declared = declaredLength(call.request);
    if (declared && limits_.maxBundleBytes != 0 && *declared > limits_.maxBundleBytes) {
      sendAndClose(call.response, tooLarge());
      return;
    }
    const ProjectService::Operation operation = service_.reserveOperation(target.projectText);
    std::optional<TransferStagingBudget::Reservation> reservation =
        budget_->tryReserve(limits_.maxBundleBytes);
    if (!reservation) {
      sendAndClose(call.response, stagingBusy());
      return;
    }
    const ScratchFile file = service_.createScratchFile(target.projectText);
    std::uint64_t total = 0;
    bool oversize = false;
    int writeError = 0;
    const bool chunked = call.request.has_header("Transfer-Encoding");
    bool complete = true;
    if (chunked || (declared && *declared > 0)) {
      complete = (*call.reader)([&](const char* data, std::size_t size) {
        if (limits_.maxBundleBytes != 0 && size > limits_.maxBundleBytes - total) {
          oversize = true;
          return false;
        }
        std::size_t written = 0;
        while (written < size) {
          const std::int64_t n = sys::pwrite(file.fd(), data + written, size - written,
                                             static_cast<std::int64_t>(total + written));
          if (n < 0 && errno == EINTR) {
            continue;
          }
          if (n <= 0) {
            writeError = n == 0 ? EIO : errno;
            return false;
          }
          written += static_cast<std::size_t>(n);
        }
        total += size;
        return true;
      });
    }
    if (oversize) {
      sendAndClose(call.response, tooLarge());
      return;
    }
    if (writeError != 0) {
      errno = writeError;
      throwSystemError("spool revision bundle");
    }
    if (!complete) {
      // The server's own read set the status; the error handler writes the envelope.
      call.response.set_header("Connection", "close");
      return;
    }
    bodyConsumed = true;
    requireInput(total != 0, "empty revision bundle");
    const BundleImportResult result = service_.withRepository(operation, [&](Repository& repository) {
      return repository.importRevisionBundle(target.project, file.fd(), target.branch, limits_, nullptr);
    });
    Reply reply = okReply({{QStringLiteral("status"), qtext(bundleImportStatusName(result.status))},
                           {QStringLiteral("head"), qtext(result.head.toString())},
                           {QStringLiteral("objectsImported"), static_cast<double>(result.objectsImported)}},
                          result.status == BundleImportStatus::created ? 201 : 200);
    send(call.response, reply);
  }

  ProjectService& service_;
  BundleLimits limits_;
  std::shared_ptr<TransferStagingBudget> budget_;
};

}  // namespace

void addBundleRoutes(RouteList& routes, ProjectService& service, BundleLimits limits,
                     std::shared_ptr<TransferStagingBudget> budget) {
  auto bundles = std::make_shared<const BundleRoutes>(service, limits, std::move(budget));
  routes.push_back({"GET", "/zofta/v1/projects/:id/branches/:branch/bundle", 0,
                    [bundles](Call& call) { bundles->download(call); }});
  routes.push_back({"POST", "/zofta/v1/projects/:id/branches/:branch/bundle", 0,
                    [bundles](Call& call) { bundles->upload(call); }, true});
}

}  // namespace velto::zofta::http::detail

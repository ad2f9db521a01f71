#pragma once

// The database HTTP API under "/zofta/v1", installed on one server for one project service.

#include <velto/store/bundle_limits.h>
#include <velto/store/http/transfer_staging_budget.h>
#include <velto/store/project_service.h>
#include <velto/store/working_copy.h>

#include <QJsonObject>

#include <httplib.h>

#include <memory>

namespace velto::zofta::http {

// Sets the server's time-outs and payload maximum, its pre-request, error and exception
// handlers, and registers every route. Binds nothing and starts no thread; `service` must
// outlive the server. Without a budget, one of 4 × `maxBundleBytes` is made. Throws
// `std::invalid_argument` "HTTP transfer limit must be finite and fit the staging budget" when
// `maxBundleBytes` is 0 or does not fit the budget; the server is then unchanged.
//
// On a `velto::zofta::http::Server` a reply sent with "Connection: close" ends the connection;
// on a plain `httplib::Server` the library may keep it open.
void registerRoutes(httplib::Server& server, ProjectService& service, BundleLimits limits,
                    std::shared_ptr<TransferStagingBudget> stagingBudget);

// The history action object of one saved edit action: its id, and the operation, label and edit
// count read from its frame when the frame is a valid edit transaction of that id; with
// `withFrame` also the frame itself in base64 ("frameBase64").
QJsonObject historyActionJson(const WorkingCopyEvent& event, bool withFrame);

// The name a reply gives what stopped a service (`ProjectService::stopCause`): "disk_full",
// "read_only_storage" (EROFS, EACCES), "too_many_open_files", or "io" for any other or no known
// error.
const char* stopCauseName(int systemError);

}  // namespace velto::zofta::http

#pragma once

// The draft routes: the working-copy object, and the route bodies that live in their own files.

#include "http_support.h"

#include <velto/store/working_copy.h>

namespace velto::zofta::http::detail {

// The draft as clients see it; `detailed` adds its saved "changes" and journal "events". The
// fencing token is never shown.
QJsonObject workingCopyJson(const WorkingCopyInfo& draft, bool detailed);

void saveEvents(ProjectService& service, Call& call);
void commitDraft(ProjectService& service, Call& call);
void localCommitStatus(ProjectService& service, Call& call);

// Drafts, leases, saves, local commits and raw model commits.
void addWorkingCopyRoutes(RouteList& routes, ProjectService& service);

}  // namespace velto::zofta::http::detail

#pragma once

// The draft routes whose bodies live in files of their own (the working-copy object: payload_forms.h).

#include "http_support.h"
#include "payload_forms.h"

#include <velto/store/working_copy.h>

namespace velto::zofta::http::detail {

void saveEvents(ProjectService& service, Call& call);
void commitDraft(ProjectService& service, Call& call);
void localCommitStatus(ProjectService& service, Call& call);

// Drafts, leases, saves, local commits and raw model commits.
void addWorkingCopyRoutes(RouteList& routes, ProjectService& service);

}  // namespace velto::zofta::http::detail

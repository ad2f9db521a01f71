#pragma once

// The private folders in which the reader opens a copy of a project with its journal or log. Each
// is named after the process that made it, so that the folders a killed or crashed read left are
// told from those of a read still running and removed at the next start.

#include <QString>

namespace velto::epanet_js {

// The QTemporaryDir template of a folder of this process under `temporaryFolder`.
QString epanetJsPrivateFolderTemplate(const QString& temporaryFolder);

// Removes the folders under `temporaryFolder` that a read of a process no longer running left: only
// folders of the reader's naming, owned by this user, with the files in them; returns how many.
int removeEpanetJsLeftoverFolders(const QString& temporaryFolder);

}  // namespace velto::epanet_js

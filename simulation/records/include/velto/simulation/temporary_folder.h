#pragma once

// The folder every private copy and run file is made under: TMPDIR when it is set and not empty,
// else /tmp, taken as the user gave it. A name that is no folder is refused with that name rather
// than read as another (an empty path would put the files at the root).

#include <QString>

namespace velto::simulation {

struct TemporaryFolder {
  QString path;     // as named, never resolved to another
  QString refusal;  // empty when it is a folder; else why it cannot be used, naming it
};

TemporaryFolder temporaryFolder();

}  // namespace velto::simulation

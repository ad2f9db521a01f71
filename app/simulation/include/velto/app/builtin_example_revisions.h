#pragma once

// The example networks compiled into the program: read-only EPANET input files that the Projects
// page lists and opens through the network import by resource path and file name.

#include <QList>
#include <QString>

namespace velto::app {

struct BuiltinExampleRevision {
  QString title;         // display title; base of a preview project's labels
  QString fileName;      // the name the import takes the bytes under
  QString resourcePath;  // unique; the key list rows find their example by
  QString description;
};

// Built once, on the first call (concurrent first calls wait for it); lives until exit.
const QList<BuiltinExampleRevision>& builtinExampleRevisions();

}  // namespace velto::app

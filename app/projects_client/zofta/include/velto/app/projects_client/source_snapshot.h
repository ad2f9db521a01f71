#pragma once

// One database's validated catalogue as the catalogue reader hands it to the Projects page:
// plain values, copied freely, referring to nothing outside.

#include <QList>
#include <QString>
#include <QStringList>

namespace velto::app {

struct SourceBranch {
  QString name;
  QString id;
  QString headRevisionId;  // empty for a branch without commits
  QString headRecordHash;  // empty exactly when headRevisionId is
  QString originBranchId;  // empty when none; never the branch's own id
  QString forkRevisionId;  // set only together with originBranchId
  QString description;     // at most 512 UTF-8 bytes
  QStringList tags;        // 0 to 12 distinct, non-empty, at most 32 UTF-8 bytes each

  friend bool operator==(const SourceBranch&, const SourceBranch&) = default;
};

struct SourceRevision {
  QString id;
  QStringList parents;  // 0 to 2 distinct ids; empty for a root
  QString recordHash;
  QStringList parentRecordHashes;  // one per parent, in the same order
  QString message;
  QString originalMessage;  // empty when the database does not send it

  friend bool operator==(const SourceRevision&, const SourceRevision&) = default;
};

struct SourceProject {
  QString id;
  QString name;
  QList<SourceBranch> branches;     // as the first revision-graph page listed them
  QList<SourceRevision> revisions;  // in the order the pages delivered them
  bool graphComplete = false;

  friend bool operator==(const SourceProject&, const SourceProject&) = default;
};

struct SourceSnapshot {
  QString repositoryId;
  QList<SourceProject> projects;  // in the order of the database's project list

  friend bool operator==(const SourceSnapshot&, const SourceSnapshot&) = default;
};

}  // namespace velto::app

#pragma once

// A large catalogue for the Projects benchmarks: `projects` projects of `branches` branches, each
// branch a chain of revisions/branches revisions forked from the project's first revision.

#include <velto/app/projects_client/source_snapshot.h>

#include <QString>

namespace velto::bench {

// A UUIDv7-shaped id whose last 12 digits count n (the prefix tells the kinds apart).
inline QString fakeId(char kind, int n) {
  return QStringLiteral("01890a5d-ac96-774b-8cc%1-%2")
      .arg(QLatin1Char(kind))
      .arg(n, 12, 16, QLatin1Char('0'));
}

// Each branch holds a chain of 4 revisions forked from the first revision of the project.
inline velto::app::SourceSnapshot largeSnapshot(int projects, int branches, int revisions) {
  velto::app::SourceSnapshot snapshot;
  snapshot.repositoryId = fakeId('0', 1);
  int serial = 0;
  for (int p = 0; p < projects; ++p) {
    velto::app::SourceProject project;
    project.id = fakeId('1', p);
    project.name = QStringLiteral("Project %1").arg(p);
    project.graphComplete = true;
    const int perBranch = revisions / branches;
    QString root;
    for (int b = 0; b < branches; ++b) {
      QString parent = root;
      QString head;
      for (int r = 0; r < perBranch; ++r) {
        velto::app::SourceRevision revision;
        revision.id = fakeId('2', ++serial);
        if (!parent.isEmpty())
          revision.parents = {parent};
        revision.recordHash = QString(64, QLatin1Char('a' + (serial % 6)));
        revision.message = QStringLiteral("Change %1").arg(serial);
        parent = head = revision.id;
        if (root.isEmpty())
          root = revision.id;
        project.revisions.prepend(std::move(revision));
      }
      velto::app::SourceBranch branch;
      branch.id = fakeId('3', serial);
      branch.name = QStringLiteral("branch-%1").arg(b);
      branch.headRevisionId = head;
      branch.headRecordHash = QString(64, QLatin1Char('f'));
      branch.description = QStringLiteral("Branch %1 of project %2").arg(b).arg(p);
      branch.tags = {QStringLiteral("scenario")};
      project.branches.append(std::move(branch));
    }
    snapshot.projects.append(std::move(project));
  }
  return snapshot;
}

}  // namespace velto::bench

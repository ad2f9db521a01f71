#pragma once

// Catalogue documents as a database serves them, built from snapshot records, and seeded random
// revision graphs (merges, forks, unborn branches) for the catalogue reader's tests.

#include <velto/app/projects_client/source_snapshot.h>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>

#include <random>

namespace velto::app::test {

// Canonical UUIDv7 texts and record hashes made from a number.
QString uuid(quint64 n);
QString recordHash(quint64 n);

QByteArray repositoryDocument(const QString& repositoryId);
QByteArray projectListDocument(const QList<SourceProject>& projects);
QJsonObject headJson(const SourceBranch& branch);
QJsonObject revisionJson(const SourceRevision& revision);
QByteArray pageDocument(const QList<SourceBranch>& heads, const QList<SourceRevision>& revisions,
                        bool complete, const QJsonValue& nextCursor);
QByteArray toBytes(const QJsonObject& object);

// The project's graph pages with the given page sizes (what is left goes on the last page).
QList<QByteArray> pagesOf(const SourceProject& project, const QList<int>& pageSizes);
// Random page sizes from 1 to 256 covering the project's revisions.
QList<int> randomSplit(std::mt19937& random, qsizetype revisions);

// A valid graph in page order: roots, chains, merges, a main branch, forks from revisions of
// main's ancestry at their own HEADs, and unborn branches with descriptions and tags.
SourceProject randomProject(std::mt19937& random, quint64 idBase, int revisions, int forks, int unborn);

// One chain of `revisions` commits with main at its end.
SourceProject chainProject(quint64 idBase, int revisions);

// The body of a model commit on a HEAD: one change made from `serial` (its own record UUID and
// payload), "edit <serial>" as the message.
QJsonObject modelCommitBody(int serial, const QString& expectedHead, const QJsonObject& author);

// Every revision reachable from `start` through parents, `start` included.
QSet<QString> ancestorsOf(const SourceProject& project, const QString& start);

}  // namespace velto::app::test

/*
 * Builds source projects in memory and turns them, or parts of them, into compact JSON documents.
 * randomProject and chainProject fill a SourceProject with revisions and branches. pagesOf then
 * cuts its revisions into pages, often with sizes from randomSplit, and each page goes through
 * headJson, revisionJson and toBytes. Ids and hashes come from plain numbers and randomness only
 * from the caller's generator, so the order of draws is part of the result: adding or moving one
 * changes the graph a seed gives.
 */
#include "catalogue_fixture.h"

#include <velto/app/projects_client/zofta_identity.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace velto::app::test {

// Pads n to 16 hex digits and spreads the last 15 over the groups, so n = 1 gives
// 0190a5b2-7c3d-7000-8000-000000001abc. The top digit is dropped, so ids are distinct, and sort as
// text in the order of n, only below 2^60.
QString uuid(quint64 n) {
  const QString tail = QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0'));
  return QStringLiteral("0190a5b2-7c3d-7%1-8%2-%3")
      .arg(tail.mid(1, 3), tail.mid(4, 3), tail.mid(7, 9) + "abc");
}

// Sixteen padded hex digits four times over make 64 characters, distinct for each n.
QString recordHash(quint64 n) {
  return QStringLiteral("%1").arg(n, 16, 16, QLatin1Char('0')).repeated(4);
}

QByteArray toBytes(const QJsonObject& object) {
  return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The fingerprint is asked of the client library, not written out here, so the document follows it
// when it changes.
QByteArray repositoryDocument(const QString& repositoryId) {
  return toBytes(
      {{"modelCodecFingerprint", ModelCodecCompatibility::fingerprint()}, {"repositoryId", repositoryId}});
}

QByteArray projectListDocument(const QList<SourceProject>& projects) {
  QJsonArray list;
  for (const SourceProject& project : projects) {
    list.append(QJsonObject{{"id", project.id}, {"name", project.name}});
  }
  return toBytes({{"projects", list}});
}

namespace {

QJsonValue textOrNull(const QString& text) {
  return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

}  // namespace

// A branch without commits gets null for its revision and hash, while an empty description stays
// an empty string and empty tags an empty array.
QJsonObject headJson(const SourceBranch& branch) {
  return {{"branch", branch.name},
          {"branchId", branch.id},
          {"revision", textOrNull(branch.headRevisionId)},
          {"recordHash", textOrNull(branch.headRecordHash)},
          {"originBranchId", textOrNull(branch.originBranchId)},
          {"forkRevisionId", textOrNull(branch.forkRevisionId)},
          {"description", branch.description},
          {"tags", QJsonArray::fromStringList(branch.tags)}};
}

QJsonObject revisionJson(const SourceRevision& revision) {
  QJsonObject object{{"id", revision.id},
                     {"recordHash", revision.recordHash},
                     {"parents", QJsonArray::fromStringList(revision.parents)},
                     {"parentRecordHashes", QJsonArray::fromStringList(revision.parentRecordHashes)},
                     {"message", revision.message},
                     {"author", "Engineer"}};
  // Left out when empty, unlike the head fields, which are sent as null.
  if (!revision.originalMessage.isEmpty()) {
    object.insert("originalMessage", revision.originalMessage);
  }
  return object;
}

QByteArray pageDocument(const QList<SourceBranch>& heads, const QList<SourceRevision>& revisions,
                        bool complete, const QJsonValue& nextCursor) {
  QJsonArray headList;
  for (const SourceBranch& head : heads) {
    headList.append(headJson(head));
  }
  QJsonArray revisionList;
  for (const SourceRevision& revision : revisions) {
    revisionList.append(revisionJson(revision));
  }
  return toBytes(
      {{"heads", headList}, {"revisions", revisionList}, {"complete", complete}, {"nextCursor", nextCursor}});
}

// Each page repeats all the heads; only the revisions are split. The last size is ignored: 5
// revisions with sizes 2, 2, 9 give pages of 2, 2 and 1, with cursors "c/0+", "c/1+" and null. The
// sizes before the last must not add up to more than the revisions, and an empty size list gives
// no pages.
QList<QByteArray> pagesOf(const SourceProject& project, const QList<int>& pageSizes) {
  QList<QByteArray> pages;
  qsizetype offset = 0;
  for (qsizetype page = 0; page < pageSizes.size(); ++page) {
    const bool last = page + 1 == pageSizes.size();
    const qsizetype count = last ? project.revisions.size() - offset : pageSizes[page];
    const QJsonValue cursor =
        last ? QJsonValue(QJsonValue::Null) : QJsonValue(QStringLiteral("c/%1+").arg(page));
    pages.append(pageDocument(project.branches, project.revisions.mid(offset, count), last, cursor));
    offset += count;
  }
  return pages;
}

QList<int> randomSplit(std::mt19937& random, qsizetype revisions) {
  QList<int> sizes;
  qsizetype left = revisions;
  std::uniform_int_distribution<int> size(1, 256);
  // Above 256 a split is forced, so the remainder always fits one page; below that, one chance in
  // three splits further. With 300 revisions, a draw of 200 leaves 100, which may end the loop as
  // 200, 100. No revisions gives a single 0.
  while (left > 256 || (left > 0 && random() % 3 == 0)) {
    const int next = std::min<qsizetype>(size(random), left);
    sizes.append(next);
    left -= next;
  }
  sizes.append(static_cast<int>(left));  // the last page, possibly empty
  return sizes;
}

QSet<QString> ancestorsOf(const SourceProject& project, const QString& start) {
  QHash<QString, QStringList> parents;
  for (const SourceRevision& revision : project.revisions) {
    parents.insert(revision.id, revision.parents);
  }
  // The seen set visits a revision once even when merges reach it by several paths, and the
  // explicit stack keeps long chains from recursing deeply. A start that is not in the project
  // returns just itself.
  QSet<QString> seen;
  QStringList stack{start};
  while (!stack.isEmpty()) {
    const QString current = stack.takeLast();
    if (!seen.contains(current)) {
      seen.insert(current);
      stack.append(parents.value(current));
    }
  }
  return seen;
}

// Numbers above idBase are shared out: revisions from 1, main at 0x100000, forks from 0x100001,
// unborn branches from 0x200000. Revisions and forks must each stay below 0x100000, and projects
// used together need bases far enough apart, or ids collide.
SourceProject randomProject(std::mt19937& random, quint64 idBase, int revisions, int forks, int unborn) {
  SourceProject project;
  project.id = uuid(idBase);
  project.name = QStringLiteral("Project %1").arg(idBase);
  for (int i = 0; i < revisions; ++i) {
    SourceRevision revision;
    revision.id = uuid(idBase + 1 + i);
    revision.recordHash = recordHash(idBase + 1 + i);
    revision.message = QStringLiteral("edit %1").arg(i);
    if (i % 5 == 0) {
      revision.originalMessage = QStringLiteral("first words %1").arg(i);
    }
    // 0 makes a new root, 1 to 7 one parent, 8 and 9 a merge. Parents are picked among earlier
    // revisions, so the graph has no cycles and parents come before children.
    const unsigned shape = random() % 10;
    if (i > 0 && shape != 0) {
      const int first = static_cast<int>(random() % i);
      revision.parents.append(project.revisions[first].id);
      revision.parentRecordHashes.append(project.revisions[first].recordHash);
      const int second = static_cast<int>(random() % i);
      // Picking the same revision twice leaves one parent, not a duplicate; so revision 1, with
      // only revision 0 to pick, is never a merge.
      if (shape >= 8 && second != first) {
        revision.parents.append(project.revisions[second].id);
        revision.parentRecordHashes.append(project.revisions[second].recordHash);
      }
    }
    project.revisions.append(revision);
  }
  SourceBranch main;
  main.name = QStringLiteral("main");
  main.id = uuid(idBase + 0x100000);
  if (!project.revisions.isEmpty()) {
    main.headRevisionId = project.revisions.last().id;
    main.headRecordHash = project.revisions.last().recordHash;
  }
  project.branches.append(main);
  // Without revisions there is nothing to fork from, and the modulo below would divide by zero.
  for (int f = 0; f < forks && !project.revisions.isEmpty(); ++f) {
    const SourceRevision& head = project.revisions[random() % project.revisions.size()];
    QList<QString> ancestry = ancestorsOf(project, head.id).values();
    std::sort(ancestry.begin(), ancestry.end());  // QSet's order changes with the hash seed
    SourceBranch fork;
    fork.name = QStringLiteral("fork %1").arg(f);
    fork.id = uuid(idBase + 0x100001 + f);
    fork.headRevisionId = head.id;
    fork.headRecordHash = head.recordHash;
    fork.originBranchId = main.id;
    // The ancestry includes the head itself, so it is never empty and the fork point may equal the
    // head.
    fork.forkRevisionId = ancestry[random() % ancestry.size()];
    project.branches.append(fork);
  }
  for (int u = 0; u < unborn; ++u) {
    SourceBranch branch;
    branch.name = QStringLiteral("draft %1").arg(u);
    branch.id = uuid(idBase + 0x200000 + u);
    branch.description = QStringLiteral("Planned work é %1").arg(u);
    // Two tags differ only in case, so a reader that folds case would merge them.
    branch.tags = {QStringLiteral("plan"), QStringLiteral("Plan"), QStringLiteral("t%1").arg(u)};
    project.branches.append(branch);
  }
  project.graphComplete = true;
  return project;
}

SourceProject chainProject(quint64 idBase, int revisions) {
  SourceProject project;
  project.id = uuid(idBase);
  project.name = QStringLiteral("Chain %1").arg(idBase);
  for (int i = 0; i < revisions; ++i) {
    SourceRevision revision;
    revision.id = uuid(idBase + 1 + i);
    revision.recordHash = recordHash(idBase + 1 + i);
    revision.message = QStringLiteral("m");
    if (i > 0) {
      revision.parents = {project.revisions.last().id};
      revision.parentRecordHashes = {project.revisions.last().recordHash};
    }
    project.revisions.append(revision);
  }
  // Filled by position, so it depends on the field order of SourceBranch. Main's number leaves
  // room for 0xefffff revisions before ids collide.
  SourceBranch main{QStringLiteral("main"), uuid(idBase + 0xf00000), {}, {}, {}, {}, {}, {}};
  if (revisions > 0) {
    main.headRevisionId = project.revisions.last().id;
    main.headRecordHash = project.revisions.last().recordHash;
  }
  project.branches = {main};
  project.graphComplete = true;
  return project;
}

QJsonObject modelCommitBody(int serial, const QString& expectedHead, const QJsonObject& author) {
  QByteArray key(16, '\0');
  // The two bytes keep ids distinct for serials from 0 to 51199: 401 gives 2 and 3, so
  // 02000000-0000-0000-0000-000000000003.
  key[0] = char(1 + serial % 200);
  key[15] = char(serial / 200 + 1);
  // Each position counts the dashes already inserted, so the order of the inserts matters.
  const QString id =
      QString::fromLatin1(key.toHex()).insert(8, '-').insert(13, '-').insert(18, '-').insert(23, '-');
  const QJsonObject change{{"uuid", id},
                           {"kind", 3},
                           {"references", QJsonArray()},
                           {"payloadBase64", QString::fromLatin1(QByteArray::number(serial).toBase64())}};
  return {{"expectedHead", expectedHead},
          {"changes", QJsonArray{change}},
          {"author", author},
          {"message", QStringLiteral("edit %1").arg(serial)}};
}

}  // namespace velto::app::test

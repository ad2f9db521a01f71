// Seeded random revision graphs (merges, forks, unborn branches) served in random page splits:
// every one is accepted whole, and each single structural fault is refused.

#include <velto/app/projects_client/project_source_reader.h>

#include "catalogue_fixture.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velto::app {
namespace {

using test::uuid;

int rounds(int base) {
  const char* multiplier = std::getenv("VELTO_TEST_ROUNDS");
  return base * std::max(1, multiplier ? std::atoi(multiplier) : 1);
}

// Feeds the documents of a whole load straight to the document step; the first refusal's
// message, or an empty text when every document was accepted.
QString readDocuments(const QList<SourceProject>& projects, const std::vector<QList<int>>& splits,
                      QList<SourceProject>* read = nullptr) {
  ProjectSourceReader reader;
  QList<QByteArray> documents{test::repositoryDocument(uuid(7)), test::projectListDocument(projects)};
  for (qsizetype i = 0; i < projects.size(); ++i) {
    documents += test::pagesOf(projects[i], splits[i]);
  }
  for (const QByteArray& document : documents) {
    QString message;
    if (!reader.processRestDocument(document, &message)) {
      return message;
    }
  }
  if (read) {
    *read = reader.readProjects();
  }
  return {};
}

enum class Fault { Cycle, MissingParent, MisHashedParent, ForkOutsideAncestry, RepeatedBranchName };

// Applies the fault to the project; false when this graph has no place for it.
bool inject(Fault fault, SourceProject& project, std::mt19937& random) {
  QList<SourceRevision>& revisions = project.revisions;
  switch (fault) {
    case Fault::Cycle: {
      // A child becomes a parent of one of its own ancestors that has room for one more.
      for (qsizetype child = revisions.size() - 1; child > 0; --child) {
        if (revisions[child].parents.isEmpty()) {
          continue;
        }
        const QString parentId = revisions[child].parents[0];
        for (SourceRevision& ancestor : revisions) {
          if (ancestor.id == parentId && ancestor.parents.size() < 2) {
            ancestor.parents.append(revisions[child].id);
            ancestor.parentRecordHashes.append(revisions[child].recordHash);
            return true;
          }
        }
      }
      return false;
    }
    case Fault::MissingParent:
    case Fault::MisHashedParent:
      for (qsizetype i = revisions.size() - 1; i >= 0; --i) {
        if (!revisions[i].parents.isEmpty()) {
          if (fault == Fault::MissingParent) {
            revisions[i].parents[0] = uuid(0xffffff);
          } else {
            revisions[i].parentRecordHashes[0] = test::recordHash(0xffffff);
          }
          return true;
        }
      }
      return false;
    case Fault::ForkOutsideAncestry:
      for (SourceBranch& branch : project.branches) {
        if (branch.forkRevisionId.isEmpty()) {
          continue;
        }
        const QSet<QString> ancestry = test::ancestorsOf(project, branch.headRevisionId);
        for (qsizetype k = 0; k < revisions.size(); ++k) {
          const SourceRevision& outside = revisions[(k + random()) % revisions.size()];
          if (!ancestry.contains(outside.id)) {
            branch.forkRevisionId = outside.id;
            return true;
          }
        }
      }
      return false;
    case Fault::RepeatedBranchName:
      if (project.branches.size() < 2) {
        return false;
      }
      project.branches.last().name = project.branches.first().name;
      return true;
  }
  return false;
}

TEST(CatalogueGraphPropertyTest, RandomGraphsInRandomPagesAreAcceptedWhole) {
  for (int round = 0; round < rounds(30); ++round) {
    std::mt19937 random(1000 + round);
    SCOPED_TRACE(round);
    QList<SourceProject> projects;
    std::vector<QList<int>> splits;
    const int count = 1 + int(random() % 3);
    for (int p = 0; p < count; ++p) {
      const int revisions = int(random() % 700);
      const int forks = int(random() % 6);
      const int unborn = int(random() % 3);
      projects.append(test::randomProject(random, 0x1000000ull * (p + 1), revisions, forks, unborn));
      splits.push_back(test::randomSplit(random, revisions));
    }
    QList<SourceProject> read;
    ASSERT_EQ(readDocuments(projects, splits, &read), QString());
    EXPECT_EQ(read, projects);
  }
}

TEST(CatalogueGraphPropertyTest, EachSingleStructuralFaultIsRefused) {
  const Fault faults[] = {Fault::Cycle, Fault::MissingParent, Fault::MisHashedParent,
                          Fault::ForkOutsideAncestry, Fault::RepeatedBranchName};
  int injected[5] = {};
  for (int round = 0; round < rounds(30); ++round) {
    for (int f = 0; f < 5; ++f) {
      std::mt19937 random(5000 + round * 7 + f);
      SourceProject project = test::randomProject(random, 0x1000000, 20 + int(random() % 400), 3, 1);
      if (!inject(faults[f], project, random)) {
        continue;
      }
      ++injected[f];
      SCOPED_TRACE(testing::Message() << "round " << round << " fault " << f);
      EXPECT_FALSE(validateCompleteGraph(project));
      EXPECT_EQ(readDocuments({project}, {test::randomSplit(random, project.revisions.size())}),
                "ZOFTA returned an incomplete revision graph.");
    }
  }
  for (int f = 0; f < 5; ++f) {
    EXPECT_GT(injected[f], 10) << "fault " << f << " was rarely possible";
  }
}

}  // namespace
}  // namespace velto::app

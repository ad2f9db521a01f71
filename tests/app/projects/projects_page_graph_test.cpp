// The Projects page's revision graph over a catalogue built through a database's own routes on
// an embedded host on 127.0.0.1: whole tree, HEADs only, picks and a reload after a commit.

#include <velto/app/projects/project_revision_graph.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/config/gui_language.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "disk_gui_store.h"
#include "page_fixture.h"
#include "scoped_env.h"
#include "scripted_http_server.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace velto::app {
namespace {

const QJsonObject kGraphAuthor{{"id", "0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"}, {"name", "Engineer"}};

// The database's heads of a project: branch name -> (branch id, revision id).
QHash<QString, QPair<QString, QString>> headsOf(const QString& base, const QString& project) {
  QHash<QString, QPair<QString, QString>> heads;
  const QJsonObject graph = test::call(base, "GET", "/projects/" + project + "/revision-graph?limit=1000");
  for (const QJsonValue& value : graph.value("heads").toArray()) {
    const QJsonObject head = value.toObject();
    heads.insert(head.value("branch").toString(),
                 {head.value("branchId").toString(), head.value("revision").toString()});
  }
  return heads;
}

QString commitOn(const QString& base, const QString& project, const QString& branch, int serial) {
  QByteArray key(16, '\0');
  key[0] = char(1 + serial % 200);
  key[15] = char(serial / 200 + 1);
  const QString uuid =
      QString::fromLatin1(key.toHex()).insert(8, '-').insert(13, '-').insert(18, '-').insert(23, '-');
  const QJsonObject change{{"uuid", uuid},
                           {"kind", 3},
                           {"references", QJsonArray()},
                           {"payloadBase64", QString::fromLatin1(QByteArray::number(serial).toBase64())}};
  return test::call(base, "POST", "/projects/" + project + "/branches/" + branch + "/model-commits",
                    {{"expectedHead", headsOf(base, project).value(branch).second},
                     {"changes", QJsonArray{change}},
                     {"author", kGraphAuthor},
                     {"message", QStringLiteral("edit %1").arg(serial)}})
      .value("id")
      .toString();
}

void forkFrom(const QString& base, const QString& project, const QString& name, const QString& from) {
  test::call(base, "POST", "/projects/" + project + "/branches",
             {{"name", name}, {"fromBranchId", headsOf(base, project).value(from).first}});
}

void mergeInto(const QString& base, const QString& project, const QString& target, const QString& source) {
  const auto heads = headsOf(base, project);
  test::call(base, "POST", "/projects/" + project + "/merges",
             {{"target", target},
              {"source", source},
              {"expectedTargetHead", heads.value(target).second},
              {"expectedSourceHead", heads.value(source).second},
              {"author", kGraphAuthor}});
}

const ProjectGraphNode* shownNode(const ProjectRevisionGraph& graph, const QString& id) {
  for (const ProjectGraphNode& node : graph.displayNodes()) {
    if (node.id == id)
      return &node;
  }
  return nullptr;
}

// Clicks the middle of a shown card after bringing it into view.
void clickCard(ProjectRevisionGraph& graph, const QString& id) {
  graph.ensureNodeVisible(id);
  const ProjectGraphNode* node = shownNode(graph, id);
  ASSERT_NE(node, nullptr) << id.toStdString();
  const QPointF point = graph.graphToViewport(graph.nodeRect(*node).center());
  QTest::mouseClick(&graph, Qt::LeftButton, {}, point.toPoint());
}

TEST(ProjectsPageGraph, ACatalogueBuiltOverHttpShowsWholeOrByHeadsSelectsOnClickAndFollowsACommit) {
  QTemporaryDir data;
  velto::test::ScopedEnv home("XDG_DATA_HOME", data.path().toStdString());
  test::DiskGuiStore disk;
  QString repositoryId;
  QString error;
  const QString url =
      map_server::embeddedZoftaEndpoint(data.path() + "/office", false, &repositoryId, &error);
  ASSERT_FALSE(url.isEmpty()) << error.toStdString();

  // main with a long run, a feature merged back, and a hotfix forked off the merged line.
  const QString zone = test::call(url, "POST", "/projects",
                                  {{"name", "Zone A"}, {"author", kGraphAuthor}, {"message", "first"}})
                           .value("id")
                           .toString();
  ASSERT_FALSE(zone.isEmpty());
  int serial = 1;
  for (int i = 0; i < 6; ++i)
    commitOn(url, zone, "main", serial++);
  forkFrom(url, zone, "feature", "main");
  for (int i = 0; i < 5; ++i) {
    commitOn(url, zone, "feature", serial++);
    commitOn(url, zone, "main", serial++);
  }
  mergeInto(url, zone, "main", "feature");
  for (int i = 0; i < 8; ++i)
    commitOn(url, zone, "main", serial++);
  forkFrom(url, zone, "hotfix", "main");
  for (int i = 0; i < 3; ++i)
    commitOn(url, zone, "hotfix", serial++);
  for (int i = 0; i < 4; ++i)
    commitOn(url, zone, "main", serial++);
  const int revisions = test::call(url, "GET", "/projects/" + zone + "/revision-graph?limit=1000")
                            .value("revisions")
                            .toArray()
                            .size();
  ASSERT_EQ(revisions, 1 + 6 + 10 + 1 + 8 + 3 + 4);

  ProjectServerProfile profile;
  profile.repositoryId = repositoryId;
  profile.name = "Office";
  profile.endpoint = url;
  profile.authMode = "None";
  QList<ProjectServerProfile> stored{profile};
  ASSERT_TRUE(saveProjectServerProfiles(stored));
  ProjectsWidget page;
  page.resize(1400, 900);
  page.show();
  const QString projectKey = repositoryId + "|" + zone;
  ASSERT_TRUE(test::spinUntil([&] {
    int count = 0;
    for (const auto& target : page.revisionNodes())
      count += target.first == projectKey ? 1 : 0;
    return count == revisions;
  }));
  page.select(ProjectsWidget::Project, projectKey);
  ProjectRevisionGraph& graph = *page.revisionGraph();
  const ProjectPreviewData* project = page.currentProject();
  ASSERT_NE(project, nullptr);
  ASSERT_EQ(project->branches.size(), 3);

  graph.setShowFullTree(true);
  for (auto it = page.revisionNodes().cbegin(); it != page.revisionNodes().cend(); ++it)
    EXPECT_NE(shownNode(graph, it.key()), nullptr) << it.key().toStdString();
  for (const ProjectPreviewBranch& branch : project->branches)
    EXPECT_NE(shownNode(graph, "group:branch:" + branch.key), nullptr) << branch.name.toStdString();
  EXPECT_EQ(graph.omissionCount(), 0);

  // HEADs only: HEAD cards and their revisions stay, the fork and merge points too, and the
  // folded runs account for every revision left out.
  graph.setShowFullTree(false);
  int shownRevisions = 0;
  for (const ProjectGraphNode& node : graph.displayNodes()) {
    if (page.revisionNodes().value(node.id).first == projectKey)
      ++shownRevisions;
  }
  // Each card's count is its run of hidden revisions up to the shown ones, and the runs
  // together cover exactly the revisions left out.
  QHash<QString, QStringList> parents;
  for (const ProjectPreviewRevision& revision : project->revisions)
    parents.insert(revision.id, revision.parents);
  QSet<QString> covered;
  for (const ProjectGraphOmission& omission : graph.omissions()) {
    QSet<QString> run;
    QStringList stack{omission.hiddenId.mid(projectKey.size() + 1)};
    while (!stack.isEmpty()) {
      const QString id = stack.takeLast();
      if (run.contains(id) || shownNode(graph, projectKey + "|" + id))
        continue;
      run.insert(id);
      stack.append(parents.value(id));
    }
    EXPECT_EQ(omission.hiddenCount, run.size()) << omission.hiddenId.toStdString();
    covered.unite(run);
  }
  const int hidden = int(covered.size());
  EXPECT_GT(graph.omissionCount(), 0);
  EXPECT_LT(shownRevisions, revisions);
  EXPECT_EQ(shownRevisions + hidden, revisions);
  const auto heads = headsOf(url, zone);
  for (const ProjectPreviewBranch& branch : project->branches) {
    EXPECT_NE(shownNode(graph, "group:branch:" + branch.key), nullptr) << branch.name.toStdString();
    EXPECT_NE(shownNode(graph, projectKey + "|" + branch.headRevisionId), nullptr)
        << branch.name.toStdString();
  }

  // Screens of the real page for a person to look at, kept in VELTO_TEST_ARTEFACTS (or a
  // scratch folder): each shows cards, not one flat colour.
  const QString folder = qEnvironmentVariableIsSet("VELTO_TEST_ARTEFACTS")
                             ? qEnvironmentVariable("VELTO_TEST_ARTEFACTS")
                             : QDir::tempPath() + "/velto-projects-graph-screens";
  ASSERT_TRUE(QDir().mkpath(folder));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
  const auto shot = [&](const QString& name) {
    SCOPED_TRACE(name.toStdString());
    graph.fitGraph();
    QCoreApplication::processEvents();
    const QImage screen = page.grab().toImage();
    const QImage cards = graph.grab().toImage();
    ASSERT_FALSE(cards.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < cards.height(); y += 4) {
      for (int x = 0; x < cards.width(); x += 4)
        colours.insert(cards.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 8);
    EXPECT_TRUE(screen.save(folder + "/" + name + ".png"));
  };
  const bool topDown = graph.isTopDown();
  shot("graph-heads-only");
  graph.setShowFullTree(true);
  shot("graph-full-tree");
  graph.setTopDown(!topDown);
  shot(topDown ? "graph-bottom-up" : "graph-top-down");
  graph.setTopDown(topDown);
  graph.setShowFullTree(false);
  ASSERT_TRUE(velto::config::GuiLanguage::instance().activate("ar"));
  QCoreApplication::processEvents();
  EXPECT_EQ(page.layoutDirection(), Qt::RightToLeft);
  shot("graph-heads-only-arabic");
  velto::config::GuiLanguage::instance().restore();
  QCoreApplication::processEvents();

  // Picks select on the page.
  const ProjectPreviewBranch& hotfix =
      *std::find_if(project->branches.cbegin(), project->branches.cend(),
                    [](const ProjectPreviewBranch& branch) { return branch.name == "hotfix"; });
  const QString hotfixKey = hotfix.key;
  const QString hotfixHead = hotfix.headRevisionId;
  // A HEAD card selects the HEAD, with its Open, Import and Export; not the branch.
  clickCard(graph, "group:branch:" + hotfixKey);
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::Head);
  EXPECT_EQ(page.currentSelectionId(), hotfixKey);
  clickCard(graph, projectKey + "|" + hotfixHead);
  EXPECT_EQ(page.currentSelectionKind(), ProjectsWidget::Revision);
  EXPECT_EQ(page.currentSelectionId(), hotfixHead);
  EXPECT_EQ(graph.selectionId(), projectKey + "|" + hotfixHead);

  // A commit made over HTTP shows after the reload, as the new HEAD of its branch.
  const QString added = commitOn(url, zone, "hotfix", serial++);
  ASSERT_FALSE(added.isEmpty());
  page.loadSource(repositoryId);
  ASSERT_TRUE(test::spinUntil([&] { return page.revisionNodes().contains(projectKey + "|" + added); }));
  EXPECT_NE(shownNode(graph, projectKey + "|" + added), nullptr);
  EXPECT_EQ(heads.size(), 3);
}

}  // namespace
}  // namespace velto::app

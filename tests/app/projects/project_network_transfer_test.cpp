// Network import into an unborn HEAD and export of a HEAD's saved draft on the real embedded
// personal database, with Net1 read by the INP importer: the draft holds the prepared network
// byte for byte and its summary counts it; a draft with content, two drafts, a selection that
// moved or a branch elsewhere are refused with nothing written.

#include "fault_proxy.h"
#include "test_paths.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/personal_edit_queue.h>
#include <velto/app/projects/project_network_transfer.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>
#include <velto/simulation/epanet_runner.h>

#include <QTemporaryDir>

#include <algorithm>

namespace velto::app::test {
namespace {

using Codec = model::ModelCodec<model::NetworkHydraulic>;

model::NetworkHydraulic net1FromFile() {
  const auto path = velto::test::sharedNetwork("Net1.inp");
  simulation::EpanetResultImport result =
      simulation::EpanetRunner().importInp(QString::fromStdString(path.string()));
  EXPECT_TRUE(result.status.success) << result.status.message.toStdString();
  return result.network;
}

struct ImportOutcome {
  QString draftId;
  NetworkStatusMessage status;  // the failure, or the release's warning
  bool done = false;
};

class NetworkTransferTest : public ::testing::Test {
protected:
  HeadImportRequest requestFor(const QString& branchId) {
    return {{database.target, database.projectId, branchId},
            database.target.profile.repositoryId,
            "Project N1",
            {},
            {},
            {}};
  }
  ImportOutcome import(const HeadImportRequest& request, model::NetworkHydraulic network,
                       std::function<bool()> stillSelected = {}, std::function<bool()> stopped = {}) {
    ImportOutcome outcome;
    importNetworkIntoHead(&page, request, std::move(network),
                          {std::move(stillSelected),
                           [&](const NetworkStatusMessage& status) {
                             outcome.status = status;
                             outcome.done = true;
                           },
                           [&](const QString& draftId, const NetworkStatusMessage& status) {
                             outcome.draftId = draftId;
                             outcome.status = status;
                             outcome.done = true;
                           },
                           std::move(stopped)});
    waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return outcome.done && page.children().isEmpty();
    });
    return outcome;
  }
  QString unborn(const QString& name) { return unbornBranch(client, name); }
  // A junction placed in the draft's network as an editing session saves it; the draft moves on.
  void saveOneJunction(LeasedDraft& draft) {
    model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J1");
    junction.uuid = model::createUuidV7();
    model::ModelEditTransaction transaction{
        model::createUuidV7(), QStringLiteral("hydraulic.junction.create"), {}, {}};
    transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                              model::ModelCodec<model::HydraulicNodeJunction>::encode(junction)});
    const PreparedFrame frame =
        prepared(draft.network, model::ModelEditTransactionCodec::encode(transaction));
    const auto [result, uncertain, error] =
        await<const PersonalWorkingCopyEventSaveResult&, bool, const QString&>([&](auto done) {
          client.saveEventsRecovering(database.target, draft.id, draft.session, draft.token, draft.generation,
                                      frame.changes, {frame.frame}, frame.membership, done);
        });
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    draft.generation = result.generation;
  }
  QList<PersonalWorkingCopyInfo> drafts(const QString& branchId) {
    const auto [all, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target, database.projectId, done); });
    QList<PersonalWorkingCopyInfo> mine;
    for (const PersonalWorkingCopyInfo& d : all)
      if (d.branchId == branchId)
        mine.append(d);
    return mine;
  }

  const EmbeddedDatabase& database = embeddedDatabase();
  PersonalWorkingCopyClient client;
  QObject page;
};

TEST_F(NetworkTransferTest, Net1FillsAnUnbornHeadAndIsExportedWithTheSameBytes) {
  const QString branch = unbornBranch(client, "import net1");
  model::NetworkHydraulic network = net1FromFile();
  network.uuid = QUuid();  // the importer's own identity is replaced by a UUIDv7
  network.name = "  ";
  const ImportOutcome outcome = import(requestFor(branch), network);
  ASSERT_TRUE(outcome.status.source.isEmpty()) << outcome.status.translated().toStdString();
  ASSERT_TRUE(ZoftaIdentity::isUuidV7(outcome.draftId));

  const auto [summary, summaryError] = await<const QJsonObject&, const QString&>(
      [&](auto done) { client.summarizeDraftNetworks(database.target, outcome.draftId, done); });
  ASSERT_TRUE(summaryError.isEmpty()) << summaryError.toStdString();
  const NetworkSummaryView view = interpretNetworkSummary(summary, true, true);
  ASSERT_EQ(view.networkState, 1) << view.status.translated().toStdString();
  EXPECT_EQ(view.counts.value("junctions").toInteger(), network.nodes_junctions.size());
  EXPECT_EQ(view.counts.value("pipes").toInteger(), network.links_pipes.size());
  EXPECT_EQ(view.counts.value("tanks").toInteger(), network.nodes_tanks.size());

  std::optional<model::NetworkHydraulic> exported;
  NetworkStatusMessage failure;
  bool done = false;
  const auto collect = [&](const std::optional<model::NetworkHydraulic>& n, const NetworkStatusMessage& f) {
    exported = n;
    failure = f;
    done = true;
  };
  exportHeadDraftNetwork(&page, database.target, view.draftId, view.networkId, view.draftGeneration, {},
                         collect);
  waitUntil([&] { return done; });
  ASSERT_TRUE(exported) << failure.translated().toStdString();
  model::NetworkHydraulic prepared = network;
  prepared.uuid = QUuid(view.networkId);
  prepared.name = "Project N1";
  EXPECT_EQ(Codec::encode(*exported), Codec::encode(prepared));

  // The HEAD now holds a network: a second import is refused and the draft keeps it.
  const ImportOutcome second = import(requestFor(branch), net1FromFile());
  EXPECT_EQ(second.status.arguments.value(0),
            "Private draft is not an untouched unborn HEAD. Existing content was preserved.");

  done = false;
  exportHeadDraftNetwork(&page, database.target, view.draftId, view.networkId, "999", {}, collect);
  waitUntil([&] { return done; });
  EXPECT_FALSE(exported);
  EXPECT_EQ(failure.source, "HEAD changed since its network summary. Refresh before exporting.");
}

TEST_F(NetworkTransferTest, RefusedImportsLeaveEveryDraftAsItWas) {
  const QString withContent = unborn("import refused content");
  leasedDraft(client, withContent);  // one saved change: its first network
  const QString twoDrafts = unborn("import refused two");
  leasedDraft(client, twoDrafts);
  leasedDraft(client, twoDrafts);
  HeadImportRequest elsewhere = requestFor(unborn("import refused elsewhere"));
  elsewhere.projectRepositoryId = ZoftaIdentity::newUuidV7();

  const struct {
    const char* name;
    HeadImportRequest request;
    std::function<bool()> stillSelected;
    const char* reason;
  } cases[] = {
      {"draft with a saved change",
       requestFor(withContent),
       {},
       "Private draft is not an untouched unborn HEAD. Existing content was preserved."},
      {"two drafts",
       requestFor(twoDrafts),
       {},
       "Multiple private drafts exist for this HEAD. Resolve competing drafts before importing."},
      {"selection moved", requestFor(unborn("import refused moved")), [] { return false; },
       "HEAD selection changed during import."},
      {"branch of another database without endpoint",
       elsewhere,
       {},
       "Source branch must be checked out into the personal ZOFTA first."},
  };
  for (const auto& c : cases) {
    const QList<PersonalWorkingCopyInfo> before = drafts(c.request.head.branchId);
    const ImportOutcome outcome = import(c.request, net1FromFile(), c.stillSelected);
    EXPECT_EQ(outcome.status.source, "Network import was not confirmed: %1") << c.name;
    EXPECT_EQ(outcome.status.arguments.value(0), c.reason) << c.name;
    EXPECT_TRUE(outcome.draftId.isEmpty()) << c.name;
    const QList<PersonalWorkingCopyInfo> after = drafts(c.request.head.branchId);
    ASSERT_EQ(after.size(), before.size()) << c.name;
    for (qsizetype i = 0; i < after.size(); ++i)
      EXPECT_EQ(after[i].generation, before[i].generation) << c.name;
  }
}

// An open that ended after it wrote the first network (a crash, or a close without an edit) leaves
// the HEAD's draft holding only that empty network, often with the open's writer lease still held.
// Such a draft is as good as none: the import discards it under the draft's own session and fills a
// new one. A draft whose edit queue an editing session of this device owns, or one holding an edit,
// is left as it was.
TEST_F(NetworkTransferTest, AnEmptyFirstNetworkLeftByAnOpenIsReplacedByTheImport) {
  QTemporaryDir queues;
  const QUuid repository(database.target.profile.repositoryId);

  const QString opened = unborn("import over opened");
  const LeasedDraft left = leasedDraft(client, opened);  // its lease is never given back
  HeadImportRequest request = requestFor(opened);
  request.editQueueRoot = queues.path();
  const model::NetworkHydraulic net1 = net1FromFile();
  const ImportOutcome outcome = import(request, net1);
  ASSERT_TRUE(outcome.status.source.isEmpty()) << outcome.status.translated().toStdString();
  const QList<PersonalWorkingCopyInfo> now = drafts(opened);
  ASSERT_EQ(now.size(), 1);
  EXPECT_EQ(now.first().id, outcome.draftId);
  EXPECT_NE(outcome.draftId, left.id);
  const auto [summary, summaryError] = await<const QJsonObject&, const QString&>(
      [&](auto done) { client.summarizeDraftNetworks(database.target, outcome.draftId, done); });
  ASSERT_TRUE(summaryError.isEmpty()) << summaryError.toStdString();
  const NetworkSummaryView view = interpretNetworkSummary(summary, true, true);
  ASSERT_EQ(view.networkState, 1);
  EXPECT_EQ(view.counts.value("junctions").toInteger(), net1.nodes_junctions.size());
  EXPECT_NE(view.networkId, left.network.uuid.toString(QUuid::WithoutBraces));

  // A draft whose first network got an edit keeps it.
  const QString edited = unborn("import over edited");
  LeasedDraft withEdit = leasedDraft(client, edited);
  saveOneJunction(withEdit);
  request = requestFor(edited);
  request.editQueueRoot = queues.path();
  EXPECT_EQ(import(request, net1FromFile()).status.arguments.value(0),
            "Private draft is not an untouched unborn HEAD. Existing content was preserved.");
  ASSERT_EQ(drafts(edited).size(), 1);
  EXPECT_EQ(drafts(edited).first().generation, withEdit.generation);

  // The window's own editing session has the draft open: it owns its edit queue.
  const QString editing = unborn("import over editing");
  const LeasedDraft open = leasedDraft(client, editing);
  PersonalEditQueue owner;
  ASSERT_TRUE(owner.open(queues.path(), repository, QUuid(open.id)));
  request = requestFor(editing);
  request.editQueueRoot = queues.path();
  const ImportOutcome refused = import(request, net1FromFile());
  EXPECT_EQ(refused.status.arguments.value(0),
            "Private draft is not an untouched unborn HEAD. Existing content was preserved.");
  const QList<PersonalWorkingCopyInfo> kept = drafts(editing);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept.first().id, open.id);
  EXPECT_EQ(kept.first().generation, open.generation);
  owner.close();

  // Once that session is gone the same draft is replaced.
  const ImportOutcome after = import(request, net1FromFile());
  EXPECT_TRUE(after.status.source.isEmpty()) << after.status.translated().toStdString();
  ASSERT_EQ(drafts(editing).size(), 1);
  EXPECT_NE(drafts(editing).first().id, open.id);
}

// A close heard at any check of the import (before it lists the drafts, makes one, leases it,
// sends the network, or once the network is in) sends nothing further but the discard of the draft
// it made: the HEAD is left with no draft. Each round hears the stop one check later, until the
// import gets through.
TEST_F(NetworkTransferTest, AStopHeardAtAnyStepLeavesTheHeadWithoutADraft) {
  velto::test::FaultProxy proxy(portOf(database.target));
  bool stoppedAfterTheNetworkWent = false;
  for (int heardAt = 0;; ++heardAt) {
    SCOPED_TRACE(heardAt);
    ASSERT_LT(heardAt, 20) << "the import never got through";
    // The database outlives the test: a name of its own.
    const QString branch =
        unborn(QStringLiteral("import stopped %1 %2").arg(heardAt).arg(ZoftaIdentity::newUuidV7().right(6)));
    HeadImportRequest request = requestFor(branch);
    request.head.target = through(database.target, proxy.url());
    proxy.clearLog();
    int checks = 0;
    const ImportOutcome outcome = import(request, net1FromFile(), {}, [&] { return checks++ >= heardAt; });
    const std::vector<velto::test::ProxiedRequest> sent = proxy.forwarded();
    const bool networkWent = std::any_of(sent.begin(), sent.end(),
                                         [](const auto& r) { return r.path().ends_with("/import-network"); });
    if (!outcome.draftId.isEmpty()) {
      EXPECT_TRUE(stoppedAfterTheNetworkWent) << "no round stopped once the network was sent";
      EXPECT_EQ(drafts(branch).size(), 1);
      break;
    }
    EXPECT_EQ(outcome.status.source, "Network import was not confirmed: %1");
    EXPECT_EQ(outcome.status.arguments, QStringList{"The window closed during import."});
    EXPECT_TRUE(drafts(branch).isEmpty());
    stoppedAfterTheNetworkWent = stoppedAfterTheNetworkWent || networkWent;
  }
}

// A HEAD of another database is checked out privately before its draft is made. An import that
// fails after the checkout (here: the selection moved on once the draft was there) removes the
// checkout with its draft again, or names the branch it could not remove; a branch checked out
// before the import stays.
TEST_F(NetworkTransferTest, AFailedImportRemovesTheCheckoutItMadeOrSaysWhichIsLeft) {
  const PersonalRepositoryTarget& source = otherEmbeddedDatabase();
  velto::test::FaultProxy proxy(portOf(database.target));
  const PersonalRepositoryTarget personal = through(database.target, proxy.url());
  // An unborn project and branch of the source database.
  const auto sourceBranch = [&](const QString& name) {
    const auto [project, projectError] = await<const QJsonObject&, const QString&>([&](auto done) {
      client.request(source, "POST", QStringLiteral("/projects"),
                     {{QStringLiteral("name"), name}, {QStringLiteral("unborn"), true}}, done);
    });
    EXPECT_TRUE(projectError.isEmpty()) << projectError.toStdString();
    const QString projectId = project.value(QLatin1String("id")).toString();
    const QString branchId = ZoftaIdentity::newUuidV7();
    const auto [branch, branchError] = await<const QJsonObject&, const QString&>([&](auto done) {
      client.request(source, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                     {{QStringLiteral("name"), QStringLiteral("zone")},
                      {QStringLiteral("unborn"), true},
                      {QStringLiteral("id"), branchId}},
                     done);
    });
    EXPECT_TRUE(branchError.isEmpty()) << branchError.toStdString();
    return std::pair{projectId, branchId};
  };
  const auto inPersonal = [&](const QString& projectId, const QString& branchId) {
    const auto [head, error] = await<const QString&, const QString&>(
        [&](auto done) { client.branchHead(database.target, projectId, branchId, done); });
    return error.isEmpty();
  };
  const struct {
    const char* name;
    bool checkedOutBefore;
    bool removalRefused;
  } cases[] = {
      {"checkout removed", false, false},
      {"removal refused", false, true},
      {"checked out before", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto [projectId, branchId] = sourceBranch(QString::fromUtf8(c.name));
    HeadImportRequest request{{personal, projectId, branchId},
                              source.profile.repositoryId,
                              QString::fromUtf8(c.name),
                              source.profile.endpoint,
                              {},
                              {}};
    if (c.checkedOutBefore) {
      const auto [error] = await<const QString&>([&, &projectId = projectId,
                                                  &branchId = branchId](auto done) {
        client.checkoutBranchPrivately(database.target, source.profile.endpoint, source.profile.repositoryId,
                                       projectId, request.projectName, branchId, QString(), done);
      });
      ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    }
    proxy.setRules({});
    if (c.removalRefused) {
      velto::test::FaultRule refused =
          velto::test::FaultRule::answer("POST", "/zofta/v1/projects/", 500,
                                         R"({"error":{"code":"internal","message":"disk quota reached"}})");
      refused.pathRegex = ".*/branch-ids/.*/delete";
      proxy.setRules({refused});
    }
    int asked = 0;
    const ImportOutcome outcome = import(request, net1FromFile(), [&] { return ++asked == 1; });
    proxy.setRules({});
    ASSERT_GT(asked, 1) << outcome.status.translated().toStdString();
    EXPECT_TRUE(outcome.draftId.isEmpty());
    EXPECT_EQ(outcome.status.arguments.value(0), "HEAD selection changed during import.");
    if (c.removalRefused) {
      EXPECT_EQ(outcome.status.source,
                "Network import was not confirmed: %1 Its private checkout is left: %2");
      EXPECT_TRUE(outcome.status.arguments.value(1).contains(branchId) &&
                  outcome.status.arguments.value(1).contains("disk quota reached"))
          << outcome.status.translated().toStdString();
      EXPECT_TRUE(inPersonal(projectId, branchId));
    } else {
      EXPECT_EQ(outcome.status.source, "Network import was not confirmed: %1")
          << outcome.status.translated().toStdString();
      EXPECT_EQ(inPersonal(projectId, branchId), c.checkedOutBefore);
    }
    const auto [all, listError] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&, &projectId = projectId](auto done) { client.list(database.target, projectId, done); });
    EXPECT_TRUE(std::none_of(
        all.begin(), all.end(),
        [&branchId = branchId](const PersonalWorkingCopyInfo& d) { return d.branchId == branchId; }));
  }
}

TEST_F(NetworkTransferTest, AHeadIsSummarizedFromItsOneSavedDraftOrFallsBackToItsCommittedBase) {
  struct Outcome {
    std::optional<NetworkSummaryView> view;
    bool fellBack = false;
  };
  const auto summarize = [&](const QString& branch, bool unborn, NetworkSummaryTicket ticket = {}) {
    Outcome outcome;
    bool stale = ticket.stale();
    summarizeHeadDraft(
        &page, {database.target, database.projectId, branch, unborn}, ticket,
        [&](const NetworkSummaryView& v) { outcome.view = v; }, [&] { outcome.fellBack = true; });
    waitUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return (stale || outcome.view || outcome.fellBack) && page.children().isEmpty();
    });
    return outcome;
  };

  const QString empty = unborn("summary empty");
  Outcome outcome = summarize(empty, true);
  ASSERT_TRUE(outcome.view);
  EXPECT_EQ(outcome.view->networkState, 0);
  EXPECT_TRUE(outcome.view->showCounts);
  EXPECT_EQ(outcome.view->status.source, "No hydraulic network in this unborn HEAD.");
  EXPECT_TRUE(summarize(empty, false).fellBack);  // a HEAD with revisions shows its committed base

  ASSERT_TRUE(import(requestFor(empty), net1FromFile()).status.source.isEmpty());
  outcome = summarize(empty, true);
  ASSERT_TRUE(outcome.view);
  EXPECT_EQ(outcome.view->networkState, 1);
  EXPECT_TRUE(outcome.view->fromDraft);
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(outcome.view->networkId));
  EXPECT_FALSE(outcome.view->onlyEmptyFirstNetwork);

  // The empty first network an open wrote is told apart, and only while nothing is saved in it.
  const QString opened = unborn("summary opened");
  LeasedDraft left = leasedDraft(client, opened);
  outcome = summarize(opened, true);
  ASSERT_TRUE(outcome.view);
  EXPECT_EQ(outcome.view->networkState, 1);
  EXPECT_TRUE(outcome.view->onlyEmptyFirstNetwork);
  outcome = summarize(opened, false);  // told of revisions under the HEAD: not unborn
  ASSERT_TRUE(outcome.view);
  EXPECT_FALSE(outcome.view->onlyEmptyFirstNetwork);
  saveOneJunction(left);
  outcome = summarize(opened, true);
  ASSERT_TRUE(outcome.view);
  EXPECT_FALSE(outcome.view->onlyEmptyFirstNetwork);

  leasedDraft(client, empty);
  outcome = summarize(empty, true);
  ASSERT_TRUE(outcome.view);
  EXPECT_EQ(outcome.view->networkState, -1);
  EXPECT_TRUE(outcome.view->status.source.startsWith("Multiple private working copies exist for this HEAD."));

  // The selection moved on before the listing came back: nothing is shown.
  outcome = summarize(empty, true, {1, [] { return 2; }});
  EXPECT_FALSE(outcome.view);
  EXPECT_FALSE(outcome.fellBack);
}

TEST(ImportedNetworkPreparation, KeepsCanonicalIdentitiesAndFillsMissingOnes) {
  model::NetworkHydraulic network;
  const QString canonical = ZoftaIdentity::newUuidV7();
  network.uuid = QUuid(canonical);
  network.name = "Own";
  prepareImportedNetwork(network, "Project");
  EXPECT_EQ(network.uuid.toString(QUuid::WithoutBraces), canonical);
  EXPECT_EQ(network.name, "Own");
  network.uuid = QUuid::createUuid();  // version 4
  network.name = " \t";
  prepareImportedNetwork(network, "Project");
  EXPECT_TRUE(ZoftaIdentity::isUuidV7(network.uuid.toString(QUuid::WithoutBraces)));
  EXPECT_EQ(network.name, "Project");
}

}  // namespace
}  // namespace velto::app::test

#include "head_page_fixture.h"

#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>
#include <velto/simulation/epanet_runner.h>

#include <test_paths.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonObject>
#include <QTimer>

#include <algorithm>

namespace velto::app::test {

HeadPageTest::HeadPageTest()
    : dataHome_("XDG_DATA_HOME", home_.path().toStdString()), proxy(portOf(database.target)) {
  ProjectServerProfile personal;
  personal.repositoryId = database.target.profile.repositoryId;
  personal.name = QStringLiteral("Personal");
  personal.endpoint = QString::fromStdString(proxy.url());
  personal.authMode = QStringLiteral("None");
  personal.personal = true;
  EXPECT_TRUE(saveProjectServerProfiles({personal}));
}

void HeadPageTest::openPage(const QString& branchName, int drafts, ProjectsTimings timings) {
  branchId = unbornBranch(client, branchName);
  for (int i = 0; i < drafts; ++i)
    release(leasedDraft(client, branchId));
  page = std::make_unique<ProjectsWidget>(nullptr, timings);
  page->setMessageSeam([this](QMessageBox::Icon icon, const QString& title, const QString& text,
                              QMessageBox::StandardButtons buttons) {
    shown.append(title);
    boxes.append({icon, title, text, buttons});
    if (cancelled.contains(title) && buttons.testFlag(QMessageBox::Cancel))
      return QMessageBox::Cancel;
    return buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
  });
  branchKey = headKey(branchId);
  selectHead(branchKey);
}

QString HeadPageTest::headKey(const QString& branch) const {
  return previewBranchKey(previewProjectKey(database.target.profile.repositoryId, database.projectId),
                          branch);
}

void HeadPageTest::selectHead(const QString& key) {
  const QString source = database.target.profile.repositoryId;
  bool reloaded = false;
  waitUntil([&] {
    page->select(ProjectsWidget::Head, key);
    if (page->currentSelectionKind() == ProjectsWidget::Head && page->currentSelectionId() == key)
      return true;
    // A branch made after the last load appears with the next one.
    if (!reloaded && page->isSourceReady(source)) {
      page->loadSource(source);
      reloaded = true;
    }
    return false;
  });
}

QString HeadPageTest::selectHeadRevision(const QString& key) {
  QString revision;
  waitUntil([&] {
    const ProjectPreviewBranch* branch = findPreviewBranch(page->projectPreviews(), key);
    revision = branch ? branch->headRevisionId : QString();
    return !revision.isEmpty();
  });
  waitUntil([&] {
    page->select(ProjectsWidget::Revision, revision);
    return page->currentSelectionKind() == ProjectsWidget::Revision;
  });
  return revision;
}

void HeadPageTest::release(const LeasedDraft& leased) {
  const auto [error] = await<const QString&>([&](auto done) {
    client.releaseLease(database.target, leased.id, leased.session, leased.token, done);
  });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

QStringList HeadPageTest::run(void (ProjectsWidget::*command)(), int boxes) {
  shown.clear();
  const int before = clients();
  (page.get()->*command)();
  waitUntil([&] { return shown.size() >= boxes; });
  EXPECT_TRUE(clientsGone(before)) << "a client was not deleted after " << shown.join(", ").toStdString();
  return shown;
}

int HeadPageTest::clients(Qt::FindChildOptions options) const {
  // The client declares no meta-object of its own, so a typed search would match every object.
  const QList<QObject*> children = page->findChildren<QObject*>(QString(), options);
  return int(std::count_if(children.cbegin(), children.cend(), [](QObject* child) {
    return dynamic_cast<PersonalWorkingCopyClient*>(child) != nullptr;
  }));
}

bool HeadPageTest::clientsGone(int before) {
  for (int i = 0; i < 500 && clients() > before; ++i) {
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  return clients() == before;
}

int HeadPageTest::revisions() {
  const auto [rows, next, error] =
      await<const QList<QJsonObject>&, const QString&, const QString&>([&](auto done) {
        client.branchHistoryPage(database.target, database.projectId, branchName(), {}, done);
      });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return int(rows.size());
}

QString HeadPageTest::branchName() const {
  return page->currentBranch() ? page->currentBranch()->name : QString();
}

int HeadPageTest::draftCount(const QString& branch) {
  const QString of = branch.isEmpty() ? branchId : branch;
  const auto [all, error] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
      [&](auto done) { client.list(database.target, database.projectId, done); });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return int(std::count_if(all.cbegin(), all.cend(), [&](const auto& d) { return d.branchId == of; }));
}

QString HeadPageTest::recorded() {
  return PersonalWorkingCopyClient::recordedCommitState(resolvePersonalRepositoryTarget(), database.projectId,
                                                        branchId);
}

model::NetworkHydraulic net1() {
  simulation::EpanetResultImport result = simulation::EpanetRunner().importInp(
      QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  EXPECT_TRUE(result.status.success) << result.status.message.toStdString();
  return result.network;
}

QByteArray image(const model::NetworkHydraulic& network) {
  return model::ModelCodec<model::NetworkHydraulic>::encode(network);
}

QString uniqueName(const QString& stem) {
  return stem + QLatin1Char(' ') + ZoftaIdentity::newUuidV7().right(6);
}

}  // namespace velto::app::test

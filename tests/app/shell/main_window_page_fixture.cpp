#include "main_window_page_fixture.h"

#include <velto/app/hydraulic_data.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/app/top_control_bar.h>
#include <velto/model/uuid.h>

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace velto::app::test {

WindowOnPersonalDatabase::WindowOnPersonalDatabase()
    : dataHome_("XDG_DATA_HOME", home_.path().toStdString()) {
  ProjectServerProfile personal;
  personal.repositoryId = embeddedDatabase().target.profile.repositoryId;
  personal.name = QStringLiteral("Personal");
  personal.endpoint = embeddedDatabase().target.profile.endpoint;
  personal.authMode = QStringLiteral("None");
  personal.personal = true;
  EXPECT_TRUE(saveProjectServerProfiles(QList<ProjectServerProfile>{personal}));
}

WindowOnPersonalDatabase::~WindowOnPersonalDatabase() {
  window.reset();
}

QString WindowOnPersonalDatabase::projectKey() const {
  return previewProjectKey(embeddedDatabase().target.profile.repositoryId, embeddedDatabase().projectId);
}

QString WindowOnPersonalDatabase::projectLabel() const {
  const ProjectPreviewData* project = findPreviewProject(page().projectPreviews(), projectKey());
  return project ? projectContextLabel(*project, page().serverProfiles()) : QString();
}

void WindowOnPersonalDatabase::buildWindow(bool realMapWorkspace) {
  window = std::make_unique<velto::app::MainWindow>();
  if (!realMapWorkspace) {
    window->attachMapWorkspace({[this] { return mode; }, [this](int m) { mode = m; }});
  }
  window->setMessageSeam([this](QMessageBox::Icon, const QString& title, const QString& text) {
    boxes.append({title, text});
  });
  waitUntil([&] { return findPreviewProject(page().projectPreviews(), projectKey()) != nullptr; });
}

WindowOnPersonalDatabase::Branch WindowOnPersonalDatabase::newBranch() {
  Branch branch;
  // The database outlives the test: names of earlier tests' branches are taken.
  branch.name = QStringLiteral("work-%1-%2").arg(++branches_).arg(ZoftaIdentity::newUuidV7().right(6));
  branch.id = unbornBranch(client, branch.name);
  branch.draft = leasedDraft(client, branch.id);
  releaseLease(branch.draft);
  branch.key = previewBranchKey(projectKey(), branch.id);
  page().loadSource(embeddedDatabase().target.profile.repositoryId);
  waitUntil([&] {
    const ProjectPreviewData* project = findPreviewProject(page().projectPreviews(), projectKey());
    return project && findPreviewBranch(*project, branch.key);
  });
  return branch;
}

WindowOnPersonalDatabase::Branch WindowOnPersonalDatabase::newBranchHolding(
    const model::NetworkHydraulic& given) {
  // A draft's network is named by a fresh UUIDv7.
  model::NetworkHydraulic network = given;
  network.uuid = model::createUuidV7();
  Branch branch;
  branch.name = QStringLiteral("work-%1-%2").arg(++branches_).arg(ZoftaIdentity::newUuidV7().right(6));
  branch.id = unbornBranch(client, branch.name);
  const EmbeddedDatabase& database = embeddedDatabase();
  const auto [draft, createError] = await<const PersonalWorkingCopyInfo&, const QString&>(
      [&](auto done) { client.create(database.target, database.projectId, branch.id, QString(), done); });
  EXPECT_TRUE(createError.isEmpty()) << createError.toStdString();
  const auto [lease, leaseError] =
      await<const PersonalWorkingCopyLease&, const QString&>([&, &draft = draft](auto done) {
        client.acquireLease(database.target, draft.id, draft.sessionId, 90, done);
      });
  EXPECT_TRUE(leaseError.isEmpty()) << leaseError.toStdString();
  const auto [imported, importError] =
      await<const PersonalWorkingCopyInfo&, const QString&>([&, &draft = draft, &lease = lease](auto done) {
        client.importNetworkIntoEmptyDraft(database.target, draft.id, draft.sessionId, lease.token,
                                           lease.generation, network, done);
      });
  EXPECT_TRUE(importError.isEmpty()) << importError.toStdString();
  branch.draft = LeasedDraft{draft.id, draft.sessionId, lease.token, imported.generation, network};
  releaseLease(branch.draft);
  branch.key = previewBranchKey(projectKey(), branch.id);
  page().loadSource(database.target.profile.repositoryId);
  waitUntil([&] {
    const ProjectPreviewData* project = findPreviewProject(page().projectPreviews(), projectKey());
    return project && findPreviewBranch(*project, branch.key);
  });
  return branch;
}

void WindowOnPersonalDatabase::releaseLease(const LeasedDraft& draft) {
  const auto [error] = await<const QString&>([&](auto done) {
    client.releaseLease(embeddedDatabase().target, draft.id, draft.session, draft.token, done);
  });
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
}

QMessageBox* WindowOnPersonalDatabase::confirmationBox() const {
  // An answered box is deleted later: only the shown one counts.
  for (QMessageBox* box : window->findChildren<QMessageBox*>(QStringLiteral("openHydraulicNetworkBox"))) {
    if (box->isVisible()) {
      return box;
    }
  }
  return nullptr;
}

QMessageBox* WindowOnPersonalDatabase::requestOpen(const Branch& branch) {
  waitUntil([&] {
    page().select(ProjectsWidget::Head, branch.key);
    return page().currentSelectionKind() == ProjectsWidget::Head && page().currentSelectionId() == branch.key;
  });
  auto* openButton = page().findChild<QPushButton*>(QStringLiteral("projectsNetworkOverviewOpen"));
  EXPECT_NE(openButton, nullptr);
  if (openButton == nullptr) {
    return nullptr;
  }
  waitUntil([&] { return openButton->isEnabled(); });
  openButton->click();
  return confirmationBox();
}

void WindowOnPersonalDatabase::answer(QMessageBox* box, bool open) {
  ASSERT_NE(box, nullptr);
  for (QAbstractButton* button : box->buttons()) {
    if (box->buttonRole(button) == (open ? QMessageBox::AcceptRole : QMessageBox::RejectRole)) {
      QTest::mouseClick(button, Qt::LeftButton);
      return;
    }
  }
  ADD_FAILURE() << "no such button";
}

void WindowOnPersonalDatabase::open(const Branch& branch) {
  QMessageBox* box = requestOpen(branch);
  answer(box, true);
  waitUntil([&] {
    return (window->draftEditing() && window->networkModel()->logicalEditCaptureEnabled()) ||
           window->draftBlocked() || (!window->networkOpenInProgress() && !window->draftEditing());
  });
}

QString WindowOnPersonalDatabase::status() const {
  return window->toolBar()->findChild<QLabel*>(QStringLiteral("toolbarWorkingCopyStatus"))->text();
}

}  // namespace velto::app::test

#pragma once

// The Projects page offscreen on the real embedded personal database reached through the fault
// proxy, with a HEAD of its own selected, as the HEAD command tests use it: the boxes the page
// shows are answered through its message seam, and the page's working-copy clients are counted
// so that a test knows when a command has ended.

#include "disk_gui_store.h"
#include "fault_proxy.h"
#include "scoped_env.h"
#include "working_copy_test_support.h"

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/model/network_hydraulic.h>

#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace velto::app::test {

class HeadPageTest : public ::testing::Test {
protected:
  HeadPageTest();

  // The page with a HEAD of its own on the personal database selected; `drafts` saved drafts.
  void openPage(const QString& branchName, int drafts, ProjectsTimings timings = {});
  // Selects that HEAD once the catalogue holds its branch (reloading it when needed).
  void selectHead(const QString& key);
  QString headKey(const QString& branchId) const;
  // Selects the HEAD revision of that branch once the reloaded catalogue has one; its id.
  QString selectHeadRevision(const QString& key);
  void release(const LeasedDraft& leased);
  // Runs one command until it showed `boxes` boxes and its clients are gone.
  QStringList run(void (ProjectsWidget::*command)(), int boxes = 1);
  // The page's working-copy clients: a command's are its direct children until deleted, those of
  // the network summary live one level further down.
  int clients(Qt::FindChildOptions options = Qt::FindDirectChildrenOnly) const;
  // Deferred deletions run when an event loop turns; a client may also wait for a lease release.
  bool clientsGone(int before);
  int revisions();
  QString branchName() const;
  int draftCount(const QString& branch = QString());
  QString recorded();

  QTemporaryDir home_;
  velto::test::ScopedEnv dataHome_;
  DiskGuiStore disk;
  const EmbeddedDatabase& database = embeddedDatabase();
  velto::test::FaultProxy proxy;
  PersonalWorkingCopyClient client;
  std::unique_ptr<ProjectsWidget> page;
  QString branchId;
  QString branchKey;
  struct Box {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
  };
  QStringList shown;      // the titles of the boxes shown, in order
  QList<Box> boxes;       // the same boxes whole, never cleared by `run`
  QStringList cancelled;  // titles of questions answered with Cancel; any other Yes or OK
};

// Net1 as the INP importer reads it.
model::NetworkHydraulic net1();
QByteArray image(const model::NetworkHydraulic& network);
// A branch name unique to this run, after `stem`.
QString uniqueName(const QString& stem);

}  // namespace velto::app::test

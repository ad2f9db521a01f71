// Late results on the Projects page: a network summary, an import, an export or an open whose
// reply arrives after the user selected another HEAD leaves that HEAD's network block, the
// command buttons and the page's signals untouched; a failed import is still shown, in a box.
// The fault proxy holds the reply until the new selection has settled, then lets it go.

#include "head_page_fixture.h"

#include <velto/app/projects/project_command_state.h>
#include <velto/app/projects/revision_network_overview.h>
#include <velto/app/projects_client/project_preview_data.h>
#include <velto/app/projects_client/zofta_identity.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <regex>

namespace velto::app::test {
namespace {

using velto::test::FaultRule;

const QString kChecking = QStringLiteral("Checking network…");

FaultRule holdFirst(const std::string& method, const std::string& pathRegex) {
  FaultRule rule = FaultRule::holdReply(method, {}, 1);
  rule.pathRegex = pathRegex;
  return rule;
}

class LateResultTest : public HeadPageTest {
protected:
  // The page on the HEAD that the user moves to, its block settled and remembered.
  void SetUp() override {
    openPage(uniqueName("late other"), 0);
    otherKey = branchKey;
    settle();
    settled = block();
    ASSERT_EQ(overview()->status.text, "No hydraulic network in this unborn HEAD.") << settled;
    QObject::connect(page.get(), &ProjectsWidget::selectedNetworkExportRequested,
                     [this] { emitted.append("export"); });
    QObject::connect(page.get(), &ProjectsWidget::immutableNetworkPreviewRequested,
                     [this] { emitted.append("revision preview"); });
    QObject::connect(page.get(), &ProjectsWidget::draftNetworkPreviewRequested,
                     [this] { emitted.append("draft preview"); });
    QObject::connect(page.get(), &ProjectsWidget::draftNetworkEditRequested,
                     [this] { emitted.append("draft edit"); });
  }

  RevisionNetworkOverview* overview() const {
    // The block declares no meta-object of its own: found by its name.
    return static_cast<RevisionNetworkOverview*>(
        page->findChild<QWidget*>(QStringLiteral("projectsRevisionNetworkOverview")));
  }
  QPushButton* button(const char* name) const { return page->findChild<QPushButton*>(QString(name)); }
  int summaryClients() const { return clients(Qt::FindChildrenRecursively) - clients(); }
  void settle() {
    waitUntil([&] { return overview()->status.text != kChecking && summaryClients() == 0; });
  }
  // What the selected item's network block and command state show.
  std::string block() const {
    const RevisionNetworkOverview* o = overview();
    QStringList counts;
    for (const QLabel* label : o->countValues)
      counts.append(label->text());
    const ProjectCommandInputs in = page->commandInputs();
    return QStringList{
        QStringLiteral("selected %1").arg(page->currentSelectionId()),
        QStringLiteral("status %1 | %2")
            .arg(RevisionNetworkOverview::render(o->status), RevisionNetworkOverview::render(o->detail)),
        QStringLiteral("line %1").arg(o->summaryStatusLabel->text()),
        QStringLiteral("branch %1 / %2").arg(o->branchLabel->text(), o->stateLabel->text()),
        QStringLiteral("counts %1 total %2").arg(counts.join(QLatin1Char(' '))).arg(o->totalCount),
        QStringLiteral("import %1 export %2 open %3")
            .arg(o->importButton->isEnabled())
            .arg(o->exportButton->isEnabled())
            .arg(o->openButton->isEnabled()),
        QStringLiteral("summary %1 draft %2 %3 %4 network %5 importing %6")
            .arg(in.networkSummaryState)
            .arg(in.summaryFromDraft)
            .arg(in.summaryDraftId, in.summaryDraftGeneration, in.summaryNetworkId)
            .arg(in.headImportInProgress),
    }
        .join(QLatin1Char('\n'))
        .toStdString();
  }

  // Requests of that method whose target matches the whole expression and whose reply the
  // database has sent (to the proxy, which may hold it).
  int handled(const FaultRule& rule) const {
    const std::regex pattern(rule.pathRegex);
    int count = 0;
    for (const velto::test::ProxiedRequest& request : proxy.forwarded())
      count += request.method == rule.method && request.upstreamStatus != 0 &&
               std::regex_match(request.target, pattern);
    return count;
  }

  // Starts a command, holds the reply `hold` names, moves to the other HEAD, lets the reply go once
  // that HEAD has settled and waits until the command's clients are gone (and a reply read by
  // the page itself has had time to arrive).
  void moveDuring(const FaultRule& hold, const std::function<void()>& start) {
    const int before = handled(hold);
    proxy.setRules({hold});
    start();
    waitUntil([&] { return handled(hold) > before; });
    proxy.clearRules();
    shown.clear();
    emitted.clear();
    selectHead(otherKey);
    settle();
    const std::size_t settledAt = proxy.seen().size();
    proxy.releaseHeldReplies();
    EXPECT_TRUE(clientsGone(0)) << "a command's client was not deleted";
    QTest::qWait(300);
    // The new selection is not summarised again either.
    const std::vector<velto::test::ProxiedRequest> seen = proxy.seen();
    for (auto request = seen.begin() + std::ptrdiff_t(settledAt); request != seen.end(); ++request)
      EXPECT_FALSE(request->method == "GET" &&
                   (request->target.find("/working-copies?") != std::string::npos ||
                    request->target.find("/summary") != std::string::npos))
          << request->target;
  }

  // A HEAD of its own branch, selected and settled; `drafts` drafts each holding a first network.
  QList<LeasedDraft> selectNewHead(const QString& stem, int drafts) {
    heldName = uniqueName(stem);
    const QString branch = unbornBranch(client, heldName);
    QList<LeasedDraft> made;
    for (int i = 0; i < drafts; ++i) {
      made.append(leasedDraft(client, branch));
      release(made.last());
    }
    heldKey = headKey(branch);
    heldBranch = branch;
    selectHead(heldKey);
    settle();
    return made;
  }

  // An immutable revision: a HEAD's one draft committed through the page, then selected.
  QString selectNewRevision(const QString& stem) {
    selectNewHead(stem, 1);
    page->setCommitMessageDraft(heldKey, QStringLiteral("Late revision"));
    EXPECT_EQ(run(&ProjectsWidget::commitSelectedHead), QStringList{"Committed"});
    const QString revision = selectHeadRevision(heldKey);
    settle();
    EXPECT_EQ(page->commandInputs().networkSummaryState, 1) << block();
    return revision;
  }

  QString otherKey;
  std::string settled;
  QString heldKey;     // the HEAD or revision's branch the late result belongs to
  QString heldBranch;  // its branch id
  QString heldName;    // its branch name
  QStringList emitted;
};

TEST_F(LateResultTest, ASummaryOfTheHeadLeftBehindDoesNotReachTheNewOne) {
  const QString branch = unbornBranch(client, uniqueName("late summary"));
  const LeasedDraft draft = leasedDraft(client, branch);
  release(draft);
  moveDuring(holdFirst("GET", ".*/working-copies/" + draft.id.toStdString() + "/networks/summary"),
             [&] { selectHead(headKey(branch)); });
  EXPECT_EQ(block(), settled);
}

// An import the move cut short is reported in a box naming the HEAD it was for (its block is
// no longer on screen), and the draft it had created is taken away again; one that had already
// written ends silently with the network in the HEAD left behind.
TEST_F(LateResultTest, AnImportEndingAfterTheMoveWritesOnlyWhatItHadStartedToWrite) {
  const struct {
    const char* name;
    std::string method;
    std::string step;  // the request whose reply comes late
    bool written;      // whether the HEAD left behind holds the network afterwards
  } cases[] = {
      // Listed after the move: nothing is created or written.
      {"listing", "GET", "/zofta/v1/working-copies\\?.*", false},
      // Its draft created after the move: the empty draft is discarded.
      {"draft creation", "POST", "/zofta/v1/working-copies", false},
      // Written before the move: the network stays in that HEAD's draft.
      {"import", "POST", ".*/import-network", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    selectNewHead(QStringLiteral("late import %1").arg(c.name), 0);
    model::NetworkHydraulic network = net1();
    network.uuid = QUuid(ZoftaIdentity::newUuidV7());
    boxes.clear();
    moveDuring(holdFirst(c.method, c.step), [&] {
      ASSERT_TRUE(button("projectsNetworkOverviewImport")->isEnabled()) << block();
      button("projectsNetworkOverviewImport")->click();
      page->importNetworkIntoSelectedHead(network);
    });
    EXPECT_EQ(block(), settled);
    EXPECT_EQ(draftCount(heldBranch), c.written ? 1 : 0);
    if (c.written) {
      EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
    } else {
      ASSERT_EQ(shown, QStringList{"Network import failed"});
      const QString text = boxes.last().text;
      EXPECT_TRUE(text.contains(QStringLiteral("HEAD %1 ").arg(heldName)) &&
                  text.contains("HEAD selection changed during import."))
          << text.toStdString();
    }
    if (!c.written)
      continue;
    const auto [drafts, listError] = await<const QList<PersonalWorkingCopyInfo>&, const QString&>(
        [&](auto done) { client.list(database.target, database.projectId, done); });
    for (const PersonalWorkingCopyInfo& draft : drafts) {
      if (draft.branchId != heldBranch)
        continue;
      const auto [held, generation, error] =
          await<const model::NetworkHydraulic&, const QString&, const QString&>([&](auto done) {
            client.loadDraftNetwork(database.target, draft.id, network.uuid.toString(QUuid::WithoutBraces),
                                    done);
          });
      EXPECT_TRUE(error.isEmpty()) << error.toStdString();
      EXPECT_EQ(image(held), image(network));
    }
  }
}

TEST_F(LateResultTest, AHeadExportEndingAfterTheMoveEmitsNothing) {
  const QList<LeasedDraft> drafts = selectNewHead(QStringLiteral("late head export"), 1);
  ASSERT_TRUE(button("projectsNetworkOverviewExport")->isEnabled()) << block();
  const QString network = page->commandInputs().summaryNetworkId;
  moveDuring(holdFirst("GET", ".*/working-copies/" + drafts.first().id.toStdString() + "/networks/" +
                                  network.toStdString()),
             [&] { button("projectsNetworkOverviewExport")->click(); });
  EXPECT_EQ(block(), settled);
  EXPECT_TRUE(emitted.isEmpty()) << emitted.join(", ").toStdString();
}

TEST_F(LateResultTest, ARevisionsNetworkReadEndingAfterTheMoveIsNeitherExportedNorShown) {
  const QString revision = selectNewRevision(QStringLiteral("late revision"));
  const std::string read = ".*/networks/" + page->commandInputs().summaryNetworkId.toStdString() +
                           "\\?revision=" + revision.toStdString();
  const struct {
    const char* name;
    std::function<void()> start;
  } cases[] = {
      {"export", [&] { button("projectsNetworkOverviewExport")->click(); }},
      {"read-only open",
       [&] {
         button("projectsNetworkOverviewOpen")->click();
         auto* dialog = page->findChild<QDialog*>(QStringLiteral("projectsRevisionOpenDialog"));
         ASSERT_NE(dialog, nullptr);
         dialog->findChild<QDialogButtonBox*>(QStringLiteral("projectsRevisionOpenButtons"))
             ->button(QDialogButtonBox::Ok)
             ->click();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    waitUntil([&] {
      page->select(ProjectsWidget::Revision, revision);
      return page->currentSelectionKind() == ProjectsWidget::Revision;
    });
    settle();
    moveDuring(holdFirst("GET", read), c.start);
    EXPECT_EQ(block(), settled);
    EXPECT_TRUE(emitted.isEmpty()) << emitted.join(", ").toStdString();
    EXPECT_TRUE(shown.isEmpty()) << shown.join(", ").toStdString();
  }
}

TEST_F(LateResultTest, TheRevisionOpenDialogAcceptedAfterTheMoveOpensNothing) {
  selectNewRevision(QStringLiteral("late open dialog"));
  button("projectsNetworkOverviewOpen")->click();
  QPointer<QDialog> dialog = page->findChild<QDialog*>(QStringLiteral("projectsRevisionOpenDialog"));
  ASSERT_NE(dialog, nullptr);
  int result = -1;
  QObject::connect(dialog, &QDialog::finished, [&](int r) { result = r; });
  selectHead(otherKey);
  settle();
  const int reads = int(proxy.seen().size());
  dialog->findChild<QDialogButtonBox*>(QStringLiteral("projectsRevisionOpenButtons"))
      ->button(QDialogButtonBox::Ok)
      ->click();
  EXPECT_EQ(result, QDialog::Rejected);
  waitUntil([&] { return dialog.isNull(); });
  QTest::qWait(300);
  const std::vector<velto::test::ProxiedRequest> seen = proxy.seen();
  EXPECT_TRUE(std::none_of(seen.begin() + reads, seen.end(),
                           [](const auto& r) { return r.target.find("/networks/") != std::string::npos; }));
  EXPECT_TRUE(emitted.isEmpty()) << emitted.join(", ").toStdString();
  EXPECT_EQ(block(), settled);
}

}  // namespace
}  // namespace velto::app::test

// The personal working copy dialog against the embedded database, stored as the personal
// database: opening a branch whose draft holds a 10,000-junction network, from `start` to
// Accepted, with the longest stretch the GUI thread spent without returning to its event loop;
// and a refresh that fills the chooser with 1,000 drafts of one branch.

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects/personal_working_copy_dialog.h>
#include <velto/app/projects/project_server_profile_storage.h>
#include <velto/app/projects/zofta_identity.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/object_store.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "junction_pipe_bench_network.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using namespace velto;

template <typename... Args, typename Start>
std::tuple<std::decay_t<Args>...> awaitLoop(Start start) {
  std::optional<std::tuple<std::decay_t<Args>...>> result;
  QEventLoop loop;
  start([&](Args... args) {
    result.emplace(args...);
    loop.quit();
  });
  if (!result) {
    loop.exec();
  }
  return *result;
}

void require(bool ok, const QString& what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", qPrintable(what));
    std::abort();
  }
}

// The embedded database of a scratch directory stored as the personal database, with a project
// and an unborn branch.
class PersonalDatabase {
public:
  PersonalDatabase() {
    auto root = config::ConfigRoot::fromNamespaceRoot(config::OwnerId::parse("gui").value(),
                                                      store_.path().toStdString() + "/velto");
    owner_.emplace(config::OwnerStore::open(root.value(), config::OpenOptions{}).value());
    setGuiConfigStore(&*owner_);
    app::ProjectServerProfile profile;
    profile.name = QStringLiteral("Personal");
    profile.connectionType = QStringLiteral("local");
    profile.localPath = data_.path();
    profile.authMode = QStringLiteral("None");
    profile.personal = true;
    QString error;
    require(!map_server::embeddedZoftaEndpoint(data_.path(), true, &profile.repositoryId, &error).isEmpty(),
            error);
    QList<app::ProjectServerProfile> profiles{profile};
    require(app::saveProjectServerProfiles(profiles), QStringLiteral("profile"));
    target = app::resolvePersonalRepositoryTarget();
    require(target.kind != app::PersonalRepositoryTarget::None, QStringLiteral("personal target"));
    const auto [project, projectError] = awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
      client.request(target, "POST", QStringLiteral("/projects"),
                     {{QStringLiteral("name"), QStringLiteral("bench")}, {QStringLiteral("unborn"), true}},
                     done);
    });
    require(projectError.isEmpty(), projectError);
    projectId = project.value(QLatin1String("id")).toString();
  }
  ~PersonalDatabase() { setGuiConfigStore(nullptr); }

  QString unbornBranch() {
    const QString branch = app::ZoftaIdentity::newUuidV7();
    const auto [reply, error] = awaitLoop<const QJsonObject&, const QString&>([&](auto done) {
      client.request(target, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                     {{QStringLiteral("name"), QStringLiteral("b %1").arg(branch.right(6))},
                      {QStringLiteral("unborn"), true},
                      {QStringLiteral("id"), branch}},
                     done);
    });
    require(error.isEmpty(), error);
    return branch;
  }

  app::PersonalWorkingCopyInfo createDraft(const QString& branch) {
    const auto [draft, error] = awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { client.create(target, projectId, branch, QString(), done); });
    require(error.isEmpty(), error);
    return draft;
  }

  app::PersonalRepositoryTarget target;
  app::PersonalWorkingCopyClient client;
  QString projectId;

private:
  QTemporaryDir store_;
  QTemporaryDir data_;
  std::optional<config::OwnerStore> owner_;
};

PersonalDatabase& database() {
  static PersonalDatabase personal;
  return personal;
}

// Runs the dialog until it finished or `until` holds; the longest gap between two turns of the
// event loop goes to `stretchMs`.
int runDialog(app::PersonalWorkingCopyDialog& dialog, const std::function<bool()>& until, double& stretchMs) {
  std::optional<int> result;
  QObject::connect(&dialog, &QDialog::finished, [&](int r) { result = r; });
  QElapsedTimer gap;
  gap.start();
  QTimer beat;
  beat.setInterval(0);
  QObject::connect(&beat, &QTimer::timeout, [&] {
    stretchMs = std::max(stretchMs, gap.nsecsElapsed() / 1e6);
    gap.restart();
  });
  beat.start();
  dialog.start();
  while (!result && !(until && until())) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return result.value_or(-1);
}

void BM_OpenTenThousandJunctionDraft(benchmark::State& state) {
  PersonalDatabase& personal = database();
  const QString branch = personal.unbornBranch();
  const app::PersonalWorkingCopyInfo draft = personal.createDraft(branch);
  const auto [lease, leaseError] = awaitLoop<const app::PersonalWorkingCopyLease&, const QString&>(
      [&](auto done) { personal.client.acquireLease(personal.target, draft.id, draft.sessionId, 90, done); });
  require(leaseError.isEmpty(), leaseError);
  model::NetworkHydraulic network = junctionPipeBenchNetwork(10000);
  network.uuid = QUuid::fromString(app::ZoftaIdentity::newUuidV7());
  network.name = QStringLiteral("bench");
  // A draft holds at most 20,000 records: the network root, the junctions and 9,000 pipes.
  network.links_pipes.resize(9000);
  const auto [imported, importError] =
      awaitLoop<const app::PersonalWorkingCopyInfo&, const QString&>([&](auto done) {
        personal.client.importNetworkIntoEmptyDraft(personal.target, draft.id, draft.sessionId, lease.token,
                                                    lease.generation, network, done);
      });
  require(importError.isEmpty(), importError);
  awaitLoop<const QString&>([&](auto done) {
    personal.client.releaseLease(personal.target, draft.id, draft.sessionId, lease.token, done);
  });

  double stretchMs = 0;
  for (auto _ : state) {
    app::PersonalWorkingCopyDialog dialog(personal.projectId, branch, QStringLiteral("work"), QString(),
                                          personal.target.profile.repositoryId, QString(),
                                          QStringLiteral("bench"), nullptr, {});
    if (runDialog(dialog, {}, stretchMs) != QDialog::Accepted) {
      state.SkipWithError("not accepted");
      return;
    }
  }
  state.counters["max_gui_stretch_ms"] = stretchMs;
}
BENCHMARK(BM_OpenTenThousandJunctionDraft)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ChooserOfThousandDrafts(benchmark::State& state) {
  PersonalDatabase& personal = database();
  const QString branch = personal.unbornBranch();
  for (int i = 0; i < 1000; ++i) {
    personal.createDraft(branch);
  }
  double stretchMs = 0;
  for (auto _ : state) {
    app::PersonalWorkingCopyDialog dialog(personal.projectId, branch, QStringLiteral("work"), QString(),
                                          personal.target.profile.repositoryId, QString(),
                                          QStringLiteral("bench"), nullptr, {});
    auto* list = dialog.findChild<QListWidget*>(QStringLiteral("projectsWorkingCopiesList"));
    auto* refresh = dialog.findChild<QPushButton*>(QStringLiteral("projectsWorkingCopiesRefresh"));
    runDialog(
        dialog, [&] { return list->count() == 1000 && refresh->isEnabled(); }, stretchMs);
    if (list->count() != 1000) {
      state.SkipWithError("chooser not filled");
      return;
    }
  }
  state.counters["max_gui_stretch_ms"] = stretchMs;
}
BENCHMARK(BM_ChooserOfThousandDrafts)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    qputenv(variable, home.path().toUtf8());
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

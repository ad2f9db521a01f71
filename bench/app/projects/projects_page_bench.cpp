// The Projects page's speed offscreen on a GUI store of its own: building the page, and
// refreshing the availability of 100 unchanged database profiles.

#include <velto/app/projects/project_server_profile_storage.h>
#include <velto/app/projects/tab_projects_widget.h>
#include <velto/app/projects/zofta_identity.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/object_store.h>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using velto::app::ProjectServerProfile;
using velto::app::ProjectsWidget;

// A GUI store holding `count` remote profiles that never connect (their authentication is not
// supported), the last one personal.
class PageStore {
public:
  explicit PageStore(int count) {
    auto root = velto::config::ConfigRoot::fromNamespaceRoot(velto::config::OwnerId::parse("gui").value(),
                                                             directory_.path().toStdString() + "/velto");
    store_.emplace(velto::config::OwnerStore::open(root.value(), velto::config::OpenOptions{}).value());
    setGuiConfigStore(&*store_);
    QList<ProjectServerProfile> profiles;
    for (int i = 0; i < count; ++i) {
      ProjectServerProfile profile;
      profile.name = QStringLiteral("Database %1").arg(i);
      profile.repositoryId = velto::app::ZoftaIdentity::newUuidV7();
      profile.authMode = QStringLiteral("API token");
      profile.endpoint = QStringLiteral("https://db%1.example/zofta/v1").arg(i);
      profile.personal = i == count - 1;
      profiles.append(profile);
    }
    ok_ = velto::app::saveProjectServerProfiles(profiles);
  }
  ~PageStore() { setGuiConfigStore(nullptr); }
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;
  bool ok() const { return ok_; }

private:
  QTemporaryDir directory_;
  std::optional<velto::config::OwnerStore> store_;
  bool ok_ = false;
};

void buildPage(benchmark::State& state) {
  PageStore store(static_cast<int>(state.range(0)));
  if (!store.ok()) {
    state.SkipWithError("profiles not stored");
    return;
  }
  for (auto _ : state) {
    ProjectsWidget page;
    benchmark::DoNotOptimize(page.serverProfiles().size());
  }
}
BENCHMARK(buildPage)->Arg(1)->Arg(100)->ArgNames({"profiles"})->Unit(benchmark::kMillisecond);

void updateConnectionStatus(benchmark::State& state) {
  PageStore store(static_cast<int>(state.range(0)));
  if (!store.ok()) {
    state.SkipWithError("profiles not stored");
    return;
  }
  ProjectsWidget page;
  QCoreApplication::processEvents();  // the deferred start of every source
  page.updateConnectionStatus();
  for (auto _ : state)
    page.updateConnectionStatus();
}
BENCHMARK(updateConnectionStatus)->Arg(100)->ArgNames({"profiles"})->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "LOCALAPPDATA"})
    qputenv(variable, home.path().toUtf8());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// The stored database profiles' speed on a GUI store on disk (the system's temporary folder):
// loading 1,000 profiles, saving them unchanged (one locked read, no write), and resolving the
// personal database, the last of 20 profiles.

#include <velto/app/projects_client/personal_repository_storage.h>
#include <velto/app/projects_client/project_server_profile_storage.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/config/gui_config_store.h>
#include <velto/config/object_store.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using velto::app::ProjectServerProfile;

// A GUI store of its own holding `count` remote profiles, the last one personal.
class StoredProfiles {
public:
  explicit StoredProfiles(int count) {
    auto root = velto::config::ConfigRoot::fromNamespaceRoot(velto::config::OwnerId::parse("gui").value(),
                                                             directory_.path().toStdString() + "/velto");
    store_.emplace(velto::config::OwnerStore::open(root.value(), velto::config::OpenOptions{}).value());
    setGuiConfigStore(&*store_);
    for (int i = 0; i < count; ++i) {
      ProjectServerProfile profile;
      profile.name = QStringLiteral("Database %1").arg(i);
      profile.repositoryId = velto::app::ZoftaIdentity::newUuidV7();
      profile.authMode = QStringLiteral("API token");
      profile.endpoint = QStringLiteral("https://db%1.example/zofta/v1").arg(i);
      profile.tags = QStringList{"north", "pressure zone 4"};
      profile.personal = i == count - 1;
      profiles_.append(profile);
    }
    ok_ = velto::app::saveProjectServerProfiles(profiles_);
  }
  ~StoredProfiles() { setGuiConfigStore(nullptr); }

  bool ok() const { return ok_; }
  QList<ProjectServerProfile>& profiles() { return profiles_; }

private:
  QTemporaryDir directory_;
  std::optional<velto::config::OwnerStore> store_;
  QList<ProjectServerProfile> profiles_;
  bool ok_ = false;
};

void LoadProfiles(benchmark::State& state) {
  StoredProfiles stored(static_cast<int>(state.range(0)));
  if (!stored.ok()) {
    state.SkipWithError("profiles not stored");
    return;
  }
  for (auto _ : state) {
    const auto loaded = velto::app::loadProjectServerProfiles();
    if (loaded.size() != state.range(0)) {
      state.SkipWithError("profiles not loaded");
      return;
    }
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(LoadProfiles)->Arg(1000)->Unit(benchmark::kMillisecond);

void SaveUnchangedProfiles(benchmark::State& state) {
  StoredProfiles stored(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    if (!velto::app::saveProjectServerProfiles(stored.profiles())) {
      state.SkipWithError("save failed");
      return;
    }
  }
}
BENCHMARK(SaveUnchangedProfiles)->Arg(1000)->Unit(benchmark::kMillisecond);

void ResolvePersonalDatabase(benchmark::State& state) {
  StoredProfiles stored(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const auto target = velto::app::resolvePersonalRepositoryTarget();
    if (target.kind != velto::app::PersonalRepositoryTarget::Remote) {
      state.SkipWithError("personal database not resolved");
      return;
    }
    benchmark::DoNotOptimize(target);
  }
}
BENCHMARK(ResolvePersonalDatabase)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace

// The catalogue reader's work on the GUI thread: one full revision-graph page (256 revisions,
// 200 HEADs) through the document step, and the whole-graph check of 25,000 revisions with 500
// forked branches; then a whole load of 10,000 revisions in 40 projects from the embedded
// database, and a pinned write there (identity check and write).

#include <velto/app/projects_client/database_access_manager.h>
#include <velto/app/projects_client/project_source_reader.h>
#include <velto/app/projects_client/project_source_writer.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>
#include <velto/store/project_service.h>

#include "catalogue_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

namespace {

using velto::app::ProjectServerProfile;
using velto::app::ProjectSourceReader;
using velto::app::ProjectSourceWriter;
using velto::app::SourceProject;
using velto::app::SourceSnapshot;

// Runs the event loop until `done` holds.
void spinUntil(const std::function<bool()>& done) {
  // A timer of interval 0 tests the condition on each pass of a local loop and quits it once the
  // condition holds. If it holds beforehand, the loop isn't entered. There is no time limit, so
  // the condition must be one that a coming event fulfils.
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) {
      loop.quit();
    }
  });
  if (!done()) {
    poll.start(0);
    loop.exec();
  }
}

// 256 revisions and 200 HEADs on one page, the project's first and last.
SourceProject fullPageProject() {
  // The fixed seed makes the generator give the same sequence on each run, so results stay
  // comparable.
  std::mt19937 random(11);
  SourceProject project = velto::app::test::randomProject(random, 0x1000000, 256, 180, 19);
  return project;
}

// The documents are made once and handed to the reader directly, in the order of a real load:
// repository, project list, graph page. Only the last step is timed.
void BM_FullGraphPage(benchmark::State& state) {
  const SourceProject project = fullPageProject();
  const QByteArray repository = velto::app::test::repositoryDocument(velto::app::test::uuid(7));
  const QByteArray list = velto::app::test::projectListDocument({project});
  const QByteArray page = velto::app::test::pagesOf(project, {256}).first();
  for (auto _ : state) {
    state.PauseTiming();
    // A new reader for each iteration, because taking in a page changes its state. The fetch
    // function returns no reply, so the reader sends nothing and works on the handed documents
    // alone.
    ProjectSourceReader reader(nullptr, [](const QNetworkRequest&) -> QNetworkReply* { return nullptr; });
    QString message;
    // These two documents bring the reader to the point where a graph page is due; they run with
    // the clock stopped.
    reader.processRestDocument(repository, &message);
    reader.processRestDocument(list, &message);
    state.ResumeTiming();
    if (!reader.processRestDocument(page, &message)) {
      state.SkipWithError(message.toStdString().c_str());
      return;
    }
  }
  state.counters["heads"] = double(project.branches.size());
}
BENCHMARK(BM_FullGraphPage)->Unit(benchmark::kMicrosecond);

// The graph is generated once from a fixed seed and only read in the loop, so each iteration
// checks the same 25,000 revisions.
void BM_ValidateCompleteGraph(benchmark::State& state) {
  std::mt19937 random(12);
  const SourceProject project = velto::app::test::randomProject(random, 0x1000000, 25000, 500, 0);
  for (auto _ : state) {
    const bool valid = velto::app::validateCompleteGraph(project);
    if (!valid) {
      state.SkipWithError("graph refused");
      return;
    }
    benchmark::DoNotOptimize(valid);
  }
}
BENCHMARK(BM_ValidateCompleteGraph)->Unit(benchmark::kMillisecond);

// One database with 40 projects of 250 revisions each, built once through the store in
// parallel, then served by the embedded host.
struct BuiltDatabase {
  // The folder is the first member, so it is removed last, after the other members are gone.
  QTemporaryDir dir;
  QString url;
  QString repositoryId;
  QString error;

  // Success shows as a url that isn't empty. A failure while building leaves it empty and puts the
  // reason into error, which the benchmarks report.
  BuiltDatabase() {
    const std::filesystem::path root = (dir.path() + "/db").toStdString();
    try {
      // The service lives only inside this block, so it has closed the database before the
      // embedded host opens the same folder below.
      velto::zofta::ProjectService service(root, 64);
      const velto::zofta::CommitMetadata metadata{
          *velto::zofta::UuidV7::parse("0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b"), "Engineer", "edit"};
      std::vector<std::string> projects;
      for (int p = 0; p < 40; ++p) {
        projects.push_back(service.createProject("Project " + std::to_string(p), metadata).id);
      }
      // The workers share this counter to divide the projects among themselves.
      std::atomic<int> next{0};
      std::vector<std::thread> workers;
      for (int w = 0; w < 8; ++w) {
        workers.emplace_back([&] {
          // Each worker claims the next free project: the first eight take 0 to 7, and whichever
          // finishes first takes 8. A claim of 40 or more ends the worker. As one project belongs
          // to one worker, the commits on its main line follow one another without competing.
          for (int p = next++; p < 40; p = next++) {
            for (int i = 1; i < 250; ++i) {  // the project's first revision makes 250
              velto::zofta::ModelChange change;
              // A new key for each change makes every revision add a record instead of replacing
              // an earlier one.
              const velto::zofta::UuidV7 key = velto::zofta::UuidV7::generate();
              std::copy(key.bytes.begin(), key.bytes.end(), change.key.begin());
              change.record = velto::zofta::ModelRecord{7, {}, velto::zofta::Bytes{1, 2, 3}};
              service.commitModel(projects[p], "main", {change}, metadata, std::nullopt);
            }
          }
        });
      }
      // The workers use the service, the project ids and the counter by reference, so they must
      // all have ended before this block is left.
      for (std::thread& worker : workers) {
        worker.join();
      }
    } catch (const std::exception& failure) {
      error = QString::fromUtf8(failure.what());
      return;
    }
    // The call fills in the repository id, which the pinned write needs, or the error.
    url = velto::map_server::embeddedZoftaEndpoint(dir.path() + "/db", false, &repositoryId, &error);
  }
};

// The database is built on first use and then shared, so a run filtered down to the graph
// benchmarks doesn't pay for it. Changes made by one benchmark stay visible to those that follow.
BuiltDatabase& database() {
  static BuiltDatabase built;
  return built;
}

// The database, or none after marking the benchmark as skipped.
BuiltDatabase* readyDatabase(benchmark::State& state) {
  // Callers must return at once on null, as the skip has already been recorded with the reason.
  BuiltDatabase& db = database();
  if (db.url.isEmpty()) {
    state.SkipWithError(db.error.toStdString().c_str());
    return nullptr;
  }
  return &db;
}

// One reader serves all iterations, each of which loads the whole catalogue again.
void BM_LoadFromEmbeddedDatabase(benchmark::State& state) {
  BuiltDatabase* ready = readyDatabase(state);
  if (!ready) {
    return;
  }
  const BuiltDatabase& db = *ready;
  ProjectServerProfile profile;
  profile.endpoint = db.url;
  ProjectSourceReader reader;
  qsizetype revisions = 0;
  for (auto _ : state) {
    bool finished = false;
    // The callback writes to variables of this iteration by reference, so the iteration may not
    // end before it has run; the wait below sees to that.
    reader.load(profile, [&](const SourceSnapshot& snapshot, const QString& error) {
      finished = true;
      // The count starts again with each load, so the counter shows one load's 40 × 250 = 10,000
      // revisions and not the sum of all.
      revisions = 0;
      for (const SourceProject& project : snapshot.projects) {
        revisions += project.revisions.size();
      }
      if (!error.isEmpty()) {
        state.SkipWithError(error.toStdString().c_str());
      }
    });
    spinUntil([&] { return finished; });
  }
  state.counters["revisions"] = double(revisions);
}
// Wall-clock time is used because the CPU time of this thread would leave out the waiting for the
// host's answer.
BENCHMARK(BM_LoadFromEmbeddedDatabase)->Unit(benchmark::kMillisecond)->UseRealTime();

// The database's side of one load step alone: one project's revision-graph page of 250
// revisions, fetched (with the embedded database's credential, as the reader sends it) and read
// whole without any check but its status and size.
void BM_RevisionGraphRoute(benchmark::State& state) {
  BuiltDatabase* ready = readyDatabase(state);
  if (!ready) {
    return;
  }
  const BuiltDatabase& db = *ready;
  velto::app::DatabaseAccessManager manager;
  // The project's id is looked up once before the loop, so that the loop holds only the graph
  // request.
  QNetworkReply* list = manager.get(QNetworkRequest(QUrl(db.url + "/zofta/v1/projects")));
  spinUntil([&] { return list->isFinished(); });
  const QString project = QJsonDocument::fromJson(list->readAll())
                              .object()
                              .value("projects")
                              .toArray()
                              .first()
                              .toObject()
                              .value("id")
                              .toString();
  // A reply belongs to the caller of the access manager, so each one is deleted here by hand once
  // it has been read.
  delete list;
  qsizetype revisions = 0;
  for (auto _ : state) {
    // The limit of 256 is above the project's 250 revisions, so one page holds them all.
    QNetworkReply* reply = manager.get(
        QNetworkRequest(QUrl(db.url + "/zofta/v1/projects/" + project + "/revision-graph?limit=256")));
    spinUntil([&] { return reply->isFinished(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    delete reply;
    if (status != 200) {
      state.SkipWithError(("HTTP " + std::to_string(status)).c_str());
      return;
    }
    // Parsing serves only the counter, so it runs with the clock stopped.
    state.PauseTiming();
    revisions = QJsonDocument::fromJson(body).object().value("revisions").toArray().size();
    state.ResumeTiming();
  }
  state.counters["revisions"] = double(revisions);
}
BENCHMARK(BM_RevisionGraphRoute)->Unit(benchmark::kMillisecond)->UseRealTime();

// Renames one branch over and over. Unlike the load above, the profile carries the repository id,
// which is what pins the write to this database.
void BM_PinnedWrite(benchmark::State& state) {
  BuiltDatabase* ready = readyDatabase(state);
  if (!ready) {
    return;
  }
  const BuiltDatabase& db = *ready;
  ProjectServerProfile profile;
  profile.endpoint = db.url;
  profile.repositoryId = db.repositoryId;
  ProjectSourceReader reader;
  SourceSnapshot catalogue;
  bool loaded = false;
  reader.load(profile, [&](const SourceSnapshot& snapshot, const QString&) {
    // The snapshot is copied because the project and branch ids are read from it after the
    // callback has returned.
    catalogue = snapshot;
    loaded = true;
  });
  spinUntil([&] { return loaded; });
  if (catalogue.projects.isEmpty()) {
    state.SkipWithError("catalogue did not load");
    return;
  }
  const SourceProject& project = catalogue.projects.first();
  const QString branch = project.branches.first().id;
  ProjectSourceWriter writer;
  // This follows the branch's present name: each write passes it beside the new one, and it moves
  // on only after the write has finished. The second write thus goes from "main 1" to "main 2".
  QString name = project.branches.first().name;
  int serial = 0;
  for (auto _ : state) {
    const QString next = QStringLiteral("main %1").arg(++serial);
    bool finished = false;
    writer.updateBranchProperties(profile, project.id, branch, name, next, {"bench"}, "pinned",
                                  [&](const QString&, const QString& error) {
                                    finished = true;
                                    if (!error.isEmpty()) {
                                      state.SkipWithError(error.toStdString().c_str());
                                    }
                                  });
    spinUntil([&] { return finished; });
    name = next;
  }
}
// The benchmark runs five times and reports only the aggregates, such as the mean and the
// deviation, as single writes to a database vary.
BENCHMARK(BM_PinnedWrite)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The application object must exist before the benchmarks run, since their timers, event loops
  // and network requests depend on it.
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

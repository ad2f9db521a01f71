#pragma once

// What the draft benchmarks share: a database of its own in a temporary folder holding a new
// draft, under a live lease, whose one network is the model benchmarks' large network with 9,000
// plain pipes in place of its links (whole, it exceeds what one import carries), and waiting on the
// event loop.

#include <velto/app/editing/personal_working_copy_client.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/map_server/embedded_zofta_host.h>

#include "large_network.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <tuple>

namespace velto::bench {

inline void require(bool ok, const QString& what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", qPrintable(what));
    std::abort();
  }
}

// Runs the event loop until `done` holds (checked after every event batch); aborts after 60 s.
// It sleeps between events as a window's loop does: the timed processEvents returns at once when
// no event is pending, and spinning on it takes half the processor from the database's threads in
// a run pinned to one core. The timer wakes it for a condition no event reports.
inline void runUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  QTimer wake;
  wake.start(1);
  while (!done()) {
    require(std::chrono::steady_clock::now() < deadline, QStringLiteral("no progress within 60 s"));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
}

template <typename... Args, typename Start>
std::tuple<std::decay_t<Args>...> await(Start start) {
  std::optional<std::tuple<std::decay_t<Args>...>> result;
  start([&](Args... args) { result.emplace(args...); });
  runUntil([&] { return result.has_value(); });
  return *result;
}

// 10,000 junctions and 9,000 pipes, each pipe joining two junctions next in order.
inline model::NetworkHydraulic largeDraftNetwork() {
  model::NetworkHydraulic network = largeNetwork();
  network.links_pipes.clear();
  network.links_pumps.clear();
  network.links_valves.clear();
  for (int i = 0; i < 9000; ++i) {
    model::HydraulicLinkPipe pipe;
    pipe.id = QStringLiteral("DraftP%1").arg(i);
    pipe.uuid = numberedUuid(9, i);
    pipe.node_uuid_from = network.nodes_junctions.at(i).uuid;
    pipe.node_uuid_to = network.nodes_junctions.at(i + 1).uuid;
    pipe.length_calculated_m = 10.0 + i % 500;
    pipe.diameter_mm = 100.0 + i % 7 * 50;
    network.links_pipes.append(pipe);
  }
  return network;
}

struct LargeDraftDatabase {
  QTemporaryDir data;
  app::PersonalRepositoryTarget target;
  QString draftId;
  QString sessionId;
  QString networkId;

  LargeDraftDatabase() : LargeDraftDatabase(largeDraftNetwork()) {}

  explicit LargeDraftDatabase(const model::NetworkHydraulic& network) {
    QString repositoryId;
    QString error;
    const QString endpoint = map_server::embeddedZoftaEndpoint(data.path(), true, &repositoryId, &error);
    require(!endpoint.isEmpty(), error);
    target.kind = app::PersonalRepositoryTarget::Local;
    target.profile = {endpoint, repositoryId};
    app::PersonalWorkingCopyClient client;
    const auto [project, projectError] = await<const QJsonObject&, const QString&>([&](auto done) {
      client.request(target, "POST", QStringLiteral("/projects"),
                     {{QStringLiteral("name"), QStringLiteral("bench")}, {QStringLiteral("unborn"), true}},
                     done);
    });
    require(projectError.isEmpty(), projectError);
    const QString projectId = project.value(QLatin1String("id")).toString();
    const QString branchId = app::ZoftaIdentity::newUuidV7();
    const auto [branch, branchError] = await<const QJsonObject&, const QString&>([&](auto done) {
      client.request(target, "POST", QStringLiteral("/projects/%1/branches").arg(projectId),
                     {{QStringLiteral("name"), QStringLiteral("work")},
                      {QStringLiteral("unborn"), true},
                      {QStringLiteral("id"), branchId}},
                     done);
    });
    require(branchError.isEmpty(), branchError);
    const auto [draft, createError] = await<const app::PersonalWorkingCopyInfo&, const QString&>(
        [&](auto done) { client.create(target, projectId, branchId, QString(), done); });
    require(createError.isEmpty(), createError);
    draftId = draft.id;
    sessionId = draft.sessionId;
    const auto [lease, leaseError] = await<const app::PersonalWorkingCopyLease&, const QString&>(
        [&, &draft = draft](auto done) { client.acquireLease(target, draft.id, draft.sessionId, 90, done); });
    require(leaseError.isEmpty(), leaseError);
    networkId = network.uuid.toString(QUuid::WithoutBraces);
    const auto [imported, importError] = await<const app::PersonalWorkingCopyInfo&, const QString&>(
        [&, &draft = draft, &lease = lease](auto done) {
          client.importNetworkIntoEmptyDraft(target, draft.id, draft.sessionId, lease.token, lease.generation,
                                             network, done);
        });
    require(importError.isEmpty(), importError);
  }
};

}  // namespace velto::bench

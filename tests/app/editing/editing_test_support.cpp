/*
 * Makes byte-level test data and runs code in a forked process. Hand-made frames come from
 * numbered junctions wrapped as creation edits of one transaction. Session frames come from a live
 * HydraulicData whose capture signal is recorded next to the network each frame left behind. The
 * fork helper hands back the read end of a pipe, which readReports then drains and closes, so the
 * two are used in that order.
 */
#include "editing_test_support.h"

#include "hydraulic_data_test_support.h"
#include "hydraulic_random_session.h"

#include <velto/app/hydraulic_data.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/uuid.h>

#include <unistd.h>

namespace velto::test {

using namespace velto::model;

namespace {

HydraulicNodeJunction numberedJunction(const QString& name, int number, int padding) {
  HydraulicNodeJunction junction;
  junction.id = name;
  junction.uuid = createUuidV7();
  // Neighbours lie 0.001 degrees of longitude apart on one latitude: number 3 sits at 8.003, 47.0.
  junction.coordinate_wgs84.longitude_deg = 8.0 + 0.001 * number;
  junction.coordinate_wgs84.latitude_deg = 47.0;
  junction.metadata.description = QString(padding, QLatin1Char('d'));
  return junction;
}

}  // namespace

QByteArray junctionCreationFrame(const QUuid& transactionId, int padding) {
  const HydraulicNodeJunction junction = numberedJunction(QStringLiteral("Q"), 0, padding);
  ModelEditTransaction transaction{transactionId, QStringLiteral("hydraulic.junction.create"), {}, {}};
  // An empty before-image marks the edit as a creation.
  transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                            ModelCodec<HydraulicNodeJunction>::encode(junction)});
  return ModelEditTransactionCodec::encode(transaction);
}

QByteArray junctionsCreationFrame(int count, const QString& prefix) {
  ModelEditTransaction transaction{createUuidV7(), QStringLiteral("hydraulic.junction.create"), {}, {}};
  for (int i = 0; i < count; ++i) {
    const HydraulicNodeJunction junction = numberedJunction(prefix + QString::number(i), i, 0);
    transaction.edits.append({junction.uuid, QStringLiteral("HydraulicNodeJunction"), std::nullopt,
                              ModelCodec<HydraulicNodeJunction>::encode(junction)});
  }
  return ModelEditTransactionCodec::encode(transaction);
}

QByteArray wholeImage(const NetworkHydraulic& network) {
  return ModelCodec<NetworkHydraulic>::encode(network);
}

CapturedSession capturedSession(unsigned seed, int steps) {
  CapturedSession session;
  session.start.uuid = createUuidV7();
  session.start.name = QStringLiteral("generated");
  app::HydraulicData data;
  data.replaceNetworkHydraulic(session.start, {});
  // Capture starts once the start network is installed, so the frames build on session.start.
  data.setLogicalEditCaptureEnabled(true);
  QObject context;
  // Both lists grow in the same handler, which keeps frames[i] and after[i] paired. The context
  // object is declared after data and so is destroyed first, which cuts the connection before data
  // goes away.
  QObject::connect(&data, &app::HydraulicData::signalLogicalEditRecorded, &context,
                   [&](const QByteArray& frame) {
                     session.frames.append(frame);
                     session.after.append(data.networkHydraulic());
                   });
  RandomSession random(data, seed);
  for (int step = 0; step < steps; ++step) {
    random.step();
    // Now and then an attribute edit and a root edit, which the topology session does not make.
    if (step % 7 == 3 && !data.networkHydraulic().nodes_junctions.isEmpty()) {
      data.setJunctionElevationM(data.networkHydraulic().nodes_junctions.constFirst().uuid, 10.0 + step);
    }
    if (step % 11 == 5) {
      NetworkHydraulic root = data.networkHydraulic();
      // Works on a copy, so clearing its collections leaves the session's entities alone.
      clearHydraulicRootCollections(root);
      root.title_line_1 = QStringLiteral("step %1").arg(step);
      data.setNetworkRootMetadata(root);
    }
  }
  return session;
}

ReportingChild forkReportingChild(const std::function<void(int fd)>& child) {
  int fds[2];
  if (::pipe(fds) != 0) {
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The _exit that follows skips the exit handlers and static destructors inherited from the
    // test process.
    child(fds[1]);
    ::_exit(0);
  }
  ::close(fds[1]);
  // The parent has dropped its own write end by now; while it stayed open, read would never see
  // the end of the pipe.
  return {pid, fds[0]};
}

QByteArray readReports(int fd) {
  QByteArray output;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    output.append(buffer, n);
  }
  ::close(fd);
  return output;
}

}  // namespace velto::test

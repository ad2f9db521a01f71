// A seeded random session of a few thousand edits on a generated network: after every step the
// network passes the reference and value validation (no dangling reference is ever left behind by
// a deletion cascade, a split or a rejoin), and the frames of the whole session replay to the live
// network byte for byte.

#include <velto/app/hydraulic_data.h>
#include <velto/model/model_validation.h>

#include "hydraulic_data_test_support.h"
#include "hydraulic_random_session.h"
#include "network_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

namespace {

using namespace velto::model;
using velto::app::HydraulicData;
using velto::test::RandomSession;

TEST(RandomEditsTest, ASeededSessionNeverLeavesADanglingReferenceAndReplaysExactly) {
  HydraulicData data;
  NetworkHydraulic start;
  start.uuid = QUuid::createUuid();
  data.replaceNetworkHydraulic(start, {});
  data.setLogicalEditCaptureEnabled(true);
  velto::test::SignalLog log(data);
  RandomSession session(data, 20240611u);
  const int steps = velto::test::testRounds(3000);
  for (int step = 0; step < steps; ++step) {
    const QString operation = session.step();
    const ModelValidationReport report = validateHydraulicNetwork(data.networkHydraulic());
    ASSERT_TRUE(report.issues.isEmpty())
        << "step " << step << " (" << operation.toStdString() << "): " << report.summary().toStdString();
  }
  ASSERT_TRUE(log.failures.isEmpty()) << log.failures.first().toStdString();
  EXPECT_GT(data.networkHydraulic().links_pipes.size(), 50);
  EXPECT_GT(log.frames.size(), 1000);
  NetworkHydraulic replayed = start;
  for (const QByteArray& frame : log.frames) {
    ASSERT_TRUE(velto::test::applyFrame(replayed, frame));
  }
  EXPECT_EQ(velto::test::networkImage(replayed), velto::test::networkImage(data.networkHydraulic()));
}

}  // namespace

// The command state of a selected HEAD (goal: under 0.3 ms) and the read of a 10,000-junction
// revision network with its whole validation: JSON, canonical base64, image decode, re-encode
// and identity (goal: under 60 ms).

#include "junction_pipe_bench_network.h"

#include <velto/app/projects/project_command_state.h>
#include <velto/app/projects/project_network_summary.h>
#include <velto/app/projects_client/zofta_identity.h>
#include <velto/model/model_codec.h>

#include <benchmark/benchmark.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {

using velto::app::ProjectCommandInputs;
using velto::app::ProjectSelectionKind;

// The inputs describe an unborn branch with a saved draft, a commit message and a pending
// recovery. They are filled once, so the loop times nothing but the computation.
void BM_HeadCommandState(benchmark::State& state) {
  ProjectCommandInputs in;
  in.kind = ProjectSelectionKind::Head;
  in.sourceReady = in.hasProject = in.backed = in.branchContext = in.branchUnborn = true;
  in.personalResolved = in.commitMessageEntered = in.summaryFromDraft = true;
  in.networkSummaryState = 1;
  in.summaryNetworkId = velto::app::ZoftaIdentity::newUuidV7();
  in.summaryDraftId = velto::app::ZoftaIdentity::newUuidV7();
  in.summaryDraftGeneration = QStringLiteral("7");
  in.commitRecoveryState = QStringLiteral("pending");
  for (auto _ : state)
    benchmark::DoNotOptimize(velto::app::computeProjectCommandState(in));
}
BENCHMARK(BM_HeadCommandState)->Unit(benchmark::kMicrosecond);

// The response body is built once, before the loop, in the form the validation expects: compact
// JSON with the two ids and the encoded network in base64.
void BM_RevisionNetworkReadValidated(benchmark::State& state) {
  velto::model::NetworkHydraulic network = junctionPipeBenchNetwork(10000);
  const QString networkId = velto::app::ZoftaIdentity::newUuidV7();
  const QString revisionId = velto::app::ZoftaIdentity::newUuidV7();
  // The same id goes into the network, into the body and into the call as the expected one. The
  // identity check needs them to agree, so this must be set before encoding.
  network.uuid = QUuid(networkId);
  const QByteArray image = velto::model::ModelCodec<velto::model::NetworkHydraulic>::encode(network);
  const QByteArray body = QJsonDocument(QJsonObject{{"uuid", networkId},
                                                    {"revision", revisionId},
                                                    {"payloadBase64", QString::fromLatin1(image.toBase64())}})
                              .toJson(QJsonDocument::Compact);
  for (auto _ : state) {
    // The result is local to the iteration, so releasing the decoded network is part of the time.
    const velto::app::NetworkReadResult result =
        velto::app::validateNetworkRead(body, {}, networkId, revisionId);
    if (!result.network)
      state.SkipWithError("the network was refused");
    benchmark::DoNotOptimize(result);
  }
  // This is the size of the raw image; base64 turns every 3 bytes into 4 characters, so the body
  // is about a third larger.
  state.counters["image_bytes"] = double(image.size());
}
BENCHMARK(BM_RevisionNetworkReadValidated)->Unit(benchmark::kMillisecond);

}  // namespace

// Nothing here turns an event loop, so the library's own main is enough and no Qt application
// object is made.
BENCHMARK_MAIN();

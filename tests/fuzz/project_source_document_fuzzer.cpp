// Feeds arbitrary bytes to the catalogue reader's document step. The first byte picks the stage
// (repository, project list, or a revision-graph page after one of each has been accepted); the
// rest is the document, where "@fingerprint@" stands for this build's model codec fingerprint. Nothing may
// crash, and every refusal carries one of the reader's messages.

#include <velto/app/projects_client/project_source_reader.h>
#include <velto/app/projects_client/zofta_identity.h>

#include <QSet>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

bool knownMessage(const QString& message) {
  static const QSet<QString> messages = {
      "Invalid ZOFTA JSON response.",
      "Invalid ZOFTA repository UUIDv7.",
      "Invalid or oversized ZOFTA project list.",
      "Invalid project record.",
      "Invalid or duplicate project identity.",
      "Invalid ZOFTA revision graph page.",
      "Invalid ZOFTA graph HEAD.",
      "Invalid nullable ZOFTA branch HEAD.",
      "Invalid ZOFTA branch metadata.",
      "Branch description exceeds the size limit.",
      "Too many ZOFTA branch tags.",
      "Invalid ZOFTA branch tag.",
      "Invalid ZOFTA branch creation origin.",
      "Invalid ZOFTA branch fork revision.",
      "Invalid or repeated ZOFTA branch HEAD.",
      "Too many branches to display.",
      "ZOFTA graph HEADs changed during pagination.",
      "ZOFTA returned an empty intermediate graph page.",
      "Invalid or repeated ZOFTA graph revision.",
      "Revision graph exceeds the GUI's safe display limit.",
      "ZOFTA returned an incomplete revision graph.",
      "ZOFTA revision graph cursor did not advance.",
      velto::app::ModelCodecCompatibility::error({}),
  };
  return messages.contains(message) || message.startsWith("MODEL codec mismatch between GUI and ZOFTA (GUI ");
}

const QByteArray& repositoryDocument() {
  static const QByteArray document = "{\"modelCodecFingerprint\":\"" +
                                     velto::app::ModelCodecCompatibility::fingerprint().toLatin1() +
                                     "\",\"repositoryId\":\"0190a5b2-7c3d-7e4f-8a1b-2c3d4e5f6a7b\"}";
  return document;
}

const QByteArray kProjectList =
    R"({"projects":[{"id":"0190a5b2-7c3d-7e4f-8a1b-000000000001","name":"Zone"}]})";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const int stage = data[0] % 3;
  QByteArray body(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  // The seeds name the fingerprint by a placeholder, so that they stay valid when it changes.
  body.replace("@fingerprint@", velto::app::ModelCodecCompatibility::fingerprint().toLatin1());
  // A sender, so that the reader makes no network manager of its own.
  velto::app::ProjectSourceReader reader(nullptr,
                                         [](const QNetworkRequest&) -> QNetworkReply* { return nullptr; });
  QString message;
  if (stage >= 1) {
    check(reader.processRestDocument(repositoryDocument(), &message));
  }
  if (stage == 2) {
    check(reader.processRestDocument(kProjectList, &message));
  }
  // A page twice: the second is a later page of the same project, or one past the last.
  for (int round = 0; round < (stage == 2 ? 2 : 1); ++round) {
    if (!reader.processRestDocument(body, &message)) {
      check(knownMessage(message));
      return 0;
    }
    check(reader.currentStage() > stage || stage == 2);
    for (const velto::app::SourceProject& project : reader.readProjects()) {
      check(!project.graphComplete || velto::app::validateCompleteGraph(project));
    }
  }
  return 0;
}

/*
 * Manages the life of a toolkit handle and reads input files or text into it. openInput and
 * openInputText differ only in the toolkit call they pass to open, which creates the project,
 * listens to the reader's report lines during that call and sorts them into errors and warnings.
 * Errors end up in the details of the failed status, warnings in the project's diagnostics. Since
 * open starts with create, an object can take one input only and must not have a handle yet.
 */
#include "epanet_project.h"
#include "epanet_diagnostic_helpers.h"
#include "epanet_status_helpers.h"

#include <QFile>
#include <QStringList>

#include <array>
#include <optional>

namespace velto::simulation {

namespace Enums = HydraulicSimulationStatusEnums;

EpanetProject::~EpanetProject() {
  if (handle_ == nullptr) {
    return;
  }
  // Closing has to come before deletion, as the handle is gone afterwards. A project filled
  // through toolkit calls, or one whose input failed to open, skips the close.
  if (inputOpened_) {
    EN_close(handle_);
  }
  EN_deleteproject(handle_);
}

HydraulicSimulationStatus EpanetProject::create() {
  if (handle_ != nullptr) {
    return makeEpanetStatus(Enums::Stage::CreateBackendContext, Enums::Operation::CreateBackendContext,
                            Enums::EntityType::Project, QString(),
                            QStringLiteral("EPANET project already exists"));
  }
  const int code = EN_createproject(&handle_);
  return processEpanetReturnCode(*this, code, Enums::Stage::CreateBackendContext,
                                 Enums::Operation::CreateBackendContext, QStringLiteral("EN_createproject"),
                                 Enums::EntityType::Project, QString(),
                                 QStringLiteral("EPANET project creation failed"));
}

namespace {

struct OpenInputReport {
  // The reader's error lines ("Error 203: undefined node T9 at line 14 of [CONTROLS] section:"),
  // each followed by the statement it refused.
  QStringList errors;
  // Its warnings about a file it reads otherwise than the reference engine ("Warning: line 14 of
  // [PATTERNS] section has 46 tokens: ...").
  QStringList warnings;
};

// Once an error line has been seen, each further non-empty line counts as part of the errors, even
// one starting with "Warning", because the refused statement follows its error. Before that, lines
// that start with neither word are dropped. Each list stops at 40 lines.
void collectOpenInputReportLine(void* userData, void*, const char* line) {
  auto* report = static_cast<OpenInputReport*>(userData);
  const QString text = QString::fromUtf8(line).trimmed();
  if (text.startsWith(QLatin1String("Warning")) && report->errors.isEmpty()) {
    if (report->warnings.size() < 40) {
      report->warnings.append(text);
    }
  } else if ((!report->errors.isEmpty() || text.startsWith(QLatin1String("Error"))) && !text.isEmpty() &&
             report->errors.size() < 40) {
    report->errors.append(text);
  }
}

int stopRequested(void* userData) {
  const auto* stop = static_cast<const std::function<bool()>*>(userData);
  // An empty function means that nobody can ask for a stop, and testing it first avoids calling
  // it, which would throw.
  return *stop && (*stop)() ? 1 : 0;
}

}  // namespace

template <class Open>
HydraulicSimulationStatus EpanetProject::open(const QString& name, Open openCall) {
  const HydraulicSimulationStatus created = create();
  if (!created.success) {
    return created;
  }
  OpenInputReport report;
  EN_setreportcallbackuserdata(handle_, &report);
  EN_setreportcallback(handle_, &collectOpenInputReportLine);
  const int code = openCall();
  // The report lives on this stack frame, so the callback and its pointer must be removed before
  // the function returns.
  EN_setreportcallback(handle_, nullptr);
  EN_setreportcallbackuserdata(handle_, nullptr);
  HydraulicSimulationStatus status = processEpanetReturnCode(
      *this, code, Enums::Stage::OpenInput, Enums::Operation::OpenInput, QStringLiteral("EN_open"),
      Enums::EntityType::Project, name, QStringLiteral("Failed to open EPANET INP file"));
  if (!status.success) {
    status.details += report.errors;
    return status;
  }
  inputOpened_ = true;
  for (const QString& warning : report.warnings) {
    // A warning line that yields no diagnostic is dropped without failing the open.
    if (std::optional<HydraulicSimulationDiagnostic> diagnostic = epanetReportLineDiagnostic(warning)) {
      diagnostic->stage = Enums::Stage::OpenInput;
      diagnostic->operation = Enums::Operation::OpenInput;
      diagnostic->entity_type = Enums::EntityType::Project;
      diagnostic->backend_operation = QStringLiteral("EN_open");
      appendDiagnostic(*diagnostic);
    }
  }
  return status;
}

HydraulicSimulationStatus EpanetProject::openInput(const QString& path) {
  // The encoded path is a named local so that its bytes outlive the toolkit call made inside open.
  const QByteArray localPath = QFile::encodeName(path);
  return open(path, [&] { return EN_open(handle_, localPath.constData(), "", ""); });
}

HydraulicSimulationStatus EpanetProject::openInputText(const QByteArray& text, const QString& name,
                                                       const std::function<bool()>& stop) {
  return open(name, [&] {
    // The cast only fits the toolkit's untyped pointer; stopRequested turns it back into a const
    // function.
    return EN_opentext(handle_, text.constData(), static_cast<size_t>(text.size()), "", "", &stopRequested,
                       const_cast<std::function<bool()>*>(&stop));
  });
}

void EpanetProject::appendDiagnostic(const HydraulicSimulationDiagnostic& diagnostic) const {
  diagnostics_.append(diagnostic);
}

QString EpanetProject::errorMessage(int code) const {
  if (code == 0) {
    return QString();
  }
  std::array<char, 256> buffer{};
  if (EN_geterror(code, buffer.data(), static_cast<int>(buffer.size())) != 0) {
    return QStringLiteral("Unknown EPANET error code %1").arg(code);
  }
  // The length is bounded by the buffer, so a text that fills all 256 bytes without a terminator
  // is not read past its end.
  const auto length = static_cast<qsizetype>(qstrnlen(buffer.data(), buffer.size()));
  return QString::fromUtf8(buffer.data(), length);
}

}  // namespace velto::simulation

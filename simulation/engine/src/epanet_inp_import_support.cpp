/*
 * Turns toolkit return codes and raw source bytes into the values and statuses the import steps
 * work with. The toolkit readers answer code 0 with success at once and pass other codes through
 * readFailure, so a caller only tests the returned status. The source readers walk the bytes of
 * one InpSourceText; those that hand out lines or statements ask its cancel callback as they go
 * and return false once it stops them. Warnings and failures reach the result through its
 * diagnostic index, and finishImport uses that same index to merge what the project collected, so
 * it belongs at the end of an import.
 */
#include "epanet_inp_import_support.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>
#include <velto_epanet_statements.h>

#include <QLocale>

#include <cmath>
#include <limits>
#include <span>

namespace velto::simulation {

namespace E = HydraulicSimulationStatusEnums;

// Callers test status.success and not the code, so a nonzero code that processEpanetReturnCode
// does not count as a failure lets them carry on with the value they read.
HydraulicSimulationStatus readFailure(const EpanetProject& project, int code, const QString& callText,
                                      const QString& message, ImportEntity entityType) {
  return processEpanetReturnCode(project, code, E::Stage::ReadInput, E::Operation::ReadInput, callText,
                                 entityType, QString(), message);
}

HydraulicSimulationStatus readOption(const EpanetProject& project, int option, double& value,
                                     const QString& optionName, ImportEntity entityType) {
  // The number alone selects the option; optionName only appears in the failure's call text, so
  // the caller has to keep the two matching.
  const int code = EN_getoption(project.handle(), option, &value);
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return readFailure(project, code, QStringLiteral("EN_getoption(%1)").arg(optionName),
                     QStringLiteral("Failed to read an EPANET input option"), entityType);
}

HydraulicSimulationStatus readNodeValue(const EpanetProject& project, int nodeIndex, int property,
                                        double& value, ImportEntity entityType, const QString& propertyName) {
  const int code = EN_getnodevalue(project.handle(), nodeIndex, property, &value);
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return readFailure(project, code, QStringLiteral("EN_getnodevalue(%1)").arg(propertyName),
                     QStringLiteral("Failed to read EPANET node input"), entityType);
}

HydraulicSimulationStatus readLinkValue(const EpanetProject& project, int linkIndex, int property,
                                        double& value, ImportEntity entityType, const QString& propertyName) {
  const int code = EN_getlinkvalue(project.handle(), linkIndex, property, &value);
  if (code == 0) {
    return makeEpanetSuccess();
  }
  return readFailure(project, code, QStringLiteral("EN_getlinkvalue(%1)").arg(propertyName),
                     QStringLiteral("Failed to read EPANET link input"), entityType);
}

HydraulicSimulationStatus readObjectComment(const EpanetProject& project, int objectType, int index,
                                            QString& comment, ImportEntity entityType,
                                            const QString& objectLabel) {
  // Zero-filled, so a nonzero code that still counts as success leaves an empty comment below
  // unless the toolkit wrote some text.
  char buffer[EN_MAXMSG + 1] = {};
  const int code = EN_getcomment(project.handle(), objectType, index, buffer);
  if (code != 0) {
    const HydraulicSimulationStatus status =
        readFailure(project, code, QStringLiteral("EN_getcomment"),
                    QStringLiteral("Failed to read EPANET %1 comment").arg(objectLabel), entityType);
    if (!status.success) {
      return status;
    }
  }
  comment = toolkitText(buffer, EN_MAXMSG + 1).trimmed();
  return makeEpanetSuccess();
}

HydraulicSimulationStatus importFailure(ImportEntity entityType, const QString& entityId,
                                        const QString& message, const QUuid& uuid) {
  return makeEpanetStatus(E::Stage::ReadInput, E::Operation::ReadInput, entityType, entityId, uuid, message);
}

HydraulicSimulationStatus unresolved(ImportEntity entityType, const QString& entityId, const QString& message,
                                     const QUuid& uuid) {
  return makeEpanetStatus(E::Stage::ReadInput, E::Operation::ResolveEntity, entityType, entityId, uuid,
                          message);
}

// Clears result.complete even when the index already holds an equal diagnostic, so one warning is
// enough to mark the import as incomplete.
void appendImportWarning(EpanetResultImport& result, const QString& message, ImportEntity entityType,
                         const QStringList& details, const QString& backendOperation) {
  HydraulicSimulationDiagnostic diagnostic;
  diagnostic.severity = HydraulicSimulationDiagnosticSeverity::Warning;
  diagnostic.stage = E::Stage::ReadInput;
  diagnostic.operation = E::Operation::ReadInput;
  diagnostic.entity_type = entityType;
  diagnostic.message = message;
  diagnostic.details = details;
  diagnostic.backend = QStringLiteral("EPANET");
  diagnostic.backend_operation = backendOperation.isEmpty() ? QStringLiteral("INP import") : backendOperation;
  result.diagnostic_index.appendIfUnique(result.diagnostics, diagnostic);
  result.complete = false;
}

// Never sets complete to true: on success the flag keeps what the opening and the warnings left in
// it. The status's own diagnostic goes in last, so that it is compared with those the project
// recorded for the same failure.
EpanetResultImport finishImport(EpanetResultImport result, const HydraulicSimulationStatus& status,
                                const EpanetProject& project) {
  result.status = status;
  if (!status.success) {
    result.complete = false;
  }
  // Through the index the readers' warnings built, not one made again for the merge.
  for (const HydraulicSimulationDiagnostic& diagnostic : project.diagnostics()) {
    result.diagnostic_index.appendIfUnique(result.diagnostics, diagnostic);
  }
  if (!status.success) {
    result.diagnostic_index.appendIfUnique(result.diagnostics, epanetDiagnosticFromStatus(status));
  }
  return result;
}

QString toolkitText(const char* buffer, int size) {
  int length = 0;
  // The bound is tested before the byte is read, so a buffer with no terminator is not read past
  // its end.
  while (length < size && buffer[length] != '\0') {
    ++length;
  }
  return QString::fromUtf8(buffer, length);
}

std::optional<int> roundedInt(double value) {
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  const double r = std::round(value);
  // Compared after rounding and before the cast, because casting a double outside int's range is
  // undefined. 2147483647.4 rounds to 2147483647 and is kept; 2147483647.5 rounds to 2147483648
  // and gives nothing.
  if (r < static_cast<double>(std::numeric_limits<int>::min()) ||
      r > static_cast<double>(std::numeric_limits<int>::max())) {
    return std::nullopt;
  }
  return static_cast<int>(r);
}

std::optional<quint64> roundedSeconds(double value) {
  // 2^64 itself does not fit: the largest time kept is the last double below it.
  constexpr double kLimit = 18446744073709551616.0;
  // Negated comparisons, so that NaN, for which both are false, is refused as well. The sign is
  // tested before rounding: -0.4 gives nothing, while 89.5 gives 90.
  if (!(value >= 0.0) || !(value <= kLimit)) {
    return std::nullopt;
  }
  const double r = std::round(value);
  if (r >= kLimit) {
    return std::nullopt;
  }
  return static_cast<quint64>(r);
}

HydraulicSimulationStatus importCancelled() {
  return makeEpanetStatus(E::Stage::ReadInput, E::Operation::ReadInput, E::EntityType::Network, QString(),
                          QStringLiteral("The INP import was cancelled"));
}

bool forEachSourceLine(const InpSourceText& source, const std::function<void(const QString&)>& take) {
  const QByteArray& bytes = source.bytes;
  // For "a\r\nb\n" the calls get "a", "b" and an empty line: start equals the size, 5, on the last
  // round and becomes 6 after it. An empty source gives one empty line.
  qsizetype start = 0;
  // A line after the last line feed too, as splitting the whole text gives it.
  while (start <= bytes.size()) {
    if (epanetCancelRequested(source.cancel)) {
      return false;
    }
    qsizetype end = bytes.indexOf('\n', start);
    if (end < 0) {
      end = bytes.size();
    }
    // A copy, because dropping carriage returns must not alter the shared source bytes. Splitting
    // before decoding cannot cut a character, as a line feed byte never occurs inside a UTF-8
    // sequence.
    QByteArray line(bytes.constData() + start, end - start);
    if (line.contains('\r')) {
      line.replace(QByteArrayView("\r"), QByteArrayView());
    }
    take(QString::fromUtf8(line));
    start = end + 1;
  }
  return true;
}

// Works on views of the source and copies no line. Sections that repeat the heading add up, and
// the cancel callback is not asked here.
qsizetype countSourceSectionLines(const InpSourceText& source, QByteArrayView header) {
  const QByteArrayView bytes(source.bytes);
  qsizetype count = 0;
  bool inside = false;
  for (qsizetype start = 0; start < bytes.size();) {
    qsizetype end = bytes.indexOf('\n', start);
    end = end < 0 ? bytes.size() : end;
    const QByteArrayView line = bytes.sliced(start, end - start).trimmed();
    start = end + 1;
    if (line.startsWith('[')) {
      // Only the start of the line is compared, so "[labels] ;note" still opens "[LABELS]". Any
      // other line starting with a bracket closes the section.
      inside =
          line.size() >= header.size() && line.first(header.size()).compare(header, Qt::CaseInsensitive) == 0;
    } else if (inside && !line.isEmpty() && !line.startsWith(';')) {
      ++count;
    }
  }
  return count;
}

QString sourceDataLine(const QString& line) {
  const qsizetype cut = line.indexOf(QLatin1Char(';'));
  return (cut < 0 ? line : line.left(cut)).trimmed();
}

std::optional<double> sourceNumber(const QString& text) {
  double value = 0.0;
  // Named so that the bytes outlive the view handed to the parser.
  const QByteArray bytes = text.toUtf8();
  if (!velto::epanet::parseInpNumber(std::string_view(bytes.constData(), bytes.size()), value) ||
      !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

bool forEachSourceStatement(const InpSourceText& source, std::initializer_list<std::string_view> sections,
                            const std::function<void(const SourceStatement&)>& take) {
  // One object is refilled for every statement, so the reference given to take holds its content
  // only during that call; a receiver that needs it longer must copy it.
  SourceStatement statement;
  return velto::epanet::visitInpStatements(
      std::string_view(source.bytes.constData(), static_cast<std::size_t>(source.bytes.size())),
      std::span<const std::string_view>(sections.begin(), sections.size()),
      [&](const velto::epanet::InpStatementView& s) {
        // The section string is rebuilt only when the section changes, so copies of consecutive
        // statements share one string instead of each holding its own.
        if (statement.section.size() != static_cast<qsizetype>(s.section.size()) ||
            statement.section != QLatin1String(s.section.data(), static_cast<qsizetype>(s.section.size()))) {
          statement.section = QString::fromLatin1(s.section.data(), static_cast<qsizetype>(s.section.size()));
        }
        statement.line = s.line;
        statement.text = QString::fromUtf8(s.text.data(), static_cast<qsizetype>(s.text.size()));
        // Must be emptied first, or the words of the previous statement would stay in front of the
        // new ones.
        statement.tokens.clear();
        for (const std::string_view token : s.tokens) {
          statement.tokens.append(QString::fromUtf8(token.data(), static_cast<qsizetype>(token.size())));
        }
        take(statement);
      },
      [&] { return epanetCancelRequested(source.cancel); });
}

bool readSourceStatements(const InpSourceText& source, std::initializer_list<std::string_view> sections,
                          QList<SourceStatement>& statements) {
  // After a stop the list keeps the statements read so far, so the caller has to check the return
  // value before using it.
  return forEachSourceStatement(source, sections,
                                [&](const SourceStatement& statement) { statements.append(statement); });
}

bool sourceKeyword(const QString& word, const char* keyword) {
  const QByteArray bytes = word.toUtf8();
  return velto::epanet::matchInpKeyword(std::string_view(bytes.constData(), bytes.size()), keyword);
}

}  // namespace velto::simulation

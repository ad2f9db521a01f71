#pragma once

// What the steps of the INP import share: the tables that carry toolkit indices to the UUIDs of
// the records made from them, the readers that turn a toolkit code into a status, and the steps
// themselves, which the driver runs one after another until the first failure.

#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/epanet_inp_import.h>
#include "epanet_project.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace velto::simulation {

// A value per toolkit index (1-based, dense): a hash would take several times the room of the
// values on a large network, and the import holds these tables while it builds the model.
template <class T>
class ToolkitIndexTable {
public:
  void reserve(qsizetype count) { values_.reserve(static_cast<std::size_t>(count) + 1); }
  void insert(int index, const T& value) {
    if (index < 1) {
      return;  // no element has it
    }
    if (static_cast<std::size_t>(index) >= values_.size()) {
      values_.resize(static_cast<std::size_t>(index) + 1);
    }
    values_[static_cast<std::size_t>(index)] = value;
  }
  bool contains(int index) const {
    return index >= 1 && static_cast<std::size_t>(index) < values_.size() &&
           values_[static_cast<std::size_t>(index)].has_value();
  }
  T value(int index, const T& absent = T()) const {
    return contains(index) ? *values_[static_cast<std::size_t>(index)] : absent;
  }

private:
  std::vector<std::optional<T>> values_;
};

struct ImportReferences {
  QHash<int, QUuid> patternUuidByIndex;
  QHash<int, QUuid> curveUuidByIndex;
  QHash<int, int> curveTypeByIndex;  // the toolkit's curve type code
  ToolkitIndexTable<QUuid> nodeUuidByIndex;
  ToolkitIndexTable<QUuid> linkUuidByIndex;
  ToolkitIndexTable<int> linkTypeByIndex;  // the toolkit's link type code
  QHash<QString, double> sourcePumpSpeedById;
  QSet<QString> junctionIdsWithSourceDemand;
};

using ImportEntity = HydraulicSimulationStatusEnums::EntityType;

HydraulicSimulationStatus readFailure(const EpanetProject& project, int code, const QString& callText,
                                      const QString& message, ImportEntity entityType);
HydraulicSimulationStatus readOption(const EpanetProject& project, int option, double& value,
                                     const QString& optionName, ImportEntity entityType);
HydraulicSimulationStatus readNodeValue(const EpanetProject& project, int nodeIndex, int property,
                                        double& value, ImportEntity entityType, const QString& propertyName);
HydraulicSimulationStatus readLinkValue(const EpanetProject& project, int linkIndex, int property,
                                        double& value, ImportEntity entityType, const QString& propertyName);
HydraulicSimulationStatus readObjectComment(const EpanetProject& project, int objectType, int index,
                                            QString& comment, ImportEntity entityType,
                                            const QString& objectLabel);
// A failure found by the import itself (stage and operation ReadInput, or ResolveEntity).
HydraulicSimulationStatus importFailure(ImportEntity entityType, const QString& entityId,
                                        const QString& message, const QUuid& uuid = QUuid());
HydraulicSimulationStatus unresolved(ImportEntity entityType, const QString& entityId, const QString& message,
                                     const QUuid& uuid = QUuid());

void appendImportWarning(EpanetResultImport& result, const QString& message, ImportEntity entityType,
                         const QStringList& details = {}, const QString& backendOperation = QString());
EpanetResultImport finishImport(EpanetResultImport result, const HydraulicSimulationStatus& status,
                                const EpanetProject& project);

// Text of a toolkit buffer: the bytes up to the first zero byte, all of them when there is none.
QString toolkitText(const char* buffer, int size);
// The nearest integer, halves away from zero, when it fits an int; nothing for NaN or out of range.
std::optional<int> roundedInt(double value);
// The nearest whole number of seconds of a time in [0, 2^64]; nothing otherwise.
std::optional<quint64> roundedSeconds(double value);
// The source file's bytes, read once for the whole import, and the caller's stop, which every
// reader of them asks at each line.
struct InpSourceText {
  QByteArray bytes;
  EpanetCancelCallback cancel;
};
// The failure of an import the caller stopped.
HydraulicSimulationStatus importCancelled();
// Every line of the source text, split at line feeds, carriage returns dropped; false when the
// caller stopped the reading.
bool forEachSourceLine(const InpSourceText& source, const std::function<void(const QString&)>& take);
// At most how many statements the sections headed `header` ("[LABELS]") hold: their lines that are
// neither blank nor a comment. Enough to size a list before the section is read.
qsizetype countSourceSectionLines(const InpSourceText& source, QByteArrayView header);
// A line with its comment cut at the first ";" and trimmed.
QString sourceDataLine(const QString& line);
// A number as the toolkit's reader takes it; nothing when the text is not one or not finite.
std::optional<double> sourceNumber(const QString& text);

// One data statement of the source file, split by the toolkit's own reader.
struct SourceStatement {
  QString section;  // the section keyword in capitals, without brackets ("CONTROLS")
  QStringList tokens;
  QString text;  // as written, comment cut, trimmed
  int line = 0;
};
// The statements of the given sections (keywords in capitals, without brackets) as the toolkit
// reads them, one at a time; false when the caller stopped the reading.
bool forEachSourceStatement(const InpSourceText& source, std::initializer_list<std::string_view> sections,
                            const std::function<void(const SourceStatement&)>& take);
// The same, kept in file order.
bool readSourceStatements(const InpSourceText& source, std::initializer_list<std::string_view> sections,
                          QList<SourceStatement>& statements);
// True when `word` is `keyword` or a longer word starting with it, in any case (the toolkit's rule).
bool sourceKeyword(const QString& word, const char* keyword);

// The steps, in the driver's order.
HydraulicSimulationStatus readSourcePumpSpeeds(const InpSourceText& source, QHash<QString, double>& speeds);
HydraulicSimulationStatus readSourceDemandJunctions(const InpSourceText& source, QSet<QString>& junctions);
HydraulicSimulationStatus importTimes(EpanetProject& project, velto::model::NetworkHydraulic& network);
HydraulicSimulationStatus importPatterns(EpanetProject& project, EpanetResultImport& result,
                                         ImportReferences& references);
HydraulicSimulationStatus importCurves(EpanetProject& project, EpanetResultImport& result,
                                       ImportReferences& references);
HydraulicSimulationStatus importHydraulicOptions(EpanetProject& project,
                                                 velto::model::NetworkHydraulic& network,
                                                 const ImportReferences& references);
HydraulicSimulationStatus importEnergyOptions(EpanetProject& project, velto::model::NetworkHydraulic& network,
                                              const ImportReferences& references);
HydraulicSimulationStatus importCoreTopology(EpanetProject& project, EpanetResultImport& result,
                                             ImportReferences& references);
HydraulicSimulationStatus importEpanetInpGeometry(EpanetProject& project, const InpSourceText& source,
                                                  EpanetResultImport& result);
HydraulicSimulationStatus importWaterQualityConfiguration(EpanetProject& project, const InpSourceText& source,
                                                          EpanetResultImport& result,
                                                          const ImportReferences& references,
                                                          int sourceFlowUnits);
HydraulicSimulationStatus importSimpleControls(EpanetProject& project,
                                               velto::model::NetworkHydraulic& network,
                                               const ImportReferences& references,
                                               const InpSourceText& source);
HydraulicSimulationStatus importRules(EpanetProject& project, EpanetResultImport& result,
                                      const ImportReferences& references);
HydraulicSimulationStatus importEpanetInpEntityMetadata(const EpanetProject& project,
                                                        EpanetResultImport& result);
HydraulicSimulationStatus importEpanetInpReport(const EpanetProject& project, const InpSourceText& source,
                                                EpanetResultImport& result,
                                                const EpanetInpSourceUnits& units);
HydraulicSimulationStatus importReportStatus(EpanetProject& project, velto::model::NetworkHydraulic& network);

HydraulicSimulationStatus importQualityReactions(EpanetProject& project, const InpSourceText& source,
                                                 velto::model::NetworkHydraulic& network,
                                                 double concentrationFactor, int sourceFlowUnits);

// Exposed for their tests: the pipes one BULK or WALL line of [REACTIONS] names.
void collectPipeReactionOverrideIds(const QStringList& pipeIds, const QStringList& words, QSet<QString>& ids);

}  // namespace velto::simulation

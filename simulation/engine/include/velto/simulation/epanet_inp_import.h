#pragma once

// Reading an EPANET input file into a network of the model. The toolkit reads the file; the
// project is then switched to cubic metres per hour and metres, so the network holds SI values.
// A few sections the toolkit does not give back (controls' wording, reactions, labels, backdrop,
// report directives) are read from the same text, which is read from the file once. Source coordinates become
// WGS84: through a declared EPSG code, as geographic degrees, or placed around 0°,0° keeping their metric
// shape.

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/epanet_cancel_callback.h>
#include <velto/simulation/epanet_diagnostic_index.h>
#include <velto/simulation/hydraulic_simulation_status.h>
#include <velto/simulation/water_quality_solver_options.h>

#include <QHash>
#include <QList>
#include <QString>

namespace velto::simulation {

// The units the file was written in, taken before the switch to CMH and metres.
struct EpanetInpSourceUnits {
  int flowUnits = 8;      // the toolkit's flow-unit code (EN_CFS 0 ... EN_CMS 10)
  int pressureUnits = 2;  // EN_PSI 0, EN_KPA 1, EN_METERS 2, EN_BAR 3, EN_FEET 4
  double specificGravity = 1.0;
};

// A point in the file's own map units (x: easting or longitude).
struct EpanetImportSourcePoint {
  double x = 0.0;
  double y = 0.0;
};

// The value of the backdrop's UNITS keyword.
enum class EpanetImportMapUnits : qint32 { None = 0, Meters = 1, Feet = 2, Degrees = 3, Unrecognized = 4 };

struct EpanetImportSourceMapLabel {
  EpanetImportSourcePoint position;
  QString text;
  QString anchorNodeId;  // empty: not anchored
};

struct EpanetResultImport {
  velto::model::NetworkHydraulic network;
  QList<WaterQualitySolverOptions> quality_runs;  // the analysis the file asks for, if any
  HydraulicSimulationStatus status;
  // Import warnings, then toolkit warnings, then the failure; each at most once.
  QList<HydraulicSimulationDiagnostic> diagnostics;
  EpanetDiagnosticIndex diagnostic_index;  // of `diagnostics`, for the readers' warnings

  // The file's own geometry, kept unchanged for the caller.
  EpanetImportMapUnits sourceMapUnits = EpanetImportMapUnits::None;
  QString sourceMapUnitsText;
  bool sourceMapUnitsDeclared = false;
  bool sourceEpsgDeclared = false;
  qint32 sourceEpsgCode = 0;
  QString coordinateReference;  // the reference applied, empty when none
  bool geometryGeoreferenced = false;
  bool coordinateReferenceExplicit = false;
  QHash<QString, EpanetImportSourcePoint> sourceNodeCoordinates;
  QHash<QString, QList<EpanetImportSourcePoint>> sourceLinkVertices;
  QList<EpanetImportSourceMapLabel> sourceMapLabels;
  bool sourceBackdropDeclared = false;
  bool sourceBackdropHasLowerLeft = false;
  EpanetImportSourcePoint sourceBackdropLowerLeft;
  bool sourceBackdropHasUpperRight = false;
  EpanetImportSourcePoint sourceBackdropUpperRight;
  QString sourceBackdropFile;
  EpanetImportSourcePoint sourceBackdropOffset;

  // false once the import failed, something could not be imported as written, or the reader warned
  // that it reads the file otherwise than EPANET does (the warnings are then shown with the import)
  bool complete = true;
  // The caller's cancel stopped the import: nothing of it is kept.
  bool cancelled = false;
  // Memory ran out: the status's message says so, with the file's size.
  bool outOfMemory = false;
};

// What an import that ran out of memory says: "There was not enough memory to import <file>, a
// file of <bytes> bytes."
QString epanetInpOutOfMemoryText(const QString& fileName, qint64 bytes);

// The largest input file read: a larger one is refused before it is read.
inline constexpr qint64 kEpanetInpImportMaximumBytes = 256LL * 1024 * 1024;

// Never throws; a file the toolkit refuses gives a failure status with the toolkit's code and text.
// The path is opened once and only a plain file is read, once. A lack of memory is a failure too.
EpanetResultImport importEpanetInp(const QString& path);
// The same, asking `cancel` at every line read; once it said yes the import ends at once with a
// failure "The INP import was cancelled" and nothing of the network.
EpanetResultImport importEpanetInp(const QString& path, const EpanetCancelCallback& cancel);
// The same over a file's text that the caller has read already, the network named after
// `fileName`: nothing is opened.
EpanetResultImport importEpanetInpText(const QString& fileName, QByteArray bytes,
                                       const EpanetCancelCallback& cancel);

}  // namespace velto::simulation

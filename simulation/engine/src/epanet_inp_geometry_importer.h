#pragma once

// The geometry stage of the INP import: the labels and backdrop of the source text, the toolkit's
// coordinates and vertices, and the decision how source points become WGS84.

#include "epanet_inp_import_support.h"

#include <GeographicLib/LocalCartesian.hpp>

#include <optional>

namespace velto::simulation {

struct SourceMapMetadata {
  EpanetImportMapUnits units = EpanetImportMapUnits::None;
  QString unitsText;
  bool unitsDeclared = false;
  bool epsgDeclared = false;
  qint32 epsgCode = 0;
  QList<EpanetImportSourceMapLabel> labels;  // shared with the import result, not copied
  bool backdropDeclared = false;
  std::optional<EpanetImportSourcePoint> dimensionsLowerLeft;
  std::optional<EpanetImportSourcePoint> dimensionsUpperRight;
  QString backdropFile;
  EpanetImportSourcePoint backdropOffset;
};

struct ImportedNodeCoordinate {
  QString id;
  std::optional<EpanetImportSourcePoint> source;
};

struct ImportedLinkVertices {
  QString id;
  QList<EpanetImportSourcePoint> vertices;
};

enum class GeometryTransformMode : qint32 { LocalMeters = 0, Geographic = 1, Epsg = 2 };

struct GeometryTransform {
  GeometryTransformMode mode = GeometryTransformMode::LocalMeters;
  qint32 epsgCode = 0;
  double scale = 1.0;  // metres per source unit in LocalMeters mode
  double originX = 0.0;
  double originY = 0.0;
  GeographicLib::LocalCartesian localFrame{0.0, 0.0, 0.0};

  // Never fails: a point that cannot be converted comes out at 0°, 0°.
  velto::model::CoordinateWGS84 transform(const EpanetImportSourcePoint& point) const;
};

HydraulicSimulationStatus parseSourceMapMetadata(const InpSourceText& source, EpanetResultImport& result,
                                                 SourceMapMetadata& metadata);
bool parseDouble(const QString& text, double& value);
void appendGeometryDiagnostic(EpanetResultImport& result, HydraulicSimulationDiagnosticSeverity severity,
                              const QString& message, const QStringList& details, bool importIssue);
GeometryTransform makeGeometryTransform(EpanetImportMapUnits units,
                                        const QList<ImportedNodeCoordinate>& nodes,
                                        const QList<ImportedLinkVertices>& links,
                                        const SourceMapMetadata& metadata, EpanetResultImport& result);

}  // namespace velto::simulation

/*
 * Gives an imported EPANET network its map geometry as WGS84 longitude and latitude. The label and
 * backdrop sections are parsed from the INP text, while node coordinates and link vertices come
 * from the EPANET toolkit; one transform is then chosen for all of them and its output is written
 * into the result's network. Source values are also kept untransformed in the result. Nodes with
 * coordinates must be placed before those without, because the substitute grid is centred on the
 * ones already placed. Doubtful input becomes a diagnostic in the result, and only a cancelled
 * text scan or a failing toolkit call ends the import early.
 */
#include "epanet_inp_geometry_importer.h"

#include "epanet_coordinate_reference_transform.h"

#include "epanet_status_helpers.h"

#include <velto_epanet.h>

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::simulation {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;
using Severity = HydraulicSimulationDiagnosticSeverity;

namespace {

// The EN_getcoord return code that means a node without coordinates; any other nonzero code ends
// the import.
constexpr int kNoCoordinates = 254;
// Metres in an international foot. It becomes the transform's scale for FEET maps placed without
// an EPSG reference.
constexpr double kFoot = 0.3048;
constexpr double kGridSpacingM = 100.0;
// Distance in metres by which the grid of unplaced nodes is moved east of the centre of the placed
// ones.
constexpr double kGridShiftM = 200.0;

// A line with its comment cut at the first ";" outside double quotes, trimmed.
QString withoutQuotedComment(const QString& line) {
  bool quoted = false;
  for (qsizetype i = 0; i < line.size(); ++i) {
    if (line[i] == QLatin1Char('"')) {
      // Each quote flips the state, so a semicolon inside label text survives: 1 2 "A;B" ;note
      // becomes 1 2 "A;B". After an unclosed quote nothing is cut.
      quoted = !quoted;
    } else if (line[i] == QLatin1Char(';') && !quoted) {
      return line.left(i).trimmed();
    }
  }
  return line.trimmed();
}

// Reports an import issue, so every call also clears result.complete. A warning that should leave
// the import complete has to call appendGeometryDiagnostic directly.
void warn(EpanetResultImport& result, const QString& message, const QString& detail) {
  appendGeometryDiagnostic(result, Severity::Warning, message, {detail}, true);
}

// Reads a UNITS line whose tokens are the keyword, the unit and an optional EPSG code. The caller
// guarantees the first two, so t[1] needs no check here.
void parseUnitsLine(const QStringList& t, EpanetResultImport& result, SourceMapMetadata& metadata) {
  metadata.unitsDeclared = true;
  // The text is kept as written for later messages; only the comparison below ignores case.
  metadata.unitsText = t[1];
  const QString value = t[1].toUpper();
  if (value == QLatin1String("NONE")) {
    metadata.units = EpanetImportMapUnits::None;
  } else if (value == QLatin1String("METERS")) {
    metadata.units = EpanetImportMapUnits::Meters;
  } else if (value == QLatin1String("FEET")) {
    metadata.units = EpanetImportMapUnits::Feet;
  } else if (value == QLatin1String("DEGREES")) {
    metadata.units = EpanetImportMapUnits::Degrees;
  } else {
    // Kept apart from None so that the result tells an unknown word from a declared NONE. Both end
    // in the default case of placeByUnits.
    metadata.units = EpanetImportMapUnits::Unrecognized;
    warn(result, QStringLiteral("Unknown EPANET backdrop units were treated as arbitrary map units."), t[1]);
  }
  if (t.size() < 3) {
    return;
  }
  bool ok = false;
  const qint64 code = t[2].toLongLong(&ok, 10);
  // A code of 0 counts as no reference declared and gives no warning, unlike a negative or
  // unreadable code.
  if (ok && code == 0) {
    return;
  }
  // The code is read as 64 bits, so a value such as 3000000000 is seen to be out of range here
  // before the cast to qint32.
  if (!ok || code < 0 || code > std::numeric_limits<qint32>::max()) {
    warn(result,
         QStringLiteral(
             "The EPANET backdrop coordinate-reference token is not a valid positive EPSG code and was "
             "ignored."),
         t[2]);
    return;
  }
  metadata.epsgDeclared = true;
  metadata.epsgCode = static_cast<qint32>(code);
}

// Handles one line of the backdrop section. A line with an unknown keyword or too few tokens is
// passed over without a diagnostic.
void parseBackdropLine(const QString& line, EpanetResultImport& result, SourceMapMetadata& metadata) {
  const QStringList t = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (t.isEmpty()) {
    return;
  }
  const QString keyword = t[0].toUpper();
  if (keyword == QLatin1String("UNITS") && t.size() >= 2) {
    parseUnitsLine(t, result, metadata);
  } else if (keyword == QLatin1String("DIMENSIONS") && t.size() >= 5) {
    double v[4] = {};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
      // parseDouble stands before && so that it runs for all four values; one failure still leaves
      // ok false at the end.
      ok = parseDouble(t[i + 1], v[i]) && ok;
    }
    // The corners are set together or not at all: one bad number drops the whole line and leaves
    // the corners as they were.
    if (!ok) {
      warn(result, QStringLiteral("EPANET backdrop dimensions contain invalid coordinates and were skipped."),
           line);
      return;
    }
    metadata.dimensionsLowerLeft = EpanetImportSourcePoint{v[0], v[1]};
    metadata.dimensionsUpperRight = EpanetImportSourcePoint{v[2], v[3]};
  } else if (keyword == QLatin1String("FILE") && t.size() >= 2) {
    // The name is cut from the line itself, not from the tokens, because simplified() would
    // collapse runs of spaces: FILE my  map.png keeps both spaces.
    const qsizetype space = line.indexOf(QLatin1Char(' '));
    metadata.backdropFile = space < 0 ? line : line.mid(space + 1).trimmed();
  } else if (keyword == QLatin1String("OFFSET") && t.size() >= 3) {
    const bool x = parseDouble(t[1], metadata.backdropOffset.x);
    const bool ok = parseDouble(t[2], metadata.backdropOffset.y) && x;
    if (!ok) {
      warn(result, QStringLiteral("EPANET backdrop offset contains invalid coordinates and was ignored."),
           line);
      // parseDouble writes its output even when it fails, and one of the two may have been valid,
      // so both parts go back to zero instead of leaving half an offset.
      metadata.backdropOffset = {};
    }
  }
}

// Converts a local east-north point of a frame to a coordinate without altitude.
CoordinateWGS84 fromLocal(const GeographicLib::LocalCartesian& frame, double east, double north) {
  double latitude = 0.0;
  double longitude = 0.0;
  double height = 0.0;
  // The point lies on the frame's tangent plane, at up = 0. The height that Reverse returns is
  // dropped, so the coordinate carries longitude and latitude only.
  frame.Reverse(east, north, 0.0, latitude, longitude, height);
  CoordinateWGS84 c;
  c.longitude_deg = longitude;
  c.latitude_deg = latitude;
  return c;
}

// Builds the status for a failed toolkit call, naming the call and the kind of entity being read,
// so that callers can return it directly.
HydraulicSimulationStatus geometryReadFailure(const EpanetProject& project, int code, const char* call,
                                              const char* message, ImportEntity entity) {
  return processEpanetReturnCode(project, code, E::Stage::ReadInput, E::Operation::ReadInput,
                                 QLatin1String(call), entity, QString(), QLatin1String(message));
}

// Reads all node coordinates and link vertices from the open project. It stops at the first
// failing call and may leave the lists partly filled, so the caller must use them only on success.
HydraulicSimulationStatus readNativeGeometry(const EpanetProject& project,
                                             QList<ImportedNodeCoordinate>& nodes,
                                             QList<ImportedLinkVertices>& links) {
  const EN_Project ph = project.handle();
  int count = 0;
  int code = EN_getcount(ph, EN_NODECOUNT, &count);
  if (code != 0) {
    return geometryReadFailure(project, code, "EN_getcount(EN_NODECOUNT)",
                               "Failed to inspect EPANET node geometry", E::EntityType::Node);
  }
  nodes.reserve(count);
  // Toolkit indexes run from 1 to count, for nodes, links and vertices alike.
  for (int i = 1; i <= count; ++i) {
    // One character more than the longest id, for the terminator, and zeroed afresh for each node.
    char id[EN_MAXID + 1] = {};
    if ((code = EN_getnodeid(ph, i, id)) != 0) {
      return geometryReadFailure(project, code, "EN_getnodeid",
                                 "Failed to read an EPANET node identifier for geometry import",
                                 E::EntityType::Node);
    }
    ImportedNodeCoordinate node;
    node.id = toolkitText(id, EN_MAXID + 1);
    double x = 0.0;
    double y = 0.0;
    code = EN_getcoord(ph, i, &x, &y);
    if (code == 0) {
      // source is set only on success, so an empty source marks a node without coordinates. This
      // keeps a real 0,0 distinct from a missing position.
      node.source = EpanetImportSourcePoint{x, y};
    } else if (code != kNoCoordinates) {
      return geometryReadFailure(project, code, "EN_getcoord", "Failed to read EPANET node coordinates",
                                 E::EntityType::Node);
    }
    // Nodes without coordinates are appended too, because placeMissingNodes finds its work in this
    // list.
    nodes.append(node);
  }
  if ((code = EN_getcount(ph, EN_LINKCOUNT, &count)) != 0) {
    return geometryReadFailure(project, code, "EN_getcount(EN_LINKCOUNT)",
                               "Failed to inspect EPANET link geometry", E::EntityType::Link);
  }
  for (int i = 1; i <= count; ++i) {
    char id[EN_MAXID + 1] = {};
    if ((code = EN_getlinkid(ph, i, id)) != 0) {
      return geometryReadFailure(project, code, "EN_getlinkid",
                                 "Failed to read an EPANET link identifier for geometry import",
                                 E::EntityType::Link);
    }
    int vertices = 0;
    if ((code = EN_getvertexcount(ph, i, &vertices)) != 0) {
      return geometryReadFailure(project, code, "EN_getvertexcount",
                                 "Failed to read EPANET link vertex count", E::EntityType::Link);
    }
    if (vertices == 0) {
      continue;  // a straight link: the file gives it no geometry of its own
    }
    ImportedLinkVertices link;
    link.id = toolkitText(id, EN_MAXID + 1);
    link.vertices.reserve(vertices);
    for (int k = 1; k <= vertices; ++k) {
      double x = 0.0;
      double y = 0.0;
      if ((code = EN_getvertex(ph, i, k, &x, &y)) != 0) {
        return geometryReadFailure(project, code, "EN_getvertex", "Failed to read an EPANET link vertex",
                                   E::EntityType::Link);
      }
      link.vertices.append({x, y});
    }
    links.append(link);
  }
  return makeEpanetSuccess();
}

// Copies the geometry in the file's own units, before any transform. A node without coordinates or
// a link without vertices gets no entry in the maps, so a missing key means the file gave none.
void retainSourceGeometry(const SourceMapMetadata& metadata, const QList<ImportedNodeCoordinate>& nodes,
                          const QList<ImportedLinkVertices>& links, EpanetResultImport& result) {
  result.sourceMapUnits = metadata.units;
  result.sourceMapUnitsText = metadata.unitsText;
  result.sourceMapUnitsDeclared = metadata.unitsDeclared;
  result.sourceEpsgDeclared = metadata.epsgDeclared;
  result.sourceEpsgCode = metadata.epsgCode;
  for (const ImportedNodeCoordinate& node : nodes) {
    if (node.source) {
      result.sourceNodeCoordinates.insert(node.id, *node.source);
    }
  }
  for (const ImportedLinkVertices& link : links) {
    result.sourceLinkVertices.insert(link.id, link.vertices);
  }
  result.sourceMapLabels = metadata.labels;
  result.sourceBackdropDeclared = metadata.backdropDeclared;
  result.sourceBackdropFile = metadata.backdropFile;
  result.sourceBackdropOffset = metadata.backdropOffset;
  // The flag is needed beside the value, since an absent corner is stored as a default point that
  // could also be a real corner.
  result.sourceBackdropHasLowerLeft = metadata.dimensionsLowerLeft.has_value();
  result.sourceBackdropLowerLeft = metadata.dimensionsLowerLeft.value_or(EpanetImportSourcePoint{});
  result.sourceBackdropHasUpperRight = metadata.dimensionsUpperRight.has_value();
  result.sourceBackdropUpperRight = metadata.dimensionsUpperRight.value_or(EpanetImportSourcePoint{});
}

// The nodes by id: the first junction, then reservoir, then tank of that id.
class NodeIndex {
public:
  // The index points into the network's node lists, so these must not be resized or replaced while
  // it is in use. The order of the add calls decides which node wins when an id occurs in more
  // than one list.
  explicit NodeIndex(NetworkHydraulic& net) {
    add(net.nodes_junctions);
    add(net.nodes_reservoirs);
    add(net.nodes_tanks);
  }
  // Calls the visitor with the node's coordinate, which it may change, and its uuid. For an
  // unknown id it returns false without calling; a caller that ignores this simply skips the node.
  template <typename Visit>
  bool visit(const QString& id, Visit visit) const {
    const auto it = nodes_.constFind(id);
    if (it == nodes_.constEnd()) {
      return false;
    }
    visit(*it->first, it->second);
    return true;
  }

private:
  template <typename List>
  void add(List& list) {
    for (auto& n : list) {
      // insert would replace an earlier entry, so this test is what keeps the first node of a
      // repeated id.
      if (!nodes_.contains(n.id)) {
        nodes_.insert(n.id, {&n.coordinate_wgs84, n.uuid});
      }
    }
  }
  // The coordinate is held by pointer, so that writes reach the network, and the uuid by value.
  QHash<QString, std::pair<CoordinateWGS84*, QUuid>> nodes_;
};

// The vertex lists of the links by id: the first pipe, then pump, then valve of that id.
class LinkIndex {
public:
  // Holds pointers to the links' own vertex lists, under the same condition as NodeIndex: the link
  // lists must keep their elements in place.
  explicit LinkIndex(NetworkHydraulic& net) {
    add(net.links_pipes);
    add(net.links_pumps);
    add(net.links_valves);
  }
  // Returns null for an unknown id, so the caller has to test before writing.
  QList<HydraulicLinkVertex>* vertices(const QString& id) const { return links_.value(id, nullptr); }

private:
  template <typename List>
  void add(List& list) {
    for (auto& l : list) {
      if (!links_.contains(l.id)) {
        links_.insert(l.id, &l.vertices);
      }
    }
  }
  QHash<QString, QList<HydraulicLinkVertex>*> links_;
};

// Removes the altitude, so that imported nodes and vertices carry none whichever transform mode
// made them.
CoordinateWGS84 plain(CoordinateWGS84 c) {
  c.altitude_m.reset();
  return c;
}

// Lays nodes without coordinates out in a near-square grid, filled row by row from the north-west
// in list order. The same input therefore gives the same layout each time.
void placeMissingNodes(const QList<ImportedNodeCoordinate>& nodes, const NodeIndex& index,
                       EpanetResultImport& result) {
  QStringList missing;
  double sumLongitude = 0.0;
  double sumLatitude = 0.0;
  int placed = 0;
  for (const ImportedNodeCoordinate& node : nodes) {
    if (!node.source) {
      missing.append(node.id);
      continue;
    }
    // Reads back the WGS84 positions already written to the network, not the source points. Only
    // nodes found in the index are counted, so the mean is taken over what was really placed.
    index.visit(node.id, [&](CoordinateWGS84& c, const QUuid&) {
      sumLongitude += c.longitude_deg;
      sumLatitude += c.latitude_deg;
      ++placed;
    });
  }
  if (missing.isEmpty()) {
    return;
  }
  // With no placed node there is no mean to take, and the grid is centred at 0°,0°; the test also
  // avoids a division by zero.
  const double centreLatitude = placed > 0 ? sumLatitude / placed : 0.0;
  const double centreLongitude = placed > 0 ? sumLongitude / placed : 0.0;
  const GeographicLib::LocalCartesian frame(centreLatitude, centreLongitude, 0.0);
  const auto n = static_cast<int>(missing.size());
  // The smallest column count whose square holds all n nodes. For n = 5 this gives 3 columns, and
  // the rounded-up division below gives 2 rows.
  const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n)))));
  const int rows = (n + columns - 1) / columns;
  const double shift = placed > 0 ? kGridShiftM : 0.0;
  for (int i = 0; i < n; ++i) {
    const int row = i / columns;
    const int column = i % columns;
    // Offsets are measured from the middle of the grid. With 5 nodes, 3 columns, 2 rows and no
    // shift, node 0 lies at east -100, north 50 and node 4 (row 1, column 1) at east 0, north -50.
    const double east = (column - (columns - 1) * 0.5) * kGridSpacingM + shift;
    const double north = ((rows - 1) * 0.5 - row) * kGridSpacingM;
    const CoordinateWGS84 position = fromLocal(frame, east, north);
    index.visit(missing[i], [&](CoordinateWGS84& c, const QUuid&) { c = position; });
  }
  appendGeometryDiagnostic(
      result, Severity::Info,
      QStringLiteral("EPANET nodes without source coordinates received a deterministic schematic "
                     "WGS84 layout."),
      {QStringLiteral("Generated coordinates for %1 node(s).").arg(n)}, false);
}

// Appends the parsed labels to the network's own list. Ids follow the order in the file, counted
// from MapLabel1, while each uuid is new on every import.
void addLabels(const SourceMapMetadata& metadata, const GeometryTransform& transform, const NodeIndex& index,
               EpanetResultImport& result) {
  result.network.map_labels.reserve(result.network.map_labels.size() + metadata.labels.size());
  for (qsizetype i = 0; i < metadata.labels.size(); ++i) {
    const EpanetImportSourceMapLabel& source = metadata.labels.at(i);
    HydraulicMapLabel label;
    label.id = QStringLiteral("MapLabel%1").arg(i + 1);
    label.uuid = QUuid::createUuid();
    label.coordinate_wgs84 = transform.transform(source.position);
    label.text = source.text;
    if (!source.anchorNodeId.isEmpty()) {
      index.visit(source.anchorNodeId,
                  [&](CoordinateWGS84&, const QUuid& uuid) { label.anchor_node_uuid = uuid; });
      // An anchor that is not found costs only the link to the node: the label stays with a null
      // uuid and a warning is given.
      if (label.anchor_node_uuid.isNull()) {
        warn(result, QStringLiteral("An EPANET map-label anchor node could not be resolved."),
             source.anchorNodeId);
      }
    }
    result.network.map_labels.append(label);
  }
}

// Writes the backdrop with the same transform as the network, so that both stay aligned. Without a
// backdrop section the network's backdrop is left untouched.
void applyBackdrop(const SourceMapMetadata& metadata, const GeometryTransform& transform,
                   NetworkHydraulic& net) {
  if (!metadata.backdropDeclared) {
    return;
  }
  HydraulicMapBackdrop& backdrop = net.map_backdrop;
  const EpanetImportSourcePoint& offset = metadata.backdropOffset;
  // A section that holds only its header or a UNITS line does not enable the backdrop; it takes a
  // corner, a file name or a nonzero offset.
  backdrop.enabled = metadata.dimensionsLowerLeft || metadata.dimensionsUpperRight ||
                     !metadata.backdropFile.isEmpty() || offset.x != 0.0 || offset.y != 0.0;
  backdrop.file = metadata.backdropFile;
  if (metadata.dimensionsLowerLeft) {
    backdrop.lower_left_wgs84 = transform.transform(*metadata.dimensionsLowerLeft);
  }
  if (metadata.dimensionsUpperRight) {
    backdrop.upper_right_wgs84 = transform.transform(*metadata.dimensionsUpperRight);
  }
  // The offset is a difference, not a position. It cannot go through transform directly, which in
  // local mode would subtract the origin from it, so each mode converts it in its own way.
  switch (transform.mode) {
    case GeometryTransformMode::Geographic:
      backdrop.offset_longitude_deg = offset.x;
      backdrop.offset_latitude_deg = offset.y;
      break;
    case GeometryTransformMode::Epsg: {
      // The degrees that match a projected distance depend on where it is measured, so the offset
      // is the difference between the transformed origin and the origin moved by the offset.
      const CoordinateWGS84 a = transform.transform({transform.originX, transform.originY});
      const CoordinateWGS84 b =
          transform.transform({transform.originX + offset.x, transform.originY + offset.y});
      backdrop.offset_longitude_deg = b.longitude_deg - a.longitude_deg;
      backdrop.offset_latitude_deg = b.latitude_deg - a.latitude_deg;
      break;
    }
    case GeometryTransformMode::LocalMeters: {
      // The local frame is centred at 0°,0°, so the position reached by the scaled offset is
      // itself the offset in degrees. An x offset of 100 feet is 30.48 m, or about 0.000274° of
      // longitude.
      const CoordinateWGS84 c =
          fromLocal(transform.localFrame, offset.x * transform.scale, offset.y * transform.scale);
      backdrop.offset_longitude_deg = c.longitude_deg;
      backdrop.offset_latitude_deg = c.latitude_deg;
      break;
    }
  }
}

// Tells whether the declared map units fit the unit of the EPSG definition. FEET is accepted for
// US survey feet; NONE and unrecognized units agree with nothing.
bool unitsAgree(EpanetImportMapUnits units, EpanetCoordinateReferenceUnit unit) {
  switch (unit) {
    case EpanetCoordinateReferenceUnit::Degrees:
      return units == EpanetImportMapUnits::Degrees;
    case EpanetCoordinateReferenceUnit::Meters:
      return units == EpanetImportMapUnits::Meters;
    case EpanetCoordinateReferenceUnit::UsSurveyFeet:
      return units == EpanetImportMapUnits::Feet;
  }
  return false;
}

// This warning passes false as its last argument, so a map without a reference does not by itself
// make the import incomplete.
void noReference(EpanetResultImport& result) {
  appendGeometryDiagnostic(
      result, Severity::Warning,
      QStringLiteral("EPANET map geometry has no usable coordinate reference; VELTO interpreted one "
                     "map unit as one metre and centered the network at WGS84 0°,0°."),
      {}, false);
}

// Local placement by the declared units; `tryDegrees` false after a failed EPSG step.
void placeByUnits(EpanetImportMapUnits units, const QList<EpanetImportSourcePoint>& points, bool tryDegrees,
                  GeometryTransform& transform, EpanetResultImport& result) {
  // Only degrees within range change the transform's mode. The other cases keep the mode it was
  // created with and at most set the scale.
  switch (units) {
    case EpanetImportMapUnits::Degrees: {
      // The file named another reference that could not be used, so its degrees are not taken for
      // WGS84.
      if (!tryDegrees) {
        noReference(result);
        return;
      }
      // The points include labels and backdrop corners, so a single corner at longitude 181 sends
      // the whole map to the fallback. The limits themselves are allowed, and an empty list
      // passes.
      const bool inRange = std::all_of(points.begin(), points.end(), [](const EpanetImportSourcePoint& p) {
        return p.x >= -180.0 && p.x <= 180.0 && p.y >= -90.0 && p.y <= 90.0;
      });
      if (inRange) {
        transform.mode = GeometryTransformMode::Geographic;
        result.coordinateReference =
            QStringLiteral("Geographic degrees (datum unspecified; interpreted as WGS84)");
        result.geometryGeoreferenced = true;
        // The positions count as georeferenced, but the datum is an assumption, which this flag
        // records.
        result.coordinateReferenceExplicit = false;
        appendGeometryDiagnostic(
            result, Severity::Info,
            QStringLiteral("EPANET map coordinates declared as degrees without an explicit CRS were "
                           "interpreted as WGS84 longitude/latitude; the source datum remains "
                           "unspecified."),
            {}, false);
        return;
      }
      // Two diagnostics follow for this case: this one marks the import incomplete, and
      // noReference then tells where the map was put.
      appendGeometryDiagnostic(
          result, Severity::Warning,
          QStringLiteral("EPANET map coordinates were declared as degrees but fall outside valid "
                         "longitude/latitude ranges; they were imported as Null Island fallback "
                         "geometry instead."),
          {}, true);
      noReference(result);
      return;
    }
    case EpanetImportMapUnits::Feet:
      // Applied after the origin is subtracted. If x runs from 0 to 2000 feet, the origin is 1000
      // and x = 2000 lands 304.8 m east of the centre.
      transform.scale = kFoot;
      appendGeometryDiagnostic(
          result, Severity::Info,
          QStringLiteral("EPANET map geometry in feet was converted to metres and, because it has "
                         "no explicit CRS, centered at WGS84 0°,0°."),
          {}, false);
      return;
    case EpanetImportMapUnits::Meters:
      appendGeometryDiagnostic(
          result, Severity::Info,
          QStringLiteral("EPANET metric map geometry has no explicit CRS; it was centered at WGS84 "
                         "0°,0° while preserving metric offsets."),
          {}, false);
      return;
    default:
      noReference(result);
      return;
  }
}

}  // namespace

// Parses with the C locale, so the decimal sign is a point whatever the user's settings, and
// refuses infinities and NaN. The output is written even when false is returned, so callers must
// check the result first.
bool parseDouble(const QString& text, double& value) {
  bool ok = false;
  value = QLocale::c().toDouble(text, &ok);
  return ok && std::isfinite(value);
}

// Adds a diagnostic with the fields shared by all geometry messages. importIssue clears
// result.complete even if an equal diagnostic is already present, and nothing here sets it back.
void appendGeometryDiagnostic(EpanetResultImport& result, HydraulicSimulationDiagnosticSeverity severity,
                              const QString& message, const QStringList& details, bool importIssue) {
  HydraulicSimulationDiagnostic diagnostic;
  diagnostic.severity = severity;
  diagnostic.stage = E::Stage::ReadInput;
  diagnostic.operation = E::Operation::SetEntityGeometry;
  diagnostic.entity_type = E::EntityType::Network;
  diagnostic.message = message;
  diagnostic.details = details;
  diagnostic.backend = QStringLiteral("EPANET");
  diagnostic.backend_operation = QStringLiteral("INP geometry import");
  result.diagnostic_index.appendIfUnique(result.diagnostics, diagnostic);
  if (importIssue) {
    result.complete = false;
  }
}

// Scans the text line by line, with the current section carried from one line to the next.
// Malformed lines are skipped with a warning at most; only a scan that reports false ends in a
// cancelled status.
HydraulicSimulationStatus parseSourceMapMetadata(const InpSourceText& source, EpanetResultImport& result,
                                                 SourceMapMetadata& metadata) {
  // Matches x, y, a quoted text that may be empty, and an optional anchor node, as in 10 20 "Pump
  // A" J1. Static, so the pattern is built once. Without an anchor the fourth capture is empty,
  // which addLabels reads as no anchor.
  static const QRegularExpression labelPattern(
      QStringLiteral("^\\s*([^\\s]+)\\s+([^\\s]+)\\s+\"([^\"]*)\"(?:\\s+([^\\s]+))?\\s*$"));
  enum class Section { None, Labels, Backdrop } section = Section::None;
  // Sized at the section's line count, at most a million: lines that are no label (each refused
  // with a warning) must not make the import ask for memory no label list takes.
  constexpr qsizetype kMostReservedLabels = qsizetype{1} << 20;
  metadata.labels.reserve(metadata.labels.size() +
                          std::min(countSourceSectionLines(source, "[LABELS]"), kMostReservedLabels));
  const bool read = forEachSourceLine(source, [&](const QString& raw) {
    // Outside the two sections only a header matters: a long line of another section is not copied.
    if (section == Section::None && !QStringView(raw).trimmed().startsWith(QLatin1Char('['))) {
      return;
    }
    // The comment goes before the header test, so that a header followed by a comment still
    // matches the exact comparison below.
    const QString line = withoutQuotedComment(raw);
    if (line.isEmpty()) {
      return;
    }
    if (line.startsWith(QLatin1Char('['))) {
      if (line.compare(QLatin1String("[LABELS]"), Qt::CaseInsensitive) == 0) {
        section = Section::Labels;
      } else if (line.compare(QLatin1String("[BACKDROP]"), Qt::CaseInsensitive) == 0) {
        section = Section::Backdrop;
        // Set by the header alone, even if no line follows; applyBackdrop depends on it.
        metadata.backdropDeclared = true;
      } else {
        section = Section::None;
      }
      return;
    }
    if (section == Section::Backdrop) {
      parseBackdropLine(line, result, metadata);
    } else if (section == Section::Labels) {
      const QRegularExpressionMatch match = labelPattern.match(line);
      if (!match.hasMatch()) {
        warn(result, QStringLiteral("An EPANET map label could not be parsed and was skipped."), line);
        return;
      }
      EpanetImportSourceMapLabel label;
      if (!parseDouble(match.captured(1), label.position.x) ||
          !parseDouble(match.captured(2), label.position.y)) {
        warn(result, QStringLiteral("An EPANET map label contains invalid coordinates and was skipped."),
             line);
        return;
      }
      label.text = match.captured(3);
      label.anchorNodeId = match.captured(4);
      metadata.labels.append(label);
    }
  });
  return read ? makeEpanetSuccess() : importCancelled();
}

// Maps one source point according to the mode. makeGeometryTransform tries every source point
// before it selects Epsg, so the default coordinate below is not reached for nodes, vertices,
// labels or corners.
CoordinateWGS84 GeometryTransform::transform(const EpanetImportSourcePoint& point) const {
  CoordinateWGS84 c;
  switch (mode) {
    case GeometryTransformMode::Geographic:
      // Degree maps store longitude as x and latitude as y.
      c.longitude_deg = point.x;
      c.latitude_deg = point.y;
      return c;
    case GeometryTransformMode::Epsg:
      if (!transformEpanetEpsgToWgs84(epsgCode, point.x, point.y, c)) {
        return CoordinateWGS84{};
      }
      return c;
    case GeometryTransformMode::LocalMeters:
      break;
  }
  return fromLocal(localFrame, (point.x - originX) * scale, (point.y - originY) * scale);
}

// Chooses the single transform for the whole map. A supported EPSG code that can convert every
// point comes first; otherwise the declared units decide. The choice and its reasons are recorded
// in the result.
GeometryTransform makeGeometryTransform(EpanetImportMapUnits units,
                                        const QList<ImportedNodeCoordinate>& nodes,
                                        const QList<ImportedLinkVertices>& links,
                                        const SourceMapMetadata& metadata, EpanetResultImport& result) {
  // Sized first: a large network's points would otherwise be moved as the lists grow.
  qsizetype points = nodes.size();
  for (const ImportedLinkVertices& link : links) {
    points += link.vertices.size();
  }
  // Only the network's own points, which fix the centre of the map. Labels and backdrop corners
  // join them in the full list, where they count for range and conversion checks but cannot pull
  // the centre away.
  QList<EpanetImportSourcePoint> primary;
  primary.reserve(points);
  for (const ImportedNodeCoordinate& node : nodes) {
    if (node.source) {
      primary.append(*node.source);
    }
  }
  for (const ImportedLinkVertices& link : links) {
    primary.append(link.vertices);
  }
  QList<EpanetImportSourcePoint> full;
  full.reserve(primary.size() + metadata.labels.size() + 2);
  full.append(primary);
  for (const EpanetImportSourceMapLabel& label : metadata.labels) {
    full.append(label.position);
  }
  if (metadata.dimensionsLowerLeft) {
    full.append(*metadata.dimensionsLowerLeft);
  }
  if (metadata.dimensionsUpperRight) {
    full.append(*metadata.dimensionsUpperRight);
  }
  GeometryTransform transform;
  // Labels and corners decide the centre only when the network has no points at all.
  const QList<EpanetImportSourcePoint>& extent = primary.isEmpty() ? full : primary;
  if (!extent.isEmpty()) {
    const auto [minX, maxX] = std::minmax_element(extent.begin(), extent.end(),
                                                  [](const auto& a, const auto& b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(extent.begin(), extent.end(),
                                                  [](const auto& a, const auto& b) { return a.y < b.y; });
    // The middle of the bounding box, not the mean: x values 0, 1 and 10 give 5. With no points
    // the origin keeps its initial value.
    transform.originX = (minX->x + maxX->x) * 0.5;
    transform.originY = (minY->y + maxY->y) * 0.5;
  }
  if (!metadata.epsgDeclared) {
    placeByUnits(units, full, true, transform, result);
    return transform;
  }
  const qint32 code = metadata.epsgCode;
  EpanetCoordinateReferenceDefinition definition;
  if (!epanetCoordinateReferenceDefinition(code, definition)) {
    // The code is kept as text, while geometryGeoreferenced is not set on this path.
    result.coordinateReference = QStringLiteral("EPSG:%1").arg(code);
    warn(result,
         QStringLiteral(
             "The INP file declares an EPSG coordinate reference that this build does not support; the "
             "source CRS was preserved and the geometry was placed around Null Island without guessing a "
             "projection."),
         QStringLiteral("EPSG:%1").arg(code));
    // Feet and metres still take effect after a failed reference; false only stops degrees from
    // being read as WGS84.
    placeByUnits(units, full, false, transform, result);
    return transform;
  }
  const QString named = QStringLiteral("EPSG:%1 (%2)").arg(code).arg(QLatin1String(definition.name));
  // Every point is tried before the mode is set, so one failure moves the whole map to the
  // fallback and never leaves it split between two transforms.
  for (const EpanetImportSourcePoint& p : full) {
    CoordinateWGS84 ignored;
    if (!transformEpanetEpsgToWgs84(code, p.x, p.y, ignored)) {
      warn(result,
           QStringLiteral(
               "The declared EPSG coordinate reference is supported, but one or more source coordinates "
               "could not be transformed; Null Island fallback geometry was used instead."),
           named);
      placeByUnits(units, full, false, transform, result);
      return transform;
    }
  }
  transform.mode = GeometryTransformMode::Epsg;
  transform.epsgCode = code;
  result.coordinateReference = QLatin1String(definition.name);
  result.geometryGeoreferenced = true;
  result.coordinateReferenceExplicit = true;
  // A mismatch changes no position, since Epsg mode ignores the declared units, but it does mark
  // the import incomplete.
  if (metadata.unitsDeclared && !unitsAgree(metadata.units, definition.unit)) {
    appendGeometryDiagnostic(
        result, Severity::Warning,
        QStringLiteral("The EPANET backdrop units disagree with the declared EPSG coordinate "
                       "reference; the EPSG definition took precedence."),
        {named, QStringLiteral("Declared backdrop units: %1").arg(metadata.unitsText)}, true);
  }
  appendGeometryDiagnostic(
      result, Severity::Info,
      QStringLiteral(
          "EPANET map geometry with an explicit EPSG coordinate reference was transformed to WGS84."),
      {named}, false);
  if (definition.nad83) {
    appendGeometryDiagnostic(
        result, Severity::Info,
        QStringLiteral("The source CRS uses NAD83; VELTO uses the WGS84-equivalent geodetic "
                       "position without a high-accuracy datum grid shift."),
        {QStringLiteral("EPSG:%1").arg(code)}, false);
  }
  return transform;
}

// Entry point. The network in the result must already hold its nodes and links, because geometry
// is matched to them by id and an id without a match is skipped.
HydraulicSimulationStatus importEpanetInpGeometry(EpanetProject& project, const InpSourceText& source,
                                                  EpanetResultImport& result) {
  SourceMapMetadata metadata;
  HydraulicSimulationStatus status = parseSourceMapMetadata(source, result, metadata);
  // Warnings recorded up to this point stay in the result when the import returns early.
  if (!status.success) {
    return status;
  }
  QList<ImportedNodeCoordinate> nodes;
  QList<ImportedLinkVertices> links;
  status = readNativeGeometry(project, nodes, links);
  if (!status.success) {
    return status;
  }
  // Done before the transform is chosen, so the source values are kept whichever way the map is
  // placed.
  retainSourceGeometry(metadata, nodes, links, result);
  const GeometryTransform transform = makeGeometryTransform(metadata.units, nodes, links, metadata, result);
  NetworkHydraulic& net = result.network;
  // Used until the labels are added. Adding them is no danger to its pointers, as only the
  // separate list of map labels grows.
  const NodeIndex nodeIndex(net);
  for (const ImportedNodeCoordinate& node : nodes) {
    if (node.source) {
      const CoordinateWGS84 position = plain(transform.transform(*node.source));
      nodeIndex.visit(node.id, [&](CoordinateWGS84& c, const QUuid&) { c = position; });
    }
  }
  if (!links.isEmpty()) {  // the index of every link, only where some link has vertices
    const LinkIndex linkIndex(net);
    for (const ImportedLinkVertices& link : links) {
      // Collected apart and then assigned, so the file's vertices replace any the link had. Links
      // without vertices in the file are not touched.
      QList<HydraulicLinkVertex> vertices;
      vertices.reserve(link.vertices.size());
      for (const EpanetImportSourcePoint& p : link.vertices) {
        vertices.append(HydraulicLinkVertex{plain(transform.transform(p))});
      }
      if (QList<HydraulicLinkVertex>* target = linkIndex.vertices(link.id)) {
        *target = vertices;
      }
    }
  }
  // Must follow the node loop above: run earlier, it would average positions that have not been
  // written yet.
  placeMissingNodes(nodes, nodeIndex, result);
  addLabels(metadata, transform, nodeIndex, result);
  applyBackdrop(metadata, transform, net);
  // The EPSG code stands on the UNITS line too, so without declared units there is no declared
  // reference either.
  if (!metadata.unitsDeclared) {
    appendGeometryDiagnostic(
        result, Severity::Info,
        QStringLiteral("The INP file does not declare EPANET map units; geometry therefore follows "
                       "the VELTO arbitrary-unit import convention."),
        {}, false);
  }
  return makeEpanetSuccess();
}

}  // namespace velto::simulation

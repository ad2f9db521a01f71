#pragma once

// The coordinate reference systems an input file may declare by EPSG code, and the conversion of
// their points to WGS84. Two geographic systems (WGS 84, NAD83 taken without datum shift) and the
// NAD83 Kentucky Single Zone projection in metres and in US survey feet.

#include <velto/model/coordinate_wgs84.h>

#include <QtGlobal>

namespace velto::simulation {

enum class EpanetCoordinateReferenceUnit : qint32 { Degrees = 0, Meters = 1, UsSurveyFeet = 2 };

struct EpanetCoordinateReferenceDefinition {
  qint32 epsgCode = 0;
  const char* name = "";  // static text; empty for an unsupported code
  EpanetCoordinateReferenceUnit unit = EpanetCoordinateReferenceUnit::Degrees;
  bool nad83 = false;
};

// Resets the record to the code; fills it and returns true for a supported code.
bool epanetCoordinateReferenceDefinition(qint32 epsgCode, EpanetCoordinateReferenceDefinition& definition);

// Converts one source point; false (output untouched) when it cannot. The altitude is never set.
bool transformEpanetEpsgToWgs84(qint32 epsgCode, double x, double y, velto::model::CoordinateWGS84& out);

}  // namespace velto::simulation

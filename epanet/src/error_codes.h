// Names of the toolkit's error codes (the numbers are part of the API; errors.cpp holds
// their texts).
#pragma once

namespace velto::epanet {

inline constexpr int kErrInsufficientMemory = 101;   // insufficient memory available
inline constexpr int kErrNoNetworkData = 102;        // no network data available
inline constexpr int kErrHydraulicsNotOpened = 103;  // hydraulic solver not opened
inline constexpr int kErrNoHydraulics = 104;         // no hydraulics for water quality analysis
inline constexpr int kErrQualityNotOpened = 105;     // water quality solver not opened
inline constexpr int kErrNoResultsSaved = 106;       // no results saved to report on
inline constexpr int kErrExternalHydraulics = 107;   // hydraulics supplied from external file
inline constexpr int kErrExternalFileInUse =
    108;  // cannot use external file while hydraulics solver is active
inline constexpr int kErrHydraulicsUnsolved = 110;   // cannot solve network hydraulic equations
inline constexpr int kErrQualityUnsolved = 120;      // cannot solve water quality transport equations
inline constexpr int kErrReadStopped = 199;          // reading stopped by the caller
inline constexpr int kErrInputErrors = 200;          // one or more errors in input file
inline constexpr int kErrSyntax = 201;               // syntax error
inline constexpr int kErrIllegalNumber = 202;        // illegal numeric value
inline constexpr int kErrUndefinedNode = 203;        // undefined node
inline constexpr int kErrUndefinedLink = 204;        // undefined link
inline constexpr int kErrUndefinedPattern = 205;     // undefined time pattern
inline constexpr int kErrUndefinedCurve = 206;       // undefined curve
inline constexpr int kErrControlsCheckValve = 207;   // attempt to control CV/GPV link
inline constexpr int kErrIllegalPdaLimits = 208;     // illegal PDA pressure limits
inline constexpr int kErrIllegalNodeValue = 209;     // illegal node property value
inline constexpr int kErrIllegalLinkValue = 211;     // illegal link property value
inline constexpr int kErrUndefinedTraceNode = 212;   // undefined trace node
inline constexpr int kErrInvalidOption = 213;        // invalid option value
inline constexpr int kErrLineTooLong = 214;          // too many characters in input line
inline constexpr int kErrDuplicateId = 215;          // duplicate ID label
inline constexpr int kErrUndefinedPump = 216;        // reference to undefined pump
inline constexpr int kErrInvalidEnergyData = 217;    // invalid pump energy data
inline constexpr int kErrValveToTank = 219;          // illegal valve connection to tank node
inline constexpr int kErrValveToValve = 220;         // illegal valve connection to another valve
inline constexpr int kErrMisplacedRuleClause = 221;  // mis-placed rule clause in rule-based control
inline constexpr int kErrSameEndNodes = 222;         // same start and end nodes for link
inline constexpr int kErrTooFewNodes = 223;          // not enough nodes in network
inline constexpr int kErrNoTanksOrReservoirs = 224;  // no tanks or reservoirs in network
inline constexpr int kErrInvalidTankLevels = 225;    // invalid lower/upper levels for tank
inline constexpr int kErrNoPumpCurve = 226;          // no head curve or power rating for pump
inline constexpr int kErrInvalidPumpCurve = 227;     // invalid head curve for pump
inline constexpr int kErrCurveNotIncreasing = 230;   // nonincreasing x-values for curve
inline constexpr int kErrEmptyCurve = 231;           // no data provided for curve
inline constexpr int kErrEmptyPattern = 232;         // no data provided for pattern
inline constexpr int kErrUnconnectedNodes = 233;     // network has unconnected nodes
inline constexpr int kErrUnconnectedNode = 234;      // network has an unconnected node with ID:
inline constexpr int kErrUndefinedSource = 240;      // nonexistent source
inline constexpr int kErrUndefinedControl = 241;     // nonexistent control
inline constexpr int kErrInvalidFormat = 250;        // invalid format
inline constexpr int kErrInvalidParameter = 251;     // invalid parameter code
inline constexpr int kErrInvalidId = 252;            // invalid ID name
inline constexpr int kErrUndefinedDemand = 253;      // nonexistent demand category
inline constexpr int kErrNoCoordinates = 254;        // node with no coordinates
inline constexpr int kErrInvalidVertex = 255;        // invalid link vertex
inline constexpr int kErrUndefinedRule = 257;        // nonexistent rule
inline constexpr int kErrUndefinedRuleClause = 258;  // nonexistent rule clause
inline constexpr int kErrNodeHasLinks = 259;  // attempt to delete a node that still has links connected to it
inline constexpr int kErrNodeIsTraceNode = 260;  // attempt to delete node assigned as a Trace Node
inline constexpr int kErrUsedInControl = 261;    // attempt to delete a node or link contained in a control
inline constexpr int kErrSolverActive = 262;     // attempt to modify network structure while solver is active
inline constexpr int kErrNotATank = 263;         // node is not a tank
inline constexpr int kErrNotAValve = 264;        // link is not a valve
inline constexpr int kErrInvalidSection = 299;   // invalid section keyword
inline constexpr int kErrSameFileNames = 301;    // identical file names
inline constexpr int kErrOpenInputFile = 302;    // cannot open input file
inline constexpr int kErrOpenReportFile = 303;   // cannot open report file
inline constexpr int kErrOpenOutputFile = 304;   // cannot open binary output file
inline constexpr int kErrOpenHydraulicsFile = 305;      // cannot open hydraulics file
inline constexpr int kErrHydraulicsFileMismatch = 306;  // hydraulics file does not match network data
inline constexpr int kErrReadHydraulicsFile = 307;      // cannot read hydraulics file
inline constexpr int kErrSaveResults = 308;             // cannot save results to file
inline constexpr int kErrSaveReport = 309;              // cannot save results to report file

}  // namespace velto::epanet

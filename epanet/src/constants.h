// Internal constants of the toolkit: unit factors, limits and status codes.
// The toolkit computes in feet, cubic feet per second and seconds; values are
// converted with the unit factors (Ucf) only where they cross the API.
#pragma once

namespace velto::epanet {

// Size limits.
inline constexpr int kMaxId = 31;        // longest ID in bytes
inline constexpr int kMaxMsg = 255;      // longest title line, comment or message
inline constexpr int kMaxLine = 1024;    // input lines are read in pieces of kMaxLine - 1 bytes
inline constexpr int kTitleLines = 3;    // title lines kept by the project
inline constexpr int kMaxTitleLen = 79;  // longest title line kept from an input file

// Conversion factors between the internal units and the user units.
inline constexpr double kGpmPerCfs = 448.831;
inline constexpr double kAfdPerCfs = 1.9837;
inline constexpr double kMgdPerCfs = 0.64632;
inline constexpr double kImgdPerCfs = 0.5382;
inline constexpr double kLpsPerCfs = 28.317;
inline constexpr double kLpmPerCfs = 1699.0;
inline constexpr double kCmhPerCfs = 101.94;
inline constexpr double kCmdPerCfs = 2446.6;
inline constexpr double kMldPerCfs = 2.4466;
inline constexpr double kCmsPerCfs = 0.028317;
inline constexpr double kM3PerFt3 = 0.028317;
inline constexpr double kLPerFt3 = 28.317;
inline constexpr double kMPerFt = 0.3048;
inline constexpr double kPsiPerFt = 0.4333;
inline constexpr double kKpaPerPsi = 6.895;
inline constexpr double kBarPerPsi = 0.068948;
inline constexpr double kKwPerHp = 0.7457;
inline constexpr double kSecPerDay = 86400.0;
inline constexpr long kSecPerDayL = 86400;

// Physical defaults (internal units).
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kViscosity = 1.1e-5;    // ft2/s of water at 20 C
inline constexpr double kDiffusivity = 1.3e-8;  // ft2/s of chlorine at 20 C
// Water quality: a link whose flow (cfs) is below 0.005 gpm stands. Both quality engines compare
// the flow as they hold it: a hydraulics file's single-precision value, or the solver's own.
inline constexpr double kStandingFlow = 0.005 / kGpmPerCfs;

// Value markers.
inline constexpr double kMissing = -1.0e10;  // a value that is not set
inline constexpr double kBig = 1.0e10;
inline constexpr double kTiny = 1.0e-6;
inline constexpr double kCbig = 1.0e8;
inline constexpr double kCsmall = 1.0e-6;

// Link and pump statuses of the hydraulic solver.
enum StatusCode {
  kXhead = 0,       // pump cannot deliver head (closed)
  kTempClosed = 1,  // temporarily closed
  kClosed = 2,
  kOpen = 3,
  kActive = 4,  // valve active (partially open)
  kXflow = 5,   // pump exceeds its maximum flow
  kXfcv = 6,    // FCV cannot supply its flow
  kXpressure = 7,
  kFilling = 8,
  kEmptying = 9,
  kOverflowing = 10
};

// Unit-conversion fields (indices of Project::Ucf).
enum Field {
  kElev = 0,
  kDemand,
  kHead,
  kPressure,
  kQuality,
  kLength,
  kDiam,
  kFlow,
  kVelocity,
  kHeadloss,
  kLinkQual,
  kStatus,
  kSetting,
  kReactRate,
  kFriction,
  kPower,
  kTime,
  kVolume,
  kClockTime,
  kFillTime,
  kDrainTime,
  kFieldCount
};

// Pump curve types (EN_PumpType values).
enum PumpType { kConstHp = 0, kPowerFunc = 1, kCustom = 2, kNoCurve = 3 };

}  // namespace velto::epanet

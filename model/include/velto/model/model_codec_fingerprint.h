#pragma once

// Identifies the model record image format this program reads and writes. The database
// advertises it and every client compares it with its own before it trusts the database's model
// records, so both sides take it from here; it changes whenever a record's image changes.

namespace velto::model {

inline constexpr char kModelCodecFingerprint[] =
    "4f1c9a7e2b6d8035c1e94a7f6b2d0c83e5a19f4d7b2c6e08a3d5f1b9c7e2a604";

}  // namespace velto::model

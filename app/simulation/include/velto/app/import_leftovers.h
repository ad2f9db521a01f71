#pragma once

// What imports of an earlier run of the program that was killed or crashed left behind.

namespace velto::app {

// Removes the private copies that such imports left in the temporary folder; for the start.
void removeImportLeftovers();

}  // namespace velto::app

#pragma once

// The bound on the connections one listener of the process holds at once: `preferred`, and never
// more than an eighth of the descriptors the process may open, so that the program's listeners
// together leave most descriptors to the database's own files. The database listener uses it too;
// the tunnel bridge's SOCKS5 listener keeps the same rule.

#include <cstddef>

namespace velto {

std::size_t listenerConnectionLimit(std::size_t preferred);

}  // namespace velto

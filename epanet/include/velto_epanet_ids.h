// The toolkit's rule for an ID, for programs that check a name before they hand it over: the
// same function decides there and in every call that takes an ID.
#pragma once

#include <string_view>

namespace velto::epanet {

// An ID is 1..31 bytes without blanks, tabs, double quotes, semicolons or line breaks.
bool validId(std::string_view id);

}  // namespace velto::epanet

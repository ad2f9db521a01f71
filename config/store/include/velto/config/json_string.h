#pragma once

#include <string>
#include <string_view>

#include <velto/config/error.h>

namespace velto::config::detail {

// The bytes as one JSON string with its quotes. Control bytes are escaped,
// everything from 0x20 on (0x7F and all bytes from 0x80 included) is copied
// unchanged; the input is not checked as UTF-8. Cannot fail.
std::string quoteJsonString(std::string_view text);

// Decodes one whole JSON string (with its quotes) into its bytes; \u escapes
// become UTF-8 and surrogate pairs are combined. CorruptObject on any fault.
Result<std::string> unquoteJsonString(std::string_view text);

}  // namespace velto::config::detail

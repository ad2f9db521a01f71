#include <velto/config/json_string.h>

#include <cstdint>

namespace velto::config::detail {
namespace {

Error invalidString() {
  return makeError(ErrorCode::CorruptObject, "Profile contains an invalid JSON string");
}

// position and out change only on success. position never passes the end, so the subtraction below
// cannot wrap.
bool readFourHex(std::string_view text, std::size_t& position, std::uint32_t& out) {
  if (text.size() - position < 4) {
    return false;
  }
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const char c = text[position + i];
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return false;
    }
    value = (value << 4) | digit;
  }
  position += 4;
  out = value;
  return true;
}

// Picks the shortest UTF-8 form and spreads the bits over it: 0x20AC takes three bytes, E2 82 AC.
// The caller has already ruled out lone surrogates, which this would encode without complaint.
void appendUtf8(std::string& out, std::uint32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else if (value < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (value >> 18)));
    out.push_back(static_cast<char>(0x80 | ((value >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

// Decodes a \u escape whose "u" has been consumed, with its low surrogate when
// it opens a pair. body is the text between the quotes.
bool unicodeEscape(std::string_view body, std::size_t& position, std::string& out) {
  std::uint32_t unit = 0;
  if (!readFourHex(body, position, unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) {
    return false;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    std::uint32_t low = 0;
    if (body.substr(position, 2) != "\\u") {
      return false;
    }
    position += 2;
    if (!readFourHex(body, position, low) || low < 0xDC00 || low > 0xDFFF) {
      return false;
    }
    // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  appendUtf8(out, unit);
  return true;
}

}  // namespace

std::string quoteJsonString(std::string_view text) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (byte < 0x20) {
          out += "\\u00";
          out.push_back(digits[byte >> 4]);
          out.push_back(digits[byte & 0x0F]);
        } else {
          out.push_back(c);
        }
    }
  }
  out.push_back('"');
  return out;
}

Result<std::string> unquoteJsonString(std::string_view text) {
  // The length test is needed because a lone quote is both front and back.
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') {
    return invalidString();
  }
  const std::string_view body = text.substr(1, text.size() - 2);
  std::string out;
  out.reserve(body.size());
  std::size_t position = 0;
  while (position < body.size()) {
    const char c = body[position++];
    // A quote seen here is unescaped, since the escape branch below consumes escaped ones, and
    // means that text went on after the string had ended.
    if (static_cast<unsigned char>(c) < 0x20 || c == '"') {
      return invalidString();
    }
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    // The body can end in a backslash when the last quote was itself escaped.
    if (position >= body.size()) {
      return invalidString();
    }
    const char escaped = body[position++];
    switch (escaped) {
      case '"':
      case '/':
      case '\\':
        out.push_back(escaped);
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u':
        if (!unicodeEscape(body, position, out)) {
          return invalidString();
        }
        break;
      default:
        return invalidString();
    }
  }
  return out;
}

}  // namespace velto::config::detail

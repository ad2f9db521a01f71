/*
 * Checks JSON text strictly, without building a tree, and hands back the top-level members of an
 * object as slices of the input. The text passes a size limit, then a UTF-8 check, then one
 * left-to-right walk by Parser, whose only changing state is its position. parseJsonObject steps
 * through the outer object itself so that it can note where keys and values start and end, and
 * leaves nested values to Parser, which just accepts or refuses them. The UTF-8 check has to come
 * first because the string scanner lets bytes from 0x80 up pass unexamined.
 */
#include <velto/config/json.h>

#include <cstdint>

namespace velto::config {
namespace detail {
namespace {

bool isContinuation(unsigned char byte) {
  return byte >= 0x80 && byte <= 0xBF;
}

bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return c - 'A' + 10;
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// A recursive-descent checker over the raw bytes. It records nothing but the
// position; callers take views of the ranges they need.
class Parser {
public:
  Parser(std::string_view text, int maxDepth) : text_(text), maxDepth_(maxDepth) {}

  std::size_t position() const { return position_; }
  bool atEnd() const { return position_ >= text_.size(); }
  bool peek(char c) const { return !atEnd() && text_[position_] == c; }
  bool consume(char c) {
    if (!peek(c)) {
      return false;
    }
    ++position_;
    return true;
  }

  void whitespace() {
    while (!atEnd()) {
      const char c = text_[position_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
        return;
      }
      ++position_;
    }
  }

  bool string() {
    if (!consume('"')) {
      return false;
    }
    while (!atEnd()) {
      // The unsigned cast matters: with a signed char, bytes from 0x80 up would be negative and
      // fail the control-character test.
      const auto byte = static_cast<unsigned char>(text_[position_]);
      if (byte < 0x20) {
        return false;
      }
      ++position_;
      if (byte == '"') {
        return true;
      }
      if (byte == '\\' && !escape()) {
        return false;
      }
    }
    return false;
  }

  // Dispatches on the first character alone, as no two kinds of JSON value share one. depth counts
  // the containers around the value: with maxDepth_ 1, {"a":[]} passes, but {"a":[1]} fails
  // because the 1 is checked at depth 2. The limit also bounds the recursion through array and
  // object.
  bool value(int depth) {
    if (depth > maxDepth_ || atEnd()) {
      return false;
    }
    const char c = text_[position_];
    if (c == '"') {
      return string();
    }
    if (c == '{') {
      return object(depth);
    }
    if (c == '[') {
      return array(depth);
    }
    if (c == 't') {
      return literal("true");
    }
    if (c == 'f') {
      return literal("false");
    }
    if (c == 'n') {
      return literal("null");
    }
    if (c == '-' || isDigit(c)) {
      return number();
    }
    return false;
  }

private:
  bool fourHex(std::uint16_t& out) {
    if (text_.size() - position_ < 4) {
      return false;
    }
    std::uint16_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[position_ + static_cast<std::size_t>(i)];
      if (!isHexDigit(c)) {
        return false;
      }
      value = static_cast<std::uint16_t>((value << 4) | hexValue(c));
    }
    position_ += 4;
    out = value;
    return true;
  }

  // After a backslash.
  bool escape() {
    if (atEnd()) {
      return false;
    }
    const char c = text_[position_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't':
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    std::uint16_t unit = 0;
    if (!fourHex(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) {
      return false;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      std::uint16_t low = 0;
      return consume('\\') && consume('u') && fourHex(low) && low >= 0xDC00 && low <= 0xDFFF;
    }
    return true;
  }

  bool literal(std::string_view word) {
    // substr shortens near the end, so a cut-off word such as tru compares unequal. What follows
    // the word is left to the caller: truex fails there for want of a comma or closing bracket.
    if (text_.substr(position_, word.size()) != word) {
      return false;
    }
    position_ += word.size();
    return true;
  }

  bool digits() {
    const std::size_t start = position_;
    while (!atEnd() && isDigit(text_[position_])) {
      ++position_;
    }
    return position_ > start;
  }

  bool number() {
    consume('-');
    // A leading zero stands alone: 0, -0 and 0.5 pass, 01 does not. The sign, fraction and
    // exponent are optional, but a point or an e needs at least one digit after it, so 1. and 1e+
    // fail.
    if (consume('0')) {
      if (!atEnd() && isDigit(text_[position_])) {
        return false;
      }
    } else if (atEnd() || text_[position_] < '1' || text_[position_] > '9' || !digits()) {
      return false;
    }
    if (consume('.') && !digits()) {
      return false;
    }
    if (consume('e') || consume('E')) {
      if (!consume('+')) {
        consume('-');
      }
      if (!digits()) {
        return false;
      }
    }
    return true;
  }

  bool array(int depth) {
    consume('[');
    whitespace();
    if (consume(']')) {
      return true;
    }
    while (true) {
      if (!value(depth + 1)) {
        return false;
      }
      whitespace();
      if (consume(']')) {
        return true;
      }
      if (!consume(',')) {
        return false;
      }
      // After a comma the loop goes back to value, which refuses a closing bracket, so [1,] fails.
      whitespace();
    }
  }

  bool object(int depth) {
    consume('{');
    whitespace();
    if (consume('}')) {
      return true;
    }
    while (true) {
      if (!string()) {
        return false;
      }
      whitespace();
      if (!consume(':')) {
        return false;
      }
      whitespace();
      if (!value(depth + 1)) {
        return false;
      }
      whitespace();
      if (consume('}')) {
        return true;
      }
      if (!consume(',')) {
        return false;
      }
      whitespace();
    }
  }

  std::string_view text_;
  int maxDepth_;
  std::size_t position_ = 0;
};

Error invalidObject() {
  return makeError(ErrorCode::InvalidJson, "Invalid JSON object");
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t minimum = 0;
    // 0xC0 and 0xC1 are left out since they could only start overlong forms of ASCII, and leads
    // above 0xF4 since they would pass 0x10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      value = lead & 0x1Fu;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      value = lead & 0x0Fu;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      value = lead & 0x07u;
      minimum = 0x10000;
    } else {
      return false;
    }
    if (text.size() - i < length) {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (!isContinuation(byte)) {
        return false;
      }
      // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
      value = (value << 6) | (byte & 0x3Fu);
    }
    // Catches what the lead byte alone cannot: E0 80 80 yields 0, under its minimum of 0x800; ED
    // A0 80 yields the surrogate 0xD800; F4 90 80 80 yields 0x110000.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

Result<std::vector<JsonMember>> parseJsonObject(std::string_view text) {
  return parseJsonObject(text, maxJsonDepth);
}

// Keys come back raw, with escapes undecoded, and repeated keys stay separate members in text
// order. An empty object gives an empty vector.
Result<std::vector<JsonMember>> parseJsonObject(std::string_view text, int maxDepth) {
  if (text.size() > maxJsonTextBytes) {
    return makeError(ErrorCode::TooLarge, "JSON record exceeds the configured size limit");
  }
  if (!isValidUtf8(text)) {
    return makeError(ErrorCode::InvalidJson, "JSON is not valid UTF-8");
  }
  Parser parser(text, maxDepth);
  std::vector<JsonMember> members;
  parser.whitespace();
  if (!parser.consume('{')) {
    return invalidObject();
  }
  parser.whitespace();
  if (!parser.consume('}')) {
    while (true) {
      const std::size_t keyStart = parser.position();
      if (!parser.string()) {
        return invalidObject();
      }
      // Drops both quotes. In {"id":7} the key starts at 1 and the scan ends at 5, so the slice is
      // two bytes from 2.
      const std::string_view key = text.substr(keyStart + 1, parser.position() - keyStart - 2);
      parser.whitespace();
      if (!parser.consume(':')) {
        return invalidObject();
      }
      parser.whitespace();
      const std::size_t valueStart = parser.position();
      if (!parser.value(1)) {
        return invalidObject();
      }
      members.push_back(JsonMember{key, text.substr(valueStart, parser.position() - valueStart)});
      parser.whitespace();
      if (parser.consume('}')) {
        break;
      }
      if (!parser.consume(',')) {
        return invalidObject();
      }
      parser.whitespace();
      if (!parser.peek('"')) {
        return invalidObject();
      }
    }
  }
  parser.whitespace();
  if (!parser.atEnd()) {
    return invalidObject();
  }
  return members;
}

}  // namespace detail

// Keeps just the verdict: success carries true, and a refusal carries the error of the first check
// that failed.
Result<bool> validateJsonObject(std::string_view text) {
  auto members = detail::parseJsonObject(text);
  if (!members) {
    return std::move(members).error();
  }
  return true;
}

}  // namespace velto::config

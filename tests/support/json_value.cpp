/*
 * Parses JSON text into Json values, writes such values back as text, and converts byte strings to
 * UTF-8. A non-empty array of only numbers and nulls is packed into plain doubles with NaN in
 * place of null, while other arrays hold one Json per element; accessors, parser and writer all
 * handle both forms. The parser is a recursive descent over a single shared cursor. A failing step
 * records its message and position and returns nothing, and its callers pass that up until
 * parseDocument builds the error text.
 */
#include "json_value.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace velto::test {

Json Json::array(Array elements) {
  // An empty array takes the element form. [1, null, 2] is packed as 1, NaN, 2, whereas a single
  // string or bool among the elements keeps them all as Json values.
  bool allNumbers = !elements.empty();
  for (const Json& element : elements) {
    allNumbers = allNumbers && (element.isNumber() || element.isNull());
  }
  Json result;
  if (!allNumbers) {
    result.value_ = std::move(elements);
    return result;
  }
  Numbers numbers;
  numbers.reserve(elements.size());
  for (const Json& element : elements) {
    numbers.push_back(element.isNumber() ? element.asNumber() : std::numeric_limits<double>::quiet_NaN());
  }
  result.value_ = std::move(numbers);
  return result;
}

Json Json::object(Object members) {
  Json result;
  result.value_ = std::move(members);
  return result;
}

std::size_t Json::size() const {
  if (isNumbers()) {
    return numbers().size();
  }
  return isElements() ? elements().size() : 0;
}

// Returns by value because a packed array has no Json object inside it to refer to.
Json Json::at(std::size_t i) const {
  if (isNumbers()) {
    return Json(numbers().at(i));
  }
  return elements().at(i);
}

const Json* Json::find(std::string_view key) const {
  if (!isObject()) {
    return nullptr;
  }
  // A linear search that returns the first match, so with duplicate names the earliest member
  // wins. The pointer refers into this object's own storage.
  for (const Member& member : members()) {
    if (member.first == key) {
      return &member.second;
    }
  }
  return nullptr;
}

const Json& Json::operator[](std::string_view key) const {
  // One shared null answers for a missing key and for a value that is not an object, so lookups
  // can be chained without checking each level.
  static const Json null;
  const Json* member = find(key);
  return member ? *member : null;
}

// Anything other than an object is discarded and replaced by an empty object first. An existing
// member keeps its place in the order and only its value changes; a new one goes to the end.
Json& Json::set(std::string key, Json value) {
  if (!isObject()) {
    value_ = Object{};
  }
  for (Member& member : members()) {
    if (member.first == key) {
      member.second = std::move(value);
      return member.second;
    }
  }
  members().emplace_back(std::move(key), std::move(value));
  return members().back().second;
}

namespace {

class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  JsonParseResult parseDocument() {
    JsonParseResult result;
    skipSpace();
    std::optional<Json> value = parseValue(0);
    skipSpace();
    // A valid value must be followed by nothing but white space: "1 2" fails at offset 2. The
    // value is dropped so that the result carries either a value or an error.
    if (value && pos_ != text_.size()) {
      fail("trailing characters");
      value.reset();
    }
    if (value) {
      result.value = std::move(value);
    } else {
      result.error = error_ + " at offset " + std::to_string(errorPos_);
    }
    return result;
  }

private:
  // Bounds the recursion, and so the stack used by hostile or broken nesting. The outermost value
  // has depth 0, so 257 nested arrays are accepted and a 258th is refused.
  static constexpr int kMaxDepth = 256;

  std::optional<Json> parseValue(int depth) {
    if (depth > kMaxDepth) {
      return fail("nesting too deep");
    }
    if (pos_ >= text_.size()) {
      return fail("unexpected end");
    }
    const char c = text_[pos_];
    if (c == '{') {
      return parseObject(depth);
    }
    if (c == '[') {
      return parseArray(depth);
    }
    if (c == '"') {
      std::optional<std::string> s = parseString();
      return s ? std::optional<Json>(Json(std::move(*s))) : std::nullopt;
    }
    if (consume("null")) {
      return Json();
    }
    if (consume("true")) {
      return Json(true);
    }
    if (consume("false")) {
      return Json(false);
    }
    // Whatever matched nothing above has to be a number, so a misspelt word such as "nul" is
    // reported from here as an unexpected character.
    std::optional<double> number = parseNumber();
    return number ? std::optional<Json>(Json(*number)) : std::nullopt;
  }

  std::optional<Json> parseArray(int depth) {
    ++pos_;  // '['
    Json::Array elements;
    Json::Numbers numbers;
    bool allNumbers = true;
    skipSpace();
    if (peek(']')) {
      ++pos_;
      // Goes through Json::array so that a parsed [] has the same element form as one built in
      // code.
      return Json::array({});
    }
    for (;;) {
      skipSpace();
      // Elements are read straight into doubles until the first one that is neither number nor
      // null, which spares a Json per element in long numeric arrays. After the switch, numbers
      // too go through parseValue.
      std::optional<double> number = allNumbers ? parseNumberOrNull() : std::nullopt;
      if (number) {
        numbers.push_back(*number);
      } else {
        // No number can mean another kind of value or a malformed number. Only the latter has set
        // error_, and it must end the parse here.
        if (!error_.empty()) {
          return std::nullopt;
        }
        if (allNumbers) {
          allNumbers = false;
          // Carries over what was read so far, turning NaN back into null. For [1, null, "a"] the
          // elements become 1 and null before "a" is parsed and appended.
          for (double n : numbers) {
            elements.emplace_back(std::isnan(n) ? Json() : Json(n));
          }
          numbers.clear();
        }
        std::optional<Json> element = parseValue(depth + 1);
        if (!element) {
          return std::nullopt;
        }
        elements.push_back(std::move(*element));
      }
      skipSpace();
      if (peek(',')) {
        ++pos_;
        continue;
      }
      if (peek(']')) {
        ++pos_;
        return allNumbers ? Json(std::move(numbers)) : Json::array(std::move(elements));
      }
      return fail("expected ',' or ']'");
    }
  }

  std::optional<Json> parseObject(int depth) {
    ++pos_;  // '{'
    Json::Object members;
    skipSpace();
    if (peek('}')) {
      ++pos_;
      return Json::object(std::move(members));
    }
    for (;;) {
      skipSpace();
      // Also checked after each comma, so a trailing comma as in {"a":1,} is an error.
      if (!peek('"')) {
        return fail("expected a member name");
      }
      std::optional<std::string> key = parseString();
      if (!key) {
        return std::nullopt;
      }
      skipSpace();
      if (!peek(':')) {
        return fail("expected ':'");
      }
      ++pos_;
      skipSpace();
      std::optional<Json> value = parseValue(depth + 1);
      if (!value) {
        return std::nullopt;
      }
      // Duplicate names are not merged: {"a":1,"a":2} keeps both members in text order, and find
      // returns the 1.
      members.emplace_back(std::move(*key), std::move(*value));
      skipSpace();
      if (peek(',')) {
        ++pos_;
        continue;
      }
      if (peek('}')) {
        ++pos_;
        return Json::object(std::move(members));
      }
      return fail("expected ',' or '}'");
    }
  }

  // A number or null at the current position; nothing (and no error) when it is neither.
  std::optional<double> parseNumberOrNull() {
    if (consume("null")) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    // 'N' and 'I' let the words NaN and Infinity through to parseNumber, and '-' covers -Infinity
    // as well as negative numbers. Inside a packed array a literal NaN cannot be told from null.
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == 'N' || text_[pos_] == 'I' ||
                                (text_[pos_] >= '0' && text_[pos_] <= '9'))) {
      return parseNumber();
    }
    return std::nullopt;
  }

  std::optional<double> parseNumber() {
    if (consume("NaN")) {
      return std::numeric_limits<double>::quiet_NaN();
    }
    if (consume("Infinity")) {
      return std::numeric_limits<double>::infinity();
    }
    if (consume("-Infinity")) {
      return -std::numeric_limits<double>::infinity();
    }
    double value = 0.0;
    const char* first = text_.data() + pos_;
    const char* last = text_.data() + text_.size();
    // from_chars would also accept unsigned spellings such as "inf" and "nan", so the first
    // character is checked before it is called.
    if (first == last || !(*first == '-' || (*first >= '0' && *first <= '9'))) {
      fail("unexpected character");
      return std::nullopt;
    }
    const auto [end, ec] = std::from_chars(first, last, value);
    // from_chars leaves value untouched in this case but still sets end past the number, so the
    // result has to be worked out from the text.
    if (ec == std::errc::result_out_of_range) {
      // Magnitudes beyond double overflow to infinity or underflow to zero, as JSON readers do.
      return parseOutOfRange(first, end);
    }
    if (ec != std::errc()) {
      fail("bad number");
      return std::nullopt;
    }
    pos_ += static_cast<std::size_t>(end - first);
    return value;
  }

  std::optional<double> parseOutOfRange(const char* first, const char* end) {
    pos_ += static_cast<std::size_t>(end - first);
    const std::string_view digits(first, static_cast<std::size_t>(end - first));
    const bool negative = digits.front() == '-';
    const std::size_t e = digits.find_first_of("eE");
    // The sign of the exponent tells underflow from overflow: 1e999 gives infinity, while -1e-999
    // gives negative zero.
    const bool tiny = e != std::string_view::npos && digits.size() > e + 1 && digits[e + 1] == '-';
    const double magnitude = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    return negative ? -magnitude : magnitude;
  }

  std::optional<std::string> parseString() {
    ++pos_;  // '"'
    std::string out;
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') {
        return out;
      }
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      // A backslash as the last character of the text ends in the unterminated error; appendEscape
      // relies on there being a character left to read.
      if (pos_ >= text_.size()) {
        break;
      }
      if (!appendEscape(out)) {
        return std::nullopt;
      }
    }
    fail("unterminated string");
    return std::nullopt;
  }

  bool appendEscape(std::string& out) {
    const char e = text_[pos_++];
    switch (e) {
      case '"':
        out.push_back('"');
        return true;
      case '\\':
        out.push_back('\\');
        return true;
      case '/':
        out.push_back('/');
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        return appendUnicodeEscape(out);
      default:
        fail("bad escape");
        return false;
    }
  }

  bool appendUnicodeEscape(std::string& out) {
    std::optional<std::uint32_t> unit = hex4();
    if (!unit) {
      return false;
    }
    std::uint32_t code = *unit;
    // Code points above FFFF arrive as two escapes. D83D followed by DE00 gives 10000 + (3D << 10)
    // + 200 = 1F600, all in hexadecimal.
    if (code >= 0xD800 && code <= 0xDBFF && consume("\\u")) {
      std::optional<std::uint32_t> low = hex4();
      if (!low || *low < 0xDC00 || *low > 0xDFFF) {
        // If hex4 has already failed, its more precise message stays, because fail keeps the first
        // one.
        fail("bad surrogate pair");
        return false;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (*low - 0xDC00);
    }
    appendUtf8(out, code);
    return true;
  }

  std::optional<std::uint32_t> hex4() {
    if (pos_ + 4 > text_.size()) {
      fail("short \\u escape");
      return std::nullopt;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, value, 16);
    // from_chars stops quietly at the first character that is not a hex digit, so "12G4" would
    // pass as 12 without the comparison of end. The cursor moves only on success, which leaves the
    // error offset at the first digit.
    if (ec != std::errc() || end != text_.data() + pos_ + 4) {
      fail("bad \\u escape");
      return std::nullopt;
    }
    pos_ += 4;
    return value;
  }

  // Splits the code into groups of six bits behind a lead byte that gives the length. E9 becomes
  // C3 A9, and 20AC becomes E2 82 AC.
  static void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  void skipSpace() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }

  bool peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

  // Looks at the first character before the rest: numbers, the commonest values, start with none
  // of the words' letters, and a reference run's document holds millions of them.
  bool consume(std::string_view word) {
    // The cursor stays put on a mismatch, so callers can try one word after another. What follows
    // the word is left to the caller: "nullx" yields null and then fails as trailing characters.
    if (pos_ < text_.size() && text_[pos_] == word.front() && text_.compare(pos_, word.size(), word) == 0) {
      pos_ += word.size();
      return true;
    }
    return false;
  }

  std::nullopt_t fail(const char* message) {
    // The first failure is the innermost and most exact one, so later calls on the way out must
    // not overwrite it. Returning nullopt lets callers with different optional types return the
    // call directly.
    if (error_.empty()) {
      error_ = message;
      errorPos_ = pos_;
    }
    return std::nullopt;
  }

  // A view, not a copy: the text has to outlive the parser. Parsed strings are copied out of it.
  std::string_view text_;
  std::size_t pos_ = 0;
  // Empty means that nothing has failed yet, which parseArray and fail both test, so a message
  // must never be empty.
  std::string error_;
  std::size_t errorPos_ = 0;
};

void writeNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "null";
    return;
  }
  if (std::isinf(value)) {
    // Not standard JSON, but parseNumber reads both words back.
    out += value > 0 ? "Infinity" : "-Infinity";
    return;
  }
  char buffer[32];
  // Without a format or precision, to_chars gives the shortest text that reads back as the same
  // double. That takes at most 24 characters, so the buffer suffices.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, ec == std::errc() ? end : buffer);
}

void writeString(std::string& out, const std::string& value) {
  out.push_back('"');
  for (const char c : value) {
    // Where char is signed, bytes from 0x80 up are negative and would pass for control characters
    // below; the unsigned value prevents that.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20) {
      static const char* const hex = "0123456789abcdef";
      out += "\\u00";
      out.push_back(hex[u >> 4]);
      out.push_back(hex[u & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

void writeValue(std::string& out, const Json& value) {
  if (value.isNull()) {
    out += "null";
  } else if (value.isBool()) {
    out += value.asBool() ? "true" : "false";
  } else if (value.isNumber()) {
    writeNumber(out, value.asNumber());
  } else if (value.isString()) {
    writeString(out, value.asString());
  } else if (value.isArray()) {
    out.push_back('[');
    // size() and at() hide which form the array has, so packed numbers and Json elements share
    // this loop, and a packed NaN comes out as null.
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i > 0) {
        out.push_back(',');
      }
      writeValue(out, value.at(i));
    }
    out.push_back(']');
  } else {
    out.push_back('{');
    bool first = true;
    // Members are written in stored order, so parsing and writing back keeps the order of the
    // text.
    for (const Json::Member& member : value.members()) {
      if (!first) {
        out.push_back(',');
      }
      first = false;
      writeString(out, member.first);
      out.push_back(':');
      writeValue(out, member.second);
    }
    out.push_back('}');
  }
}

// Length of the UTF-8 sequence starting at bytes[i], or 0 when it is not valid there.
std::size_t utf8SequenceLength(std::string_view bytes, std::size_t i) {
  const auto lead = static_cast<unsigned char>(bytes[i]);
  std::size_t length = 0;
  // The smallest code that needs this length. It exposes overlong forms: C0 80 decodes to 0, which
  // is below 0x80, and is refused.
  std::uint32_t minimum = 0;
  std::uint32_t code = 0;
  if (lead < 0x80) {
    return 1;
  }
  if ((lead & 0xE0) == 0xC0) {
    length = 2, minimum = 0x80, code = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, minimum = 0x800, code = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, minimum = 0x10000, code = lead & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the following bytes without a bounds check of its own.
  if (i + length > bytes.size()) {
    return 0;
  }
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(bytes[i + k]);
    if ((next & 0xC0) != 0x80) {
      return 0;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Surrogates are not characters in UTF-8: ED A0 80 decodes to D800 and is refused.
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  return code < minimum || code > 0x10FFFF || surrogate ? 0 : length;
}

}  // namespace

JsonParseResult parseJson(std::string_view text) {
  // The parser is made for one document and dropped, since its cursor and error are never reset.
  return Parser(text).parseDocument();
}

std::string toJsonText(const Json& value) {
  std::string out;
  writeValue(out, value);
  return out;
}

std::string textAsUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8SequenceLength(bytes, i);
    // One invalid sequence makes the whole input count as Latin-1, including parts that were valid
    // UTF-8. A lone E9 becomes C3 A9, but C3 A9 followed by a stray E9 has all three bytes
    // converted.
    if (length == 0) {
      std::string latin1;
      for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
          latin1.push_back(c);
        } else {
          // A Latin-1 byte equals its code point, at most FF, so two UTF-8 bytes are enough.
          latin1.push_back(static_cast<char>(0xC0 | (u >> 6)));
          latin1.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
      }
      return latin1;
    }
    i += length;
  }
  return std::string(bytes);
}

}  // namespace velto::test

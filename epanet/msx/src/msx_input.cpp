/*
 * Turns the text of a multi-species input into a filled model, or into the first error met. The
 * text is split into lines once and walked twice: the first walk registers species, coefficients,
 * terms and patterns, the second resolves references, compiles expressions and stores values, so a
 * line may use a name defined further down. The per-node, per-link and per-tank arrays are sized
 * between the walks, when the counts are known. The reader is itself the symbol table the
 * expression compiler asks. Ordering the expressions and checking for missing ones come last,
 * since they need the finished programs.
 */
#include "msx_input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "msx_errors.h"
#include "network.h"
#include "project.h"

namespace velto::epanet::msx {

namespace {

// Counted in bytes over the raw line, comment included and line ending excluded: 1023 bytes pass,
// 1024 are refused.
constexpr std::size_t kMsxMaxLineBytes = 1023;

// None is the state before the first header; a line with content met there is refused in the first
// walk.
enum class MsxSection {
  None,
  Title,
  Options,
  Species,
  Coefficients,
  Terms,
  Pipes,
  Tanks,
  Sources,
  Quality,
  Parameters,
  Patterns,
  Diffusivity,
  Report,
  End
};

struct MsxSectionName {
  std::string_view name;
  MsxSection section;
};

// A header must match a whole name, brackets included, in any letter case: [title] is found, while
// an abbreviation such as [TIT] is refused as unknown.
constexpr MsxSectionName kMsxSections[] = {
    {"[TITLE]", MsxSection::Title},       {"[OPTIONS]", MsxSection::Options},
    {"[SPECIES]", MsxSection::Species},   {"[COEFFICIENTS]", MsxSection::Coefficients},
    {"[TERMS]", MsxSection::Terms},       {"[PIPES]", MsxSection::Pipes},
    {"[TANKS]", MsxSection::Tanks},       {"[SOURCES]", MsxSection::Sources},
    {"[QUALITY]", MsxSection::Quality},   {"[PARAMETERS]", MsxSection::Parameters},
    {"[PATTERNS]", MsxSection::Patterns}, {"[DIFFUSIVITY]", MsxSection::Diffusivity},
    {"[REPORT]", MsxSection::Report},     {"[END]", MsxSection::End},
};

// A relative diffusivity of 1 is chlorine's in water (ft2/s).
constexpr double kMsxReferenceDiffusivity = 1.29e-08;

// A fixed list instead of std::isspace, which depends on the locale and is undefined for negative
// char values, as the bytes of UTF-8 text can be.
bool msxSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The items and data are views into the caller's text, so a line is cheap to keep but must not
// outlive that text.
struct MsxLine {
  int number = 0;
  std::string_view data;  // without its comment
  std::vector<std::string_view> items;
  // The text after item i (for expressions), trimmed.
  std::string_view rest(std::size_t i) const {
    // An index past the end gives empty text, not an error; callers that need the text check the
    // item count first.
    if (i >= items.size())
      return {};
    // The pointer difference is the offset of the item within data, valid because each item is a
    // view cut from data. The result starts with item i itself and keeps inner spaces: for "RATE X
    // a * b  ", rest(2) is "a * b".
    std::string_view r = data.substr(static_cast<std::size_t>(items[i].data() - data.data()));
    while (!r.empty() && msxSpace(r.back()))
      r.remove_suffix(1);
    return r;
  }
};

// Accepts a finite number that fills the whole item. "1.5x" fails because parsing stops before the
// end, and "1e999" fails as out of range.
bool parseMsxNumber(std::string_view s, double& out) {
  if (s.empty())
    return false;
  const char* b = s.data();
  const char* e = s.data() + s.size();
  // std::from_chars takes a leading minus but no plus, so a plus is stepped over here. A lone "+"
  // then leaves nothing to parse and fails.
  if (*b == '+')
    ++b;
  const auto [end, ec] = std::from_chars(b, e, out);
  // std::from_chars also reads "inf" and "nan" successfully; the finite test is what refuses them.
  return ec == std::errc() && end == e && std::isfinite(out);
}

// Names that the expression language already uses for a hydraulic variable or a function. A symbol
// defined with such a name would be ambiguous inside an expression, so addName turns it down.
class MsxReservedNames {
public:
  static bool reserved(std::string_view name) {
    return hydraulicVariableOf(name) >= 0 || mathFunctionOf(name) >= 0;
  }
};

// Holds the state shared by both walks: the split lines, the table of names and the first error.
// Methods returning bool give false on failure with the error already recorded, so callers just
// pass false on.
class InputReader : public SymbolTable {
public:
  InputReader(const Project& p, Model& model, InputError& error) : p_(p), m_(model), err_(error) {}

  // An unknown name gives the default entry, of kind None. Callers must check the kind before
  // using the index, since that entry's index is 0, which is also a real position.
  Entry find(std::string_view name) const override {
    const auto it = names_.find(std::string(name));
    if (it == names_.end())
      return {};
    Entry e = it->second;
    // The table stores a constant with value 0 and its position; the real value is fetched from
    // the model here, because the compiler folds it into the program.
    if (e.kind == Kind::Constant)
      e.value = m_.constants[static_cast<std::size_t>(e.index)].value;
    return e;
  }

private:
  // Keeps the first error and ignores later ones, so an outer step that also refuses cannot hide
  // the cause. It returns false so that a caller can record and fail in one statement.
  bool refuse(int code, int line, std::string detail) {
    if (err_.code == 0) {
      err_.code = code;
      err_.line = line;
      err_.detail = std::move(detail);
    }
    return false;
  }

  // Cuts the text into lines and items, without interpreting them. Lines that are blank or hold
  // just a comment are dropped but still counted, so the numbers in messages match what an editor
  // shows.
  bool splitLines(std::string_view text) {
    // A file an editor saved with a UTF-8 byte-order mark reads as the same file without it.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
      text.remove_prefix(3);
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos)
        end = text.size();
      std::string_view raw = text.substr(start, end - start);
      start = end + 1;
      ++number;
      // Files with CR LF endings keep the CR here, since the search is for the LF alone. It goes
      // before the length test, so it does not count towards the limit.
      if (!raw.empty() && raw.back() == '\r')
        raw.remove_suffix(1);
      if (raw.size() > kMsxMaxLineBytes)
        return refuse(kMsxInLineTooLong, number, std::to_string(raw.size()) + " bytes");
      MsxLine line;
      line.number = number;
      // A semicolon starts a comment wherever it stands. Without one, find gives npos and substr
      // keeps the whole line.
      line.data = raw.substr(0, raw.find(';'));
      std::size_t i = 0;
      while (i < line.data.size()) {
        while (i < line.data.size() && msxSpace(line.data[i]))
          ++i;
        const std::size_t b = i;
        while (i < line.data.size() && !msxSpace(line.data[i]))
          ++i;
        // Trailing spaces end the inner loops with i equal to b; the test keeps that from adding
        // an empty item, which code reading an item's first character relies on.
        if (i > b)
          line.items.push_back(line.data.substr(b, i - b));
      }
      if (!line.items.empty())
        lines_.push_back(std::move(line));
    }
    return true;
  }

  // Runs one of the two walks over the same lines, tracking the current section. A section may
  // appear several times and in any order. Both walks stop at [END], so they see the same lines
  // and text after it is not interpreted.
  bool walk(bool names) {
    MsxSection section = MsxSection::None;
    for (const MsxLine& line : lines_) {
      const std::string_view first = line.items[0];
      // The test comes before the section is considered, so a line whose first item begins with a
      // bracket is a header even inside [TITLE].
      if (first.front() == '[') {
        section = MsxSection::None;
        for (const MsxSectionName& s : kMsxSections) {
          if (sameKeyword(first, s.name))
            section = s.section;
        }
        if (section == MsxSection::None)
          return refuse(kMsxInKeyword, line.number, "unknown section " + std::string(first));
        if (section == MsxSection::End)
          return true;
        continue;
      }
      const bool ok = names ? nameLine(section, line) : dataLine(section, line);
      if (!ok)
        return false;
    }
    return true;
  }

  // Species, terms, parameters and constants share one set of names, so a term may not be called
  // like a species. Matching is exact: "Cl" and "CL" are two names. The index passed is the size
  // of the target list before the item is appended, which is the position it will get, so callers
  // append right after success.
  bool addName(std::string_view id, Kind kind, int index, int line) {
    if (MsxReservedNames::reserved(id))
      return refuse(kMsxInReserved, line, std::string(id));
    if (!names_.emplace(std::string(id), Entry{kind, index, 0.0}).second)
      return refuse(kMsxInDuplicate, line, std::string(id));
    return true;
  }

  // Also checks that the item exists, so callers can read an optional or later column without a
  // separate count.
  bool number(const MsxLine& line, std::size_t i, double& out) {
    if (i >= line.items.size())
      return refuse(kMsxInTooFewItems, line.number, {});
    if (!parseMsxNumber(line.items[i], out))
      return refuse(kMsxInNumber, line.number, std::string(line.items[i]));
    return true;
  }

  bool need(const MsxLine& line, std::size_t n) {
    return line.items.size() >= n || refuse(kMsxInTooFewItems, line.number, {});
  }

  // The first walk's work on a line. It defines names and reads what needs no other name;
  // expressions are not compiled yet, because they may use symbols of later lines.
  bool nameLine(MsxSection section, const MsxLine& line) {
    switch (section) {
      case MsxSection::None:
        return refuse(kMsxInOutsideSection, line.number, std::string(line.items[0]));
      case MsxSection::Title:
        // The first title line with content becomes the title; further ones are accepted and
        // ignored.
        if (m_.title.empty())
          m_.title = std::string(line.rest(0));
        return true;
      case MsxSection::Species: {
        if (!need(line, 3))
          return false;
        Species s;
        if (sameKeyword(line.items[0], "BULK"))
          s.kind = SpeciesKind::Bulk;
        else if (sameKeyword(line.items[0], "WALL"))
          s.kind = SpeciesKind::Wall;
        else
          return refuse(kMsxInKeyword, line.number, std::string(line.items[0]));
        s.id = std::string(line.items[1]);
        // Any units text names the species' amounts (a water age in HR, NONE, MG, ...): it is
        // only reported, as written, within the 16 bytes callers hold for it.
        s.units = std::string(line.items[2].substr(0, kMsxMaxUnits));
        // Tolerances come as a pair, absolute then relative. A line with four items fails at the
        // second number as having too few, so one tolerance cannot be given alone.
        if (line.items.size() >= 4) {
          if (!number(line, 3, s.atol) || !number(line, 4, s.rtol))
            return false;
          if (s.atol < 0.0 || s.rtol < 0.0)
            return refuse(kMsxInNumber, line.number, "negative tolerance");
          // Marks the pair as the species' own, so that readAll does not replace it with the
          // values from the options.
          s.ownTolerance = true;
        }
        if (!addName(s.id, Kind::Species, m_.speciesCount(), line.number))
          return false;
        m_.species.push_back(std::move(s));
        return true;
      }
      case MsxSection::Coefficients: {
        if (!need(line, 3))
          return false;
        Coefficient c;
        c.id = std::string(line.items[1]);
        if (!number(line, 2, c.value))
          return false;
        // Parameters and constants are numbered separately, each within its own list. A
        // parameter's value is a default that a pipe or tank can override, while a constant has
        // the same value everywhere.
        if (sameKeyword(line.items[0], "PARAMETER")) {
          if (!addName(c.id, Kind::Parameter, static_cast<int>(m_.parameters.size()), line.number))
            return false;
          m_.parameters.push_back(std::move(c));
        } else if (sameKeyword(line.items[0], "CONSTANT")) {
          if (!addName(c.id, Kind::Constant, static_cast<int>(m_.constants.size()), line.number))
            return false;
          m_.constants.push_back(std::move(c));
        } else {
          return refuse(kMsxInKeyword, line.number, std::string(line.items[0]));
        }
        return true;
      }
      case MsxSection::Terms: {
        if (!need(line, 2))
          return false;
        Term t;
        t.id = std::string(line.items[0]);
        // The text starts at the second item and runs to the end of the line, so an expression may
        // contain spaces. It is compiled in the second walk.
        t.text = std::string(line.rest(1));
        t.line = line.number;
        if (!addName(t.id, Kind::Term, static_cast<int>(m_.terms.size()), line.number))
          return false;
        m_.terms.push_back(std::move(t));
        return true;
      }
      case MsxSection::Patterns: {
        // An ID alone gives no factor, as the reference's engine reads it: refused, not taken as 1.
        if (!need(line, 2))
          return false;
        const std::string id(line.items[0]);
        // A pattern may continue over several lines: "P 1 2" followed by "P 3" gives the factors
        // 1, 2, 3. Pattern IDs are not in the table of names, so they may equal a species or term
        // name.
        auto it = std::find_if(m_.patterns.begin(), m_.patterns.end(),
                               [&](const Pattern& pt) { return pt.id == id; });
        if (it == m_.patterns.end()) {
          m_.patterns.push_back(Pattern{id, {}});
          // Appending can move the list's storage and invalidate the iterator, so it is taken
          // again.
          it = m_.patterns.end() - 1;
        }
        for (std::size_t i = 1; i < line.items.size(); ++i) {
          double f = 0.0;
          if (!number(line, i, f))
            return false;
          it->factors.push_back(f);
        }
        return true;
      }
      default:
        return true;
    }
  }

  // Gives -1 both for an unknown name and for one of another kind, so a term used where a species
  // is expected is reported as undefined.
  int speciesIndex(std::string_view id) const {
    const Entry e = find(id);
    return e.kind == Kind::Species ? e.index : -1;
  }

  int parameterIndex(std::string_view id) const {
    const Entry e = find(id);
    return e.kind == Kind::Parameter ? e.index : -1;
  }

  // Numbered from 1, because 0 means no pattern. A caller subtracts 1 to reach the list entry.
  int patternIndex(std::string_view id) const {
    for (std::size_t i = 0; i < m_.patterns.size(); ++i) {
      if (m_.patterns[i].id == id)
        return static_cast<int>(i) + 1;
    }
    return 0;
  }

  bool undefined(const MsxLine& line, std::string_view id) {
    return refuse(kMsxInUndefined, line.number, std::string(id));
  }

  // Passes this reader as the symbol table, so it may run once the first walk has registered all
  // names. The compiler's reason becomes the detail of the error.
  bool compile(std::string_view text, Program& out, int line) {
    std::string why;
    if (!compileExpression(text, *this, out, why))
      return refuse(kMsxInExpression, line, why);
    return true;
  }

  bool optionLine(const MsxLine& line) {
    if (!need(line, 2))
      return false;
    const std::string_view key = line.items[0];
    const std::string_view value = line.items[1];
    // The result is the word's position in the list, which is then cast to the enum. The lists
    // below must therefore keep the order of the enumerators: MIN in SEC, MIN, HR, DAY gives 1.
    const auto choose = [&](std::initializer_list<std::string_view> words, int& out) {
      int i = 0;
      for (std::string_view w : words) {
        if (sameKeyword(value, w)) {
          out = i;
          return true;
        }
        ++i;
      }
      return refuse(kMsxInKeyword, line.number, std::string(value));
    };
    int choice = 0;
    double x = 0.0;
    Options& o = m_.options;
    if (sameKeyword(key, "AREA_UNITS")) {
      if (!choose({"FT2", "M2", "CM2"}, choice))
        return false;
      o.area = static_cast<AreaUnits>(choice);
    } else if (sameKeyword(key, "RATE_UNITS")) {
      if (!choose({"SEC", "MIN", "HR", "DAY"}, choice))
        return false;
      o.rate = static_cast<RateUnits>(choice);
    } else if (sameKeyword(key, "SOLVER")) {
      if (!choose({"EUL", "RK5", "ROS2"}, choice))
        return false;
      o.solver = static_cast<SolverKind>(choice);
    } else if (sameKeyword(key, "COUPLING")) {
      if (!choose({"FULL", "NONE"}, choice))
        return false;
      o.coupling = static_cast<Coupling>(choice);
    } else if (sameKeyword(key, "COMPILER")) {
      // Another choice than NONE does not fail here. It sets a flag that readAll tests last, so
      // errors in the rest of the input are reported first.
      if (!choose({"NONE", "VC", "GC"}, choice))
        return false;
      // Expressions are always compiled in-process; a C compiler is not available.
      compilerRefused_ = compilerRefused_ || choice != 0;
    } else if (sameKeyword(key, "TIMESTEP")) {
      if (!number(line, 1, x))
        return false;
      // The bounds keep the cast below within a 32-bit long. The fraction is cut, so 90.7 becomes
      // 90, and 0.5 is refused rather than turned into a zero step.
      if (x < 1.0 || x > 2.0e9)
        return refuse(kMsxInNumber, line.number, std::string(value));
      o.timestep = static_cast<long>(x);
    } else if (sameKeyword(key, "RTOL") || sameKeyword(key, "ATOL") || sameKeyword(key, "PECLET")) {
      if (!number(line, 1, x))
        return false;
      if (x < 0.0)
        return refuse(kMsxInNumber, line.number, std::string(value));
      (sameKeyword(key, "RTOL") ? o.rtol : sameKeyword(key, "ATOL") ? o.atol : o.peclet) = x;
    } else if (sameKeyword(key, "SEGMENTS")) {
      if (!number(line, 1, x))
        return false;
      if (x < 1.0 || x > 1.0e9)
        return refuse(kMsxInNumber, line.number, std::string(value));
      o.segments = static_cast<int>(x);
    } else {
      return refuse(kMsxInKeyword, line.number, std::string(key));
    }
    return true;
  }

  // Stores and compiles the expression of one species for pipes or for tanks. The two locations
  // have separate slots, so a species may have a rate in one and a formula in the other.
  bool reactionLine(const MsxLine& line, bool tank) {
    if (!need(line, 3))
      return false;
    ReactionKind kind = ReactionKind::None;
    if (sameKeyword(line.items[0], "RATE"))
      kind = ReactionKind::Rate;
    else if (sameKeyword(line.items[0], "FORMULA"))
      kind = ReactionKind::Formula;
    else if (sameKeyword(line.items[0], "EQUIL"))
      kind = ReactionKind::Equil;
    else
      return refuse(kMsxInKeyword, line.number, std::string(line.items[0]));
    const int s = speciesIndex(line.items[1]);
    if (s < 0)
      return undefined(line, line.items[1]);
    Species& sp = m_.species[static_cast<std::size_t>(s)];
    // Wall species exist on pipe walls alone. This error has its own code, which readAll returns
    // as it is instead of the general input error.
    if (tank && sp.kind == SpeciesKind::Wall)
      return refuse(kMsxErrTankExpressions, line.number, "wall species " + sp.id + " in a tank");
    Reaction& r = tank ? sp.tank : sp.pipe;
    // The kind doubles as the mark that the slot is taken, so a second expression is refused even
    // if its type differs. readAll uses the same mark to find species without one.
    if (r.kind != ReactionKind::None)
      return refuse(kMsxInSecondExpression, line.number, sp.id);
    r.kind = kind;
    r.text = std::string(line.rest(2));
    r.line = line.number;
    return compile(r.text, r.program, line.number);
  }

  bool nodeOf(const MsxLine& line, std::string_view id, int& n) {
    n = findNode(p_.net, id);
    return n > 0 || undefined(line, id);
  }

  // The second walk's work on a line. It relies on the names of the first walk and on arrays
  // already sized, and writes into them by index.
  bool dataLine(MsxSection section, const MsxLine& line) {
    switch (section) {
      case MsxSection::Options:
        return optionLine(line);
      case MsxSection::Terms: {
        // The look-up cannot miss: the first walk registered this same line's term, or failed
        // before the second walk began.
        Term& t = m_.terms[static_cast<std::size_t>(find(line.items[0]).index)];
        return compile(t.text, t.program, line.number);
      }
      case MsxSection::Pipes:
        return reactionLine(line, false);
      case MsxSection::Tanks:
        return reactionLine(line, true);
      case MsxSection::Sources: {
        if (!need(line, 4))
          return false;
        int kind = kSourceNone;
        if (sameKeyword(line.items[0], "CONC") || sameKeyword(line.items[0], "CONCEN"))
          kind = kSourceConc;
        else if (sameKeyword(line.items[0], "MASS"))
          kind = kSourceMass;
        else if (sameKeyword(line.items[0], "SETPOINT"))
          kind = kSourceSetpoint;
        else if (sameKeyword(line.items[0], "FLOWPACED"))
          kind = kSourceFlowPaced;
        else
          return refuse(kMsxInKeyword, line.number, std::string(line.items[0]));
        int n = 0;
        if (!nodeOf(line, line.items[1], n))
          return false;
        const int s = speciesIndex(line.items[2]);
        if (s < 0)
          return undefined(line, line.items[2]);
        if (m_.species[static_cast<std::size_t>(s)].kind == SpeciesKind::Wall)
          return refuse(kMsxInUndefined, line.number,
                        "wall species " + std::string(line.items[2]) + " as a source");
        Source src;
        src.kind = kind;
        if (!number(line, 3, src.strength))
          return false;
        if (line.items.size() >= 5) {
          // The pattern is optional, but a name that is given must exist; a missing one would
          // otherwise read as 0, which means no pattern.
          src.pattern = patternIndex(line.items[4]);
          if (src.pattern == 0)
            return undefined(line, line.items[4]);
        }
        // One source per node and species: a later line for the same pair replaces the earlier
        // one.
        m_.sources[m_.at(n, s)] = src;
        return true;
      }
      case MsxSection::Quality: {
        const std::string_view what = line.items[0];
        const bool global = sameKeyword(what, "GLOBAL");
        if (!need(line, global ? 3 : 4))
          return false;
        // GLOBAL lines name no node or link, so the species and the value each stand one item
        // earlier than on NODE and LINK lines.
        const std::size_t si = global ? 1 : 2;
        const int s = speciesIndex(line.items[si]);
        if (s < 0)
          return undefined(line, line.items[si]);
        double v = 0.0;
        if (!number(line, si + 1, v))
          return false;
        const bool wall = m_.species[static_cast<std::size_t>(s)].kind == SpeciesKind::Wall;
        // Values are written at once in file order. A GLOBAL line overwrites NODE and LINK lines
        // above it, so general values belong before the particular ones.
        if (global) {
          for (int n = 1; n <= m_.nodes && !wall; ++n)
            m_.nodeInit[m_.at(n, s)] = v;
          for (int k = 1; k <= m_.links; ++k)
            m_.linkInit[m_.at(k, s)] = v;
        } else if (sameKeyword(what, "NODE")) {
          int n = 0;
          if (!nodeOf(line, line.items[1], n))
            return false;
          // A wall species has no amount at a node. The line is checked in full but stores
          // nothing, just as GLOBAL fills the links alone for such a species.
          if (!wall)
            m_.nodeInit[m_.at(n, s)] = v;
        } else if (sameKeyword(what, "LINK")) {
          const int k = findLink(p_.net, line.items[1]);
          if (k <= 0)
            return undefined(line, line.items[1]);
          m_.linkInit[m_.at(k, s)] = v;
        } else {
          return refuse(kMsxInKeyword, line.number, std::string(what));
        }
        return true;
      }
      case MsxSection::Parameters: {
        if (!need(line, 4))
          return false;
        const int pi = parameterIndex(line.items[2]);
        if (pi < 0)
          return undefined(line, line.items[2]);
        double v = 0.0;
        if (!number(line, 3, v))
          return false;
        const std::size_t P = m_.parameters.size();
        if (sameKeyword(line.items[0], "PIPE")) {
          const int k = findLink(p_.net, line.items[1]);
          if (k <= 0)
            return undefined(line, line.items[1]);
          // One row of P values per link, parameters in order of definition: with 3 parameters,
          // parameter 1 of link 2 is at 2 * 3 + 1 = 7.
          m_.pipeParams[static_cast<std::size_t>(k) * P + static_cast<std::size_t>(pi)] = v;
        } else if (sameKeyword(line.items[0], "TANK")) {
          const int n = findNode(p_.net, line.items[1]);
          // Tank rows go by tank number, not node number, so the node is translated first. A node
          // that is not a tank is reported as undefined.
          const int t = n > 0 ? tankIndex(p_.net, n) : 0;
          if (t <= 0)
            return undefined(line, line.items[1]);
          m_.tankParams[static_cast<std::size_t>(t) * P + static_cast<std::size_t>(pi)] = v;
        } else {
          return refuse(kMsxInKeyword, line.number, std::string(line.items[0]));
        }
        return true;
      }
      case MsxSection::Diffusivity: {
        if (!need(line, 2))
          return false;
        const int s = speciesIndex(line.items[0]);
        if (s < 0)
          return undefined(line, line.items[0]);
        double v = 0.0;
        if (!number(line, 1, v))
          return false;
        if (v < 0.0)
          return refuse(kMsxInNumber, line.number, std::string(line.items[1]));
        Species& sp = m_.species[static_cast<std::size_t>(s)];
        if (line.items.size() >= 3 && !sameKeyword(line.items[2], "FIXED"))
          return refuse(kMsxInKeyword, line.number, std::string(line.items[2]));
        // The value is relative to the reference: 2 stores 2.58e-08 ft2/s. Zero is accepted and
        // means the species has no diffusivity.
        sp.hasDiffusivity = v > 0.0;
        // A third item has already been checked to be FIXED, so its presence is enough.
        sp.fixedDispersion = line.items.size() >= 3;
        sp.diffusivity = v * kMsxReferenceDiffusivity;
        return true;
      }
      case MsxSection::Report:
        return reportLine(line);
      default:
        return true;
    }
  }

  bool reportLine(const MsxLine& line) {
    const std::string_view key = line.items[0];
    ReportOptions& r = m_.report;
    if (sameKeyword(key, "NODES") || sameKeyword(key, "LINKS")) {
      const bool nodes = sameKeyword(key, "NODES");
      // Names add up over several lines, and ALL sets a flag without ending the line, so names
      // after it are still checked and listed.
      for (std::size_t i = 1; i < line.items.size(); ++i) {
        if (sameKeyword(line.items[i], "ALL")) {
          (nodes ? r.allNodes : r.allLinks) = true;
          continue;
        }
        const int index = nodes ? findNode(p_.net, line.items[i]) : findLink(p_.net, line.items[i]);
        if (index <= 0)
          return undefined(line, line.items[i]);
        (nodes ? r.nodes : r.links).push_back(index);
      }
      return true;
    }
    if (sameKeyword(key, "SPECIES")) {
      if (!need(line, 3))
        return false;
      const int s = speciesIndex(line.items[1]);
      if (s < 0)
        return undefined(line, line.items[1]);
      Species& sp = m_.species[static_cast<std::size_t>(s)];
      if (sameKeyword(line.items[2], "YES"))
        sp.reported = true;
      else if (sameKeyword(line.items[2], "NO"))
        sp.reported = false;
      else
        return refuse(kMsxInKeyword, line.number, std::string(line.items[2]));
      if (line.items.size() >= 4) {
        double prec = 0.0;
        if (!number(line, 3, prec))
          return false;
        sp.precision = static_cast<int>(prec);
      }
      return true;
    }
    if (sameKeyword(key, "FILE")) {
      if (!need(line, 2))
        return false;
      r.file = std::string(line.items[1]);
      return true;
    }
    if (sameKeyword(key, "PAGESIZE")) {
      double v = 0.0;
      if (!number(line, 1, v))
        return false;
      r.pageSize = static_cast<int>(v);
      return true;
    }
    return refuse(kMsxInKeyword, line.number, std::string(key));
  }

  // Terms and formula species in an order where each comes after the terms and formulas it
  // reads, the formulas per location (pipes, tanks): they are evaluated in that order. A circle
  // among them has no value (the reference's engine crashes on one): it is refused, naming them.
  bool orderExpressions() {
    const int T = static_cast<int>(m_.terms.size());
    const int S = m_.speciesCount();
    m_.termOrder.clear();
    for (int where = 0; where < 2; ++where) {
      // Nodes: the terms 0..T-1, then formula species s as T + s.
      const auto reactionOf = [&](int s) -> const Reaction& {
        const Species& sp = m_.species[static_cast<std::size_t>(s)];
        return where == 0 ? sp.pipe : sp.tank;
      };
      const auto isFormula = [&](int s) { return reactionOf(s).kind == ReactionKind::Formula; };
      const auto programOf = [&](int node) -> const Program& {
        return node < T ? m_.terms[static_cast<std::size_t>(node)].program : reactionOf(node - T).program;
      };
      const auto nameOf = [&](int node) {
        return node < T ? m_.terms[static_cast<std::size_t>(node)].id
                        : m_.species[static_cast<std::size_t>(node - T)].id;
      };
      // 0 is not reached yet, 1 is on the current path, 2 is finished and placed in the order.
      // Meeting a 1 again means a circle; meeting a 2 needs no further work.
      std::vector<int> state(static_cast<std::size_t>(T + S), 0);
      std::vector<int>& formulas = m_.formulaOrder[where];
      formulas.clear();
      // Depth first on a stack of its own, not the call stack: a chain of expressions each reading
      // the next may be as long as the file. Each entry is an expression and the next instruction
      // of its program to look at; the entries from the bottom are the path to the top one.
      struct Visit {
        int node;
        std::size_t at;
      };
      std::vector<Visit> path;
      // Called once everything the node reads has been finished, so appending gives the wanted
      // order. If term 0 reads term 1, the path grows to 0, 1; then 1 finishes before 0, and the
      // order is 1, 0.
      const auto finish = [&](int node) {
        state[static_cast<std::size_t>(node)] = 2;
        if (node < T) {
          if (where == 0)
            m_.termOrder.push_back(node);
        } else {
          formulas.push_back(node - T);
        }
      };
      for (int root = 0; root < T + S; ++root) {
        // Species with a rate or an equilibrium are not nodes: no formula computes their value, so
        // they put no condition on the order.
        if (state[static_cast<std::size_t>(root)] != 0 || !(root < T || isFormula(root - T)))
          continue;
        state[static_cast<std::size_t>(root)] = 1;
        path.push_back({root, 0});
        while (!path.empty()) {
          Visit& top = path.back();
          const std::vector<Instruction>& code = programOf(top.node).code;
          if (top.at == code.size()) {
            finish(top.node);
            path.pop_back();
            continue;
          }
          // The position moves on before the node read here is pushed, so the search resumes at
          // the next instruction when it comes back to this entry.
          const Instruction& ins = code[top.at++];
          int next = -1;
          if (ins.op == OpCode::Term)
            next = ins.index;
          else if (ins.op == OpCode::Species && isFormula(ins.index))
            next = T + ins.index;
          if (next < 0 || state[static_cast<std::size_t>(next)] == 2)
            continue;
          if (state[static_cast<std::size_t>(next)] == 1) {
            // The path from the earlier visit of next up to the top is the circle. If A reads B
            // and B reads A, the path is A, B and the text is "A -> B -> A". The line reported is
            // that of B, whose instruction closes it.
            std::string circle;
            auto at =
                std::find_if(path.begin(), path.end(), [next](const Visit& v) { return v.node == next; });
            for (; at != path.end(); ++at)
              circle += nameOf(at->node) + " -> ";
            circle += nameOf(next);
            const int node = top.node;
            const int line =
                node < T ? m_.terms[static_cast<std::size_t>(node)].line : reactionOf(node - T).line;
            return refuse(kMsxInCyclicTerm, line, circle);
          }
          state[static_cast<std::size_t>(next)] = 1;
          // The push can move the path's storage, which invalidates top; nothing may use it after
          // this point in the loop body.
          path.push_back({next, 0});
        }
      }
    }
    return true;
  }

public:
  // Must run after the first walk, which fixes the numbers of species and parameters, and before
  // the second, whose values it would wipe. Networks number nodes, links and tanks from 1, so each
  // array has one extra row, 0.
  void sizeArrays() {
    const std::size_t S = m_.species.size();
    const std::size_t P = m_.parameters.size();
    m_.nodeInit.assign((static_cast<std::size_t>(m_.nodes) + 1) * S, 0.0);
    m_.linkInit.assign((static_cast<std::size_t>(m_.links) + 1) * S, 0.0);
    m_.sources.assign((static_cast<std::size_t>(m_.nodes) + 1) * S, Source{});
    m_.pipeParams.assign((static_cast<std::size_t>(m_.links) + 1) * P, 0.0);
    m_.tankParams.assign((static_cast<std::size_t>(m_.tanks) + 1) * P, 0.0);
    // Each pipe and tank starts with the parameters' default values; [PARAMETERS] lines then
    // override single entries.
    for (std::size_t row = 0; row <= static_cast<std::size_t>(m_.links); ++row)
      for (std::size_t q = 0; q < P; ++q)
        m_.pipeParams[row * P + q] = m_.parameters[q].value;
    for (std::size_t row = 0; row <= static_cast<std::size_t>(m_.tanks); ++row)
      for (std::size_t q = 0; q < P; ++q)
        m_.tankParams[row * P + q] = m_.parameters[q].value;
  }

  // Returns 0 or a general code, while the error object holds the precise one with its line. The
  // steps depend on each other's results, so their order matters.
  int readAll(std::string_view text) {
    if (!splitLines(text))
      return kMsxErrReadInput;
    if (!walk(true))
      return kMsxErrReadInput;
    sizeArrays();
    for (Species& s : m_.species) {
      if (!s.ownTolerance) {
        s.atol = m_.options.atol;
        s.rtol = m_.options.rtol;
      }
    }
    // The general read error covers failures of the walk except a wall species in a tank, which
    // keeps its own code.
    if (!walk(false))
      return err_.code == kMsxErrTankExpressions ? kMsxErrTankExpressions : kMsxErrReadInput;
    // Options may follow the species: tolerances they did not give come from the final options.
    for (Species& s : m_.species) {
      if (!s.ownTolerance) {
        s.atol = m_.options.atol;
        s.rtol = m_.options.rtol;
      }
    }
    if (!orderExpressions())
      return kMsxErrReadInput;
    for (const Species& s : m_.species) {
      if (s.pipe.kind == ReactionKind::None) {
        refuse(kMsxErrPipeExpressions, 0, "species " + s.id + " has no pipe expression");
        return kMsxErrPipeExpressions;
      }
    }
    for (const Species& s : m_.species) {
      if (s.kind == SpeciesKind::Bulk && s.tank.kind == ReactionKind::None) {
        refuse(kMsxErrTankExpressions, 0, "species " + s.id + " has no tank expression");
        return kMsxErrTankExpressions;
      }
    }
    if (compilerRefused_) {
      refuse(kMsxErrCompiler, 0, "COMPILER");
      return kMsxErrCompiler;
    }
    return 0;
  }

private:
  const Project& p_;
  Model& m_;
  InputError& err_;
  // Views into the text given to parseInput, which must stay alive while the reader works.
  std::vector<MsxLine> lines_;
  std::unordered_map<std::string, Entry> names_;
  bool compilerRefused_ = false;
};

}  // namespace

std::string InputError::message() const {
  std::string m(msxErrorText(code));
  if (line > 0)
    m += " at line " + std::to_string(line) + " of MSX input file";
  if (!detail.empty())
    m += ": " + detail;
  return m;
}

// Returns 0 on success. Both outputs are reset first: refuse keeps an existing error, so an old
// code would hide the new one. The network's counts are set before reading because the arrays are
// sized from them. After a failure the model may be partly filled and should not be used.
int parseInput(std::string_view text, const Project& p, Model& model, InputError& error) {
  model = Model{};
  error = InputError{};
  model.nodes = p.net.Nnodes();
  model.links = p.net.Nlinks();
  model.tanks = p.net.Ntanks();
  InputReader reader(p, model, error);
  return reader.readAll(text);
}

}  // namespace velto::epanet::msx

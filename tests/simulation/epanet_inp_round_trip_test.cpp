// Every shared network read into the model and written out again as input text T:
// (a) both engines open T; (b) T and the original, opened by our toolkit and switched to CMH and
// metres, hold the same data; (c) importing T gives the same network again; (d) the reference
// engine computes the same results from T as from the original.
#include <velto/model/model_codec.h>
#include <velto/model/model_fields.h>
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "dump_comparator.h"
#include "known_differences.h"
#include "reference_engine.h"
#include "test_paths.h"
#include "toolkit_dump.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
using test::Json;

// Relative tolerance for model and dump numbers; numbersClose puts a floor of 1e-3 under the
// magnitude, so near zero it acts as an absolute 1e-12.
constexpr double kRelative = 1e-9;
// Absolute tolerance in degrees, about 0.1 mm on the ground along a meridian.
constexpr double kCoordinateDeg = 1e-9;

// Toolkit codes in the static dumps.
constexpr int kInitQual = 4;
// Node, link and option codes are separate number ranges: 6 is the source pattern of a node but
// the bulk coefficient of a link, and 19 is a curve on nodes and links but the bulk order among
// the options. A code must be looked up only in its own list.
constexpr int kSourceQual = 5;
constexpr int kSourcePat = 6;
constexpr int kSourceType = 7;
constexpr int kTankKbulk = 23;
constexpr int kKbulk = 6;
constexpr int kKwall = 7;
constexpr int kOptionTolerance = 2;
constexpr int kOptionDiffusivity = 18;
constexpr int kOptionBulkOrder = 19;
constexpr int kOptionConcentrationLimit = 22;
// Toolkit codes that hold a curve's index.
constexpr int kTankVolumeCurve = 19;
const QSet<int> kLinkCurveCodes = {19, 20, 24, 25};  // pump head and efficiency, GPV, PCV

// Supplies the test parameters while the suite is being registered, before a test body can run.
// With no shared directory it still returns one name, so that the suite has an instance and the
// check at the top of the test body gets its turn.
std::vector<std::string> roundTripNetworks() {
  std::vector<std::string> names;
  const std::filesystem::path dir = test::sharedNetworksDir();
  if (dir.empty()) {
    return {"Net1.inp"};
  }
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    // rfind with position 0 tests the prefix only: "bad_pipe.inp" is left out, "not_bad_.inp"
    // would stay.
    if (entry.path().extension() == ".inp" && name.rfind("bad_", 0) != 0) {
      names.push_back(name);
    }
  }
  // The directory iterator gives no fixed order; sorting keeps the order of the test instances the
  // same on every machine.
  std::sort(names.begin(), names.end());
  return names;
}

// Collects differences instead of stopping at the first, so one failing network shows the whole
// pattern of what changed.
class Differences {
public:
  void note(const std::string& where, const std::string& detail) {
    // The count goes on after the text stops: 25 notes give the first 20 lines under the heading
    // "25 differences".
    if (++count_ <= 20) {
      text_ << "  " << where << ": " << detail << "\n";
    }
  }
  int count() const { return count_; }
  std::string text() const { return std::to_string(count_) + " differences:\n" + text_.str(); }

private:
  int count_ = 0;
  std::ostringstream text_;
};

// The larger magnitude sets the allowance. 1000 and 1000.0000005 agree (5e-7 against 1e-6), and so
// do 0 and 5e-13, because the floor of 1e-3 allows 1e-12 there; without the floor, a rounding
// residue next to zero would count as a difference.
bool numbersClose(double a, double b) {
  // NaN stands for a value the dump does not have. Comparisons with NaN are false, so two absent
  // values would be reported as different without this branch.
  if (std::isnan(a) || std::isnan(b)) {
    return std::isnan(a) && std::isnan(b);
  }
  return std::fabs(a - b) <= kRelative * std::max({std::fabs(a), std::fabs(b), 1e-3});
}

std::string text(const Json& j) {
  if (j.isNumber()) {
    std::ostringstream s;
    // 17 significant digits tell any two doubles apart, so a reported pair never prints as the
    // same number twice.
    s.precision(17);
    s << j.asNumber();
    return s.str();
  }
  if (j.isString()) {
    return '"' + j.asString() + '"';
  }
  return j.isNull() ? "null" : "(value)";
}

// Walks both trees together and extends `where` on the way down, so that a note names its place,
// such as "static.nodes[3].values[2]".
void compareJson(const Json& a, const Json& b, const std::string& where, Differences& diff) {
  if (a.isArray() && b.isArray()) {
    // Arrays of unequal length give one note and are not descended into: after an inserted or lost
    // element every later pair would be shifted and would hide the cause.
    if (a.size() != b.size()) {
      diff.note(where, "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size()));
      return;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
      compareJson(a.at(i), b.at(i), where + "[" + std::to_string(i) + "]", diff);
    }
    return;
  }
  if (a.isObject() && b.isObject()) {
    for (const auto& [key, value] : a.members()) {
      // The two dumps are taken from different input paths, so this member is not part of the
      // comparison.
      if (key == "file") {
        continue;
      }
      const Json* other = b.find(key);
      if (other == nullptr) {
        diff.note(where + "." + key, "missing");
        continue;
      }
      compareJson(value, *other, where + "." + key, diff);
    }
    return;
  }
  // ".comment" has 8 characters; the length test keeps the subtraction below from wrapping around
  // on a shorter path.
  if (a.isString() && b.isString() && where.size() > 8 &&
      where.compare(where.size() - 8, 8, ".comment") == 0) {
    // The import keeps comments trimmed.
    if (QString::fromStdString(a.asString()).trimmed() != QString::fromStdString(b.asString()).trimmed()) {
      diff.note(where, text(a) + " vs " + text(b));
    }
    return;
  }
  if (a.isNumber() && b.isNumber()) {
    if (!numbersClose(a.asNumber(), b.asNumber())) {
      diff.note(where, text(a) + " vs " + text(b));
    }
    return;
  }
  // Reached by strings, nulls and pairs of unlike kinds. The quotes that text() adds keep the
  // string "5" apart from the number 5, and the isObject test separates an object from an array,
  // which print alike.
  if (text(a) != text(b) || a.isObject() != b.isObject()) {
    diff.note(where, text(a) + " vs " + text(b));
  }
}

// The static dump with what the round trip does not keep taken out or brought into SI:
// coordinates (they become WGS84), quality data the file's analysis does not use, the rules the
// import left out, and a US file's wall coefficients (its toolkit keeps them in feet).
struct DumpView {
  // 0 means no quality analysis and 1 a chemical one; view() uses it to decide which quality
  // values count.
  int qualityType = 0;
  // Set for the original's view only. The written text's view leaves it false, and its wall
  // coefficients are compared as they stand.
  bool usWall = false;
  double wallFactor = 1.0;
  QSet<QString> leftOutRules;
};

// `values` and `codes` run in parallel. With codes {0, 6, 7}, 6 dropped and 7 scaled by 2, the
// values {10, 20, 30} become {10, 60}. The result is packed, so both sides must be given the same
// dropped set or their positions no longer match. The default scaledCode of -1 matches no code.
Json numbersWithout(const Json& values, const Json& codes, const QSet<int>& dropped, int scaledCode = -1,
                    double factor = 1.0) {
  Json::Numbers kept;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int code = static_cast<int>(codes.at(i).asNumber());
    if (dropped.contains(code)) {
      continue;
    }
    const double v = values.at(i).numberOr(NAN);
    kept.push_back(code == scaledCode ? v * factor : v);
  }
  return Json(kept);
}

// A demand's pattern index with 0 (the default pattern) spelled out.
double effectivePattern(double index, double defaultPattern) {
  // With default pattern 3, a demand that names no pattern (0) and one that names pattern 3 both
  // give 3, since they consume the same.
  return index == 0 ? defaultPattern : index;
}

// The curves ordered by ID, and each curve's index in that order. The model keeps curves by
// kind, so the export writes them grouped by kind (a curve no link uses after the pump curves);
// what the file names by a curve's ID is the same, while its index follows the order.
struct CurveOrder {
  Json curves;
  QHash<int, int> indexOf;  // the dump's index (1-based) -> the index in ID order
};

// For curves listed as C, A, B the result holds A, B, C and indexOf maps 2 to 1, 3 to 2 and 1 to
// 3. Applied to both dumps, it makes equal references carry equal numbers whatever the order in
// each file.
CurveOrder curvesById(const Json& curves) {
  std::vector<std::size_t> order(curves.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
  }
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return curves.at(a)["id"].asString() < curves.at(b)["id"].asString();
  });
  CurveOrder sorted;
  Json::Array items;
  for (std::size_t rank = 0; rank < order.size(); ++rank) {
    items.push_back(curves.at(order[rank]));
    // Toolkit indices start at 1 and vector positions at 0, hence the two increments.
    sorted.indexOf.insert(static_cast<int>(order[rank]) + 1, static_cast<int>(rank) + 1);
  }
  sorted.curves = Json::array(items);
  return sorted;
}

// `values` with every number whose code names a curve given the curve's index in ID order.
Json curveIndicesById(const Json& values, const Json& codes, const QSet<int>& curveCodes,
                      const QHash<int, int>& indexOf) {
  // A member that is not a plain number list holds nothing to translate and passes through
  // unchanged.
  if (!values.isNumbers()) {
    return values;
  }
  Json::Numbers n = values.numbers();
  for (std::size_t i = 0; i < n.size() && i < codes.size(); ++i) {
    // An index of 0 means that no curve is assigned, and it must stay 0 rather than be looked up.
    if (curveCodes.contains(static_cast<int>(codes.at(i).asNumber())) && n[i] > 0) {
      // An index without a curve becomes -1, which cannot be mistaken for a real position or for
      // "no curve".
      n[i] = indexOf.value(static_cast<int>(n[i]), -1);
    }
  }
  return Json(n);
}

// Builds the comparable form of a static dump. Both dumps go through it before compareJson, so
// whatever is dropped or renumbered here is done alike on both sides, except for what DumpView
// sets for one side alone: the wall factor and the rules left out.
Json view(const Json& dump, const DumpView& v) {
  Json out = Json::object();
  const CurveOrder curves = curvesById(dump["curves"]);
  // The options array is read by position, the position being the toolkit code; element 23 is the
  // index of the default demand pattern.
  const double defaultPattern = dump["options"].at(23).numberOr(0);
  const bool chemical = v.qualityType == 1;
  QSet<int> nodeDropped;
  QSet<int> linkDropped;
  QSet<int> optionDropped;
  // A chemical analysis uses all the reaction and source data, so nothing is dropped for it. The
  // other types drop sources and reaction coefficients.
  if (!chemical) {
    nodeDropped = {kSourceQual, kSourcePat, kSourceType, kTankKbulk};
    linkDropped = {kKbulk, kKwall};
    // Codes 19 to 22 are adjacent: the bulk, wall and tank reaction orders and the concentration
    // limit.
    for (int c = kOptionBulkOrder; c <= kOptionConcentrationLimit; ++c) {
      optionDropped.insert(c);
    }
    // Initial quality still counts for type 2, water age, where it is the age at the start.
    if (v.qualityType != 2) {
      nodeDropped.insert(kInitQual);
    }
    // Tolerance and diffusivity go only when no quality analysis is set at all; the other types
    // keep them in the comparison.
    if (v.qualityType == 0) {
      optionDropped.unite({kOptionTolerance, kOptionDiffusivity});
    }
  }
  for (const auto& [key, value] : dump.members()) {
    if (key == "nodes" || key == "links") {
      const bool nodes = key == "nodes";
      Json::Array items;
      for (std::size_t i = 0; i < value.size(); ++i) {
        Json item = Json::object();
        const Json element = value.at(i);
        for (const auto& [k, member] : element.members()) {
          if (k == "coord" || k == "vertices") {
            continue;
          }
          if (k == "values") {
            const Json& codes = dump[nodes ? "nodeCodes" : "linkCodes"];
            // Curve indices are translated first, while values and codes still run in parallel;
            // after numbersWithout has packed the list, a value can no longer be found by its
            // code's position.
            Json values = numbersWithout(
                curveIndicesById(member, codes, nodes ? QSet<int>{kTankVolumeCurve} : kLinkCurveCodes,
                                 curves.indexOf),
                codes, nodes ? nodeDropped : linkDropped, nodes || !v.usWall ? -1 : kKwall, v.wallFactor);
            // Type 0 is a junction. Reading n[2] as the pattern relies on node codes 0, 1 and 2
            // leading the list; the node codes that can be dropped are 4 and higher, so packing
            // has not moved it.
            if (nodes && element["type"].numberOr(-1) == 0) {
              Json::Numbers n = values.numbers();
              n[2] = effectivePattern(n[2], defaultPattern);  // EN_PATTERN, the first demand's
              values = Json(n);
            }
            item.set(k, values);
          } else if (k == "pump" && member.size() == 2 && member.at(1).isNumber()) {
            // The second element is the head curve's index and is translated like the curve codes
            // above; zero or a negative number means there is none to look up and is kept.
            const int index = static_cast<int>(member.at(1).asNumber());
            item.set(k,
                     Json::array({member.at(0), Json(index > 0 ? curves.indexOf.value(index, -1) : index)}));
          } else if (k == "demands") {
            Json::Array demands;
            for (std::size_t d = 0; d < member.size(); ++d) {
              const Json demand = member.at(d);
              // Only the middle element, the pattern index, is changed; the other two are compared
              // as they are.
              demands.push_back(
                  Json::array({demand.at(0), Json(effectivePattern(demand.at(1).numberOr(0), defaultPattern)),
                               demand.at(2)}));
            }
            item.set(k, Json::array(demands));
          } else {
            item.set(k, member);
          }
        }
        items.push_back(item);
      }
      out.set(key, Json::array(items));
    } else if (key == "curves") {
      out.set(key, curves.curves);
    } else if (key == "options") {
      // Position equals code here too, so dropping works on the loop index. The kept list is
      // packed, which is fine because both views drop the same options.
      Json::Numbers kept;
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!optionDropped.contains(static_cast<int>(i))) {
          kept.push_back(value.at(i).numberOr(NAN));
        }
      }
      out.set(key, Json(kept));
    } else if (key == "rules") {
      Json::Array kept;
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!v.leftOutRules.contains(QString::fromStdString(value.at(i)["id"].asString()))) {
          kept.push_back(value.at(i));
        }
      }
      out.set(key, Json::array(kept));
    } else if (key == "demandModel" && value.at(0).numberOr(0) == 0) {
      // Pressure limits that a demand-driven analysis does not use, and that a file cannot state
      // once the unit switch brought the defaults below the reader's 0.1 gap.
      out.set(key, Json(Json::Numbers{0, 0, 0, value.at(3).numberOr(NAN)}));
    } else if (key == "counts") {
      // Element 6 is the number of rules. A source with 3 rules of which the import left out 1
      // must count 2 here, to match both the filtered rule list and the written text.
      Json::Numbers counts = value.numbers();
      counts[6] -= v.leftOutRules.size();
      out.set(key, Json(counts));
    } else {
      out.set(key, value);
    }
  }
  return out;
}

// Rules the import reported leaving out, by ID.
QSet<QString> leftOutRules(const EpanetResultImport& imported) {
  QSet<QString> ids;
  // The ID is the second word of the message: the text between the first and the second space.
  // This depends on the import's exact wording; if that changes, the set stays empty and the rules
  // left out appear as differences.
  for (const auto& d : imported.diagnostics) {
    if (d.message.startsWith(QLatin1String("Rule ")) &&
        d.message.endsWith(QLatin1String("the rule was not imported."))) {
      ids.insert(d.message.section(QLatin1Char(' '), 1, 1));
    }
  }
  return ids;
}

// Replaces every UUID by one derived from the kind and ID of its record, so that two imports of
// one file compare equal; coordinates are checked within kCoordinateDeg and then taken over.
class Canonical {
public:
  // The constructor renames all records before apply() maps any reference, because a record may
  // refer to one in a list that is named later. The curve lists share one prefix, as the node
  // lists and the link lists do, so a reference resolves by ID whatever list holds the record.
  explicit Canonical(NetworkHydraulic& net) : net_(net) {
    name(net.patterns_time, "pattern");
    name(net.curves_tank_volume, "curve");
    name(net.curves_pump_head, "curve");
    name(net.curves_pump_efficiency, "curve");
    name(net.curves_valve_headloss, "curve");
    name(net.curves_valve_characteristic, "curve");
    name(net.curves_generic, "curve");
    name(net.nodes_junctions, "node");
    name(net.nodes_reservoirs, "node");
    name(net.nodes_tanks, "node");
    name(net.links_pipes, "link");
    name(net.links_pumps, "link");
    name(net.links_valves, "link");
    name(net.controls_simple, "control");
    name(net.controls_rules, "rule");
    name(net.map_labels, "label");
  }
  // To be called once per object: byOld_ is keyed by the imported UUIDs, so a second pass would
  // not find the new ones and would turn the references into "unknown".
  void apply(QList<WaterQualitySolverOptions>& runs) {
    // The network's own UUID is not derived from an ID, so it is blanked on both sides.
    net_.uuid = QUuid();
    HydraulicSolverOptions& h = net_.options_hydraulic;
    map(h.default_demand_pattern_uuid);
    map(net_.options_energy.global_energy_price_pattern_uuid);
    for (QUuid& u : net_.options_report.selection_nodes.uuids) {
      map(u);
    }
    for (QUuid& u : net_.options_report.selection_links.uuids) {
      map(u);
    }
    for (auto& j : net_.nodes_junctions) {
      for (auto& d : j.demands) {
        map(d.pattern_uuid);
      }
      map(j.quality_source.pattern_uuid);
    }
    for (auto& r : net_.nodes_reservoirs) {
      map(r.head_pattern_uuid);
      map(r.quality_source.pattern_uuid);
    }
    for (auto& t : net_.nodes_tanks) {
      map(t.volume_curve_uuid);
      map(t.quality_source.pattern_uuid);
    }
    for (auto& p : net_.links_pipes) {
      map(p.node_uuid_from);
      map(p.node_uuid_to);
    }
    for (auto& p : net_.links_pumps) {
      // Taking the addresses lets one loop rewrite the references in place.
      for (QUuid* u : {&p.node_uuid_from, &p.node_uuid_to, &p.head_curve_uuid, &p.speed_pattern_uuid,
                       &p.efficiency_curve_uuid, &p.price_pattern_uuid}) {
        map(*u);
      }
    }
    for (auto& v : net_.links_valves) {
      for (QUuid* u :
           {&v.node_uuid_from, &v.node_uuid_to, &v.head_loss_curve_uuid, &v.characteristic_curve_uuid}) {
        map(*u);
      }
    }
    for (auto& c : net_.controls_simple) {
      map(c.link_uuid);
      map(c.trigger_node_uuid);
    }
    for (auto& r : net_.controls_rules) {
      for (auto& p : r.premises) {
        map(p.object_uuid);
      }
      for (auto& a : r.actions_then) {
        map(a.link_uuid);
      }
      for (auto& a : r.actions_else) {
        map(a.link_uuid);
      }
    }
    for (auto& l : net_.map_labels) {
      map(l.anchor_node_uuid);
    }
    // The quality runs are kept outside the network but point to its nodes, so they need the same
    // table.
    for (auto& q : runs) {
      map(q.source_trace_node_uuid);
    }
  }

private:
  // A version 5 UUID is a hash of its name: junction J1 is named "node:J1" and gets the same UUID
  // in every import. The kind prefix keeps a node and a link with the same ID apart.
  template <typename List>
  void name(List& list, const char* kind) {
    for (auto& record : list) {
      const QUuid named =
          QUuid::createUuidV5(QUuid(), QString::fromLatin1(kind) + QLatin1Char(':') + record.id);
      byOld_.insert(record.uuid, named);
      record.uuid = named;
    }
  }
  void map(QUuid& uuid) {
    // Null means "no reference" and stays null, so a lost reference still differs from a present
    // one. A UUID that belongs to no named record becomes the fixed "unknown" value, which differs
    // from every real record's.
    if (!uuid.isNull()) {
      uuid = byOld_.value(uuid, QUuid::createUuidV5(QUuid(), QStringLiteral("unknown")));
    }
  }

  NetworkHydraulic& net_;
  QHash<QUuid, QUuid> byOld_;
};

// Coordinates need an absolute limit: at a longitude of 0.0001 degrees the relative test would
// allow only 1e-12, far less than a projection there and back can keep.
void takeCoordinate(const CoordinateWGS84& first, CoordinateWGS84& again, const QString& where,
                    Differences& diff) {
  if (std::fabs(first.longitude_deg - again.longitude_deg) > kCoordinateDeg ||
      std::fabs(first.latitude_deg - again.latitude_deg) > kCoordinateDeg) {
    diff.note(where.toStdString(), "coordinate moved");
  }
  // Copied even after a note, so that a moved point is reported here and not once more as a
  // differing record.
  again = first;
}

// Pairs nodes by position, not by ID, and stops at the shorter list; a difference in length is
// left to compareRecords.
template <typename List>
void takeNodeCoordinates(const List& first, List& again, Differences& diff) {
  for (qsizetype i = 0; i < first.size() && i < again.size(); ++i) {
    takeCoordinate(first[i].coordinate_wgs84, again[i].coordinate_wgs84, first[i].id, diff);
  }
}

template <typename List>
void takeVertices(const List& first, List& again, Differences& diff) {
  for (qsizetype i = 0; i < first.size() && i < again.size(); ++i) {
    if (first[i].vertices.size() != again[i].vertices.size()) {
      continue;  // the record comparison reports it
    }
    for (qsizetype k = 0; k < first[i].vertices.size(); ++k) {
      takeCoordinate(first[i].vertices[k].coordinate_wgs84, again[i].vertices[k].coordinate_wgs84,
                     first[i].id, diff);
    }
  }
}

// A record as the list of its leaf values in image order: numbers apart, everything else as text,
// so that two records compare with a relative tolerance on their numbers only.
struct Leaves {
  // Each nested size or presence flag is stored as a number before its content, so records of
  // different shape cannot flatten to the same list.
  std::vector<double> numbers;
  QStringList texts;

  // modelFields calls this with a record's members; the fold hands them to add() in order, and the
  // overload is chosen by each member's type.
  template <typename... Fields>
  void fields(Fields&... f) {
    (add(f), ...);
  }
  void add(const double& v) { numbers.push_back(v); }
  void add(const bool& v) { numbers.push_back(v ? 1 : 0); }
  void add(const QString& v) { texts.append(v); }
  void add(const QUuid& v) { texts.append(v.toString()); }
  void add(const QDate& v) { texts.append(v.toString(Qt::ISODate)); }
  // The appended size separates an empty list ("0") from a list with one empty string ("1"), which
  // join alone would make equal.
  void add(const QStringList& v) { texts.append(v.join(QLatin1Char('\x1f')) + QString::number(v.size())); }
  template <typename T>
  void add(const std::optional<T>& v) {
    // The flag separates an absent value, stored as {0}, from a present zero, stored as {1, 0}.
    numbers.push_back(v.has_value() ? 1 : 0);
    if (v) {
      add(*v);
    }
  }
  template <typename T>
  void add(const QList<T>& v) {
    numbers.push_back(static_cast<double>(v.size()));
    for (const T& item : v) {
      add(item);
    }
  }
  template <typename T>
  void add(const T& v) {
    // Enums and integers have exact overloads only through this branch; anything else is taken as
    // a nested record and flattened by modelFields in turn.
    if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      numbers.push_back(static_cast<double>(v));
    } else {
      modelFields(*this, v);
    }
  }
};

template <typename Record>
bool recordsClose(const Record& a, const Record& b) {
  Leaves la;
  Leaves lb;
  modelFields(la, a);
  modelFields(lb, b);
  // Texts, which include the UUIDs, must match exactly. The size test also keeps the loop below
  // within both lists.
  if (la.texts != lb.texts || la.numbers.size() != lb.numbers.size()) {
    return false;
  }
  for (std::size_t i = 0; i < la.numbers.size(); ++i) {
    if (!numbersClose(la.numbers[i], lb.numbers[i])) {
      return false;
    }
  }
  return true;
}

// Matches records by ID, so their order does not matter here. With unique IDs, a record found only
// in `again` shows up through the counts or, if these agree, through another record reported as
// missing.
template <typename List>
void compareRecords(const List& first, const List& again, const char* kind, Differences& diff) {
  using Record = typename List::value_type;
  // The table holds pointers into `again`, which must not change while it is in use.
  QHash<QString, const Record*> byId;
  for (const Record& r : again) {
    byId.insert(r.id, &r);
  }
  if (first.size() != again.size()) {
    diff.note(kind, "counts " + std::to_string(first.size()) + " and " + std::to_string(again.size()));
  }
  for (const Record& r : first) {
    const Record* other = byId.value(r.id);
    if (other == nullptr) {
      diff.note(std::string(kind) + " " + r.id.toStdString(), "missing");
    } else if (!recordsClose(r, *other)) {
      diff.note(std::string(kind) + " " + r.id.toStdString(), "differs");
    }
  }
}

// Takes its arguments by value because it rewrites them. The order matters: UUIDs are made
// canonical first, then coordinates are checked and taken over, and only then can whole records be
// compared.
void compareNetworks(NetworkHydraulic first, QList<WaterQualitySolverOptions> firstRuns,
                     NetworkHydraulic again, QList<WaterQualitySolverOptions> againRuns, Differences& diff) {
  Canonical(first).apply(firstRuns);
  Canonical(again).apply(againRuns);
  takeNodeCoordinates(first.nodes_junctions, again.nodes_junctions, diff);
  takeNodeCoordinates(first.nodes_reservoirs, again.nodes_reservoirs, diff);
  takeNodeCoordinates(first.nodes_tanks, again.nodes_tanks, diff);
  takeVertices(first.links_pipes, again.links_pipes, diff);
  takeVertices(first.links_pumps, again.links_pumps, diff);
  takeVertices(first.links_valves, again.links_valves, diff);
  for (qsizetype i = 0; i < first.map_labels.size() && i < again.map_labels.size(); ++i) {
    takeCoordinate(first.map_labels[i].coordinate_wgs84, again.map_labels[i].coordinate_wgs84,
                   first.map_labels[i].id, diff);
  }
  // The backdrop corners belong to the network root, so they are settled before the root is
  // compared below.
  takeCoordinate(first.map_backdrop.lower_left_wgs84, again.map_backdrop.lower_left_wgs84, "backdrop", diff);
  takeCoordinate(first.map_backdrop.upper_right_wgs84, again.map_backdrop.upper_right_wgs84, "backdrop",
                 diff);
  compareRecords(first.patterns_time, again.patterns_time, "pattern", diff);
  compareRecords(first.curves_tank_volume, again.curves_tank_volume, "volume curve", diff);
  compareRecords(first.curves_pump_head, again.curves_pump_head, "head curve", diff);
  compareRecords(first.curves_pump_efficiency, again.curves_pump_efficiency, "efficiency curve", diff);
  compareRecords(first.curves_valve_headloss, again.curves_valve_headloss, "headloss curve", diff);
  compareRecords(first.curves_valve_characteristic, again.curves_valve_characteristic, "valve curve", diff);
  compareRecords(first.curves_generic, again.curves_generic, "generic curve", diff);
  compareRecords(first.nodes_junctions, again.nodes_junctions, "junction", diff);
  compareRecords(first.nodes_reservoirs, again.nodes_reservoirs, "reservoir", diff);
  compareRecords(first.nodes_tanks, again.nodes_tanks, "tank", diff);
  compareRecords(first.links_pipes, again.links_pipes, "pipe", diff);
  compareRecords(first.links_pumps, again.links_pumps, "pump", diff);
  compareRecords(first.links_valves, again.links_valves, "valve", diff);
  compareRecords(first.controls_simple, again.controls_simple, "control", diff);
  compareRecords(first.controls_rules, again.controls_rules, "rule", diff);
  compareRecords(first.map_labels, again.map_labels, "label", diff);
  // Comes after the record comparisons, which still need the lists; what is then compared as the
  // root is the options and other single values.
  clearHydraulicRootCollections(first);
  clearHydraulicRootCollections(again);
  HydraulicSolverOptions& h = first.options_hydraulic;
  // A demand-driven analysis does not use these pressure limits, so they are taken over instead of
  // compared, as view() does for the dumps.
  if (h.demand_model == HydraulicDemandModel::DemandDriven) {
    h.minimum_pressure_head_m = again.options_hydraulic.minimum_pressure_head_m;
    h.required_pressure_head_m = again.options_hydraulic.required_pressure_head_m;
  }
  if (!recordsClose(first, again)) {
    diff.note("network root", "differs");
  }
  // The size test comes first, so againRuns[0] exists whenever firstRuns is not empty.
  if (firstRuns.size() != againRuns.size() ||
      (!firstRuns.isEmpty() &&
       (firstRuns[0].analysis_type != againRuns[0].analysis_type ||
        firstRuns[0].chemical_name != againRuns[0].chemical_name ||
        firstRuns[0].source_trace_node_uuid != againRuns[0].source_trace_node_uuid))) {
    diff.note("quality runs", "differ");
  }
}

// Networks whose results depend on rounding even between two builds of the reference (islands
// without a fixed head, tank events on a rounding boundary): their runs compare codes and statuses.
bool roundingSensitive(const std::string& name) {
  // The three rfind calls match whole families by prefix; the other networks are listed by their
  // full file name.
  return name.rfind("prv_", 0) == 0 || name.rfind("psv_", 0) == 0 || name.rfind("fcv_", 0) == 0 ||
         name == "conditional_controls_2.inp" || name == "tank_controls_1.inp" ||
         name == "tank_controls_2.inp" || name == "Net6.inp";
}

class InpRoundTrip : public testing::TestWithParam<std::string> {};

// The EXPECT checks let later stages run after a difference, so one run can show whether the text,
// the second import or the results are at fault. The ASSERT checks guard what the following steps
// cannot do without.
TEST_P(InpRoundTrip, ExportedTextReadsBackAsTheSameNetworkAndResults) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string original = test::sharedNetwork(GetParam()).string();
  const EpanetRunner runner;
  const EpanetResultImport imported = runner.importInp(QString::fromStdString(original));
  ASSERT_TRUE(imported.status.success)
      << imported.status.message.toStdString() << " " << imported.status.backend_message.toStdString();
  EpanetRunRequest request;
  request.network = imported.network;
  request.quality_runs = imported.quality_runs;
  const EpanetResultInp exported = runner.retrieveInp(request);
  ASSERT_TRUE(exported.status.success)
      << exported.status.message.toStdString() << " " << exported.status.entity_id.toStdString();
  const velto::test::ScratchDir scratch = test::makeScratchDir("inp-round-trip");
  const std::filesystem::path& dir = scratch.path();
  const std::filesystem::path written = dir / GetParam();
  {
    // The enclosing block closes and flushes the file before the toolkit opens it by name.
    QFile file(QString::fromStdString(written.string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(exported.inp_text.toUtf8());
  }

  // (a) and (b): our toolkit reads T as it reads the original, in CMH and metres.
  const Json ours = test::dumpStatic(written.string(), true);
  // Toolkit codes below 100 are warnings, and the file is still open; a dump without the code
  // reads as 999 and fails.
  ASSERT_LT(ours["open"].numberOr(999), 100) << ours["openMessage"].asString();
  const Json source = test::dumpStatic(original, true);
  DumpView v;
  v.qualityType =
      imported.quality_runs.isEmpty() ? 0 : static_cast<int>(imported.quality_runs[0].analysis_type);
  v.leftOutRules = leftOutRules(imported);
  // The dump switched to CMH no longer shows the original's units, so a second one is taken
  // without the switch. Flow unit codes 0 to 4 are the US units; the fallback 8 is CMH and counts
  // as metric.
  const Json sourceDump = test::dumpStatic(original, false);
  v.usWall = sourceDump["flowUnits"].numberOr(8) < 5;
  // A zero-order wall coefficient is per square foot, so it is multiplied by 1 / 0.3048², about
  // 10.76, to be per square metre. A first-order one is a length per day: 2 ft/day becomes 0.6096
  // m/day.
  v.wallFactor =
      imported.network.options_reaction.global_pipe_wall_reaction.order == 0.0 ? 1 / 0.09290304 : 0.3048;
  Differences data;
  // The written text was made from the imported network, which no longer has the rules left out,
  // so its view removes none.
  compareJson(view(source, v), view(ours, DumpView{v.qualityType, false, 1.0, {}}), "static", data);
  EXPECT_EQ(data.count(), 0) << GetParam() << ": " << data.text();

  // (c): the same network again.
  const EpanetResultImport again = runner.importInp(QString::fromStdString(written.string()));
  ASSERT_TRUE(again.status.success) << again.status.message.toStdString();
  Differences records;
  compareNetworks(imported.network, imported.quality_runs, again.network, again.quality_runs, records);
  EXPECT_EQ(again.network.name, imported.network.name);
  EXPECT_EQ(records.count(), 0) << GetParam() << ": " << records.text();

  // (a) and (d): the reference engine opens T and computes what it computes from the original.
  if (test::referenceEngineDir().empty()) {
    std::filesystem::remove_all(dir);
    VELTO_REQUIRE_REFERENCE_ENGINE();
  }
  // Where the reference reads the original otherwise than its author wrote it, it reads it as written.
  const std::string read = test::referenceInput(GetParam(), original, dir);
  // Commands come in pairs, the original at an even position and the written text after it; the
  // loop over the documents relies on this.
  std::vector<std::vector<std::string>> commands = {{"hydraulics", read, "--cmh", "--kw"},
                                                    {"hydraulics", written.string(), "--cmh", "--kw"}};
  if (v.qualityType != 0) {
    commands.push_back({"quality", read, "--cmh", "--kw"});
    commands.push_back({"quality", written.string(), "--cmh", "--kw"});
  }
  const test::ReferenceEngineResult reference = test::runReferenceEngineBatch(commands);
  // Removed only after the batch, which reads the written file, and before the assertions, which
  // may return early.
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(reference.ok()) << reference.error;
  const Json& docs = *reference.document;
  // Document 1 is the hydraulic run of the written text.
  ASSERT_LT(docs.elements().at(1)["open"].numberOr(999), 100)
      << docs.elements().at(1)["openMessage"].asString();
  // Two documents give the pair 0 and 1, four also give 2 and 3, the quality runs. For a network
  // whose reference results depend on the units, the loop is skipped, and the check that the
  // engine opens the text is what remains.
  for (std::size_t k = 0; k + 1 < docs.size() && !test::referenceDiffersByUnits(GetParam()); k += 2) {
    // Tank events on a rounding boundary may fall a second apart: values of the last digit differ.
    test::CompareOptions options;
    options.stepTimesMayDiffer = true;
    options.codesOnly = roundingSensitive(GetParam());
    if (const test::KnownUnitsDifference* units = test::knownUnitsDifference(GetParam()); units != nullptr) {
      // Both runs are in SI here: only the links that follow the residual differ.
      options.unsettledLinks = test::fragments(units->unsettledLinks);
    }
    const test::DumpComparison comparison =
        test::compareDumps(docs.elements().at(k), docs.elements().at(k + 1), options);
    EXPECT_TRUE(comparison.agrees()) << GetParam() << " " << docs.elements().at(k)["command"].asString()
                                     << ": " << comparison.report();
  }
}

INSTANTIATE_TEST_SUITE_P(Shared, InpRoundTrip, testing::ValuesIn(roundTripNetworks()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           // Test names may hold only letters, digits and underscores: the last 4
                           // characters, ".inp", are cut and the rest replaced, so "a-b.inp"
                           // becomes "a_b". File names must stay distinct after this, since
                           // googletest requires unique names.
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           for (char& c : name) {
                             // isalnum is undefined for negative values, which a plain char can
                             // have for non-ASCII bytes.
                             if (!std::isalnum(static_cast<unsigned char>(c))) {
                               c = '_';
                             }
                           }
                           return name;
                         });

}  // namespace
}  // namespace velto::simulation

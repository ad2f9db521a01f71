#include "toolkit_dump.h"

#include <velto_epanet.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

namespace velto::test {
namespace {

// The input-data codes the reference script dumps; the two lists must stay the same.
constexpr std::array kNodeCodes{0, 1, 2, 3, 4, 5, 6, 7, 8, 14, 15, 17, 18, 19, 20, 21, 22, 23, 25, 26, 28};
constexpr std::array kLinkCodes{0, 1, 2, 3, 4, 5, 6, 7, 15, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29};
constexpr std::array kTimeCodes{0, 1, 2, 3, 4, 5, 6, 7, 8, 10};
constexpr int kOptionCount = 27;
constexpr int kStatisticCount = 8;

struct Quantity {
  const char* name;
  int code;
};
constexpr std::array kNodeQuantities{Quantity{"head", EN_HEAD},
                                     Quantity{"pressure", EN_PRESSURE},
                                     Quantity{"demand", EN_DEMAND},
                                     Quantity{"fullDemand", EN_FULLDEMAND},
                                     Quantity{"demandFlow", EN_DEMANDFLOW},
                                     Quantity{"demandDeficit", EN_DEMANDDEFICIT},
                                     Quantity{"leakageFlow", EN_LEAKAGEFLOW},
                                     Quantity{"emitterFlow", EN_EMITTERFLOW}};
constexpr std::array kTankQuantities{Quantity{"level", EN_TANKLEVEL}, Quantity{"volume", EN_TANKVOLUME}};
constexpr std::array kLinkQuantities{Quantity{"flow", EN_FLOW},         Quantity{"velocity", EN_VELOCITY},
                                     Quantity{"headloss", EN_HEADLOSS}, Quantity{"status", EN_STATUS},
                                     Quantity{"setting", EN_SETTING},   Quantity{"leakage", EN_LINK_LEAKAGE}};
constexpr std::array kPumpQuantities{Quantity{"energy", EN_ENERGY}, Quantity{"efficiency", EN_PUMP_EFFIC},
                                     Quantity{"state", EN_PUMP_STATE}};

constexpr std::size_t kTextBuffer = 1024;

Json codeObject(int code) {
  return Json::object({{"code", Json(code)}});
}

std::string textOf(const std::array<char, kTextBuffer>& buffer) {
  return textAsUtf8(std::string(buffer.data(), strnlen(buffer.data(), buffer.size())));
}

Json listOf(std::vector<Json> elements) {
  return Json::array(std::move(elements));
}

class Project {
public:
  Project() : createCode_(EN_createproject(&ph_)) {}
  Project(const Project&) = delete;
  Project& operator=(const Project&) = delete;
  ~Project() {
    if (ph_ != nullptr) {
      EN_deleteproject(ph_);
    }
  }

  EN_Project handle() const { return ph_; }
  int firstError() const { return firstError_; }

  int note(int code) {
    if (code >= 100 && firstError_ == 0) {
      firstError_ = code;
    }
    return code;
  }

  // EN_open with the scratch files the reference gets; a failed creation counts as the open code.
  int open(const std::string& path) {
    if (createCode_ >= 100 || ph_ == nullptr) {
      return note(createCode_ >= 100 ? createCode_ : 102);
    }
    return note(EN_open(ph_, path.c_str(), "/dev/null", ""));
  }

  Json toCmh() {
    return listOf(
        {Json(note(EN_setflowunits(ph_, EN_CMH))), Json(note(EN_setoption(ph_, EN_PRESS_UNITS, EN_METERS)))});
  }

  template <typename Getter>
  Json getDouble(Getter getter) {
    double value = 0.0;
    const int code = getter(&value);
    return code == 0 ? Json(value) : codeObject(code);
  }

  template <typename Getter>
  Json getInt(Getter getter) {
    int value = 0;
    const int code = getter(&value);
    return code == 0 ? Json(value) : codeObject(code);
  }

  template <typename Getter>
  Json getLong(Getter getter) {
    long value = 0;
    const int code = getter(&value);
    return code == 0 ? Json(value) : codeObject(code);
  }

  template <typename Getter>
  Json getText(Getter getter) {
    std::array<char, kTextBuffer> buffer{};
    const int code = getter(buffer.data());
    return code == 0 ? Json(textOf(buffer)) : codeObject(code);
  }

  template <typename Getter>
  Json getPair(Getter getter) {
    double x = 0.0;
    double y = 0.0;
    const int code = getter(&x, &y);
    return code == 0 ? listOf({Json(x), Json(y)}) : codeObject(code);
  }

  int count(int what) {
    int n = 0;
    return EN_getcount(ph_, what, &n) == 0 ? n : 0;
  }

  Json nodeValue(int index, int code) {
    return getDouble([&](double* v) { return EN_getnodevalue(ph_, index, code, v); });
  }
  Json linkValue(int index, int code) {
    return getDouble([&](double* v) { return EN_getlinkvalue(ph_, index, code, v); });
  }
  Json timeParam(int code) {
    return getLong([&](long* v) { return EN_gettimeparam(ph_, code, v); });
  }

private:
  EN_Project ph_ = nullptr;
  int createCode_ = 0;
  int firstError_ = 0;
};

std::string errorText(int code) {
  std::array<char, kTextBuffer> buffer{};
  EN_geterror(code, buffer.data(), 255);
  return textOf(buffer);
}

Json baseDocument(const char* command, const std::string& file, bool cmh) {
  return Json::object({{"command", Json(command)},
                       {"file", Json(file)},
                       {"cmh", Json(cmh)},
                       {"open", Json(0)},
                       {"openMessage", Json("")},
                       {"error", Json(0)}});
}

bool openInto(Project& p, Json& doc, const std::string& file, bool cmh) {
  const int code = p.open(file);
  doc.set("open", code);
  doc.set("openMessage", errorText(code));
  if (code >= 100) {
    return false;
  }
  if (cmh) {
    doc.set("unitCodes", p.toCmh());
    if (p.firstError() != 0) {
      return false;
    }
  }
  return true;
}

Json titleOf(Project& p) {
  std::array<char, kTextBuffer> l1{}, l2{}, l3{};
  const int code = EN_gettitle(p.handle(), l1.data(), l2.data(), l3.data());
  return code == 0 ? listOf({Json(textOf(l1)), Json(textOf(l2)), Json(textOf(l3))}) : codeObject(code);
}

Json qualInfoOf(Project& p) {
  int type = 0;
  int traceNode = 0;
  std::array<char, kTextBuffer> chem{}, units{};
  const int code = EN_getqualinfo(p.handle(), &type, chem.data(), units.data(), &traceNode);
  return code == 0 ? listOf({Json(type), Json(textOf(chem)), Json(textOf(units)), Json(traceNode)})
                   : codeObject(code);
}

Json demandModelOf(Project& p) {
  int type = 0;
  double pmin = 0.0, preq = 0.0, pexp = 0.0;
  const int code = EN_getdemandmodel(p.handle(), &type, &pmin, &preq, &pexp);
  return code == 0 ? listOf({Json(type), Json(pmin), Json(preq), Json(pexp)}) : codeObject(code);
}

Json demandsOf(Project& p, int index) {
  EN_Project ph = p.handle();
  int n = 0;
  const int code = EN_getnumdemands(ph, index, &n);
  if (code != 0) {
    return codeObject(code);
  }
  std::vector<Json> demands;
  for (int d = 1; d <= n; ++d) {
    demands.push_back(listOf({p.getDouble([&](double* v) { return EN_getbasedemand(ph, index, d, v); }),
                              p.getInt([&](int* v) { return EN_getdemandpattern(ph, index, d, v); }),
                              p.getText([&](char* s) { return EN_getdemandname(ph, index, d, s); })}));
  }
  return listOf(std::move(demands));
}

Json codesList(const auto& codes) {
  Json::Numbers list;
  for (const int code : codes) {
    list.push_back(code);
  }
  return Json(std::move(list));
}

Json staticNodes(Project& p) {
  EN_Project ph = p.handle();
  std::vector<Json> nodes;
  for (int i = 1; i <= p.count(EN_NODECOUNT); ++i) {
    std::vector<Json> values;
    for (const int code : kNodeCodes) {
      values.push_back(p.nodeValue(i, code));
    }
    nodes.push_back(Json::object({
        {"id", p.getText([&](char* s) { return EN_getnodeid(ph, i, s); })},
        {"type", p.getInt([&](int* v) { return EN_getnodetype(ph, i, v); })},
        {"values", listOf(std::move(values))},
        {"coord", p.getPair([&](double* x, double* y) { return EN_getcoord(ph, i, x, y); })},
        {"comment", p.getText([&](char* s) { return EN_getcomment(ph, EN_NODE, i, s); })},
        {"tag", p.getText([&](char* s) { return EN_gettag(ph, EN_NODE, i, s); })},
        {"demands", demandsOf(p, i)},
    }));
  }
  return listOf(std::move(nodes));
}

Json verticesOf(Project& p, int i) {
  EN_Project ph = p.handle();
  int n = 0;
  const int code = EN_getvertexcount(ph, i, &n);
  if (code != 0) {
    return codeObject(code);
  }
  std::vector<Json> vertices;
  for (int k = 1; k <= n; ++k) {
    vertices.push_back(p.getPair([&](double* x, double* y) { return EN_getvertex(ph, i, k, x, y); }));
  }
  return listOf(std::move(vertices));
}

Json staticLinks(Project& p) {
  EN_Project ph = p.handle();
  std::vector<Json> links;
  for (int i = 1; i <= p.count(EN_LINKCOUNT); ++i) {
    Json link = Json::object();
    link.set("id", p.getText([&](char* s) { return EN_getlinkid(ph, i, s); }));
    const Json type = p.getInt([&](int* v) { return EN_getlinktype(ph, i, v); });
    link.set("type", type);
    int n1 = 0, n2 = 0;
    const int code = EN_getlinknodes(ph, i, &n1, &n2);
    link.set("nodes", code == 0 ? listOf({Json(n1), Json(n2)}) : codeObject(code));
    std::vector<Json> values;
    for (const int c : kLinkCodes) {
      values.push_back(p.linkValue(i, c));
    }
    link.set("values", listOf(std::move(values)));
    link.set("vertices", verticesOf(p, i));
    link.set("comment", p.getText([&](char* s) { return EN_getcomment(ph, EN_LINK, i, s); }));
    link.set("tag", p.getText([&](char* s) { return EN_gettag(ph, EN_LINK, i, s); }));
    if (type.isNumber() && type.asNumber() == static_cast<int>(EN_PUMP)) {
      link.set("pump", listOf({p.getInt([&](int* v) { return EN_getpumptype(ph, i, v); }),
                               p.getInt([&](int* v) { return EN_getheadcurveindex(ph, i, v); })}));
    }
    links.push_back(std::move(link));
  }
  return listOf(std::move(links));
}

Json staticPatterns(Project& p) {
  EN_Project ph = p.handle();
  std::vector<Json> patterns;
  for (int i = 1; i <= p.count(EN_PATCOUNT); ++i) {
    int n = 0;
    const int code = EN_getpatternlen(ph, i, &n);
    std::vector<Json> factors;
    for (int k = 1; code == 0 && k <= n; ++k) {
      factors.push_back(p.getDouble([&](double* v) { return EN_getpatternvalue(ph, i, k, v); }));
    }
    patterns.push_back(Json::object({
        {"id", p.getText([&](char* s) { return EN_getpatternid(ph, i, s); })},
        {"comment", p.getText([&](char* s) { return EN_getcomment(ph, EN_TIMEPAT, i, s); })},
        {"factors", code == 0 ? listOf(std::move(factors)) : codeObject(code)},
    }));
  }
  return listOf(std::move(patterns));
}

Json staticCurves(Project& p) {
  EN_Project ph = p.handle();
  std::vector<Json> curves;
  for (int i = 1; i <= p.count(EN_CURVECOUNT); ++i) {
    int n = 0;
    const int code = EN_getcurvelen(ph, i, &n);
    std::vector<Json> points;
    for (int k = 1; code == 0 && k <= n; ++k) {
      points.push_back(p.getPair([&](double* x, double* y) { return EN_getcurvevalue(ph, i, k, x, y); }));
    }
    curves.push_back(Json::object({
        {"id", p.getText([&](char* s) { return EN_getcurveid(ph, i, s); })},
        {"comment", p.getText([&](char* s) { return EN_getcomment(ph, EN_CURVE, i, s); })},
        {"type", p.getInt([&](int* v) { return EN_getcurvetype(ph, i, v); })},
        {"points", code == 0 ? listOf(std::move(points)) : codeObject(code)},
    }));
  }
  return listOf(std::move(curves));
}

Json staticControls(Project& p) {
  EN_Project ph = p.handle();
  std::vector<Json> controls;
  for (int i = 1; i <= p.count(EN_CONTROLCOUNT); ++i) {
    int type = 0, link = 0, node = 0;
    double setting = 0.0, level = 0.0;
    const int code = EN_getcontrol(ph, i, &type, &link, &setting, &node, &level);
    controls.push_back(Json::object({
        {"control", code == 0 ? listOf({Json(type), Json(link), Json(setting), Json(node), Json(level)})
                              : codeObject(code)},
        {"enabled", p.getInt([&](int* v) { return EN_getcontrolenabled(ph, i, v); })},
    }));
  }
  return listOf(std::move(controls));
}

using ActionGetter = int (*)(EN_Project, int, int, int*, int*, double*);

Json actionsOf(Project& p, ActionGetter getter, int rule, int n) {
  std::vector<Json> actions;
  for (int a = 1; a <= n; ++a) {
    int link = 0, status = 0;
    double setting = 0.0;
    const int code = getter(p.handle(), rule, a, &link, &status, &setting);
    actions.push_back(code == 0 ? listOf({Json(link), Json(status), Json(setting)}) : codeObject(code));
  }
  return listOf(std::move(actions));
}

Json premisesOf(Project& p, int rule, int n) {
  std::vector<Json> premises;
  for (int k = 1; k <= n; ++k) {
    int logop = 0, object = 0, objIndex = 0, variable = 0, relop = 0, status = 0;
    double value = 0.0;
    const int code =
        EN_getpremise(p.handle(), rule, k, &logop, &object, &objIndex, &variable, &relop, &status, &value);
    premises.push_back(code == 0 ? listOf({Json(logop), Json(object), Json(objIndex), Json(variable),
                                           Json(relop), Json(status), Json(value)})
                                 : codeObject(code));
  }
  return listOf(std::move(premises));
}

Json staticRules(Project& p) {
  EN_Project ph = p.handle();
  std::vector<Json> rules;
  for (int i = 1; i <= p.count(EN_RULECOUNT); ++i) {
    Json rule = Json::object();
    rule.set("id", p.getText([&](char* s) { return EN_getruleID(ph, i, s); }));
    int nPremises = 0, nThen = 0, nElse = 0;
    double priority = 0.0;
    const int code = EN_getrule(ph, i, &nPremises, &nThen, &nElse, &priority);
    if (code != 0) {
      rule.set("rule", codeObject(code));
      rules.push_back(std::move(rule));
      continue;
    }
    rule.set("rule", listOf({Json(nPremises), Json(nThen), Json(nElse), Json(priority)}));
    rule.set("enabled", p.getInt([&](int* v) { return EN_getruleenabled(ph, i, v); }));
    rule.set("premises", premisesOf(p, i, nPremises));
    rule.set("then", actionsOf(p, EN_getthenaction, i, nThen));
    rule.set("else", actionsOf(p, EN_getelseaction, i, nElse));
    rules.push_back(std::move(rule));
  }
  return listOf(std::move(rules));
}

// Ids, types and the tank and pump index lists that label the per-step arrays.
struct Elements {
  std::vector<int> nodes;  // 1..n
  std::vector<int> links;
  std::vector<int> tanks;
  std::vector<int> pumps;
  long reportStart = 0;
  long reportStep = 0;
};

Elements describeElements(Project& p, Json& doc, bool withTypes) {
  EN_Project ph = p.handle();
  Elements elements;
  std::vector<Json> nodeIds, nodeTypes, linkIds, linkTypes;
  for (int i = 1; i <= p.count(EN_NODECOUNT); ++i) {
    elements.nodes.push_back(i);
    nodeIds.push_back(p.getText([&](char* s) { return EN_getnodeid(ph, i, s); }));
    nodeTypes.push_back(p.getInt([&](int* v) { return EN_getnodetype(ph, i, v); }));
    if (nodeTypes.back().isNumber() && nodeTypes.back().asNumber() == static_cast<int>(EN_TANK)) {
      elements.tanks.push_back(i);
    }
  }
  for (int i = 1; i <= p.count(EN_LINKCOUNT); ++i) {
    elements.links.push_back(i);
    linkIds.push_back(p.getText([&](char* s) { return EN_getlinkid(ph, i, s); }));
    linkTypes.push_back(p.getInt([&](int* v) { return EN_getlinktype(ph, i, v); }));
    if (linkTypes.back().isNumber() && linkTypes.back().asNumber() == static_cast<int>(EN_PUMP)) {
      elements.pumps.push_back(i);
    }
  }
  doc.set("nodeIds", listOf(std::move(nodeIds)));
  if (withTypes) {
    doc.set("nodeTypes", listOf(std::move(nodeTypes)));
    doc.set("tanks", codesList(elements.tanks));
  }
  doc.set("linkIds", listOf(std::move(linkIds)));
  if (withTypes) {
    doc.set("linkTypes", listOf(std::move(linkTypes)));
    doc.set("pumps", codesList(elements.pumps));
  }
  const Json start = p.timeParam(EN_REPORTSTART);
  const Json step = p.timeParam(EN_REPORTSTEP);
  // A refused report time means no reporting time at all, as in the reference script.
  elements.reportStart = static_cast<long>(start.numberOr(0));
  elements.reportStep = start.isNumber() ? static_cast<long>(step.numberOr(0)) : 0;
  doc.set("reportStart", start);
  doc.set("reportStep", step);
  doc.set("duration", p.timeParam(EN_DURATION));
  return elements;
}

bool isReportTime(const Elements& e, long t) {
  return t >= e.reportStart && e.reportStep > 0 && (t - e.reportStart) % e.reportStep == 0;
}

// One array per quantity; a refused getter gives NaN, as the reference writes null.
template <typename Getter>
Json sample(Getter getter, const std::vector<int>& indices, int code) {
  Json::Numbers values;
  values.reserve(indices.size());
  for (const int index : indices) {
    double value = 0.0;
    values.push_back(getter(index, code, &value) == 0 ? value : std::numeric_limits<double>::quiet_NaN());
  }
  return Json(std::move(values));
}

template <typename Getter, std::size_t N>
Json sampleGroup(Getter getter, const std::vector<int>& indices, const std::array<Quantity, N>& quantities) {
  Json group = Json::object();
  for (const Quantity& q : quantities) {
    group.set(q.name, sample(getter, indices, q.code));
  }
  return group;
}

// The statistics that change from step to step: deficient nodes, demand reduction, leakage loss.
Json systemStatistics(Project& p) {
  auto statistic = [&](int code) {
    return p.getDouble([&](double* v) { return EN_getstatistic(p.handle(), code, v); });
  };
  return Json::object({{"deficientNodes", statistic(EN_DEFICIENTNODES)},
                       {"demandReduction", statistic(EN_DEMANDREDUCTION)},
                       {"leakageLoss", statistic(EN_LEAKAGELOSS)}});
}

Json hydraulicReport(Project& p, const Elements& e, long t) {
  EN_Project ph = p.handle();
  auto node = [ph](int i, int code, double* v) { return EN_getnodevalue(ph, i, code, v); };
  auto link = [ph](int i, int code, double* v) { return EN_getlinkvalue(ph, i, code, v); };
  return Json::object({
      {"t", Json(t)},
      {"node", sampleGroup(node, e.nodes, kNodeQuantities)},
      {"tank", sampleGroup(node, e.tanks, kTankQuantities)},
      {"link", sampleGroup(link, e.links, kLinkQuantities)},
      {"pump", sampleGroup(link, e.pumps, kPumpQuantities)},
      {"system", systemStatistics(p)},
  });
}

Json statisticsOf(Project& p) {
  std::vector<Json> statistics;
  for (int c = 0; c < kStatisticCount; ++c) {
    statistics.push_back(p.getDouble([&](double* v) { return EN_getstatistic(p.handle(), c, v); }));
  }
  return listOf(std::move(statistics));
}

using Run = std::function<int(EN_Project, long*)>;

// The runH/nextH (or runQ/nextQ) loop of both engines: `report` samples at reporting times.
void timeLoop(Project& p, Json& doc, const Elements& e, Run run, Run next,
              const std::function<Json(long)>& report) {
  std::vector<Json> steps;
  std::vector<Json> reports;
  for (;;) {
    long t = 0;
    const int runCode = p.note(run(p.handle(), &t));
    if (runCode < 100 && isReportTime(e, t)) {
      reports.push_back(report(t));
    }
    long tstep = 0;
    const int nextCode = runCode >= 100 ? 0 : p.note(next(p.handle(), &tstep));
    steps.push_back(listOf({Json(t), Json(runCode), Json(tstep), Json(nextCode)}));
    if (runCode >= 100 || nextCode >= 100 || tstep <= 0) {
      break;
    }
  }
  doc.set("steps", listOf(std::move(steps)));
  doc.set("reports", listOf(std::move(reports)));
}

int setQualityType(Project& p, const QualityMode& mode) {
  switch (mode.kind) {
    case QualityMode::Kind::Age:
      return EN_setqualtype(p.handle(), EN_AGE, "", "", "");
    case QualityMode::Kind::Trace:
      return EN_setqualtype(p.handle(), EN_TRACE, "", "", mode.traceNode.c_str());
    case QualityMode::Kind::Chemical:
      return EN_setqualtype(p.handle(), EN_CHEM, "Chemical", "mg/L", "");
    case QualityMode::Kind::FromFile:
      break;
  }
  return 0;
}

std::string qualityTypeName(const QualityMode& mode) {
  switch (mode.kind) {
    case QualityMode::Kind::Age:
      return "age";
    case QualityMode::Kind::Trace:
      return "trace " + mode.traceNode;
    case QualityMode::Kind::Chemical:
      return "chem";
    case QualityMode::Kind::FromFile:
      break;
  }
  return "file";
}

void fillStatic(Project& p, Json& doc) {
  EN_Project ph = p.handle();
  doc.set("title", titleOf(p));
  std::vector<Json> counts;
  for (int c = 0; c <= EN_RULECOUNT; ++c) {
    counts.push_back(p.getInt([&](int* v) { return EN_getcount(ph, c, v); }));
  }
  doc.set("counts", listOf(std::move(counts)));
  doc.set("flowUnits", p.getInt([&](int* v) { return EN_getflowunits(ph, v); }));
  doc.set("demandModel", demandModelOf(p));
  doc.set("qualInfo", qualInfoOf(p));
  std::vector<int> optionCodes;
  std::vector<Json> options;
  for (int c = 0; c < kOptionCount; ++c) {
    optionCodes.push_back(c);
    options.push_back(p.getDouble([&](double* v) { return EN_getoption(ph, c, v); }));
  }
  doc.set("optionCodes", codesList(optionCodes));
  doc.set("options", listOf(std::move(options)));
  doc.set("timeCodes", codesList(kTimeCodes));
  std::vector<Json> times;
  for (const int c : kTimeCodes) {
    times.push_back(p.timeParam(c));
  }
  doc.set("times", listOf(std::move(times)));
  doc.set("nodeCodes", codesList(kNodeCodes));
  doc.set("nodes", staticNodes(p));
  doc.set("linkCodes", codesList(kLinkCodes));
  doc.set("links", staticLinks(p));
  doc.set("patterns", staticPatterns(p));
  doc.set("curves", staticCurves(p));
  doc.set("controls", staticControls(p));
  doc.set("rules", staticRules(p));
}

void fillHydraulics(Project& p, Json& doc) {
  const Elements e = describeElements(p, doc, true);
  const int openH = p.note(EN_openH(p.handle()));
  doc.set("openH", openH);
  if (openH >= 100) {
    return;
  }
  const int initH = p.note(EN_initH(p.handle(), EN_NOSAVE));
  doc.set("initH", initH);
  if (initH < 100) {
    timeLoop(p, doc, e, EN_runH, EN_nextH, [&](long t) { return hydraulicReport(p, e, t); });
  } else {
    doc.set("steps", Json::array({}));
    doc.set("reports", Json::array({}));
  }
  doc.set("statistics", statisticsOf(p));
  doc.set("closeH", p.note(EN_closeH(p.handle())));
}

// Stepping along with the hydraulics, a step is EN_runH then EN_runQ, and EN_nextH then EN_nextQ.
int runAlongside(EN_Project ph, long* t) {
  if (const int code = EN_runH(ph, t); code >= 100)
    return code;
  return EN_runQ(ph, t);
}

int nextAlongside(EN_Project ph, long* tstep) {
  if (const int code = EN_nextH(ph, tstep); code >= 100)
    return code;
  return EN_nextQ(ph, tstep);
}

void fillQuality(Project& p, Json& doc, const QualityMode& mode, bool alongside) {
  EN_Project ph = p.handle();
  const Elements e = describeElements(p, doc, false);
  const char* hydraulics = alongside ? "openH" : "solveH";
  const int solveH = p.note(alongside ? EN_openH(ph) : EN_solveH(ph));
  doc.set(hydraulics, solveH);
  if (solveH >= 100) {
    return;
  }
  const int setType = p.note(setQualityType(p, mode));
  doc.set("setQualType", setType);
  if (setType >= 100) {
    return;
  }
  doc.set("qualInfo", qualInfoOf(p));
  const int openQ = p.note(EN_openQ(ph));
  doc.set("openQ", openQ);
  if (openQ >= 100) {
    return;
  }
  const int initH = alongside ? p.note(EN_initH(ph, 0)) : 0;
  if (alongside)
    doc.set("initH", initH);
  const int initQ = p.note(EN_initQ(ph, EN_NOSAVE));
  doc.set("initQ", initQ);
  if (initQ < 100 && initH < 100) {
    auto node = [ph](int i, int code, double* v) { return EN_getnodevalue(ph, i, code, v); };
    auto link = [ph](int i, int code, double* v) { return EN_getlinkvalue(ph, i, code, v); };
    timeLoop(
        p, doc, e, alongside ? runAlongside : EN_runQ, alongside ? nextAlongside : EN_nextQ, [&](long t) {
          return Json::object({{"t", Json(t)},
                               {"node", Json::object({{"quality", sample(node, e.nodes, EN_QUALITY)}})},
                               {"link", Json::object({{"quality", sample(link, e.links, EN_LINKQUAL)}})}});
        });
  } else {
    doc.set("steps", Json::array({}));
    doc.set("reports", Json::array({}));
  }
  doc.set("massBalance", p.getDouble([&](double* v) { return EN_getstatistic(ph, EN_MASSBALANCE, v); }));
  doc.set("closeQ", p.note(EN_closeQ(ph)));
  if (alongside)
    doc.set("closeH", p.note(EN_closeH(ph)));
}

}  // namespace

Json dumpStatic(const std::string& inpPath, bool cmh) {
  Project p;
  Json doc = baseDocument("static", inpPath, cmh);
  if (openInto(p, doc, inpPath, cmh)) {
    fillStatic(p, doc);
  }
  doc.set("error", p.firstError());
  return doc;
}

Json dumpHydraulics(const std::string& inpPath, bool cmh) {
  Project p;
  Json doc = baseDocument("hydraulics", inpPath, cmh);
  if (openInto(p, doc, inpPath, cmh)) {
    fillHydraulics(p, doc);
  }
  doc.set("error", p.firstError());
  return doc;
}

Json dumpQuality(const std::string& inpPath, const QualityMode& mode, bool cmh) {
  Project p;
  Json doc = baseDocument("quality", inpPath, cmh);
  doc.set("qualityType", qualityTypeName(mode));
  if (openInto(p, doc, inpPath, cmh)) {
    fillQuality(p, doc, mode, mode.alongsideHydraulics);
  }
  doc.set("error", p.firstError());
  return doc;
}

std::vector<std::string> referenceArguments(const std::string& command, const std::string& inpPath,
                                            const QualityMode& mode, bool cmh) {
  std::vector<std::string> arguments{command, inpPath};
  if (command == "quality") {
    switch (mode.kind) {
      case QualityMode::Kind::Age:
        arguments.emplace_back("--age");
        break;
      case QualityMode::Kind::Chemical:
        arguments.emplace_back("--chem");
        break;
      case QualityMode::Kind::Trace:
        arguments.emplace_back("--trace");
        arguments.push_back(mode.traceNode);
        break;
      case QualityMode::Kind::FromFile:
        break;
    }
  }
  if (cmh) {
    arguments.emplace_back("--cmh");
  }
  if (command == "quality" && mode.alongsideHydraulics) {
    arguments.emplace_back("--with-hydraulics");
  }
  return arguments;
}

std::string firstNodeOfType(const std::string& inpPath, int type) {
  EN_Project ph = nullptr;
  if (EN_createproject(&ph) != 0)
    return {};
  std::string found;
  if (EN_open(ph, inpPath.c_str(), "", "") < 100) {
    int nodes = 0;
    EN_getcount(ph, EN_NODECOUNT, &nodes);
    for (int i = 1; i <= nodes && found.empty(); ++i) {
      int t = 0;
      EN_getnodetype(ph, i, &t);
      char id[EN_MAXID + 1] = {};
      if (t == type && EN_getnodeid(ph, i, id) == 0)
        found = id;
    }
  }
  EN_deleteproject(ph);
  return found;
}

}  // namespace velto::test

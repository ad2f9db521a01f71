#include "toolkit_calls.h"

#include <velto_epanet.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "reference_engine.h"

namespace velto::test {

namespace {

Json valueOr(int code, double v) {
  return code == 0 ? Json(v) : Json::object({{"code", code}});
}

Json stepped(int code, long t) {
  return Json::array({Json(code), Json(t)});
}

// A simple control as [code, type, link, setting, node, level], [code] when refused.
Json controlOf(EN_Project ph, int index) {
  int type = 0, link = 0, node = 0;
  double setting = 0.0, level = 0.0;
  const int code = EN_getcontrol(ph, index, &type, &link, &setting, &node, &level);
  if (code != 0)
    return Json::array({Json(code)});
  return Json::array({Json(code), Json(type), Json(link), Json(setting), Json(node), Json(level)});
}

}  // namespace

ToolkitCalls::ToolkitCalls(std::filesystem::path dir) : dir_(std::move(dir)) {
  EN_createproject(&ph_);
}

ToolkitCalls::~ToolkitCalls() {
  EN_deleteproject(ph_);
}

Json ToolkitCalls::run(const Json& calls) {
  Json::Array results;
  for (std::size_t k = 0; k < calls.size(); ++k)
    results.push_back(call(calls.at(k)));
  return Json::array(std::move(results));
}

Json ToolkitCalls::call(const Json& c) {
  const std::string name = c.at(0).asString();  // at() gives a copy
  const auto n = [&](std::size_t k) { return c.at(k).asNumber(); };
  const auto i = [&](std::size_t k) { return static_cast<int>(c.at(k).asNumber()); };
  const auto s = [&](std::size_t k) { return c.at(k).asString(); };
  int index = 0;
  int ivalue = 0;
  long t = 0;
  double v = 0.0;
  if (name == "open")
    return EN_open(ph_, s(1).c_str(), "", "");
  if (name == "init")
    return EN_init(ph_, "", "", i(1), i(2));
  if (name == "close")
    return EN_close(ph_);
  if (name == "addnode")
    return EN_addnode(ph_, s(1).c_str(), i(2), &index);
  if (name == "addlink")
    return EN_addlink(ph_, s(1).c_str(), i(2), s(3).c_str(), s(4).c_str(), &index);
  if (name == "deletenode")
    return EN_deletenode(ph_, i(1), i(2));
  if (name == "deletelink")
    return EN_deletelink(ph_, i(1), i(2));
  if (name == "addcontrol")
    return EN_addcontrol(ph_, i(1), i(2), n(3), i(4), n(5), &index);
  if (name == "setlinktype") {
    index = i(1);
    const int code = EN_setlinktype(ph_, &index, i(2), i(3));
    return Json::array({Json(code), Json(index)});
  }
  if (name == "setnodeid")
    return EN_setnodeid(ph_, i(1), s(2).c_str());
  if (name == "setlinkid")
    return EN_setlinkid(ph_, i(1), s(2).c_str());
  if (name == "ids")
    return ids();
  if (name == "setnode")
    return EN_setnodevalue(ph_, i(1), i(2), n(3));
  if (name == "setlink")
    return EN_setlinkvalue(ph_, i(1), i(2), n(3));
  if (name == "setoption")
    return EN_setoption(ph_, i(1), n(2));
  if (name == "settime")
    return EN_settimeparam(ph_, i(1), static_cast<long>(n(2)));
  if (name == "setflowunits")
    return EN_setflowunits(ph_, i(1));
  if (name == "setreport")
    return EN_setreport(ph_, s(1).c_str());
  if (name == "setqualtype")
    return EN_setqualtype(ph_, i(1), s(2).c_str(), s(3).c_str(), s(4).c_str());
  if (name == "getlink") {
    const int code = EN_getlinkvalue(ph_, i(1), i(2), &v);
    return valueOr(code, v);
  }
  if (name == "getnode") {
    const int code = EN_getnodevalue(ph_, i(1), i(2), &v);
    return valueOr(code, v);
  }
  if (name == "getoption") {
    const int code = EN_getoption(ph_, i(1), &v);
    return valueOr(code, v);
  }
  if (name == "gettime") {
    const int code = EN_gettimeparam(ph_, i(1), &t);
    return valueOr(code, static_cast<double>(t));
  }
  if (name == "getcount") {
    const int code = EN_getcount(ph_, i(1), &ivalue);
    return valueOr(code, ivalue);
  }
  if (name == "getresultindex") {
    const int code = EN_getresultindex(ph_, i(1), i(2), &ivalue);
    return valueOr(code, ivalue);
  }
  if (name == "getcurvetype") {
    const int code = EN_getcurvetype(ph_, i(1), &ivalue);
    return valueOr(code, ivalue);
  }
  if (name == "addcurve")
    return EN_addcurve(ph_, s(1).c_str());
  if (name == "setcurve") {
    const auto numbers = [&](std::size_t k) {
      std::vector<double> out;
      for (std::size_t j = 0; j < c.at(k).size(); ++j)
        out.push_back(c.at(k).at(j).asNumber());
      out.resize(std::max<std::size_t>(out.size(), 1));  // real addresses for zero points too
      return out;
    };
    std::vector<double> xs = numbers(2), ys = numbers(3);
    return EN_setcurve(ph_, i(1), xs.data(), ys.data(), i(4));
  }
  if (name == "getcurvelen") {
    const int code = EN_getcurvelen(ph_, i(1), &ivalue);
    return valueOr(code, ivalue);
  }
  if (name == "getstatistic") {
    const int code = EN_getstatistic(ph_, i(1), &v);
    return valueOr(code, v);
  }
  if (name == "getdemandmodel") {
    double pmin = 0.0, preq = 0.0, pexp = 0.0;
    const int code = EN_getdemandmodel(ph_, &ivalue, &pmin, &preq, &pexp);
    if (code != 0)
      return Json::object({{"code", code}});
    return Json::array({Json(ivalue), Json(pmin), Json(preq), Json(pexp)});
  }
  if (name == "solveH")
    return EN_solveH(ph_);
  if (name == "solveQ")
    return EN_solveQ(ph_);
  if (name == "openH")
    return EN_openH(ph_);
  if (name == "initH")
    return EN_initH(ph_, i(1));
  if (name == "closeH")
    return EN_closeH(ph_);
  if (name == "saveH")
    return EN_saveH(ph_);
  if (name == "openQ")
    return EN_openQ(ph_);
  if (name == "initQ")
    return EN_initQ(ph_, i(1));
  if (name == "closeQ")
    return EN_closeQ(ph_);
  if (name == "runH") {
    const int code = EN_runH(ph_, &t);
    return stepped(code, t);
  }
  if (name == "nextH") {
    const int code = EN_nextH(ph_, &t);
    return stepped(code, t);
  }
  if (name == "runQ") {
    const int code = EN_runQ(ph_, &t);
    return stepped(code, t);
  }
  if (name == "nextQ") {
    const int code = EN_nextQ(ph_, &t);
    return stepped(code, t);
  }
  if (name == "timetonextevent") {
    int type = 0, element = 0;
    const int code = EN_timetonextevent(ph_, &type, &t, &element);
    return Json::array({Json(code), Json(type), Json(t), Json(element)});
  }
  if (name == "loopH" || name == "loopQ")
    return loop(name == "loopQ", c.at(1));
  if (name == "save") {
    const std::string path = (dir_ / "saved.inp").string();
    const int code = EN_saveinpfile(ph_, path.c_str());
    return Json::object(
        {{"code", code}, {"lines", code == 0 ? sectionLines(path, "[PUMPS]") : Json::array({})}});
  }
  if (name == "savereopen") {
    const std::string path = (dir_ / "saved.inp").string();
    const int code = EN_saveinpfile(ph_, path.c_str());
    if (code != 0)
      return Json::object({{"code", code}, {"reopen", Json()}, {"controls", Json::array({})}});
    EN_Project other = nullptr;
    EN_createproject(&other);
    const int reopen = EN_open(other, path.c_str(), "", "");
    Json::Array controls;
    int count = 0;
    if (reopen < 100)
      EN_getcount(other, EN_CONTROLCOUNT, &count);
    for (int k = 1; k <= count; ++k)
      controls.push_back(controlOf(other, k));
    EN_deleteproject(other);
    return Json::object({{"code", code}, {"reopen", reopen}, {"controls", Json::array(std::move(controls))}});
  }
  if (name == "getcontrol")
    return controlOf(ph_, i(1));
  if (name == "setcontrol")
    return EN_setcontrol(ph_, i(1), i(2), i(3), n(4), i(5), n(6));
  // Answered so that it cannot match the reference script, which refuses it.
  return Json::object({{"unknownCall", name}});
}

Json ToolkitCalls::ids() {
  Json::Array nodes, links;
  int count = 0;
  EN_getcount(ph_, EN_NODECOUNT, &count);
  for (int i = 1; i <= count; ++i) {
    char id[EN_MAXID + 1] = "";
    int found = 0, type = 0;
    EN_getnodeid(ph_, i, id);
    EN_getnodeindex(ph_, id, &found);
    EN_getnodetype(ph_, i, &type);
    nodes.push_back(Json::array({Json(std::string(id)), Json(found), Json(type)}));
  }
  EN_getcount(ph_, EN_LINKCOUNT, &count);
  for (int k = 1; k <= count; ++k) {
    char id[EN_MAXID + 1] = "";
    int found = 0, type = 0, n1 = 0, n2 = 0;
    EN_getlinkid(ph_, k, id);
    EN_getlinkindex(ph_, id, &found);
    EN_getlinktype(ph_, k, &type);
    EN_getlinknodes(ph_, k, &n1, &n2);
    links.push_back(Json::array({Json(std::string(id)), Json(found), Json(type), Json(n1), Json(n2)}));
  }
  int controls = 0;
  EN_getcount(ph_, EN_CONTROLCOUNT, &controls);
  return Json::array({Json::array(std::move(nodes)), Json::array(std::move(links)), Json(controls)});
}

Json ToolkitCalls::loop(bool quality, const Json& reads) {
  const auto readAll = [&] { return run(reads); };
  Json::Array rows;
  for (;;) {
    long t = 0;
    const int runCode = quality ? EN_runQ(ph_, &t) : EN_runH(ph_, &t);
    Json::Array row{Json(t), Json(runCode), readAll()};
    if (runCode >= 100) {
      rows.push_back(Json::array(std::move(row)));
      break;
    }
    long step = 0;
    const int nextCode = quality ? EN_nextQ(ph_, &step) : EN_nextH(ph_, &step);
    row.emplace_back(step);
    row.emplace_back(nextCode);
    row.push_back(readAll());
    rows.push_back(Json::array(std::move(row)));
    if (nextCode >= 100 || step <= 0)
      break;
  }
  return Json::array(std::move(rows));
}

Json sectionLines(const std::string& path, const std::string& section) {
  std::ifstream in(path);
  Json::Array lines;
  bool inside = false;
  for (std::string raw; std::getline(in, raw);) {
    std::istringstream words(raw);
    std::string word, line;
    while (words >> word)
      line += (line.empty() ? "" : " ") + word;
    if (line.starts_with("["))
      inside = line == section;
    else if (inside && !line.empty() && !line.starts_with(";"))
      lines.emplace_back(line);
  }
  return Json::array(std::move(lines));
}

AnswersOfBoth answerOnBoth(const std::vector<std::string>& callLists, const std::filesystem::path& dir) {
  std::vector<std::vector<std::string>> commands;
  for (const std::string& calls : callLists)
    commands.push_back({"calls", calls});
  const ReferenceEngineResult reference = runReferenceEngineBatch(commands);
  if (!reference.ok())
    return {reference.error, {}, {}, {}};
  if (reference.document->size() != callLists.size())
    return {"the reference answered " + std::to_string(reference.document->size()) + " lists of " +
                std::to_string(callLists.size()),
            {},
            {},
            {}};
  AnswersOfBoth both;
  for (std::size_t k = 0; k < callLists.size(); ++k) {
    const JsonParseResult calls = parseJson(callLists[k]);
    if (!calls.value)
      return {"list " + std::to_string(k) + ": " + calls.error, {}, {}, {}};
    both.calls.push_back(*calls.value);
    both.theirs.push_back(reference.document->at(k)["results"]);
    both.ours.push_back(ToolkitCalls(dir).run(*calls.value));
  }
  return both;
}

}  // namespace velto::test

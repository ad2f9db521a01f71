// The C interface over one process-global engine: the only global state of the engine.
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <string>

#include "api_common.h"
#include "hydraulics_file.h"
#include "msx_api_state.h"
#include "msx_engine.h"
#include "msx_errors.h"
#include "msx_input.h"
#include "network.h"
#include "project.h"
#include "velto_epanet_legacy.h"
#include "velto_epanetmsx.h"

namespace velto::epanet::msx {

MsxApiState& msxApiState() {
  static MsxApiState state;
  return state;
}

void setMsxThreads(int threads) {
  MsxApiState& st = msxApiState();
  const int count = threads < 1 ? 1 : threads;
  if (st.engine)
    st.engine->setThreads(count);
  st.threads = count;
}

}  // namespace velto::epanet::msx

namespace {

using velto::epanet::msx::Engine;
using velto::epanet::msx::Model;
using velto::epanet::msx::msxApiState;
namespace msx = velto::epanet::msx;

velto::epanet::Project* msxProject() {
  return projectOf(ENgetlegacyproject());
}

Engine* msxEngine() {
  return msxApiState().engine.get();
}

int countOf(const Model& m, int type) {
  switch (type) {
    case MSX_SPECIES:
      return m.speciesCount();
    case MSX_TERM:
      return static_cast<int>(m.terms.size());
    case MSX_PARAMETER:
      return static_cast<int>(m.parameters.size());
    case MSX_CONSTANT:
      return static_cast<int>(m.constants.size());
    case MSX_PATTERN:
      return static_cast<int>(m.patterns.size());
    default:
      return -1;
  }
}

const std::string* idOf(const Model& m, int type, int index) {
  const auto i = static_cast<std::size_t>(index - 1);
  switch (type) {
    case MSX_SPECIES:
      return &m.species[i].id;
    case MSX_TERM:
      return &m.terms[i].id;
    case MSX_PARAMETER:
      return &m.parameters[i].id;
    case MSX_CONSTANT:
      return &m.constants[i].id;
    case MSX_PATTERN:
      return &m.patterns[i].id;
    default:
      return nullptr;
  }
}

// The index check every getter makes: 515 for an unknown kind, 516 outside 1..count.
int checkIndex(const Model& m, int type, int index) {
  const int n = countOf(m, type);
  if (n < 0)
    return msx::kMsxErrObjectType;
  if (index < 1 || index > n)
    return msx::kMsxErrObjectIndex;
  return 0;
}

// The whole of the file at `path` in `text`: 0, or kMsxErrOpenInput when it cannot be opened or
// read to its end. A lack of memory on the way comes out as std::bad_alloc, never as a text cut
// short (a stream copy into another stream would swallow it and stop).
int readWholeFile(const char* path, std::string& text) {
  std::ifstream in;
  in.exceptions(std::ios::badbit);
  try {
    in.open(path, std::ios::binary);
    if (!in.is_open())
      return msx::kMsxErrOpenInput;
    char buffer[16384];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
      text.append(buffer, static_cast<std::size_t>(in.gcount()));
  } catch (const std::ios_base::failure&) {
    return msx::kMsxErrOpenInput;
  }
  return in.eof() ? 0 : msx::kMsxErrOpenInput;
}

// Every period follows the one before it, and the last one (of no length) is there.
bool periodsRunToTheirEnd(const velto::epanet::Project& p) {
  velto::epanet::HydraulicsFileReader reader;
  if (reader.open(p) != 0)
    return false;
  velto::epanet::HydraulicPeriod period;
  long expected = -1;
  while (reader.next(period, false)) {
    if ((expected >= 0 && period.time != expected) || period.length < 0)
      return false;
    if (period.length == 0)
      return true;
    expected = period.time + period.length;
  }
  return false;
}
}  // namespace

extern "C" {

int MSXENopen(const char* inpFile, const char* rptFile, const char* outFile) {
  return velto::epanet::guarded(
      [&]() -> int {
        msx::MsxApiState& st = msxApiState();
        if (st.enOpen)
          return msx::kMsxErrAlreadyOpen;
        const int code = ENopen(inpFile, rptFile, outFile);
        if (code > 100)
          return code;
        st.enOpen = true;
        return code;
      },
      msx::kMsxErrMemory);
}

int MSXENclose(void) {
  return velto::epanet::guarded(
      [&]() -> int {
        msx::MsxApiState& st = msxApiState();
        MSXclose();
        st.enOpen = false;
        // The report's code: a report that could not be put in place is never answered as saved.
        return ENclose();
      },
      msx::kMsxErrMemory);
}

int MSXopen(const char* fname) {
  return velto::epanet::guarded(
      [&]() -> int {
        msx::MsxApiState& st = msxApiState();
        velto::epanet::Project* p = msxProject();
        if (!st.enOpen || p == nullptr)
          return msx::kMsxErrNoEpanet;
        if (st.engine)
          return msx::kMsxErrAlreadyOpen;
        st.lastError = msx::InputError{};
        std::string text;
        if (const int code = readWholeFile(fname != nullptr ? fname : "", text); code != 0)
          return code;
        Model model;
        msx::InputError error;
        const int code = msx::parseInput(text, *p, model, error);
        if (code != 0) {
          // Through the project's open report file, in turn with the toolkit's own lines.
          p->reportOut.append(error.message());
          st.lastError = std::move(error);
          return code;
        }
        // Built whole before it is kept: an open that fails on the way leaves no model.
        auto engine = std::make_unique<Engine>(*p, std::move(model));
        engine->setThreads(st.threads);
        st.engine = std::move(engine);
        st.lastError = std::move(error);
        st.hydraulics = false;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXclose(void) {
  return velto::epanet::guarded(
      [&]() -> int {
        msx::MsxApiState& st = msxApiState();
        st.engine.reset();
        st.hydraulics = false;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXusehydfile(const char* fname) {
  return velto::epanet::guarded(
      [&]() -> int {
        msx::MsxApiState& st = msxApiState();
        velto::epanet::Project* p = msxProject();
        if (!st.engine || p == nullptr)
          return msx::kMsxErrNotOpen;
        auto previous = p->hydFile;
        const int code = velto::epanet::useHydraulicsFile(*p, fname != nullptr ? fname : "");
        if (code != 0)
          return code == 305 ? msx::kMsxErrOpenHydFile : msx::kMsxErrReadHydFile;
        // A file cut short is refused now, not at the step that would reach its end.
        if (!periodsRunToTheirEnd(*p)) {
          p->hydFile = std::move(previous);
          return msx::kMsxErrReadHydFile;
        }
        st.hydraulics = true;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXinit(int saveFlag) {
  return velto::epanet::guarded(
      [&]() -> int {
        msx::MsxApiState& st = msxApiState();
        if (!st.engine)
          return msx::kMsxErrNotOpen;
        if (!st.hydraulics)
          return msx::kMsxErrNoHydraulics;
        return st.engine->init(saveFlag != 0);
      },
      msx::kMsxErrMemory);
}

int MSXstep(double* t, double* tleft) {
  return velto::epanet::guarded(
      [&]() -> int {
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        double tt = 0.0;
        double left = 0.0;
        int code = msx::kMsxErrMemory;
        try {
          code = e->step(tt, left);
        } catch (const std::bad_alloc&) {
          // The times the step set out for are given all the same.
        }
        if (t != nullptr)
          *t = tt;
        if (tleft != nullptr)
          *tleft = left;
        return code;
      },
      msx::kMsxErrMemory);
}

int MSXgetindex(int type, const char* id, int* index) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (index != nullptr)
          *index = 0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        const Model& m = e->model();
        const int n = countOf(m, type);
        if (n < 0)
          return msx::kMsxErrObjectType;
        const std::string_view want = id != nullptr ? id : "";
        for (int i = 1; i <= n; ++i) {
          if (*idOf(m, type, i) == want) {
            if (index != nullptr)
              *index = i;
            return 0;
          }
        }
        return msx::kMsxErrUndefinedId;
      },
      msx::kMsxErrMemory);
}

int MSXgetIDlen(int type, int index, int* len) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (len != nullptr)
          *len = 0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        if (int code = checkIndex(e->model(), type, index); code != 0)
          return code;
        if (len != nullptr)
          *len = static_cast<int>(idOf(e->model(), type, index)->size());
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetID(int type, int index, char* id, int len) {
  return velto::epanet::guarded(
      [&]() -> int {
        // `len` counts the characters the buffer holds besides its terminator.
        if (id != nullptr && len >= 0)
          id[0] = '\0';
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        if (int code = checkIndex(e->model(), type, index); code != 0)
          return code;
        if (id == nullptr || len < 0)
          return msx::kMsxErrInvalidValue;
        const std::string& s = *idOf(e->model(), type, index);
        // The identifier is never cut short silently.
        if (static_cast<int>(s.size()) > len)
          return msx::kMsxErrInvalidValue;
        std::memcpy(id, s.data(), s.size());
        id[s.size()] = '\0';
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetcount(int type, int* count) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (count != nullptr)
          *count = 0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        const int n = countOf(e->model(), type);
        if (n < 0)
          return msx::kMsxErrObjectType;
        if (count != nullptr)
          *count = n;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetspecies(int index, int* type, char* units, double* aTol, double* rTol) {
  return velto::epanet::guarded(
      [&]() -> int {
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        if (int code = checkIndex(e->model(), MSX_SPECIES, index); code != 0)
          return code;
        const msx::Species& s = e->model().species[static_cast<std::size_t>(index - 1)];
        if (type != nullptr)
          *type = s.kind == msx::SpeciesKind::Wall ? MSX_WALL : MSX_BULK;
        if (units != nullptr) {
          std::memcpy(units, s.units.data(), s.units.size());
          units[s.units.size()] = '\0';
        }
        if (aTol != nullptr)
          *aTol = s.atol;
        if (rTol != nullptr)
          *rTol = s.rtol;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetconstant(int index, double* value) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (value != nullptr)
          *value = 0.0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        if (int code = checkIndex(e->model(), MSX_CONSTANT, index); code != 0)
          return code;
        if (value != nullptr)
          *value = e->model().constants[static_cast<std::size_t>(index - 1)].value;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetparameter(int type, int index, int param, double* value) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (value != nullptr)
          *value = 0.0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        const Model& m = e->model();
        if (int code = checkIndex(m, MSX_PARAMETER, param); code != 0)
          return code;
        const std::size_t P = m.parameters.size();
        const auto q = static_cast<std::size_t>(param - 1);
        if (type == MSX_NODE) {
          if (index < 1 || index > m.nodes)
            return msx::kMsxErrObjectIndex;
          const velto::epanet::Project* p = msxProject();
          const int t = p != nullptr ? velto::epanet::tankIndex(p->net, index) : 0;
          if (t > 0 && value != nullptr)
            *value = m.tankParams[static_cast<std::size_t>(t) * P + q];
          return 0;
        }
        if (type == MSX_LINK) {
          if (index < 1 || index > m.links)
            return msx::kMsxErrObjectIndex;
          if (value != nullptr)
            *value = m.pipeParams[static_cast<std::size_t>(index) * P + q];
          return 0;
        }
        return msx::kMsxErrObjectType;
      },
      msx::kMsxErrMemory);
}

int MSXgetsource(int node, int species, int* type, double* level, int* pat) {
  return velto::epanet::guarded(
      [&]() -> int {
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        const Model& m = e->model();
        if (node < 1 || node > m.nodes)
          return msx::kMsxErrObjectIndex;
        if (int code = checkIndex(m, MSX_SPECIES, species); code != 0)
          return code;
        const msx::Source& s = m.sources[m.at(node, species - 1)];
        if (type != nullptr)
          *type = s.kind;
        if (level != nullptr)
          *level = s.strength;
        if (pat != nullptr)
          *pat = s.pattern;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetpatternlen(int pat, int* len) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (len != nullptr)
          *len = 0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        if (int code = checkIndex(e->model(), MSX_PATTERN, pat); code != 0)
          return code;
        if (len != nullptr)
          *len = static_cast<int>(e->model().patterns[static_cast<std::size_t>(pat - 1)].factors.size());
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetpatternvalue(int pat, int period, double* value) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (value != nullptr)
          *value = 0.0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        if (int code = checkIndex(e->model(), MSX_PATTERN, pat); code != 0)
          return code;
        const std::vector<double>& f = e->model().patterns[static_cast<std::size_t>(pat - 1)].factors;
        if (period < 1 || period > static_cast<int>(f.size()))
          return msx::kMsxErrObjectIndex;
        if (value != nullptr)
          *value = f[static_cast<std::size_t>(period - 1)];
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgetinitqual(int type, int index, int species, double* value) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (value != nullptr)
          *value = 0.0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        const Model& m = e->model();
        if (int code = checkIndex(m, MSX_SPECIES, species); code != 0)
          return code;
        if (type == MSX_NODE) {
          if (index < 1 || index > m.nodes)
            return msx::kMsxErrObjectIndex;
          if (value != nullptr)
            *value = m.nodeInit[m.at(index, species - 1)];
          return 0;
        }
        if (type == MSX_LINK) {
          if (index < 1 || index > m.links)
            return msx::kMsxErrObjectIndex;
          if (value != nullptr)
            *value = m.linkInit[m.at(index, species - 1)];
          return 0;
        }
        return msx::kMsxErrObjectType;
      },
      msx::kMsxErrMemory);
}

int MSXgetqual(int type, int index, int species, double* value) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (value != nullptr)
          *value = 0.0;
        Engine* e = msxEngine();
        if (e == nullptr)
          return msx::kMsxErrNotOpen;
        const Model& m = e->model();
        if (int code = checkIndex(m, MSX_SPECIES, species); code != 0)
          return code;
        double v = 0.0;
        if (type == MSX_NODE) {
          if (index < 1 || index > m.nodes)
            return msx::kMsxErrObjectIndex;
          v = m.species[static_cast<std::size_t>(species - 1)].kind == msx::SpeciesKind::Wall
                  ? 0.0
                  : e->nodeQuality(index, species - 1);
        } else if (type == MSX_LINK) {
          if (index < 1 || index > m.links)
            return msx::kMsxErrObjectIndex;
          v = e->linkQuality(index, species - 1);
        } else {
          return msx::kMsxErrObjectType;
        }
        if (value != nullptr)
          *value = v;
        return 0;
      },
      msx::kMsxErrMemory);
}

int MSXgeterror(int code, char* msg, int len) {
  return velto::epanet::guarded(
      [&]() -> int {
        if (msg == nullptr || len <= 0)
          return 0;
        const std::string_view text = msx::msxErrorText(code);
        const std::size_t n = std::min<std::size_t>(text.size(), static_cast<std::size_t>(len));
        std::memcpy(msg, text.data(), n);
        msg[n] = '\0';
        return 0;
      },
      msx::kMsxErrMemory);
}

}  // extern "C"

#include "velto_epanet_legacy.h"

namespace {

// The one project of the interface; the handle API keeps every other state.
EN_Project legacyProject = nullptr;

constexpr int kLegacyNoNetwork = 102;

// The report's code: the report is published at the close.
int closeLegacyProject() {
  if (legacyProject == nullptr)
    return 0;
  const int closed = EN_close(legacyProject);
  const int deleted = EN_deleteproject(legacyProject);
  legacyProject = nullptr;
  return closed != 0 ? closed : deleted;
}

}  // namespace

extern "C" {

int ENopen(const char* inpFile, const char* rptFile, const char* outFile) {
  (void)closeLegacyProject();  // a project left open is closed first, as by ENclose
  EN_Project ph = nullptr;
  if (int code = EN_createproject(&ph); code != 0)
    return code;
  const int code = EN_open(ph, inpFile, rptFile, outFile);
  if (code > 100) {
    EN_deleteproject(ph);
    return code;
  }
  legacyProject = ph;
  return code;
}

int ENclose(void) {
  return closeLegacyProject();
}

int ENgetcount(int object, int* out_count) {
  return legacyProject ? EN_getcount(legacyProject, object, out_count) : kLegacyNoNetwork;
}

int ENgetnodeindex(const char* id, int* out_index) {
  if (out_index != nullptr)
    *out_index = 0;
  return legacyProject ? EN_getnodeindex(legacyProject, id, out_index) : kLegacyNoNetwork;
}

int ENgetnodeid(int index, char* out_id) {
  return legacyProject ? EN_getnodeid(legacyProject, index, out_id) : kLegacyNoNetwork;
}

int ENgetnodetype(int index, int* out_type) {
  return legacyProject ? EN_getnodetype(legacyProject, index, out_type) : kLegacyNoNetwork;
}

int ENgetnodevalue(int index, int property, double* out_value) {
  return legacyProject ? EN_getnodevalue(legacyProject, index, property, out_value) : kLegacyNoNetwork;
}

int ENgetlinkindex(const char* id, int* out_index) {
  if (out_index != nullptr)
    *out_index = 0;
  return legacyProject ? EN_getlinkindex(legacyProject, id, out_index) : kLegacyNoNetwork;
}

int ENgetlinkid(int index, char* out_id) {
  return legacyProject ? EN_getlinkid(legacyProject, index, out_id) : kLegacyNoNetwork;
}

int ENgetlinktype(int index, int* out_type) {
  return legacyProject ? EN_getlinktype(legacyProject, index, out_type) : kLegacyNoNetwork;
}

int ENgetlinknodes(int index, int* out_node1, int* out_node2) {
  return legacyProject ? EN_getlinknodes(legacyProject, index, out_node1, out_node2) : kLegacyNoNetwork;
}

int ENgetlinkvalue(int index, int property, double* out_value) {
  return legacyProject ? EN_getlinkvalue(legacyProject, index, property, out_value) : kLegacyNoNetwork;
}

int ENgetflowunits(int* out_units) {
  return legacyProject ? EN_getflowunits(legacyProject, out_units) : kLegacyNoNetwork;
}

int ENgettimeparam(int param, long* out_value) {
  return legacyProject ? EN_gettimeparam(legacyProject, param, out_value) : kLegacyNoNetwork;
}

int ENgeterror(int errcode, char* out_errmsg, int maxLen) {
  return EN_geterror(errcode, out_errmsg, maxLen);
}

EN_Project ENgetlegacyproject(void) {
  return legacyProject;
}

}  // extern "C"

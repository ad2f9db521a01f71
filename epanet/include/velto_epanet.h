/*
 * velto_epanet.h - Velto's hydraulic and water-quality toolkit.
 *
 * The programming interface follows the EPANET 2.3 project-handle API: the same
 * function names, argument lists, constant names and values, error codes and
 * units, so that a C program written against that API builds against this header
 * unchanged. The header is plain C (usable from C and C++).
 *
 * Conventions
 *  - Every function returns an error code: 0 is success, 1..99 are warnings (the
 *    call took effect), 100 and above are errors (nothing changed).
 *  - Indices of nodes, links, patterns, curves, controls and rules start at 1.
 *  - Values cross the interface in the project's flow units and pressure units;
 *    EN_setflowunits and EN_setoption(EN_PRESS_UNITS) switch them.
 *  - A project is used by one thread at a time; different projects may be used on
 *    different threads at once (the toolkit keeps no mutable global state).
 *  - Text buffers passed for IDs must hold EN_MAXID + 1 bytes, those for titles,
 *    comments, tags and messages EN_MAXMSG + 1 bytes.
 */
#ifndef VELTO_EPANET_H
#define VELTO_EPANET_H

#include <stddef.h>

#ifndef DLLEXPORT
#define DLLEXPORT
#endif

#if defined(__cplusplus)
extern "C" {
#endif

/* ---------------------------------------------------------------------------
 * Constants
 * ------------------------------------------------------------------------- */

#define EN_MISSING -1.E10    /* a value that is not set */
/* This is the same number as EN_MISSING, so a test on the value alone cannot tell a link that is
   being closed from a setting that was never given. Which meaning applies depends on the parameter
   that carries it. */
#define EN_SET_CLOSED -1.E10 /* a control or action setting that closes a link */
#define EN_SET_OPEN 1.E10    /* a control or action setting that opens a link */
#define EN_FALSE 0
#define EN_TRUE 1

/* Both limits count bytes without the terminating zero. An ID buffer is therefore declared as char
   id[EN_MAXID + 1], which is 32 bytes, and a message buffer takes 256. */
typedef enum {
  EN_MAXID = 31,  /* longest ID, in bytes */
  EN_MAXMSG = 255 /* longest title line, comment or message, in bytes */
} EN_SizeLimits;

/* These are the property codes for EN_getnodevalue, EN_getnodevalues and EN_setnodevalue. Every
   property travels as a double, including those that are really an index, a type code or a flag,
   such as EN_PATTERN, EN_MIXMODEL and EN_CANOVERFLOW, so callers convert those back to int. The
   numbers are part of the binary interface: add new codes at the end and never renumber. */
typedef enum {
  EN_ELEVATION = 0,
  EN_BASEDEMAND = 1,
  EN_PATTERN = 2,
  EN_EMITTER = 3,
  EN_INITQUAL = 4,
  EN_SOURCEQUAL = 5,
  EN_SOURCEPAT = 6,
  EN_SOURCETYPE = 7,
  EN_TANKLEVEL = 8,
  EN_DEMAND = 9,
  EN_HEAD = 10,
  EN_PRESSURE = 11,
  EN_QUALITY = 12,
  EN_SOURCEMASS = 13,
  EN_INITVOLUME = 14,
  EN_MIXMODEL = 15,
  EN_MIXZONEVOL = 16,
  EN_TANKDIAM = 17,
  EN_MINVOLUME = 18,
  EN_VOLCURVE = 19,
  EN_MINLEVEL = 20,
  EN_MAXLEVEL = 21,
  EN_MIXFRACTION = 22,
  EN_TANK_KBULK = 23,
  EN_TANKVOLUME = 24,
  EN_MAXVOLUME = 25,
  EN_CANOVERFLOW = 26,
  /* Under pressure-driven analysis a junction may receive less than it asks for. With
     EN_FULLDEMAND at 10 and EN_DEMANDFLOW at 7, the deficit is 3. EN_DEMAND is a different figure,
     as it is the node's total outflow, with emitter flow and leakage included. */
  EN_DEMANDDEFICIT = 27,
  EN_NODE_INCONTROL = 28,
  EN_EMITTERFLOW = 29,
  EN_LEAKAGEFLOW = 30,
  EN_DEMANDFLOW = 31,
  EN_FULLDEMAND = 32
} EN_NodeProperty;

/* Input data and computed results share this one list. EN_INITSTATUS and EN_INITSETTING describe
   the link at the start of a run, while EN_STATUS and EN_SETTING describe it at the current moment
   of the simulation. Take care not to swap the pairs. */
typedef enum {
  EN_DIAMETER = 0,
  EN_LENGTH = 1,
  EN_ROUGHNESS = 2,
  EN_MINORLOSS = 3,
  EN_INITSTATUS = 4,
  EN_INITSETTING = 5,
  EN_KBULK = 6,
  EN_KWALL = 7,
  EN_FLOW = 8,
  EN_VELOCITY = 9,
  EN_HEADLOSS = 10,
  EN_STATUS = 11,
  EN_SETTING = 12,
  EN_ENERGY = 13,
  EN_LINKQUAL = 14,
  EN_LINKPATTERN = 15,
  EN_PUMP_STATE = 16,
  EN_PUMP_EFFIC = 17,
  EN_PUMP_POWER = 18,
  EN_PUMP_HCURVE = 19,
  EN_PUMP_ECURVE = 20,
  EN_PUMP_ECOST = 21,
  EN_PUMP_EPAT = 22,
  EN_LINK_INCONTROL = 23,
  EN_GPV_CURVE = 24,
  EN_PCV_CURVE = 25,
  EN_LEAK_AREA = 26,
  EN_LEAK_EXPAN = 27,
  EN_LINK_LEAKAGE = 28,
  EN_VALVE_TYPE = 29
} EN_LinkProperty;

/* Times are whole seconds held in a long. A one-day run has an EN_DURATION of 86400, and with an
   EN_PATTERNSTEP of 3600 it passes through 24 pattern periods. Codes such as EN_HTIME, EN_QTIME
   and EN_NEXTEVENT report the state of a running simulation and are not settings. */
typedef enum {
  EN_DURATION = 0,
  EN_HYDSTEP = 1,
  EN_QUALSTEP = 2,
  EN_PATTERNSTEP = 3,
  EN_PATTERNSTART = 4,
  EN_REPORTSTEP = 5,
  EN_REPORTSTART = 6,
  EN_RULESTEP = 7,
  EN_STATISTIC = 8,
  EN_PERIODS = 9,
  EN_STARTTIME = 10,
  EN_HTIME = 11,
  EN_QTIME = 12,
  EN_HALTFLAG = 13,
  EN_NEXTEVENT = 14,
  EN_NEXTEVENTTANK = 15
} EN_TimeParameter;

/* EN_timetonextevent answers with one of these in eventType. The kind of event also decides how to
   read its elementIndex: a tank's node index for EN_STEP_TANKEVENT, a control's index for
   EN_STEP_CONTROLEVENT. */
typedef enum {
  EN_STEP_REPORT = 0,
  EN_STEP_HYD = 1,
  EN_STEP_WQ = 2,
  EN_STEP_TANKEVENT = 3,
  EN_STEP_CONTROLEVENT = 4
} EN_TimestepEvent;

typedef enum {
  EN_ITERATIONS = 0,
  EN_RELATIVEERROR = 1,
  EN_MAXHEADERROR = 2,
  EN_MAXFLOWCHANGE = 3,
  EN_MASSBALANCE = 4,
  EN_DEFICIENTNODES = 5,
  EN_DEMANDREDUCTION = 6,
  EN_LEAKAGELOSS = 7
} EN_AnalysisStatistic;

/* These codes select the object for comments and tags. EN_getcount also names its parameter
   object, but it takes EN_CountType, whose numbers differ: EN_LINK is 1, and passing it there
   would ask for EN_TANKCOUNT instead of EN_LINKCOUNT, which is 2. */
typedef enum {
  EN_NODE = 0,
  EN_LINK = 1,
  EN_TIMEPAT = 2,
  EN_CURVE = 3,
  EN_CONTROL = 4,
  EN_RULE = 5
} EN_ObjectType;

/* EN_NODECOUNT covers every node, and EN_TANKCOUNT covers reservoirs as well as tanks. The number
   of junctions is the difference: 100 nodes with a tank count of 5 leave 95 junctions. */
typedef enum {
  EN_NODECOUNT = 0,
  EN_TANKCOUNT = 1,
  EN_LINKCOUNT = 2,
  EN_PATCOUNT = 3,
  EN_CURVECOUNT = 4,
  EN_CONTROLCOUNT = 5,
  EN_RULECOUNT = 6
} EN_CountType;

typedef enum { EN_JUNCTION = 0, EN_RESERVOIR = 1, EN_TANK = 2 } EN_NodeType;

/* The order carries meaning: values up to EN_PIPE are pipes, EN_PUMP stands alone, and everything
   from EN_PRV upward is a valve. Range tests such as type >= EN_PRV rely on this. */
typedef enum {
  EN_CVPIPE = 0,
  EN_PIPE = 1,
  EN_PUMP = 2,
  EN_PRV = 3,
  EN_PSV = 4,
  EN_PBV = 5,
  EN_FCV = 6,
  EN_TCV = 7,
  EN_GPV = 8,
  EN_PCV = 9
} EN_LinkType;

typedef enum { EN_CLOSED = 0, EN_OPEN = 1 } EN_LinkStatusType;

/* The numbers have gaps and do not match EN_LinkStatusType: closed is 2 here but 0 there, and open
   is 3 here but 1 there. Compare an EN_PUMP_STATE value only with these names. */
typedef enum { EN_PUMP_XHEAD = 0, EN_PUMP_CLOSED = 2, EN_PUMP_OPEN = 3, EN_PUMP_XFLOW = 5 } EN_PumpStateType;

typedef enum { EN_NONE = 0, EN_CHEM = 1, EN_AGE = 2, EN_TRACE = 3 } EN_QualityType;

typedef enum { EN_CONCEN = 0, EN_MASS = 1, EN_SETPOINT = 2, EN_FLOWPACED = 3 } EN_SourceType;

typedef enum { EN_HW = 0, EN_DW = 1, EN_CM = 2 } EN_HeadLossType;

/* The choice also selects the unit system for other quantities. Values 0 to 4 (EN_CFS to EN_AFD)
   are US customary, with lengths in feet, and values 5 to 10 (EN_LPS to EN_CMS) are metric, with
   lengths in metres. */
typedef enum {
  EN_CFS = 0,
  EN_GPM = 1,
  EN_MGD = 2,
  EN_IMGD = 3,
  EN_AFD = 4,
  EN_LPS = 5,
  EN_LPM = 6,
  EN_MLD = 7,
  EN_CMH = 8,
  EN_CMD = 9,
  EN_CMS = 10
} EN_FlowUnits;

typedef enum { EN_PSI = 0, EN_KPA = 1, EN_METERS = 2, EN_BAR = 3, EN_FEET = 4 } EN_PressUnits;

typedef enum { EN_DDA = 0, EN_PDA = 1 } EN_DemandModel;

typedef enum {
  EN_TRIALS = 0,
  EN_ACCURACY = 1,
  EN_TOLERANCE = 2,
  EN_EMITEXPON = 3,
  EN_DEMANDMULT = 4,
  EN_HEADERROR = 5,
  EN_FLOWCHANGE = 6,
  EN_HEADLOSSFORM = 7,
  EN_GLOBALEFFIC = 8,
  EN_GLOBALPRICE = 9,
  /* This is the pattern that varies the energy price, and it belongs with EN_GLOBALPRICE. The
     default pattern for water demands is EN_DEMANDPATTERN. Both are pattern indices passed as
     doubles. */
  EN_GLOBALPATTERN = 10,
  EN_DEMANDCHARGE = 11,
  EN_SP_GRAVITY = 12,
  EN_SP_VISCOS = 13,
  EN_UNBALANCED = 14,
  EN_CHECKFREQ = 15,
  EN_MAXCHECK = 16,
  EN_DAMPLIMIT = 17,
  EN_SP_DIFFUS = 18,
  EN_BULKORDER = 19,
  EN_WALLORDER = 20,
  EN_TANKORDER = 21,
  EN_CONCENLIMIT = 22,
  EN_DEMANDPATTERN = 23,
  EN_EMITBACKFLOW = 24,
  EN_PRESS_UNITS = 25,
  EN_STATUS_REPORT = 26
} EN_Option;

/* The type decides what a control's level argument means. EN_LOWLEVEL and EN_HILEVEL compare it
   with the level or pressure at the control's node. EN_TIMER takes seconds since the start of the
   simulation and EN_TIMEOFDAY takes seconds since midnight, so 6 AM is 21600; these two use no
   node. */
typedef enum { EN_LOWLEVEL = 0, EN_HILEVEL = 1, EN_TIMER = 2, EN_TIMEOFDAY = 3 } EN_ControlType;

typedef enum { EN_SERIES = 0, EN_AVERAGE = 1, EN_MINIMUM = 2, EN_MAXIMUM = 3, EN_RANGE = 4 } EN_StatisticType;

typedef enum { EN_MIX1 = 0, EN_MIX2 = 1, EN_FIFO = 2, EN_LIFO = 3 } EN_MixingModel;

/* The value is two decimal digits with separate meanings. The units digit asks for hydraulic
   results to be saved, and the tens digit asks for link flows to be re-initialized.
   EN_SAVE_AND_INIT is therefore 10 + 1 = 11. */
typedef enum { EN_NOSAVE = 0, EN_SAVE = 1, EN_INITFLOW = 10, EN_SAVE_AND_INIT = 11 } EN_InitHydOption;

typedef enum { EN_CONST_HP = 0, EN_POWER_FUNC = 1, EN_CUSTOM = 2, EN_NOCURVE = 3 } EN_PumpType;

typedef enum {
  EN_VOLUME_CURVE = 0,
  EN_PUMP_CURVE = 1,
  EN_EFFIC_CURVE = 2,
  EN_HLOSS_CURVE = 3,
  EN_GENERIC_CURVE = 4,
  EN_VALVE_CURVE = 5
} EN_CurveType;

/* This is the actionCode of the delete functions and of EN_setlinktype. EN_UNCONDITIONAL goes
   ahead and removes the controls that refer to the object, while EN_CONDITIONAL refuses the change
   when such controls exist. */
typedef enum { EN_UNCONDITIONAL = 0, EN_CONDITIONAL = 1 } EN_ActionCodeType;

typedef enum { EN_NO_REPORT = 0, EN_NORMAL_REPORT = 1, EN_FULL_REPORT = 2 } EN_StatusReport;

/* Rule premises use these numbers, not those of EN_ObjectType. A node is 6 here and 0 there, so
   the two sets cannot be exchanged. */
typedef enum { EN_R_NODE = 6, EN_R_LINK = 7, EN_R_SYSTEM = 8 } EN_RuleObject;

typedef enum {
  EN_R_DEMAND = 0,
  EN_R_HEAD = 1,
  EN_R_GRADE = 2,
  EN_R_LEVEL = 3,
  EN_R_PRESSURE = 4,
  EN_R_FLOW = 5,
  EN_R_STATUS = 6,
  EN_R_SETTING = 7,
  EN_R_POWER = 8,
  EN_R_TIME = 9,
  EN_R_CLOCKTIME = 10,
  EN_R_FILLTIME = 11,
  EN_R_DRAINTIME = 12
} EN_RuleVariable;

typedef enum {
  EN_R_EQ = 0,
  EN_R_NE = 1,
  EN_R_LE = 2,
  EN_R_GE = 3,
  EN_R_LT = 4,
  EN_R_GT = 5,
  EN_R_IS = 6,
  EN_R_NOT = 7,
  EN_R_BELOW = 8,
  EN_R_ABOVE = 9
} EN_RuleOperator;

/* The numbering starts at 1 and differs from EN_LinkStatusType, where closed is 0 and open is 1. A
   closed link is 2 in a rule, so a status read from EN_STATUS has to be translated before it goes
   into a premise or action. */
typedef enum { EN_R_IS_OPEN = 1, EN_R_IS_CLOSED = 2, EN_R_IS_ACTIVE = 3 } EN_RuleStatus;

/* ---------------------------------------------------------------------------
 * Types
 * ------------------------------------------------------------------------- */

/* An opaque project: one network with its options, solvers and report. */
typedef struct VeltoEpanetProject* EN_Project;

/* Receives each report line (without its line end) in place of a report file.
   userData is the pointer given to EN_setreportcallbackuserdata. */
typedef void (*EN_ReportCallback)(void* userData, void* EN_projectHandle, const char* line);

/* Receives progress messages during EN_runproject. */
typedef void (*EN_ProgressCallback)(char* message);

/* ---------------------------------------------------------------------------
 * Project
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_createproject(EN_Project* ph);
/* The handle is passed by value, so the caller's variable still holds the old pointer afterwards.
   Set it to null, and do not use it again. */
int DLLEXPORT EN_deleteproject(EN_Project ph);
int DLLEXPORT EN_runproject(EN_Project ph, const char* inpFile, const char* rptFile, const char* outFile,
                            void (*pviewprog)(char*));
/* This is the alternative to EN_open when a network is built by calls rather than read from a
   file. It belongs after EN_createproject and before the first EN_addnode or EN_addlink. unitsType
   takes EN_FlowUnits and headLossType takes EN_HeadLossType. */
int DLLEXPORT EN_init(EN_Project ph, const char* rptFile, const char* outFile, int unitsType,
                      int headLossType);
int DLLEXPORT EN_open(EN_Project ph, const char* inpFile, const char* rptFile, const char* outFile);
/* Unlike EN_open, this keeps a project whose input contains errors open, so that a program can
   inspect and repair it. A nonzero answer here does not by itself mean that the project is empty. */
int DLLEXPORT EN_openX(EN_Project ph, const char* inpFile, const char* rptFile, const char* outFile);
/* Not in EPANET: EN_open of an input file's text already in memory (size bytes, no terminator
 * needed). stop, when not null, is called with userData at every line read; once it answers
 * nonzero the reading ends, the project is left empty and the answer is 199. */
int DLLEXPORT EN_opentext(EN_Project ph, const char* text, size_t size, const char* rptFile,
                          const char* outFile, int (*stop)(void* userData), void* userData);
int DLLEXPORT EN_gettitle(EN_Project ph, char* out_line1, char* out_line2, char* out_line3);
int DLLEXPORT EN_settitle(EN_Project ph, const char* line1, const char* line2, const char* line3);
int DLLEXPORT EN_getcomment(EN_Project ph, int object, int index, char* out_comment);
int DLLEXPORT EN_setcomment(EN_Project ph, int object, int index, const char* comment);
int DLLEXPORT EN_gettag(EN_Project ph, int object, int index, char* out_tag);
int DLLEXPORT EN_settag(EN_Project ph, int object, int index, const char* tag);
int DLLEXPORT EN_getcount(EN_Project ph, int object, int* out_count);
int DLLEXPORT EN_saveinpfile(EN_Project ph, const char* filename);
/* Closing releases the network but not the project itself. The handle can be opened or initialized
   again, and it still has to go to EN_deleteproject in the end. */
int DLLEXPORT EN_close(EN_Project ph);

/* ---------------------------------------------------------------------------
 * Hydraulic analysis
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_solveH(EN_Project ph);
int DLLEXPORT EN_usehydfile(EN_Project ph, const char* filename);
/* Stepwise use runs in a fixed order: EN_openH, EN_initH, then EN_runH and EN_nextH in turn until
   the step from EN_nextH is 0, then EN_closeH. EN_solveH does the whole sequence in one call. With
   a duration of 0 the loop body runs once. */
int DLLEXPORT EN_openH(EN_Project ph);
int DLLEXPORT EN_initH(EN_Project ph, int initFlag);
int DLLEXPORT EN_runH(EN_Project ph, long* out_currentTime);
int DLLEXPORT EN_nextH(EN_Project ph, long* out_tStep);
/* This moves saved hydraulic results to the output file at reporting intervals. It serves runs
   without a quality analysis, which would otherwise write them. */
int DLLEXPORT EN_saveH(EN_Project ph);
int DLLEXPORT EN_savehydfile(EN_Project ph, const char* filename);
int DLLEXPORT EN_closeH(EN_Project ph);

/* ---------------------------------------------------------------------------
 * Water quality analysis
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_solveQ(EN_Project ph);
/* Quality routing is driven by flows that are already known, so a hydraulic solution must have
   been saved or supplied through EN_usehydfile first. The calling order then mirrors that of the
   hydraulic functions. */
int DLLEXPORT EN_openQ(EN_Project ph);
int DLLEXPORT EN_initQ(EN_Project ph, int saveFlag);
int DLLEXPORT EN_runQ(EN_Project ph, long* out_currentTime);
int DLLEXPORT EN_nextQ(EN_Project ph, long* out_tStep);
/* EN_nextQ moves on to the start of the next hydraulic period, whereas this advances by a single
   quality step. Its output is also different: it is the time left in the whole simulation, so a
   loop ends when it reaches 0, not when a step length does. */
int DLLEXPORT EN_stepQ(EN_Project ph, long* out_timeLeft);
int DLLEXPORT EN_closeQ(EN_Project ph);

/* ---------------------------------------------------------------------------
 * Reporting
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_setreportcallback(EN_Project ph, void (*callback)(void* userData, void* EN_projectHandle,
                                                                   const char* line));
int DLLEXPORT EN_setreportcallbackuserdata(EN_Project ph, void* userData);
int DLLEXPORT EN_writeline(EN_Project ph, const char* line);
int DLLEXPORT EN_report(EN_Project ph);
int DLLEXPORT EN_copyreport(EN_Project ph, const char* filename);
int DLLEXPORT EN_clearreport(EN_Project ph);
/* EN_clearreport empties the report's contents, while this discards the formatting choices made
   through EN_setreport and returns them to their defaults. */
int DLLEXPORT EN_resetreport(EN_Project ph);
int DLLEXPORT EN_setreport(EN_Project ph, const char* format);
int DLLEXPORT EN_setstatusreport(EN_Project ph, int level);
int DLLEXPORT EN_getversion(int* out_version);
int DLLEXPORT EN_geterror(int errcode, char* out_errmsg, int maxLen);
int DLLEXPORT EN_getstatistic(EN_Project ph, int type, double* out_value);
int DLLEXPORT EN_getresultindex(EN_Project ph, int type, int index, int* out_value);
int DLLEXPORT EN_timetonextevent(EN_Project ph, int* eventType, long* duration, int* elementIndex);

/* ---------------------------------------------------------------------------
 * Analysis options
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_getoption(EN_Project ph, int option, double* out_value);
/* EN_GLOBALEFFIC takes an efficiency above 0 and at most 100 %, as an input file may give it;
 * pump energy is computed at 1 % at least. */
int DLLEXPORT EN_setoption(EN_Project ph, int option, double value);
/* Not in EPANET: sets EN_BULKORDER or EN_TANKORDER to any finite order, a negative one (Michaelis-
 * Menten kinetics) too, as the input file takes it; EN_setoption refuses a negative order (213). */
int DLLEXPORT EN_setreactionorder(EN_Project ph, int option, double order);
int DLLEXPORT EN_getflowunits(EN_Project ph, int* out_units);
/* Numbers that a caller read earlier stay in the old units, so read them again after switching. A
   flow of 100 under EN_LPS is reported as 0.1 under EN_CMS. */
int DLLEXPORT EN_setflowunits(EN_Project ph, int units);
int DLLEXPORT EN_gettimeparam(EN_Project ph, int param, long* out_value);
int DLLEXPORT EN_settimeparam(EN_Project ph, int param, long value);
int DLLEXPORT EN_getqualinfo(EN_Project ph, int* out_qualType, char* out_chemName, char* out_chemUnits,
                             int* out_traceNode);
int DLLEXPORT EN_getqualtype(EN_Project ph, int* out_qualType, int* out_traceNode);
/* The trace node is given by ID here, but EN_getqualinfo and EN_getqualtype return it as an index.
   It matters only for EN_TRACE. */
int DLLEXPORT EN_setqualtype(EN_Project ph, int qualType, const char* chemName, const char* chemUnits,
                             const char* traceNode);

/* ---------------------------------------------------------------------------
 * Nodes
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_addnode(EN_Project ph, const char* id, int nodeType, int* out_index);
/* Links joined to the node go with it. Indices stay contiguous from 1, so a deletion can shift
   those of other nodes and links. Look objects up again by ID instead of keeping old indices. */
int DLLEXPORT EN_deletenode(EN_Project ph, int index, int actionCode);
int DLLEXPORT EN_getnodeindex(EN_Project ph, const char* id, int* out_index);
int DLLEXPORT EN_getnodeid(EN_Project ph, int index, char* out_id);
int DLLEXPORT EN_setnodeid(EN_Project ph, int index, const char* newid);
int DLLEXPORT EN_getnodetype(EN_Project ph, int index, int* out_nodeType);
int DLLEXPORT EN_getnodevalue(EN_Project ph, int index, int property, double* out_value);
/* The array needs one element per node, as given by EN_NODECOUNT. It is zero-based although node
   indices are not: the value of node 1 lands in out_values[0]. */
int DLLEXPORT EN_getnodevalues(EN_Project ph, int property, double* out_values);
int DLLEXPORT EN_setnodevalue(EN_Project ph, int index, int property, double value);
int DLLEXPORT EN_setjuncdata(EN_Project ph, int index, double elev, double dmnd, const char* dmndpat);
/* Levels are heights above elev, not absolute heads: elev 100 with initlvl 5 gives a starting head
   of 105. They must satisfy minlvl <= initlvl <= maxlvl. An empty volcurve means a cylindrical
   tank of the given diameter. */
int DLLEXPORT EN_settankdata(EN_Project ph, int index, double elev, double initlvl, double minlvl,
                             double maxlvl, double diam, double minvol, const char* volcurve);
int DLLEXPORT EN_getcoord(EN_Project ph, int index, double* out_x, double* out_y);
int DLLEXPORT EN_setcoord(EN_Project ph, int index, double x, double y);

/* ---------------------------------------------------------------------------
 * Nodal demands
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_getdemandmodel(EN_Project ph, int* out_type, double* out_pmin, double* out_preq,
                                double* out_pexp);
/* Under EN_PDA a junction gets nothing at or below pmin, its full demand from preq upward, and in
   between the fraction ((p - pmin) / (preq - pmin)) ^ pexp. With pmin 0, preq 20, pexp 0.5 and a
   pressure of 5, that is 0.25 ^ 0.5, or half the demand. */
int DLLEXPORT EN_setdemandmodel(EN_Project ph, int type, double pmin, double preq, double pexp);
int DLLEXPORT EN_adddemand(EN_Project ph, int nodeIndex, double baseDemand, const char* demandPattern,
                           const char* demandName);
int DLLEXPORT EN_deletedemand(EN_Project ph, int nodeIndex, int demandIndex);
int DLLEXPORT EN_getdemandindex(EN_Project ph, int nodeIndex, const char* demandName, int* out_demandIndex);
int DLLEXPORT EN_getnumdemands(EN_Project ph, int nodeIndex, int* out_numDemands);
int DLLEXPORT EN_getbasedemand(EN_Project ph, int nodeIndex, int demandIndex, double* out_baseDemand);
int DLLEXPORT EN_setbasedemand(EN_Project ph, int nodeIndex, int demandIndex, double baseDemand);
int DLLEXPORT EN_getdemandpattern(EN_Project ph, int nodeIndex, int demandIndex, int* out_patIndex);
int DLLEXPORT EN_setdemandpattern(EN_Project ph, int nodeIndex, int demandIndex, int patIndex);
int DLLEXPORT EN_getdemandname(EN_Project ph, int nodeIndex, int demandIndex, char* out_demandName);
int DLLEXPORT EN_setdemandname(EN_Project ph, int nodeIndex, int demandIndex, const char* demandName);

/* ---------------------------------------------------------------------------
 * Links
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_addlink(EN_Project ph, const char* id, int linkType, const char* fromNode,
                         const char* toNode, int* out_index);
int DLLEXPORT EN_deletelink(EN_Project ph, int index, int actionCode);
int DLLEXPORT EN_getlinkindex(EN_Project ph, const char* id, int* out_index);
int DLLEXPORT EN_getlinkid(EN_Project ph, int index, char* out_id);
int DLLEXPORT EN_setlinkid(EN_Project ph, int index, const char* newid);
int DLLEXPORT EN_getlinktype(EN_Project ph, int index, int* out_linkType);
/* The index is passed by pointer because changing the type can give the link a new index, which is
   written back. Use the returned value in later calls. */
int DLLEXPORT EN_setlinktype(EN_Project ph, int* inout_index, int linkType, int actionCode);
int DLLEXPORT EN_getlinknodes(EN_Project ph, int index, int* out_node1, int* out_node2);
int DLLEXPORT EN_setlinknodes(EN_Project ph, int index, int node1, int node2);
int DLLEXPORT EN_getlinkvalue(EN_Project ph, int index, int property, double* out_value);
int DLLEXPORT EN_getlinkvalues(EN_Project ph, int property, double* out_values);
int DLLEXPORT EN_setlinkvalue(EN_Project ph, int index, int property, double value);
int DLLEXPORT EN_setpipedata(EN_Project ph, int index, double length, double diam, double rough,
                             double mloss);
int DLLEXPORT EN_getvertexcount(EN_Project ph, int index, int* out_count);
int DLLEXPORT EN_getvertex(EN_Project ph, int index, int vertex, double* out_x, double* out_y);
int DLLEXPORT EN_setvertex(EN_Project ph, int index, int vertex, double x, double y);
/* This replaces the link's whole set of vertices. x and y each hold count values starting at
   element 0, whereas EN_getvertex and EN_setvertex number the points from 1. */
int DLLEXPORT EN_setvertices(EN_Project ph, int index, double* x, double* y, int count);

/* ---------------------------------------------------------------------------
 * Pumps
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_getpumptype(EN_Project ph, int linkIndex, int* out_pumpType);
int DLLEXPORT EN_getheadcurveindex(EN_Project ph, int linkIndex, int* out_curveIndex);
int DLLEXPORT EN_setheadcurveindex(EN_Project ph, int linkIndex, int curveIndex);

/* ---------------------------------------------------------------------------
 * Time patterns
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_addpattern(EN_Project ph, const char* id);
int DLLEXPORT EN_deletepattern(EN_Project ph, int index);
int DLLEXPORT EN_getpatternindex(EN_Project ph, const char* id, int* out_index);
int DLLEXPORT EN_getpatternid(EN_Project ph, int index, char* out_id);
int DLLEXPORT EN_setpatternid(EN_Project ph, int index, const char* id);
int DLLEXPORT EN_getpatternlen(EN_Project ph, int index, int* out_len);
int DLLEXPORT EN_getpatternvalue(EN_Project ph, int index, int period, double* out_value);
int DLLEXPORT EN_setpatternvalue(EN_Project ph, int index, int period, double value);
int DLLEXPORT EN_getaveragepatternvalue(EN_Project ph, int index, double* out_value);
/* The new values replace the old ones and len becomes the pattern's length. A pattern repeats when
   it runs out: with 24 hourly periods, the 25th hour uses period 1 again. */
int DLLEXPORT EN_setpattern(EN_Project ph, int index, double* values, int len);
int DLLEXPORT EN_loadpatternfile(EN_Project ph, const char* filename, const char* id);

/* ---------------------------------------------------------------------------
 * Data curves
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_addcurve(EN_Project ph, const char* id);
int DLLEXPORT EN_deletecurve(EN_Project ph, int index);
int DLLEXPORT EN_getcurveindex(EN_Project ph, const char* id, int* out_index);
int DLLEXPORT EN_getcurveid(EN_Project ph, int index, char* out_id);
int DLLEXPORT EN_setcurveid(EN_Project ph, int index, const char* id);
int DLLEXPORT EN_getcurvelen(EN_Project ph, int index, int* out_len);
int DLLEXPORT EN_getcurvetype(EN_Project ph, int index, int* out_type);
int DLLEXPORT EN_setcurvetype(EN_Project ph, int index, int type);
int DLLEXPORT EN_getcurvevalue(EN_Project ph, int curveIndex, int pointIndex, double* out_x, double* out_y);
int DLLEXPORT EN_setcurvevalue(EN_Project ph, int curveIndex, int pointIndex, double x, double y);
/* No capacity is passed for the arrays, so call EN_getcurvelen first and allocate at least that
   many elements for each. */
int DLLEXPORT EN_getcurve(EN_Project ph, int index, char* out_id, int* out_nPoints, double* out_xValues,
                          double* out_yValues);
/* The x values must rise strictly from point to point, since curves are interpolated along x. A
   repeated or falling x is rejected. */
int DLLEXPORT EN_setcurve(EN_Project ph, int index, double* xValues, double* yValues, int nPoints);

/* ---------------------------------------------------------------------------
 * Simple controls
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_addcontrol(EN_Project ph, int type, int linkIndex, double setting, int nodeIndex,
                            double level, int* out_index);
int DLLEXPORT EN_deletecontrol(EN_Project ph, int index);
int DLLEXPORT EN_getcontrol(EN_Project ph, int index, int* out_type, int* out_linkIndex, double* out_setting,
                            int* out_nodeIndex, double* out_level);
int DLLEXPORT EN_setcontrol(EN_Project ph, int index, int type, int linkIndex, double setting, int nodeIndex,
                            double level);
int DLLEXPORT EN_getcontrolenabled(EN_Project ph, int index, int* out_enabled);
int DLLEXPORT EN_setcontrolenabled(EN_Project ph, int index, int enabled);

/* ---------------------------------------------------------------------------
 * Rule-based controls
 * ------------------------------------------------------------------------- */

int DLLEXPORT EN_addrule(EN_Project ph, char* rule);
int DLLEXPORT EN_deleterule(EN_Project ph, int index);
int DLLEXPORT EN_getrule(EN_Project ph, int index, int* out_nPremises, int* out_nThenActions,
                         int* out_nElseActions, double* out_priority);
int DLLEXPORT EN_getruleID(EN_Project ph, int index, char* out_id);
int DLLEXPORT EN_getpremise(EN_Project ph, int ruleIndex, int premiseIndex, int* out_logop, int* out_object,
                            int* out_objIndex, int* out_variable, int* out_relop, int* out_status,
                            double* out_value);
int DLLEXPORT EN_setpremise(EN_Project ph, int ruleIndex, int premiseIndex, int logop, int object,
                            int objIndex, int variable, int relop, int status, double value);
int DLLEXPORT EN_setpremiseindex(EN_Project ph, int ruleIndex, int premiseIndex, int objIndex);
int DLLEXPORT EN_setpremisestatus(EN_Project ph, int ruleIndex, int premiseIndex, int status);
int DLLEXPORT EN_setpremisevalue(EN_Project ph, int ruleIndex, int premiseIndex, double value);
int DLLEXPORT EN_getthenaction(EN_Project ph, int ruleIndex, int actionIndex, int* out_linkIndex,
                               int* out_status, double* out_setting);
/* status and setting are alternatives: an action either opens or closes its link through an
   EN_RuleStatus code or gives it a numeric setting. EN_MISSING marks a setting that is not used. */
int DLLEXPORT EN_setthenaction(EN_Project ph, int ruleIndex, int actionIndex, int linkIndex, int status,
                               double setting);
int DLLEXPORT EN_getelseaction(EN_Project ph, int ruleIndex, int actionIndex, int* out_linkIndex,
                               int* out_status, double* out_setting);
int DLLEXPORT EN_setelseaction(EN_Project ph, int ruleIndex, int actionIndex, int linkIndex, int status,
                               double setting);
/* When several rules that fire together demand different things of the same link, the one with the
   higher priority prevails. */
int DLLEXPORT EN_setrulepriority(EN_Project ph, int index, double priority);
int DLLEXPORT EN_getruleenabled(EN_Project ph, int index, int* out_enabled);
int DLLEXPORT EN_setruleenabled(EN_Project ph, int index, int enabled);

#if defined(__cplusplus)
}
#endif

#endif /* VELTO_EPANET_H */

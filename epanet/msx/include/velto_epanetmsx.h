/* The multi-species water-quality engine's C interface: one process-global model over the
   network of the legacy EN project (velto_epanet_legacy.h), with the published engine's
   function names, argument order, object codes and error codes. Valid C and C++. Not for
   concurrent use: callers serialise every call of one open model. */
#ifndef VELTO_EPANETMSX_H
#define VELTO_EPANETMSX_H

#ifndef DLLEXPORT
#define DLLEXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Object kinds. */
#define MSX_NODE 0
#define MSX_LINK 1
#define MSX_TANK 2
#define MSX_SPECIES 3
#define MSX_TERM 4
#define MSX_PARAMETER 5
#define MSX_CONSTANT 6
#define MSX_PATTERN 7

/* Species kinds. */
#define MSX_BULK 0
#define MSX_WALL 1

/* Source kinds. */
#define MSX_NOSOURCE -1
#define MSX_CONCEN 0
#define MSX_MASS 1
#define MSX_SETPOINT 2
#define MSX_FLOWPACED 3

/* Opens the legacy EN project on an input file (its codes; 520 while one is open). */
int DLLEXPORT MSXENopen(const char* inpFile, const char* rptFile, const char* outFile);
/* Closes the model if open, then the EN project. */
int DLLEXPORT MSXENclose(void);
/* Reads a multi-species input file: 502 without an EN project, 520 when a model is open, 503
   when the file cannot be opened, 506 for a refused line (its number and reason are appended to
   the report file), 507/508 for species without pipe/tank expressions, 522 for a COMPILER. */
int DLLEXPORT MSXopen(const char* fname);
int DLLEXPORT MSXclose(void);
/* Uses a hydraulics file saved by the toolkit (504 cannot open, 505 does not fit, is cut short or
   cannot be read). */
int DLLEXPORT MSXusehydfile(const char* fname);
/* Starts a run (531 without hydraulics); saveFlag 1 fills the mass balance at the run's end. */
int DLLEXPORT MSXinit(int saveFlag);
/* One step: the time reached and the time left (s). 530 before MSXinit; 524 when a rate or a
   concentration comes out non-finite, 513/514 when the integrator or the equilibrium fails. */
int DLLEXPORT MSXstep(double* t, double* tleft);

int DLLEXPORT MSXgetindex(int type, const char* id, int* index);
int DLLEXPORT MSXgetIDlen(int type, int index, int* len);
/* len: the characters the buffer holds besides its terminator (as MSXgetIDlen gives them); an
   identifier longer than that is refused (518), never cut short. */
int DLLEXPORT MSXgetID(int type, int index, char* id, int len);
int DLLEXPORT MSXgetcount(int type, int* count);
/* units: the species' units text as the file gives it, up to 15 characters and the end (16 bytes). */
int DLLEXPORT MSXgetspecies(int index, int* type, char* units, double* aTol, double* rTol);
int DLLEXPORT MSXgetconstant(int index, double* value);
int DLLEXPORT MSXgetparameter(int type, int index, int param, double* value);
int DLLEXPORT MSXgetsource(int node, int species, int* type, double* level, int* pat);
int DLLEXPORT MSXgetpatternlen(int pat, int* len);
int DLLEXPORT MSXgetpatternvalue(int pat, int period, double* value);
int DLLEXPORT MSXgetinitqual(int type, int index, int species, double* value);
int DLLEXPORT MSXgetqual(int type, int index, int species, double* value);
int DLLEXPORT MSXgeterror(int code, char* msg, int len);

/* The mass-balance ratio of a species (1-based) of the open model: 0 success, 1 no address, 2
   index outside 1..species count, 3 no model open. */
int DLLEXPORT veltoMsxGetMassBalanceRatio(int speciesIndex, double* ratio);

#ifdef __cplusplus
}
#endif

#endif

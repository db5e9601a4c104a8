/* The configuration of libzav-1, and its versions.
 *
 * The host sets these variables before it starts the libraries, and owns what they point to. The library
 * reads no environment variable and no configuration file. */
#ifndef ZAV_CONFIG_H
#define ZAV_CONFIG_H

#include <apr_tables.h>
#include <zav/types.h>

ZAVKL_BEGIN_API

/* ---- Places; each may be NULL ---- */

extern const char* ZavRootDir; /* the installation */
extern const char* ZavLibDirs; /* script libraries, separated by ";"; without it, the root */
extern const char* ZavModDir;  /* plug-ins; without it "modules" under the root, else the current one */
extern const char* ZavCWDPath; /* for the host's own use */

/* ---- How scripts are run ---- */

extern apr_array_header_t* ZavScriptArgv; /* of char*: the script global $* */
extern int ZavEcho;                       /* print every line that is read */
extern int ZavExitOnError;                /* an error sets ZavExitStatus and ends the session */
extern int ZavExitOnExc;                  /* so does an uncaught exception */
extern int ZavPrintLastExprResult;        /* print the results of each top-level line */
extern int ZavPrintStartBanner;
extern int ZavPrintEndBanner;
extern int ZavFPAllowSubnormal; /* subnormal doubles count as normal results */

/* What the host should exit with. The library only ever sets it to 1. */
extern int ZavExitStatus;

/* ---- Traces ---- */

extern int ZavDebugParser;      /* syntax trees and their evaluation */
extern uint32_t ZavDebugVardel; /* the deletion of variables */
extern uint32_t ZavDebugObjdel; /* the deletion of objects */
extern void* ZavDebugPtr;       /* for the host's own use */

/* ---- The MPI job ---- */

extern int ZavMpiRank;
extern int ZavMpiSize;   /* 1 unless the host says otherwise */
extern int ZavMpiThrLvl; /* the thread support that MPI granted */

/* ---- What the host lends ---- */

extern apr_pool_t* ZavMainPool;        /* the parent of the plug-ins' pools */
extern struct zavkl_log_t* ZavMainLog; /* NULL for no logging */

/* Steps of the host's start-up and shut-down that have nothing to do. */
zavkl_error_t* zav_conf_initialize(void);
zavkl_error_t* zav_conf_terminate(void);

/* The path under ZavRootDir, which need not exist, allocated in the pool. */
zavkl_error_t* zav_conf_root_relative_path(const char* relative, char** out, apr_pool_t* pool);

/* The version of the language. */
int zav_version_major(void);
int zav_version_minor(void);
const char* zav_version_string(void);

/* The version of this library. */
int zavl_version_major(void);
int zavl_version_minor(void);
int zavl_version_patch(void);
const char* zavl_version_string(void);

ZAVKL_END_API

#endif

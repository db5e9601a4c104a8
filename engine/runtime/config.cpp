// The variables through which the host configures the library and describes the machine.
#include <zav/config.h>
#include <zav/machine.h>

#include <utility>

// Defines the settings and machine data as plain globals, which start as zero or null except for
// ZavMpiSize and ZavDetectCPU, which start as 1.
const char* ZavRootDir;
const char* ZavLibDirs;
const char* ZavModDir;
const char* ZavCWDPath;

apr_array_header_t* ZavScriptArgv;
int ZavEcho;
int ZavExitOnError;
int ZavExitOnExc;
int ZavPrintLastExprResult;
int ZavPrintStartBanner;
int ZavPrintEndBanner;
int ZavFPAllowSubnormal;
int ZavExitStatus;

int ZavDebugParser;
uint32_t ZavDebugVardel;
uint32_t ZavDebugObjdel;
void* ZavDebugPtr;

int ZavMpiRank;
int ZavMpiSize = 1;
int ZavMpiThrLvl;

apr_pool_t* ZavMainPool;
zavkl_log_t* ZavMainLog;

int ZavDetectCPU = 1;
apr_time_t ZavStartTime;
char ZavOsStr[ZAV_OS_STR_SIZE];
cpu_id_t ZavCpuData;
cpu_raw_data_t ZavCpuRaw;
int ZavCpuClockSpeed;
hwloc_topology_t ZavMachTopology;
hwloc_bitmap_t ZavMachCpuset;
int ZavMachNcpu;
double ZavMachTmem;
void (*ZavDescribeMachine)(void);

// The pointer is set to null before the hook runs, so a second call, or one from inside the hook,
// does nothing.
void zav_machine_describe(void) {
    if (ZavDescribeMachine) std::exchange(ZavDescribeMachine, nullptr)();
}

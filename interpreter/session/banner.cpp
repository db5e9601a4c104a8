// The banners around a session: the build, the machine, its arithmetic and the processes of the job before
// it, and the times after it. Every process composes them, and process 0 shows them.
#include <zav/config.h>
#include <zav/machine.h>
#include <zav/session.h>
#include <zavml/scalar.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>
#include <zavxx/text.hpp>

namespace zav {
namespace {

constexpr size_t kStartRuleWidth = 53;
constexpr size_t kStopRuleWidth = 78;

std::string rule(size_t width) {
    return std::string(width, '*') + '\n';
}

std::string date(apr_time_t time) {
    char text[APR_CTIME_LEN] = "";
    apr_ctime(text, time);
    return text;
}

void describe_model(Text& text) {
    if (*ZavCpuData.vendor_str) text.appendf("on %s", ZavCpuData.vendor_str);
    if (const char* brand = zavkl_str_trim(ZavCpuData.brand_str); *brand) text.appendf(": %s", brand);
    if (*ZavCpuData.cpu_codename) text.appendf(", %s", ZavCpuData.cpu_codename);
    text.append('\n');
    text.appendf("Signature:       %X (family %X, model %X, stepping %X)\n", ZavCpuRaw.basic_cpuid[1][0],
                 ZavCpuData.family, ZavCpuData.ext_model, ZavCpuData.stepping);
}

void describe_features(Text& text) {
    constexpr int kFeaturesShown = 114;
    constexpr size_t kLongestLine = 79;
    constexpr std::string_view kHeading = "Features:        ";

    std::string line(kHeading);
    for (int feature = 0; feature < kFeaturesShown; ++feature) {
        if (!ZavCpuData.flags[feature]) continue;
        const std::string_view name = cpu_feature_str(static_cast<cpu_feature_t>(feature));
        if (line.size() + name.size() > kLongestLine) {
            text.appendf("%s\n", line.c_str());
            line.assign(kHeading.size(), ' ');
        }
        line.append(name).push_back(' ');
        line.resize(std::min(line.size(), kLongestLine));
    }
    text.appendf("%s\n", line.c_str());
}

void describe_caches(Text& text) {
    const std::pair<const char*, int> caches[] = {
        {"L1d", ZavCpuData.l1_data_cache}, {"L1i", ZavCpuData.l1_instruction_cache},
        {"L2", ZavCpuData.l2_cache},       {"L3", ZavCpuData.l3_cache},
        {"L4", ZavCpuData.l4_cache},
    };
    text.append("Caches:          ");
    const char* separator = "";
    for (const auto& [name, size] : caches) {
        if (size > 0) text.appendf("%s%s=%d KiB", std::exchange(separator, ", "), name, size);
    }
    text.append('\n');
}

unsigned count_of(hwloc_obj_type_t type) {
    const int depth =
        ZavMachTopology ? hwloc_get_type_depth(ZavMachTopology, type) : HWLOC_TYPE_DEPTH_UNKNOWN;
    return depth == HWLOC_TYPE_DEPTH_UNKNOWN ? 1 : hwloc_get_nbobjs_by_depth(ZavMachTopology, depth);
}

void describe_processor(Text& text) {
    describe_model(text);
    describe_features(text);
    text.appendf("Clock speed:     %d MHz\n", ZavCpuClockSpeed);
    describe_caches(text);
    text.appendf("Topology:        %d package(s), %d core(s), %d processing unit(s)\n",
                 count_of(HWLOC_OBJ_PACKAGE), count_of(HWLOC_OBJ_CORE), count_of(HWLOC_OBJ_PU));
    if (ZavMachCpuset) {
        char mask[80];
        hwloc_bitmap_snprintf(mask, sizeof mask, ZavMachCpuset);
        text.appendf("Allowed PU mask: %s\n", mask);
    }
}

void describe_arithmetic(Text& text) {
    constexpr std::array kRoundings = {
        "truncation; zero underflow.\n",        "not IEEE rounding; zero underflow.\n",
        "IEEE rounding; zero underflow.\n",     "truncation; IEEE underflow.\n",
        "not IEEE rounding; IEEE underflow.\n", "IEEE rounding; IEEE underflow.\n",
    };
    text.appendf("FP parameters:   Radix=%d, Mantissa=%d, Exp=%d\n", ZavmlDblIbeta, ZavmlDblIt, ZavmlDblIexp);
    text.appendf("FP accuracy:     [1.0+]: %.2e (Exp=%d), [1.0-]: %.2e (Exp=%d)\n", ZavmlDblEps,
                 ZavmlDblMachep, ZavmlDblEpsneg, ZavmlDblNegep);
    text.appendf("FP values:       Min=%.2e (MinExp=%d), Max=%.2e (MaxExp=%d)\n", ZavmlDblXmin,
                 ZavmlDblMinexp, ZavmlDblXmax, ZavmlDblMaxexp);
    text.append("FP rounding:     ");
    const auto rounding = static_cast<size_t>(ZavmlDblIrnd);
    text.append(rounding < kRoundings.size() ? kRoundings[rounding] : "unknown.\n");
}

void describe_process(Text& text, const zav_session_t& session) {
    text.append("Running in serial mode");
    char host[APRMAXHOSTLEN + 1];
    if (apr_gethostname(host, sizeof host, session.pool) == APR_SUCCESS) text.appendf(" on host %s", host);
    text.appendf(" (%d)\n", session.host->pid);
}

// Collective. Only process 0 learns about the others.
void describe_ranks(Text& text, int pid) {
    constexpr int kNameTag = 0;
    const zavmpiw_comm_t world = zavmpiw_mpi_comm_world;
    std::vector<int> pids(ZavMpiSize);
    const int gathered =
        ZAVMPIW_MPI_Gather(&pid, 1, zavmpiw_mpi_int, pids.data(), 1, zavmpiw_mpi_int, 0, world);
    text.appendf("Running in MPI mode as %d processes.\n", ZavMpiSize);
    if (gathered != zavmpiw_mpi_success) return;  // nor would the names come

    const int size = zavmpiw_mpi_max_processor_name;
    std::string name(size, '\0');
    int length = 0;
    ZAVMPIW_MPI_Get_processor_name(name.data(), &length);
    if (ZavMpiRank != 0) {
        ZAVMPIW_MPI_Send(name.data(), size, zavmpiw_mpi_char, 0, kNameTag, world);
        return;
    }
    text.appendf("Rank %4d is running on host %s (%d)\n", 0, name.c_str(), pid);
    for (int rank = 1; rank < ZavMpiSize; ++rank) {
        ZAVMPIW_MPI_Recv(name.data(), size, zavmpiw_mpi_char, rank, kNameTag, world, nullptr);
        text.appendf("     %4d                    %s (%d)\n", rank, name.c_str(), pids[rank]);
    }
}

const char* thread_level() {
    if (ZavMpiThrLvl == zavmpiw_mpi_thread_single) return "Single";
    if (ZavMpiThrLvl == zavmpiw_mpi_thread_funneled) return "Funneled";
    if (ZavMpiThrLvl == zavmpiw_mpi_thread_serialized) return "Serialized";
    if (ZavMpiThrLvl == zavmpiw_mpi_thread_multiple) return "Multiple";
    return "Unknown";
}

void describe_mpi(Text& text) {
    std::string library(zavmpiw_mpi_max_library_version_string, '\0');
    int length = 0;
    ZAVMPIW_MPI_Get_library_version(library.data(), &length);
    text.appendf("MPI library: %s\n", library.c_str());

    int version = 0;
    int subversion = 0;
    ZAVMPIW_MPI_Get_version(&version, &subversion);
    text.appendf("MPI version: %d.%d\n", version, subversion);
    text.appendf("MPI threading support level: %s\n", thread_level());
}

void describe_duration(Text& text, double seconds) {
    const auto take = [&](double unit) {
        const double whole = std::floor(seconds / unit);
        seconds -= whole * unit;
        return static_cast<int>(whole);
    };
    const int days = take(24 * 60 * 60);
    const int hours = take(60 * 60);
    const int minutes = take(60);
    text.appendf("Total time: %d days %d hours %d minutes %.2f seconds\n", days, hours, minutes, seconds);
}

}  // namespace
}  // namespace zav

using namespace zav;

void zav_ses_print_start_banner(zav_session_t* session) {
    if (ZavMpiRank == 0) zav_machine_describe();

    Text text;
    text.append(rule(kStartRuleWidth));
    text.appendf("Zav %s\n", zav_version_string());
    text.append("Parallel (MPI) x86-64/Core2 version for Linux\n");
    text.append(rule(kStartRuleWidth) + '\n');
    text.appendf("Running under:   %s\n", ZavOsStr);
    if (ZavDetectCPU) describe_processor(text);
    text.appendf("Total memory:    %.1f Mb\n", ZavMachTmem);
    describe_arithmetic(text);
    text.appendf("\nStarted on %s\n", date(ZavStartTime).c_str());
    if (ZavMpiSize == 1) describe_process(text, *session);
    if (ZavMpiSize > 1) {
        describe_ranks(text, session->host->pid);
        describe_mpi(text);
    }
    text.appendf("\nSession started on %s\n\n", date(session->start_time).c_str());
    zav_ses_write_r(session, 0, text.c_str(), text.size());
}

void zav_ses_print_stop_banner(zav_session_t* session) {
    const double wall = session->wall_stop - session->wall_start;
    const double cpu = session->cpu_stop - session->cpu_start;

    Text text;
    text.append("\n\n\n" + rule(kStopRuleWidth));
    text.appendf("Session stopped on %s\n", date(session->stop_time).c_str());
    text.appendf("Wall-clock time: %.2f seconds.\n", wall);
    text.appendf("Master process CPU time: %.2f seconds.\n", cpu);
    text.appendf("Master process CPU utilization: %.2f%%\n", std::max(cpu * 100 / wall, 0.0));
    describe_duration(text, wall);
    text.append(rule(kStopRuleWidth));
    zav_ses_write_r(session, 0, text.c_str(), text.size());
}

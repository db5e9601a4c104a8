// Decoding and grouping processors. Everything here learns about the machine through Processors alone, so
// it can describe a made-up one as well as the one it runs on.
#pragma once

#include <zavkl/cpu.h>

#include <zavxx/error.hpp>

#include "platform/os/cpuid.hpp"

namespace zav::cpu {

using os::Registers;

// The processor that the thread runs on.
class Processor {
public:
    virtual Registers cpuid(uint32_t leaf, uint32_t subleaf = 0) const = 0;

protected:
    ~Processor() = default;
};

// All of them, numbered from 0; it answers as the one that was entered last.
class Processors : public Processor {
public:
    virtual uint32_t count() const = 0;
    virtual Error enter(uint32_t index) = 0;
    virtual double measure_mhz() const = 0;

protected:
    ~Processors() = default;
};

Error decode(zavkl_cpu_intel_t& record, const Processor& processor);
Error decode(zavkl_cpu_amd_t& record, const Processor& processor);

Error intel_topology(zavkl_cpu_t& machine, Processors& processors, apr_pool_t* pool);
Error amd_topology(zavkl_cpu_t& machine, Processors& processors, apr_pool_t* pool);

// Names the vendor and, for Intel and AMD, adds the topology.
Error detect(zavkl_cpu_t& machine, Processors& processors, apr_pool_t* pool);

}  // namespace zav::cpu

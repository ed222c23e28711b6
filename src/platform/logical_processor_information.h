// GetLogicalProcessorInformation in this layer's record layout: the system's records on Windows,
// the processor-core and package records built from the sysfs CPU topology on Linux.
#pragma once

#include <cstdint>

#include "platform/affinity.h"

namespace Vorn::Platform {

enum class LogicalProcessorRelationship : int32_t {
    ProcessorCore = 0,
    NumaNode = 1,
    Cache = 2,
    ProcessorPackage = 3,
};

// One record. Callers' buffers carry no alignment promise, so records are copied in and out
// with memcpy (ReadLogicalProcessorRecord / WriteLogicalProcessorRecord).
struct SystemLogicalProcessorInformation {
    AffinityMask processorMask;
    LogicalProcessorRelationship relationship;
    uint8_t processorCoreFlags;  // 1 when the core runs more than one logical processor
};

SystemLogicalProcessorInformation ReadLogicalProcessorRecord(const void* buffer, uint32_t index);
void WriteLogicalProcessorRecord(void* buffer, uint32_t index, const SystemLogicalProcessorInformation& record);

// Fills buffer with the records of the machine. As on Windows: when buffer is null or *length
// (in bytes) is too small, returns false with *length set to the size needed; on success returns
// true with *length set to the bytes written; when the topology cannot be read, false and 0.
// The CPU directory of this machine.
inline constexpr const char* kSystemCpuDirectory = "/sys/devices/system/cpu";

using LogicalProcessorInformationFunction = bool (*)(void* buffer, uint32_t* length);
bool GetLogicalProcessorInformation(void* buffer, uint32_t* length);

// The same over a CPU directory laid out as /sys/devices/system/cpu ("online", and
// "cpuN/topology/core_cpus_list" or "thread_siblings_list", "package_cpus_list" or
// "core_siblings_list"). A core or package is listed once, with its processors that a mask can
// hold; processors that are offline or numbered past the mask are left out.
bool ReadLogicalProcessorInformation(const char* cpuDirectory, void* buffer, uint32_t* length);

// True when the directory describes the topology of its online processors.
bool HasLogicalProcessorInformation(const char* cpuDirectory);

}  // namespace Vorn::Platform

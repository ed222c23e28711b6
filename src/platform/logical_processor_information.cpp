/*
 * Turns sysfs sibling lists into core and package records. BuildRecords collects them in a table
 * on the stack, and ReadLogicalProcessorInformation copies them out only when the caller's buffer
 * holds them all. A zero length therefore means an unreadable topology and a nonzero one the size
 * needed, which is the difference HasLogicalProcessorInformation relies on.
 */
#include "platform/logical_processor_information.h"

#include <bit>
#include <cstdio>
#include <cstring>

namespace Vorn::Platform {

namespace {

// A core and a package per processor at most.
constexpr uint32_t kMaxRecords = 2 * kAffinityMaskBits;

// Only the first count records are filled; the rest stay uninitialized and must not be read.
struct RecordTable {
    SystemLogicalProcessorInformation records[kMaxRecords];
    uint32_t count = 0;
};

// Reads the first of two sibling-list files of one processor (the newer name, then the older).
bool ReadSiblings(const char* cpuDirectory, uint32_t processor, const char* name, const char* olderName,
                  AffinityMask& mask)
{
    char path[512];
    for (const char* file : {name, olderName}) {
        const int written = std::snprintf(path, sizeof path, "%s/cpu%u/topology/%s", cpuDirectory, processor, file);
        // A path that snprintf had to cut is passed over, since it would name a different file.
        if (written > 0 && static_cast<size_t>(written) < sizeof path && ReadCpuListFile(path, mask)) {
            return true;
        }
    }
    mask = 0;
    return false;
}

bool ReadOnline(const char* cpuDirectory, AffinityMask& online)
{
    char path[512];
    const int written = std::snprintf(path, sizeof path, "%s/online", cpuDirectory);
    return written > 0 && static_cast<size_t>(written) < sizeof path && ReadCpuListFile(path, online);
}

// Lists every online processor's core, then (when known) its package, the first time it is met;
// a group takes only processors not already in an earlier group of its kind, so records of one
// kind never overlap even when sysfs contradicts itself.
bool BuildRecords(const char* cpuDirectory, RecordTable& table)
{
    table.count = 0;
    AffinityMask online = 0;
    if (cpuDirectory == nullptr || !ReadOnline(cpuDirectory, online) || online == 0) {
        return false;
    }
    AffinityMask coresSeen = 0;
    AffinityMask packagesSeen = 0;
    for (uint32_t processor = 0; processor < kAffinityMaskBits; ++processor) {
        const AffinityMask bit = ProcessorBit(processor);
        if ((online & bit) == 0) {
            continue;
        }
        AffinityMask core = 0;
        // Read for every online processor, even one whose core is already listed, so a single
        // missing core list fails the whole topology instead of giving a partial one.
        if (!ReadSiblings(cpuDirectory, processor, "core_cpus_list", "thread_siblings_list", core)) {
            return false;
        }
        if ((coresSeen & bit) == 0) {
            // The processor's own bit is forced in, so a record is never empty. If processor 0
            // lists 0 and 2, members is 0b0101 and the flag is 1; if processor 1 then claims 0 and
            // 1, only 0b0010 is left and its flag is 0.
            const AffinityMask members = ((core & online) | bit) & ~coresSeen;
            coresSeen |= members;
            table.records[table.count++] =
                SystemLogicalProcessorInformation{members, LogicalProcessorRelationship::ProcessorCore,
                                                  static_cast<uint8_t>(std::popcount(members) > 1 ? 1 : 0)};
        }
        AffinityMask package = 0;
        // Unlike a core list, an unreadable package list is tolerated: no record is added here,
        // and a later processor of the same package can still add it.
        if ((packagesSeen & bit) == 0 &&
            ReadSiblings(cpuDirectory, processor, "package_cpus_list", "core_siblings_list", package)) {
            const AffinityMask members = ((package & online) | bit) & ~packagesSeen;
            packagesSeen |= members;
            table.records[table.count++] =
                SystemLogicalProcessorInformation{members, LogicalProcessorRelationship::ProcessorPackage, 0};
        }
    }
    return true;
}

}  // namespace

SystemLogicalProcessorInformation ReadLogicalProcessorRecord(const void* buffer, uint32_t index)
{
    SystemLogicalProcessorInformation record{};
    // The index is widened to size_t before multiplying, so the byte offset is not computed in 32
    // bits.
    std::memcpy(&record, static_cast<const unsigned char*>(buffer) + size_t{index} * sizeof record, sizeof record);
    return record;
}

void WriteLogicalProcessorRecord(void* buffer, uint32_t index, const SystemLogicalProcessorInformation& record)
{
    std::memcpy(static_cast<unsigned char*>(buffer) + size_t{index} * sizeof record, &record, sizeof record);
}

bool ReadLogicalProcessorInformation(const char* cpuDirectory, void* buffer, uint32_t* length)
{
    if (length == nullptr) {
        return false;
    }
    RecordTable table;
    if (!BuildRecords(cpuDirectory, table)) {
        *length = 0;
        return false;
    }
    const uint32_t needed = table.count * static_cast<uint32_t>(sizeof(SystemLogicalProcessorInformation));
    // Nothing is written to a short buffer; the caller can allocate the returned length and call
    // again.
    if (buffer == nullptr || *length < needed) {
        *length = needed;
        return false;
    }
    for (uint32_t index = 0; index < table.count; ++index) {
        WriteLogicalProcessorRecord(buffer, index, table.records[index]);
    }
    *length = needed;
    return true;
}

// With a null buffer the call returns false either way, so the length is the answer.
bool HasLogicalProcessorInformation(const char* cpuDirectory)
{
    uint32_t length = 0;
    ReadLogicalProcessorInformation(cpuDirectory, nullptr, &length);
    return length != 0;
}

}  // namespace Vorn::Platform

#include "platform/logical_processor_information.h"

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

namespace {

using SystemFunction = BOOL(WINAPI*)(SYSTEM_LOGICAL_PROCESSOR_INFORMATION*, DWORD*);

SystemFunction SystemGetLogicalProcessorInformation()
{
    static const auto function =
        LookUpFunction<SystemFunction>(::GetModuleHandleA("kernel32"), "GetLogicalProcessorInformation");
    return function;
}

// The system's records in a buffer of the process heap: this runs before the plugin's
// allocator is set up.
class SystemRecords {
public:
    SystemRecords() = default;
    ~SystemRecords()
    {
        if (records_ != nullptr) {
            ::HeapFree(::GetProcessHeap(), 0, records_);
        }
    }
    SystemRecords(const SystemRecords&) = delete;
    SystemRecords& operator=(const SystemRecords&) = delete;

    bool Read(SystemFunction function)
    {
        DWORD bytes = 0;
        if (function(nullptr, &bytes) || ::GetLastError() != ERROR_INSUFFICIENT_BUFFER || bytes == 0) {
            return false;
        }
        records_ = static_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION*>(::HeapAlloc(::GetProcessHeap(), 0, bytes));
        if (records_ == nullptr || !function(records_, &bytes)) {
            return false;
        }
        count_ = bytes / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION);
        return true;
    }

    uint32_t Count() const { return count_; }
    const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& operator[](uint32_t index) const { return records_[index]; }

private:
    SYSTEM_LOGICAL_PROCESSOR_INFORMATION* records_ = nullptr;
    uint32_t count_ = 0;
};

}  // namespace

bool GetLogicalProcessorInformation(void* buffer, uint32_t* length)
{
    if (length == nullptr) {
        return false;
    }
    const SystemFunction function = SystemGetLogicalProcessorInformation();
    SystemRecords records;
    if (function == nullptr || !records.Read(function)) {
        *length = 0;
        return false;
    }
    const uint32_t needed = records.Count() * static_cast<uint32_t>(sizeof(SystemLogicalProcessorInformation));
    if (buffer == nullptr || *length < needed) {
        *length = needed;
        return false;
    }
    for (uint32_t index = 0; index < records.Count(); ++index) {
        const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& record = records[index];
        const bool core = record.Relationship == RelationProcessorCore;
        WriteLogicalProcessorRecord(
            buffer, index,
            SystemLogicalProcessorInformation{record.ProcessorMask,
                                              static_cast<LogicalProcessorRelationship>(record.Relationship),
                                              static_cast<uint8_t>(core ? record.ProcessorCore.Flags : 0)});
    }
    *length = needed;
    return true;
}

}  // namespace Vorn::Platform

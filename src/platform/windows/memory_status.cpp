#include "platform/memory_status.h"

#include "platform/windows/windows_api.h"
// psapi.h needs <windows.h> first. It names the kernel32 function K32GetProcessMemoryInfo through a
// macro of this layer's name.
#include <psapi.h>
#undef GetProcessMemoryInfo

namespace Vorn::Platform {

bool GlobalMemoryStatusEx(GlobalMemoryStatus* status)
{
    if (status == nullptr) {
        return false;
    }
    *status = GlobalMemoryStatus{};
    MEMORYSTATUSEX system{};
    system.dwLength = sizeof system;
    if (!::GlobalMemoryStatusEx(&system)) {
        return false;
    }
    *status = GlobalMemoryStatus{system.dwMemoryLoad,     system.ullTotalPhys,           system.ullAvailPhys,
                                 system.ullTotalPageFile, system.ullAvailPageFile,       system.ullTotalVirtual,
                                 system.ullAvailVirtual,  system.ullAvailExtendedVirtual};
    return true;
}

bool GetProcessMemoryInfo(ProcessMemoryCounters* counters)
{
    if (counters == nullptr) {
        return false;
    }
    *counters = ProcessMemoryCounters{};
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ::GetCurrentProcessId());
    if (process == nullptr) {
        return false;
    }
    PROCESS_MEMORY_COUNTERS_EX figures{};
    figures.cb = sizeof figures;
    const bool read =
        ::K32GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&figures), sizeof figures) != 0;
    ::CloseHandle(process);
    if (!read) {
        return false;
    }
    *counters = ProcessMemoryCounters{figures.PageFaultCount,         figures.PeakWorkingSetSize,
                                      figures.WorkingSetSize,         figures.QuotaPeakPagedPoolUsage,
                                      figures.QuotaPagedPoolUsage,    figures.QuotaPeakNonPagedPoolUsage,
                                      figures.QuotaNonPagedPoolUsage, figures.PagefileUsage,
                                      figures.PeakPagefileUsage,      figures.PrivateUsage};
    return true;
}

}  // namespace Vorn::Platform

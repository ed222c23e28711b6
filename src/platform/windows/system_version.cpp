#include "platform/system_version.h"

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

bool IsSystemVersionAtLeast(uint32_t major, uint32_t minor, uint16_t servicePackMajor, uint16_t servicePackMinor)
{
    using VerifyVersionInfoFunction = BOOL(WINAPI*)(OSVERSIONINFOEXA*, DWORD, DWORDLONG);
    using VerSetConditionMaskFunction = ULONGLONG(WINAPI*)(ULONGLONG, DWORD, BYTE);
    const HMODULE kernel32 = ::GetModuleHandleA("kernel32");
    const auto verify = LookUpFunction<VerifyVersionInfoFunction>(kernel32, "VerifyVersionInfoA");
    const auto condition = LookUpFunction<VerSetConditionMaskFunction>(kernel32, "VerSetConditionMask");
    if (verify == nullptr || condition == nullptr) {
        return false;
    }
    OSVERSIONINFOEXA wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = major;
    wanted.dwMinorVersion = minor;
    wanted.wServicePackMajor = servicePackMajor;
    wanted.wServicePackMinor = servicePackMinor;
    ULONGLONG mask = 0;
    constexpr DWORD kParts[] = {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_SERVICEPACKMINOR};
    for (const DWORD part : kParts) {
        mask = condition(mask, part, VER_GREATER_EQUAL);
    }
    return verify(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR | VER_SERVICEPACKMINOR, mask) !=
           0;
}

}  // namespace Vorn::Platform

/*
 * Keeps a Windows CRITICAL_SECTION inside the object's raw storage_, from constructor to
 * destructor. The owning thread may lock again, but must unlock once for each lock.
 */
#include "platform/critical_section.h"

#include "platform/windows/windows_api.h"

namespace Vorn::Platform {

namespace {

// Stops the build if the structure outgrows the size or alignment that Section's cast relies on.
static_assert(sizeof(CRITICAL_SECTION) <= 40 && alignof(CRITICAL_SECTION) <= 8);

CRITICAL_SECTION* Section(unsigned char* storage) noexcept
{
    return reinterpret_cast<CRITICAL_SECTION*>(storage);
}

}  // namespace

CriticalSection::CriticalSection() noexcept
{
    ::InitializeCriticalSection(Section(storage_));
}

CriticalSection::~CriticalSection()
{
    ::DeleteCriticalSection(Section(storage_));
}

void CriticalSection::lock() noexcept
{
    ::EnterCriticalSection(Section(storage_));
}

bool CriticalSection::try_lock() noexcept
{
    return ::TryEnterCriticalSection(Section(storage_)) != 0;
}

void CriticalSection::unlock() noexcept
{
    ::LeaveCriticalSection(Section(storage_));
}

}  // namespace Vorn::Platform

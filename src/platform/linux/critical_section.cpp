/*
 * Builds a std::recursive_mutex in the object's raw bytes and destroys it explicitly, since the
 * compiler sees only a byte array there.
 */
#include "platform/critical_section.h"

#include <mutex>
#include <new>

namespace Vorn::Platform {

namespace {

// Repeats the size and alignment of storage_, so change them together with the header.
static_assert(sizeof(std::recursive_mutex) <= 40 && alignof(std::recursive_mutex) <= 8);

std::recursive_mutex& Mutex(unsigned char* storage) noexcept
{
    return *std::launder(reinterpret_cast<std::recursive_mutex*>(storage));
}

}  // namespace

CriticalSection::CriticalSection() noexcept
{
    new (storage_) std::recursive_mutex;
}

CriticalSection::~CriticalSection()
{
    Mutex(storage_).~recursive_mutex();
}

void CriticalSection::lock() noexcept
{
    Mutex(storage_).lock();
}

bool CriticalSection::try_lock() noexcept
{
    return Mutex(storage_).try_lock();
}

void CriticalSection::unlock() noexcept
{
    Mutex(storage_).unlock();
}

}  // namespace Vorn::Platform

// A critical section: a lock the thread that holds it may take again (Windows' CRITICAL_SECTION
// on Windows, a recursive mutex on Linux). It meets BasicLockable and Lockable, so std::lock_guard
// and std::unique_lock take it.
#pragma once

#include <cstddef>

namespace Vorn::Platform {

class CriticalSection {
public:
    CriticalSection() noexcept;
    ~CriticalSection();
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void lock() noexcept;
    bool try_lock() noexcept;
    void unlock() noexcept;

private:
    // Room for the system's record on either target (24 bytes on 32-bit Windows, 40 for a 64-bit
    // recursive mutex); each implementation checks that its record fits.
    static constexpr size_t kStorageSize = 40;
    alignas(8) unsigned char storage_[kStorageSize];
};

}  // namespace Vorn::Platform

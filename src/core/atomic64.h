// Atomic operations on plain 64-bit words, used for the memory counters so that they stay
// constant-initialised aggregates usable before any static constructor has run. The counters
// publish no other data, so each operation is atomic on its own word with no ordering (relaxed):
// every allocation pays for these, and an ordered store costs a full fence.
#pragma once

#include <cstdint>

namespace Vorn {

inline uint64_t AtomicLoad64(const uint64_t* word)
{
    return __atomic_load_n(word, __ATOMIC_RELAXED);
}

// Stores value and returns it.
inline uint64_t AtomicExchange64(uint64_t* word, uint64_t value)
{
    __atomic_store_n(word, value, __ATOMIC_RELAXED);
    return value;
}

// Both return the new value.
inline uint64_t AtomicAdd64(uint64_t* word, uint64_t amount)
{
    return __atomic_add_fetch(word, amount, __ATOMIC_RELAXED);
}
inline uint64_t AtomicIncrement64(uint64_t* word)
{
    return AtomicAdd64(word, 1);
}

}  // namespace Vorn

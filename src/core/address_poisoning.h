// Tells AddressSanitizer which bytes of pool memory are not handed out, so that a read or write
// past a pool block is reported as one past a heap block would be. Without the sanitizer, and on
// targets without its header, both macros expand to nothing.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define VORN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(VORN_ADDRESS_SANITIZER)
#define VORN_ADDRESS_SANITIZER 0
#endif

#if VORN_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

// The sanitizer tracks memory in 8-byte granules, each addressable from its start up to some
// byte. So poisoning leaves addressable the bytes of a region that share a granule with
// addressable bytes after it, and unpoisoning makes addressable the bytes before a region in its
// first granule; the bytes after its end in its last granule stay as they were.
// Macros rather than empty functions, so that without the sanitizer not even the optimizer's view
// of the code changes.
#if VORN_ADDRESS_SANITIZER
#define VORN_POISON_MEMORY(start, size) __asan_poison_memory_region((start), (size))
#define VORN_UNPOISON_MEMORY(start, size) __asan_unpoison_memory_region((start), (size))
#else
#define VORN_POISON_MEMORY(start, size) ((void)0)
#define VORN_UNPOISON_MEMORY(start, size) ((void)0)
#endif

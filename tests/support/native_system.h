// What tests ask of the operating system itself, beside the platform layer under test: the
// target's own thread ids, time zones, environment and scheduler affinities.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <vector>

namespace Vorn::Testing {

// The system's id of the calling thread.
uint32_t NativeThreadId();

// Makes name the process's local zone for the C library and the platform layer. False when the
// target cannot switch a running process's zone (a Windows process takes the system's zone when
// it starts; Wine takes it from TZ then).
bool UseTimeZone(const char* name);
std::tm NativeLocalTime(std::time_t time);

// A new temporary file open for update, removed when closed; null when none can be made. (The
// Windows runtime's tmpfile names its files in the root of the drive and fails for programs
// started side by side.)
std::FILE* TemporaryFile();

void SetEnvironment(const char* name, const char* value);
void UnsetEnvironment(const char* name);

// A library of the system that is not a plugin: it exports no load function.
const char* ForeignLibraryName();

// Affinities as the scheduler holds them, wider than any platform mask, for before/after
// comparisons.
using NativeAffinity = std::vector<uint64_t>;
NativeAffinity ProcessAffinity();
NativeAffinity ThreadAffinity();
// Pins the calling thread to the first processor it may run on; false when that fails.
bool PinThreadToFirstProcessor();

}  // namespace Vorn::Testing

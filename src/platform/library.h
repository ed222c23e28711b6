// LoadLibrary and GetProcAddress for the system functions this layer knows: the system's loader
// on Windows, which hands out this layer's function for each one the library has; on Linux a
// name lookup in a fixed table, nothing loaded from disk.
#pragma once

namespace Vorn::Platform {

struct Library;
using ProcAddress = void (*)();

// The library of that name ("kernel32", "Advapi32.dll": case does not matter and ".dll" may be
// left out), or null when this layer does not stand in for it.
const Library* LoadLibrary(const char* name);

// The function of that name (case matters), or null when the library does not offer it here.
// "GetLogicalProcessorInformation" is offered only on machines whose sysfs lists the topology.
ProcAddress GetProcAddress(const Library* library, const char* name);

}  // namespace Vorn::Platform

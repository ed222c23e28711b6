// The NativeValue records exchanged with the host: kind names, setters, errors and the release of
// the values the plugin builds. Every buffer of an owned value comes from MemAlloc or MemStrdup.
#pragma once

#include <cstddef>
#include <cstdint>

// The host records are plain C data shared by every layer; this is the one header of plugin/ that
// binding code may include.
#include "records/host_records.h"

namespace Vorn {

// The error a status carries when not even its error text could be copied.
inline constexpr char kNativeOutOfMemory[] = "Out of memory";

// "" (kind 0), "bool", "signed", "unsigned", "float", "string" (5, 6), "blob" (7, 8),
// "collection", "structure"; "" for any other kind.
const char* GetNativeKindName(uint32_t kind) noexcept;

// Releases an owned value recursively (texts, blobs, arrays, owned field names) and zeroes its
// bytes. Borrowed kinds 5 and 7 free nothing. Only for values the plugin built: a value the host
// hands over stays the host's. A null pointer does nothing.
void FreeNativeValue(NativeValue* value) noexcept;

// Releases the status's value and its owned error text, and zeroes it.
void FreeNativeStatus(NativeStatus* status) noexcept;

// Releases the status's value and earlier owned error, then stores an owned copy of `text`
// (null reads as "") as its error. When the copy cannot be made the error is the constant
// kNativeOutOfMemory, not owned, so a failure never reads as success.
void SetNativeError(NativeStatus* status, const char* text) noexcept;

// The setters: each releases the old contents first (FreeNativeValue). Those that copy return
// false when the copy cannot be allocated, leaving kind 0.
namespace NativeValues {

void SetBool(NativeValue* value, uint8_t flag) noexcept;  // kind 1, stored as 0 or 1
void SetInt64(NativeValue* value, int64_t number) noexcept;
void SetUint64(NativeValue* value, uint64_t number) noexcept;
void SetDouble(NativeValue* value, double number) noexcept;
// Kind 6: a MemStrdup copy of the text (null reads as ""), length = strlen.
bool SetOwnedString(NativeValue* value, const char* text) noexcept;
// Kind 6: a copy of `size` bytes and a NUL; length = size.
bool SetOwnedString(NativeValue* value, const char* text, size_t size) noexcept;
// Kind 8: a MemAlloc copy of `size` bytes; null bytes with a non-zero size copy nothing (false).
bool SetOwnedBlob(NativeValue* value, const void* bytes, size_t size) noexcept;
// Kinds 9 and 10: take over an array from MemAlloc whose entries are owned values.
void SetCollection(NativeValue* value, NativeValue* elements, uint32_t count) noexcept;
void SetStructure(NativeValue* value, NativeField* fields, uint32_t count) noexcept;

}  // namespace NativeValues

}  // namespace Vorn

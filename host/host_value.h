// A NativeValue whose buffers all belong to the simulated host: deep copies of what a plugin
// hands over (it frees its own right after the call) and values the host builds to hand out.
// The buffers live in the value's HostBuffers; a container built of values takes theirs over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/host_buffers.h"
#include "records/host_records.h"

namespace TavHost {

class HostValue {
public:
    using Member = std::pair<std::string, HostValue>;

    HostValue();
    ~HostValue();
    HostValue(HostValue&& other) noexcept;
    HostValue& operator=(HostValue&& other) noexcept;
    // Copies are deep.
    HostValue(const HostValue& other);
    HostValue& operator=(const HostValue& other);

    static HostValue Bool(bool value);
    static HostValue Signed(int64_t value);
    static HostValue Unsigned(uint64_t value);
    static HostValue Float(double value);
    static HostValue String(std::string_view text);
    static HostValue Blob(const void* bytes, size_t size);
    static HostValue Collection(std::vector<HostValue> items);
    // Members keep the given order.
    static HostValue Structure(std::vector<Member> members);

    // Deep-copies a value someone else owns. The copy keeps every kind and flag as it was but
    // owns all its buffers. A malformed value (unknown kind, null buffer with a count, nesting
    // deeper than kMaxDepth) leaves out empty and returns false with a message.
    static bool CopyOf(const Vorn::NativeValue& source, HostValue* out, std::string* error);
    static constexpr int kMaxDepth = 128;

    HostValue Clone() const;

    // The value as it crosses the boundary; its buffers stay valid while this object lives,
    // moves included.
    const Vorn::NativeValue& Native() const { return native_; }
    uint32_t Kind() const { return native_.kind.Get(); }

private:
    // Gives up the value, its buffers going to `buffers`; this becomes empty.
    Vorn::NativeValue MoveInto(HostBuffers& buffers);

    Vorn::NativeValue native_;
    HostBuffers buffers_;
};

// Readers for values of either side. Texts are read by their length word.
std::optional<std::string_view> NativeText(const Vorn::NativeValue& value);
std::optional<uint64_t> NativeUnsigned(const Vorn::NativeValue& value);
std::optional<int64_t> NativeSigned(const Vorn::NativeValue& value);
std::optional<bool> NativeBool(const Vorn::NativeValue& value);
// The last field of that name in a structure, or null.
const Vorn::NativeValue* NativeMember(const Vorn::NativeValue& value, std::string_view name);
// Compact JSON: empty as null, blobs as arrays of byte values, structures in field order.
std::string NativeToJson(const Vorn::NativeValue& value);
// The same with every element and member on a line of its own, indented by four spaces a level.
std::string NativeToIndentedJson(const Vorn::NativeValue& value);
// The kind's name as the host prints it.
const char* NativeKindName(uint32_t kind);

}  // namespace TavHost

// The JSON reader's handler: hands the reader's events to a PropertyBuilder, so the value is
// built straight from them with no document in between.
#pragma once

#include <rapidjson/rapidjson.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binding/binding_key.h"
#include "binding/property_builder.h"
#include "serialization/nesting_limit.h"

namespace Vorn {

// Integers become signed when negative and unsigned otherwise, as the reader reports them; texts
// and keys end at their first NUL; of a repeated key the later value replaces the earlier one. A
// handler call returns false (and the reader stops) when a container would nest deeper than
// kMaxNestingDepth or when the value cannot grow (out of memory, too many elements): nothing
// throws out of it. The root is complete once the reader succeeds; after a failure it may hold
// nothing or a part.
class JsonValueBuilder {
public:
    // `root` must be empty.
    explicit JsonValueBuilder(BindingProperty& root) noexcept : builder_(root) {}
    JsonValueBuilder(const JsonValueBuilder&) = delete;
    JsonValueBuilder& operator=(const JsonValueBuilder&) = delete;

    bool Null() noexcept
    {
        return Run([&] { builder_.Null(); });
    }
    bool Bool(bool value) noexcept
    {
        return Run([&] { builder_.Bool(value); });
    }
    bool Int(int value) noexcept { return Int64(value); }
    bool Uint(unsigned value) noexcept { return Uint64(value); }
    bool Int64(int64_t value) noexcept
    {
        return Run([&] { builder_.Signed(value); });
    }
    bool Uint64(uint64_t value) noexcept
    {
        return Run([&] { builder_.Unsigned(value); });
    }
    bool Double(double value) noexcept
    {
        return Run([&] { builder_.Double(value); });
    }

    // Only sent under a reader flag this builder is never used with.
    bool RawNumber(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/) noexcept { return false; }

    bool String(const char* text, rapidjson::SizeType length, bool /*copy*/) noexcept
    {
        return Run([&] { builder_.String(BindingKey(std::string_view(text, length))); });
    }

    bool StartObject() noexcept
    {
        return GetDepth() < kMaxNestingDepth && Run([&] { builder_.StartStructure(); });
    }
    bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) noexcept
    {
        return Run([&] { builder_.Key(std::string_view(text, length)); });
    }
    bool EndObject(rapidjson::SizeType /*memberCount*/) noexcept
    {
        return Run([&] { builder_.EndStructure(); });
    }
    bool StartArray() noexcept
    {
        return GetDepth() < kMaxNestingDepth && Run([&] { builder_.StartCollection(); });
    }
    bool EndArray(rapidjson::SizeType /*elementCount*/) noexcept
    {
        return Run([&] { builder_.EndCollection(); });
    }

    // The containers open now.
    size_t GetDepth() const noexcept { return builder_.GetDepth(); }

private:
    template <typename Event>
    static bool Run(Event&& event) noexcept
    {
        try {
            event();
            return true;
        } catch (...) {
            return false;
        }
    }

    PropertyBuilder builder_;
};

}  // namespace Vorn

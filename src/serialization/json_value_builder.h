// The JSON reader's handler: builds a BindingProperty straight from the reader's events, with no
// document in between.
#pragma once

#include <rapidjson/rapidjson.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binding/binding_key.h"
#include "binding/binding_property.h"
#include "serialization/nesting_limit.h"

namespace Vorn {

// Integers become signed when negative and unsigned otherwise, as the reader reports them; texts
// and keys end at their first NUL; a repeated key selects its member again and the later value
// replaces the earlier one. A handler call returns false (and the reader stops) when a container
// would nest deeper than kMaxNestingDepth or when the value cannot grow (out of memory, too many
// elements): nothing throws out of it.
class JsonValueBuilder {
public:
    explicit JsonValueBuilder(BindingProperty& root) noexcept : root_(root), current_(&root) {}
    JsonValueBuilder(const JsonValueBuilder&) = delete;
    JsonValueBuilder& operator=(const JsonValueBuilder&) = delete;

    bool Null() noexcept
    {
        try {
            Target().Reset();
            return true;
        } catch (...) {
            return false;
        }
    }

    bool Bool(bool value) noexcept
    {
        try {
            Target().SetBool(value);
            return true;
        } catch (...) {
            return false;
        }
    }

    bool Int(int value) noexcept { return Int64(value); }
    bool Uint(unsigned value) noexcept { return Uint64(value); }

    bool Int64(int64_t value) noexcept
    {
        try {
            Target().SetSigned(value);
            return true;
        } catch (...) {
            return false;
        }
    }

    bool Uint64(uint64_t value) noexcept
    {
        try {
            Target().SetUnsigned(value);
            return true;
        } catch (...) {
            return false;
        }
    }

    bool Double(double value) noexcept
    {
        try {
            Target().SetDouble(value);
            return true;
        } catch (...) {
            return false;
        }
    }

    // Only sent under a reader flag this builder is never used with.
    bool RawNumber(const char* /*text*/, rapidjson::SizeType /*length*/, bool /*copy*/) noexcept { return false; }

    bool String(const char* text, rapidjson::SizeType length, bool /*copy*/) noexcept
    {
        try {
            Target().SetString(BindingKey(std::string_view(text, length)));
            return true;
        } catch (...) {
            return false;
        }
    }

    bool StartObject() noexcept { return Open(false); }

    bool Key(const char* text, rapidjson::SizeType length, bool /*copy*/) noexcept
    {
        try {
            current_ = &(*stack_[depth_ - 1])[BindingKey(std::string_view(text, length))];
            return true;
        } catch (...) {
            return false;
        }
    }

    bool EndObject(rapidjson::SizeType /*memberCount*/) noexcept { return Close(); }
    bool StartArray() noexcept { return Open(true); }
    bool EndArray(rapidjson::SizeType /*elementCount*/) noexcept { return Close(); }

    BindingProperty& GetRoot() noexcept { return root_; }
    // The containers open now.
    size_t GetDepth() const noexcept { return depth_; }

private:
    // Where the next value goes: a new last element inside a collection, else the member the last
    // key selected (or the root).
    BindingProperty& Target()
    {
        if (depth_ != 0 && stack_[depth_ - 1]->GetKind() == BindingPropertyKind::Collection) {
            return stack_[depth_ - 1]->Append();
        }
        return *current_;
    }

    bool Open(bool collection) noexcept
    {
        if (depth_ == kMaxNestingDepth) {
            return false;
        }
        try {
            BindingProperty& target = Target();
            target.Reset();  // a repeated key's earlier container is replaced, not merged
            if (collection) {
                target.SetCollection();
            } else {
                target.SetStructure();
            }
            // Stays in place while it is open: its parent gets no new child until it closes.
            stack_[depth_++] = &target;
            return true;
        } catch (...) {
            return false;
        }
    }

    bool Close() noexcept
    {
        --depth_;
        return true;
    }

    BindingProperty& root_;
    BindingProperty* current_;
    size_t depth_ = 0;
    BindingProperty* stack_[kMaxNestingDepth];
};

}  // namespace Vorn

// An answer's value written in the host's form while the answer is at hand, in one block that the
// reply then takes over, so no dynamic value is built on the way; freed with its holder when no
// reply took it.
#pragma once

#include <cstring>
#include <utility>

#include "binding/binding_result.h"
#include "binding/native_block.h"
#include "binding/native_member_writing.h"
#include "binding/native_value_conversion.h"

namespace Vorn {

class ReplyValue {
public:
    ReplyValue() noexcept { std::memset(static_cast<void*>(&value_), 0, sizeof(value_)); }
    ReplyValue(ReplyValue&& other) noexcept : value_(other.value_), state_(std::exchange(other.state_, State::Unset))
    {
        std::memset(static_cast<void*>(&other.value_), 0, sizeof(other.value_));
    }
    ReplyValue& operator=(ReplyValue&& other) noexcept
    {
        if (this != &other) {
            Reset();
            std::swap(value_, other.value_);
            std::swap(state_, other.state_);
        }
        return *this;
    }
    ReplyValue(const ReplyValue&) = delete;
    ReplyValue& operator=(const ReplyValue&) = delete;
    ~ReplyValue() { FreeNativeBlock(&value_); }

    // Whether an answer was written here, or tried to be and its block could not be had.
    bool IsSet() const noexcept { return state_ != State::Unset; }

    // Writes `value` with the record of its type (a vector's element record); a conversion failure
    // goes to `status` and leaves this unset.
    template <typename T>
    void Write(BindingResult& status, const T& value, const BindingTypeRecord* record,
               const BindingTypeRegistry* registry)
    {
        Reset();
        const size_t size = NativeMemberWriting<T>::Size(status, value, record, registry);
        if (!status.IsOk()) {
            return;
        }
        const bool written = FillNativeBlock(&value_, size, [&](NativeValue* out, NativeBlock& block) {
            return NativeMemberWriting<T>::Write(out, value, record, registry, block);
        });
        state_ = written ? State::Written : State::Failed;
    }

    // Moves the value into `out`, whose old contents are dropped unreleased, and becomes unset;
    // false (with `out` kind 0) when the value could not be written.
    bool HandOver(NativeValue* out) noexcept
    {
        const bool written = state_ == State::Written;
        std::memcpy(static_cast<void*>(out), &value_, sizeof(value_));
        std::memset(static_cast<void*>(&value_), 0, sizeof(value_));
        state_ = State::Unset;
        return written;
    }

    void Reset() noexcept
    {
        FreeNativeBlock(&value_);
        state_ = State::Unset;
    }

private:
    enum class State { Unset, Written, Failed };

    NativeValue value_;
    State state_ = State::Unset;
};

}  // namespace Vorn

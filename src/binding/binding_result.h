// The result of every conversion and parser: a value and an ok flag. A failed result holds its
// message in the string member "error" of its value.
#pragma once

#include <string>
#include <string_view>

#include "binding/binding_property.h"

namespace Vorn {

class BindingResult {
public:
    // An empty value, ok.
    BindingResult() noexcept = default;
    // A deep copy of the value, ok.
    explicit BindingResult(const BindingProperty& value) : value_(value) {}
    // The value taken over as BindingProperty's move does, ok.
    explicit BindingResult(BindingProperty&& value) noexcept : value_(std::move(value)) {}

    BindingResult(const BindingResult& other) = default;
    BindingResult(BindingResult&& other) noexcept = default;
    BindingResult& operator=(const BindingResult& other);
    BindingResult& operator=(BindingResult&& other);
    ~BindingResult() = default;

    bool IsOk() const noexcept { return ok_; }
    BindingProperty& GetValue() noexcept { return value_; }
    const BindingProperty& GetValue() const noexcept { return value_; }

    // Fails the result: the value becomes a structure whose only member "error" is the message
    // (which may be this result's own error text).
    void SetError(std::string_view message);
    void SetError(const char* message) { SetError(std::string_view(message != nullptr ? message : "")); }
    void SetError(const std::string& message) { SetError(std::string_view(message)); }

    // SharedEmptyString when ok; otherwise the text of the member "error" when it is a string,
    // else SharedEmptyString.
    const std::string& GetError() const noexcept;

    // Back to an empty value, ok.
    void Clear() noexcept;

private:
    BindingProperty value_;
    bool ok_ = true;
};

}  // namespace Vorn

/*
 * Handles assignment, failure and clearing for a value paired with an ok flag. The error text has
 * no field of its own: SetError replaces the value with a structure that holds it, and GetError
 * reads it back from there.
 */
#include "binding/binding_result.h"

#include "binding/property_arena.h"

namespace Vorn {

BindingResult& BindingResult::operator=(const BindingResult& other)
{
    if (this != &other) {
        value_ = other.value_;
        ok_ = other.ok_;
    }
    return *this;
}

BindingResult& BindingResult::operator=(BindingResult&& other)
{
    if (this != &other) {
        value_ = std::move(other.value_);
        ok_ = other.ok_;
    }
    return *this;
}

void BindingResult::SetError(std::string_view message)
{
    // The message is interned before the reset: it may be this result's own error text.
    PropertyArena& arena = value_.GetArena();
    InternedKey* const text = arena.Intern(BindingKey(message));
    try {
        value_.Reset();
        value_.MakeStructure();
        value_["error"].AdoptString(text);
    } catch (...) {
        // The reference taken by Intern is given back when a step throws. The ok flag is then
        // unchanged, though the old value may already be gone.
        arena.Release(text);
        throw;
    }
    ok_ = false;
}

const std::string& BindingResult::GetError() const noexcept
{
    // Checked first, because a successful value may have a member "error" of its own that is plain
    // data.
    if (ok_) {
        return SharedEmptyString;
    }
    const std::string* const text = value_.Find("error").GetString();
    return text != nullptr ? *text : SharedEmptyString;
}

void BindingResult::Clear() noexcept
{
    value_.Reset();
    ok_ = true;
}

}  // namespace Vorn

// MaybeType<E, T>: either a failure E or a value T, with a flag saying which; the result of waits,
// server invocations and host requests (used as MaybeType<Failure, T>).
#pragma once

#include <new>
#include <type_traits>
#include <utility>

#include "binding/failure.h"

namespace Vorn {

// Reached only when code asks a MaybeType for the member it does not hold.
[[noreturn]] void MaybeTypeAccessFault(const char* what) noexcept;

// Exactly one union member is alive between calls, and isFailure_ names it. Every change of state
// must end one member, start the other and update the flag, or the destructor would destroy the
// wrong type.
template <typename E, typename T>
class MaybeType {
    // With equal types the constructors from E&& and T&& would have the same signature.
    static_assert(!std::is_same_v<E, T>, "a MaybeType needs distinct failure and value types");
    // A failure is moved into the union after the old member has been destroyed; a throw there
    // would leave no live member.
    static_assert(std::is_nothrow_move_constructible_v<E>, "the failure type must move without throwing");
    static_assert(std::is_nothrow_destructible_v<E> && std::is_nothrow_destructible_v<T>);

public:
    // Holds an empty failure, as InitWithEmptyFailure does.
    MaybeType() noexcept(std::is_nothrow_default_constructible_v<E>) : failure_(), isFailure_(true) {}
    // Not explicit, so a function can return a failure or a value directly.
    MaybeType(E&& failure) noexcept : failure_(std::move(failure)), isFailure_(true) {}
    MaybeType(T&& value) noexcept(std::is_nothrow_move_constructible_v<T>) : value_(std::move(value)), isFailure_(false)
    {
    }
    MaybeType(const T& value) noexcept(std::is_nothrow_copy_constructible_v<T>) : value_(value), isFailure_(false) {}

    // The source keeps its flag and a moved-from member, which its own destructor still destroys.
    MaybeType(MaybeType&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : isFailure_(other.isFailure_)
    {
        if (isFailure_) {
            ::new (static_cast<void*>(&failure_)) E(std::move(other.failure_));
        } else {
            ::new (static_cast<void*>(&value_)) T(std::move(other.value_));
        }
    }

    // Copying needs both types to be copyable; with a move-only value the MaybeType can only be
    // moved.
    MaybeType(const MaybeType& other) requires(std::is_copy_constructible_v<E>&& std::is_copy_constructible_v<T>)
        : isFailure_(other.isFailure_)
    {
        if (isFailure_) {
            ::new (static_cast<void*>(&failure_)) E(other.failure_);
        } else {
            ::new (static_cast<void*>(&value_)) T(other.value_);
        }
    }

    MaybeType& operator=(MaybeType&& other) noexcept(
        std::is_nothrow_move_constructible_v<T>&& std::is_nothrow_move_assignable_v<T>&&
            std::is_nothrow_move_assignable_v<E>)
    {
        if (this == &other) return *this;
        if (other.isFailure_) {
            AssignFailure(std::move(other.failure_));
        } else {
            AssignValue(std::move(other.value_));
        }
        return *this;
    }

    // Assignment as well as construction is required: equal states assign the member, different
    // states construct it.
    MaybeType& operator=(const MaybeType& other) requires(
        std::is_copy_constructible_v<E>&& std::is_copy_constructible_v<T>&& std::is_copy_assignable_v<E>&&
            std::is_copy_assignable_v<T>)
    {
        if (this == &other) return *this;
        if (other.isFailure_) {
            AssignFailure(other.failure_);
        } else {
            AssignValue(other.value_);
        }
        return *this;
    }

    ~MaybeType() { Destroy(); }

    // Drops what it holds and holds a default failure (code 0, no message, no fields).
    void InitWithEmptyFailure() noexcept(std::is_nothrow_default_constructible_v<E>)
    {
        // Built before the old member goes, because E's default constructor may throw; the move
        // that follows cannot.
        E empty{};
        Destroy();
        ::new (static_cast<void*>(&failure_)) E(std::move(empty));
        isFailure_ = true;
    }

    void SetFailure(E&& failure) noexcept(std::is_nothrow_move_assignable_v<E>) { AssignFailure(std::move(failure)); }
    void SetValue(T&& value) { AssignValue(std::move(value)); }
    void SetValue(const T& value) { AssignValue(value); }

    bool IsFailure() const noexcept { return isFailure_; }
    bool HasValue() const noexcept { return !isFailure_; }

    // The reference is good only while this object lives and keeps its state; a change to a value
    // destroys the failure behind it.
    const E& GetFailure() const&
    {
        if (!isFailure_) MaybeTypeAccessFault("GetFailure on a value");
        return failure_;
    }
    E& GetFailure() &
    {
        if (!isFailure_) MaybeTypeAccessFault("GetFailure on a value");
        return failure_;
    }
    const T& GetValue() const&
    {
        if (isFailure_) MaybeTypeAccessFault("GetValue on a failure");
        return value_;
    }
    T& GetValue() &
    {
        if (isFailure_) MaybeTypeAccessFault("GetValue on a failure");
        return value_;
    }

    // Moves the held member out; the MaybeType keeps holding the moved-from member.
    E TakeFailure()
    {
        if (!isFailure_) MaybeTypeAccessFault("TakeFailure on a value");
        return std::move(failure_);
    }
    T TakeValue()
    {
        if (isFailure_) MaybeTypeAccessFault("TakeValue on a failure");
        return std::move(value_);
    }

private:
    // Leaves the union without a live member and the flag unchanged, so the caller must construct
    // a member at once unless the object is ending.
    void Destroy() noexcept
    {
        if (isFailure_) {
            failure_.~E();
        } else {
            value_.~T();
        }
    }

    // F carries the caller's value category, so one body serves both copying and moving.
    template <typename F>
    void AssignFailure(F&& failure)
    {
        if (isFailure_) {
            failure_ = std::forward<F>(failure);
            return;
        }
        E replacement(std::forward<F>(failure));  // may throw (a copy): nothing changed yet
        // Destroyed only now, so a failure that was passed in from inside the old value could
        // still be read above.
        value_.~T();
        ::new (static_cast<void*>(&failure_)) E(std::move(replacement));
        isFailure_ = true;
    }

    // From a failure to a value without ever holding neither, even when T's constructor throws.
    template <typename V>
    void AssignValue(V&& value)
    {
        if (!isFailure_) {
            value_ = std::forward<V>(value);
            return;
        }
        // Construction from V cannot throw here, so the failure can be destroyed first and no
        // temporary is needed.
        if constexpr (std::is_nothrow_constructible_v<T, V&&>) {
            failure_.~E();
            ::new (static_cast<void*>(&value_)) T(std::forward<V>(value));
        } else if constexpr (std::is_nothrow_move_constructible_v<T>) {
            // Any throw happens here, while the failure is still held. Copying a std::string takes
            // this path: the copy may throw, the move into the union cannot.
            T replacement(std::forward<V>(value));
            failure_.~E();
            ::new (static_cast<void*>(&value_)) T(std::move(replacement));
        } else {
            // Last resort, when even moving T may throw: the failure is set aside and put back if
            // the constructor throws, and the caller still gets the exception.
            E backup(std::move(failure_));
            failure_.~E();
            try {
                ::new (static_cast<void*>(&value_)) T(std::forward<V>(value));
            } catch (...) {
                ::new (static_cast<void*>(&failure_)) E(std::move(backup));
                throw;
            }
        }
        // Reached only once the value exists; after a throw the flag still says failure, which
        // matches the member held.
        isFailure_ = false;
    }

    // The language neither constructs nor destroys these members by itself, hence the placement
    // news and explicit destructor calls.
    union {
        E failure_;
        T value_;
    };
    bool isFailure_;
};

// The form for operations that give no value: success or a failure E.
template <typename E>
class MaybeType<E, void> {
    // The moving constructors are noexcept, so a throwing move of E would end the program.
    static_assert(std::is_nothrow_move_constructible_v<E>, "the failure type must move without throwing");

public:
    // Holds an empty failure, as the valued form does.
    MaybeType() noexcept(std::is_nothrow_default_constructible_v<E>) = default;
    MaybeType(E&& failure) noexcept : failure_(std::move(failure)), isFailure_(true) {}
    // Declaring the moves removes the copies, so this form is move-only even when E can be copied.
    MaybeType(MaybeType&&) noexcept = default;
    MaybeType& operator=(MaybeType&&) noexcept(std::is_nothrow_move_assignable_v<E>) = default;

    // The way to create a success directly, since a default-constructed object is a failure.
    static MaybeType Success() noexcept(std::is_nothrow_default_constructible_v<E>)
    {
        MaybeType result;
        result.isFailure_ = false;
        return result;
    }

    void InitWithEmptyFailure() noexcept(std::is_nothrow_default_constructible_v<E>&&
                                             std::is_nothrow_move_assignable_v<E>)
    {
        // Here failure_ is alive in both states, so plain assignment replaces the old contents.
        failure_ = E{};
        isFailure_ = true;
    }
    void SetFailure(E&& failure) noexcept(std::is_nothrow_move_assignable_v<E>)
    {
        failure_ = std::move(failure);
        isFailure_ = true;
    }
    // Success; a failure held before is dropped.
    void SetValue() noexcept(std::is_nothrow_default_constructible_v<E>&& std::is_nothrow_move_assignable_v<E>)
    {
        failure_ = E{};
        isFailure_ = false;
    }

    bool IsFailure() const noexcept { return isFailure_; }
    bool HasValue() const noexcept { return !isFailure_; }

    const E& GetFailure() const&
    {
        // A success still has an E object in failure_, but asking for it stops the program, as in
        // the valued form.
        if (!isFailure_) MaybeTypeAccessFault("GetFailure on a value");
        return failure_;
    }
    E& GetFailure() &
    {
        if (!isFailure_) MaybeTypeAccessFault("GetFailure on a value");
        return failure_;
    }
    // The state stays a failure afterwards, with a moved-from E.
    E TakeFailure()
    {
        if (!isFailure_) MaybeTypeAccessFault("TakeFailure on a value");
        return std::move(failure_);
    }

private:
    E failure_{};
    // Starts as a failure, so a result that nobody sets is not taken for a success.
    bool isFailure_ = true;
};

}  // namespace Vorn

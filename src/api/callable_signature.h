// The call signature R(Args...) of a handler: a lambda or other function object, a function
// pointer or a std::function.
#pragma once

#include <functional>
#include <type_traits>

namespace Vorn {

// A type that matches no specialization below is taken as a function object: the type of its
// operator() is fed back in and matches a member pointer form. An overloaded or templated
// operator() has no single address, so it does not compile here.
template <typename F>
struct CallableSignature : CallableSignature<decltype(&F::operator())> {
};

// The other forms all end here by inheritance; only this one defines Type.
template <typename R, typename... Args>
struct CallableSignature<R(Args...)> {
    using Type = R(Args...);
};
template <typename R, typename... Args>
struct CallableSignature<R (*)(Args...)> : CallableSignature<R(Args...)> {
};
// Since C++17 noexcept is part of the function type, so it needs its own match.
template <typename R, typename... Args>
struct CallableSignature<R (*)(Args...) noexcept> : CallableSignature<R(Args...)> {
};
template <typename C, typename R, typename... Args>
struct CallableSignature<R (C::*)(Args...)> : CallableSignature<R(Args...)> {
};
// The form of a lambda not marked mutable.
template <typename C, typename R, typename... Args>
struct CallableSignature<R (C::*)(Args...) const> : CallableSignature<R(Args...)> {
};
template <typename C, typename R, typename... Args>
struct CallableSignature<R (C::*)(Args...) noexcept> : CallableSignature<R(Args...)> {
};
template <typename C, typename R, typename... Args>
struct CallableSignature<R (C::*)(Args...) const noexcept> : CallableSignature<R(Args...)> {
};
template <typename R, typename... Args>
struct CallableSignature<std::function<R(Args...)>> : CallableSignature<R(Args...)> {
};

// References and const are stripped first, as &F::operator() is ill-formed for a reference type.
template <typename F>
using CallableSignatureOf = typename CallableSignature<std::remove_cvref_t<F>>::Type;

}  // namespace Vorn

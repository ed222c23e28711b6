// Test helpers for the type registry: a converter and a function handler that count their
// destruction (and may run a hook while being destroyed), and identities of test-only types.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "binding/binding_converter.h"
#include "binding/binding_function_handler.h"
#include "binding/static_type_info.h"

namespace Vorn::Testing {

// Identities of types that exist only in these tests (ids outside the program's list).
inline constexpr StaticTypeInfo kPointIdentity{0x70000001};
inline constexpr StaticTypeInfo kColorIdentity{0x70000002};
inline constexpr StaticTypeInfo kOtherIdentity{0x70000003};

class CountingConverter final : public BindingConverter<> {
public:
    explicit CountingConverter(int& destroyed, std::function<void()> onDestroy = {})
        : destroyed_(destroyed), onDestroy_(std::move(onDestroy))
    {
    }
    ~CountingConverter() override
    {
        ++destroyed_;
        if (onDestroy_) onDestroy_();
    }

    void FromProperty(BindingResult&, void*, const BindingProperty&, const char*, const BindingTypeRecord*,
                      const BindingTypeRegistry*, uintptr_t) const override
    {
    }
    void ToProperty(BindingResult&, const void*, const BindingTypeRecord*, const BindingTypeRegistry*) const override {}

private:
    int& destroyed_;
    std::function<void()> onDestroy_;
};

inline std::unique_ptr<BindingConverter<>> MakeCountingConverter(int& destroyed, std::function<void()> onDestroy = {})
{
    return std::make_unique<CountingConverter>(destroyed, std::move(onDestroy));
}

class CountingHandler final : public BindingFunctionHandler {
public:
    CountingHandler(const BindingFunctionRecord* function, const BindingTypeRegistry* registry, int& destroyed,
                    std::function<void()> onDestroy = {})
        : BindingFunctionHandler(function, registry), destroyed_(destroyed), onDestroy_(std::move(onDestroy))
    {
    }
    ~CountingHandler() override
    {
        ++destroyed_;
        if (onDestroy_) onDestroy_();
    }

    void* ReadArguments(BindingResult&, const std::vector<BindingProperty>&, uint32_t) override { return nullptr; }
    void Invoke(BindingResult&, void*, uint32_t) override {}
    void DestroyArguments(void*) noexcept override {}
    const void* GetCallback() const noexcept override { return this; }

private:
    int& destroyed_;
    std::function<void()> onDestroy_;
};

}  // namespace Vorn::Testing

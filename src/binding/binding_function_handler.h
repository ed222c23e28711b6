// The abstract handler attached to a registered function: reads the argument values into a native
// argument pack, calls the function with it and frees it. The function record owns its handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorn {

class BindingProperty;
class BindingResult;
class BindingTypeRegistry;
struct BindingFunctionRecord;
struct BindingTypeRecord;

class BindingFunctionHandler {
public:
    BindingFunctionHandler(const BindingFunctionRecord* function, const BindingTypeRegistry* registry) noexcept
        : function_(function), registry_(registry)
    {
    }
    BindingFunctionHandler(const BindingFunctionHandler&) = delete;
    BindingFunctionHandler& operator=(const BindingFunctionHandler&) = delete;

    // Converts the argument values (one per parameter, in parameter order) into a new native pack;
    // a failure goes into `status`. The pack, if any, is freed with DestroyArguments.
    virtual void* ReadArguments(BindingResult& status, const std::vector<BindingProperty>& arguments,
                                uint32_t userWord) = 0;
    // Calls the function with a pack; its value, or its failure, goes into `result`.
    virtual void Invoke(BindingResult& result, void* arguments, uint32_t userWord) = 0;
    virtual void DestroyArguments(void* arguments) noexcept = 0;
    // The stored callable.
    virtual const void* GetCallback() const noexcept = 0;
    virtual ~BindingFunctionHandler() = default;

    const BindingFunctionRecord* GetFunctionRecord() const noexcept { return function_; }
    const BindingTypeRegistry* GetRegistry() const noexcept { return registry_; }

    // Parameter i's name; "" without a record or past the last parameter.
    const char* GetParameterName(size_t index) const noexcept;
    // The record of parameter i's type (from the handler's signature); null for a type without a
    // record, without a function record, or past the last parameter.
    const BindingTypeRecord* GetParameterTypeRecord(size_t index) const noexcept;
    // The record of the return type, or null.
    const BindingTypeRecord* GetResultTypeRecord() const noexcept;

private:
    const BindingFunctionRecord* function_;
    const BindingTypeRegistry* registry_;
};

}  // namespace Vorn

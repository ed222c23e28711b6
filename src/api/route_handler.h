// The route layer's handler of one endpoint: reads the bound values into a native argument pack,
// calls the endpoint with it and stores its answer in the request's RouteResult.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vorn {

class BindingProperty;
class BindingTypeRegistry;
class RouteResult;
class StaticTypeInfo;
struct ApiRequest;
struct BindingTypeRecord;
struct RouteEntry;

class RouteHandler {
public:
    RouteHandler(const RouteEntry* entry, const BindingTypeRegistry* registry) noexcept
        : entry_(entry), registry_(registry)
    {
    }
    RouteHandler(const RouteHandler&) = delete;
    RouteHandler& operator=(const RouteHandler&) = delete;

    // A pack for Invoke, freed with DestroyArguments; a conversion failure goes into `result`
    // and the pack is still returned.
    virtual void* ReadArguments(RouteResult& result, const std::vector<BindingProperty>& arguments,
                                uint32_t userWord) = 0;
    // Calls the endpoint and stores its answer (value or error, options, head) in `result`.
    virtual void Invoke(RouteResult& result, const ApiRequest* request, void* arguments, uint32_t userWord) = 0;
    virtual void DestroyArguments(void* arguments) noexcept = 0;
    // The stored std::function.
    virtual const void* GetCallback() const noexcept = 0;
    // The identity of the request type the endpoint takes: one of the two request types, or void.
    virtual const StaticTypeInfo& GetRequestParameterType() const noexcept = 0;
    virtual ~RouteHandler() = default;

    const RouteEntry* GetEntry() const noexcept { return entry_; }
    const BindingTypeRegistry* GetHandlerRegistry() const noexcept { return registry_; }
    // Parameter i's name ("" without an entry or past the last), its type record and the result
    // type's record (null when they have none).
    const char* GetParameterName(size_t index) const noexcept;
    const BindingTypeRecord* GetParameterType(size_t index) const noexcept;
    const BindingTypeRecord* GetResultType() const noexcept;

private:
    const RouteEntry* entry_;
    const BindingTypeRegistry* registry_;
};

}  // namespace Vorn

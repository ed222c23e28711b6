// Binding a request's arguments to its function's parameters, one value per parameter: header
// values, path captures and query pairs (texts, checked against each parameter's declared
// location), then the host's own typed arguments, which replace what was bound before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "api/query_string.h"
#include "api/route.h"
#include "records/host_records.h"

namespace Vorn {

class BindingProperty;
class BindingResult;
struct BindingFunctionRecord;
struct RouteEntry;

// The most collection elements dotted indexes ("a.7") may create in one request, so that a
// request cannot make the plugin allocate without limit; an index past it is out of range.
inline constexpr size_t kMaxDottedIndexElements = 65536;

// The state of one request's binding. Every step does nothing once `status` has failed.
struct ArgumentBinding {
    BindingResult& status;
    std::vector<BindingProperty>& arguments;
    const BindingFunctionRecord* function;
    const RouteEntry* entry;
    size_t indexBudget = kMaxDottedIndexElements;
};

// A header value recorded for a parameter.
struct HeaderArgument {
    size_t parameter;
    const char* value;
};
using HeaderArguments = std::vector<HeaderArgument>;

// The parameter of that exact name, or -1 (the first of a repeated name).
ptrdiff_t FindParameterIndex(const BindingFunctionRecord* function, std::string_view name) noexcept;

// For each parameter declared nowhere (0) or in a header (4), the value of the last header whose
// name is the parameter's name in lower case (names compared exactly as given).
void CollectHeaderArguments(HeaderArguments& out, const HostHeader* headers, uint32_t headerCount,
                            const BindingFunctionRecord* function, const RouteEntry& entry);

// One empty value per parameter, required bools false; then the headers (location 4), the path
// parameters (2) and the query pairs (1), in that order.
void BindArguments(ArgumentBinding& binding, const HeaderArguments& headers, const PathParameters& path,
                   const QueryPairs& query);

// One text value under its name; a name with a '.' binds inside the parameter's value.
void BindArgumentValue(ArgumentBinding& binding, std::string_view name, std::string_view value, int32_t location);

// Walks `path` ("member.3.name") inside `target`, creating structures, members, collections and
// elements as needed, and decodes the value at its end as a plain (not structured) value.
void BindArgumentPath(ArgumentBinding& binding, BindingProperty& target, std::string_view path, std::string_view value);

// The host's arguments in order: a named one to the parameter of that name, a positional one to
// the parameter at its position plus `pathParameterCount`.
void BindHostArguments(ArgumentBinding& binding, const HostArgument* arguments, uint32_t count,
                       size_t pathParameterCount);

}  // namespace Vorn

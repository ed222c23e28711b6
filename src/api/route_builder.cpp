/*
 * Writes a route's definition into its entry and keeps the recorded argument locations in step
 * with the function builder's parameter numbering. The setters return the builder for chaining; an
 * inert one leaves the entry untouched.
 */
#include "api/route_builder.h"

#include "api/argument_location.h"
#include "api/route_entry.h"
#include "binding/binding_type_records.h"
#include "core/log.h"

namespace Vorn {

RouteBuilder& RouteBuilder::SetPath(std::string_view path)
{
    if (IsInert()) {
        return *this;
    }
    // "/items/" becomes "/items", while "/" alone stays.
    if (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    // Without a path, requests are matched against the function's name.
    const std::string_view matched = path.empty() && entry_->function != nullptr ? entry_->function->name : path;
    // Compiling comes before the assignment below, so a malformed template never replaces the
    // stored path.
    if (!entry_->pattern.Compile(matched)) {
        Log(LogLevel::ERROR, DBG, "Route template '%.*s' is malformed; the route keeps its path",
            static_cast<int>(path.size()), path.data());
        return *this;
    }
    entry_->path.assign(path);
    return *this;
}

RouteBuilder& RouteBuilder::SetMethod(uint32_t method)
{
    if (!IsInert()) {
        entry_->method = method;
        // MethodFits compares the text along with the code, so a text left from an earlier setting
        // would keep requests from matching.
        entry_->methodText.clear();
    }
    return *this;
}

RouteBuilder& RouteBuilder::AddPathArgument(std::string_view name, std::string_view description,
                                            const BindingTypeRef* overrideType)
{
    return AddArgument(kArgumentLocationPath, name, description, overrideType);
}

RouteBuilder& RouteBuilder::AddQueryArgument(std::string_view name, std::string_view description,
                                             const BindingTypeRef* overrideType)
{
    return AddArgument(kArgumentLocationQuery, name, description, overrideType);
}

RouteBuilder& RouteBuilder::AddArgument(int32_t location, std::string_view name, std::string_view description,
                                        const BindingTypeRef* overrideType)
{
    if (!IsInert()) {
        // The index is read before AddParameter runs, so it names the parameter about to be added.
        const uint32_t index = function_.GetNextParameterIndex();
        if (entry_->argumentLocations.size() <= index) {
            // Skipped positions are filled in: index 2 on an empty list grows it to 3, with the
            // first two marked as coming from anywhere.
            entry_->argumentLocations.resize(static_cast<size_t>(index) + 1, kArgumentLocationAny);
        }
        entry_->argumentLocations[index] = location;
    }
    // Called for inert builders too, as they still have to count their parameters.
    function_.AddParameter(name, description, overrideType);
    return *this;
}

}  // namespace Vorn

/*
 * Copies a plugin's linked registration tables into vectors the host owns. Walk does the stepping
 * for all of them and holds the links against the announced count, while the callers supply how to
 * reach the next record and what to keep. Results are gathered in a local vector and moved to *out
 * at the end, so a failed read leaves the caller's vector unchanged.
 */
#include "host/registration_reader.h"

namespace TavHost {

namespace {

std::string Text(const char* text)
{
    return text != nullptr ? text : "";
}

// Walks count records from first, each record's link naming the next; the last link must be null.
// Nothing is read when the count is 0: the pointer of an empty table need not point anywhere.
template <class Record, class Next, class Visit>
bool Walk(const char* what, Record* first, uint32_t count, Next next, Visit visit, std::string* error)
{
    Record* record = first;
    // The count bounds the loop, so links that form a circle cannot keep it running.
    for (uint32_t i = 0; i < count; ++i) {
        // Catches just a null first record; a later null link is found below, before the loop
        // comes round. With a count of 2 and one record, the message says the links end after 1.
        if (record == nullptr) {
            *error = std::string(what) + ": " + std::to_string(count) + " announced, the links end after " +
                     std::to_string(i);
            return false;
        }
        if (!visit(*record, error)) return false;
        Record* following = next(*record);
        if (i + 1 < count && following == nullptr) {
            *error = std::string(what) + ": " + std::to_string(count) + " announced, the links end after " +
                     std::to_string(i + 1);
            return false;
        }
        // A surplus link means the count is too small; accepting it would silently drop records.
        if (i + 1 == count && following != nullptr) {
            *error = std::string(what) + ": the last of " + std::to_string(count) + " links to another record";
            return false;
        }
        record = following;
    }
    return true;
}

}  // namespace

std::string MethodText(uint32_t method, const std::string& methodText)
{
    static const char* const kNames[] = {"", "DELETE", "GET", "HEAD", "OPTIONS", "PATCH", "POST", "PUT"};
    if (method == 8) return methodText;
    // The table index is the code itself, so 2 gives "GET"; 0 and codes above 8 give "".
    return method < 8 ? kNames[method] : "";
}

uint32_t MethodCode(std::string_view name)
{
    static const char* const kNames[] = {"DELETE", "GET", "HEAD", "OPTIONS", "PATCH", "POST", "PUT"};
    // The table has no entry for code 0, hence the minus one. The comparison is case-sensitive:
    // "get" yields 8.
    for (uint32_t code = 1; code <= 7; ++code) {
        if (name == kNames[code - 1]) return code;
    }
    return 8;
}

bool ReadEndpoints(const Vorn::HostRegistrationRecord& record, std::vector<EndpointInfo>* out, std::string* error)
{
    std::vector<EndpointInfo> endpoints;
    const auto next = [](const Vorn::HttpFunctionInfo& info) { return Vorn::NextHttpFunction(&info); };
    const auto visit = [&](const Vorn::HttpFunctionInfo& info, std::string* message) {
        EndpointInfo endpoint;
        endpoint.name = Text(info.function.name.Get());
        endpoint.path = Text(info.path.Get());
        endpoint.method = info.method.Get();
        endpoint.methodText = Text(info.methodText.Get());
        endpoint.callback = info.requestCallback.Get();
        endpoint.context = info.function.hostContext.Get();
        // Both are needed to find and call the endpoint. The number in the message counts from 0,
        // being the count of endpoints already read.
        if (endpoint.name.empty() || endpoint.callback == nullptr) {
            *message = "endpoint " + std::to_string(endpoints.size()) + " has no name or no request callback";
            return false;
        }
        const uint32_t parameters = info.function.argumentCount.Get();
        const auto nextLocation = [](const Vorn::ArgumentLocationEntry& entry) { return entry.next.Get(); };
        const auto keepLocation = [&](const Vorn::ArgumentLocationEntry& entry, std::string*) {
            endpoint.argumentLocations.push_back(entry.location.Get());
            return true;
        };
        Vorn::ArgumentLocationEntry* locations = info.argumentLocations.Get();
        // A null table is accepted and leaves argumentLocations empty, whatever the argument
        // count. If there is a table, it must hold exactly one entry per argument: three arguments
        // with two linked entries fail the whole read.
        const uint32_t locationCount = locations != nullptr ? parameters : 0;
        if (!Walk(("argument locations of " + endpoint.name).c_str(), locations, locationCount, nextLocation,
                  keepLocation, message)) {
            return false;
        }
        endpoints.push_back(std::move(endpoint));
        return true;
    };
    if (!Walk("endpoints", record.functions.Get(), record.functionCount.Get(), next, visit, error)) return false;
    *out = std::move(endpoints);
    return true;
}

bool ReadTypeNames(const Vorn::HostRegistrationRecord& record, std::vector<std::string>* out, std::string* error)
{
    std::vector<std::string> names;
    const auto next = [](const Vorn::NativeTypeInfo& info) { return info.next.Get(); };
    const auto visit = [&](const Vorn::NativeTypeInfo& info, std::string*) {
        // A type without a name is kept as "", so the result has as many entries as typeCount
        // says; endpoints are stricter.
        names.push_back(Text(info.name.Get()));
        return true;
    };
    if (!Walk("types", record.types.Get(), record.typeCount.Get(), next, visit, error)) return false;
    *out = std::move(names);
    return true;
}

bool ReadEventNames(const Vorn::HostRegistrationRecord& record, std::vector<std::string>* out, std::string* error)
{
    std::vector<std::string> names;
    const auto next = [](const Vorn::NativeEventInfo& info) { return info.next.Get(); };
    const auto visit = [&](const Vorn::NativeEventInfo& info, std::string*) {
        // As with types, a null name becomes "" and keeps its place in the list.
        names.push_back(Text(info.name.Get()));
        return true;
    };
    if (!Walk("events", record.events.Get(), record.eventCount.Get(), next, visit, error)) return false;
    *out = std::move(names);
    return true;
}

}  // namespace TavHost

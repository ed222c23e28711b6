/*
 * Flattens the routes into linked, packed records that point into the vectors of ApiHostTables and
 * into strings of the route entries. Those entries must therefore outlive the tables with their
 * strings unchanged. The native tables have to be filled first, since each record starts from the
 * native entry of its name.
 */
#include "api/api_host_tables.h"

#include <cstring>

#include "api/argument_location.h"
#include "api/http_method.h"
#include "api/route_entry.h"

namespace Vorn {

namespace {

// Links each element to its successor and leaves the last one's link alone. The vector must have
// its final size, because a reallocation would leave the links dangling. The i + 1 form also copes
// with an empty vector.
template <typename Entry>
void LinkEntries(std::vector<Entry>& entries)
{
    for (size_t i = 0; i + 1 < entries.size(); ++i) {
        entries[i].next.Set(&entries[i + 1]);
    }
}

}  // namespace

void BuildHostFunctionTable(ApiHostTables& tables, const RouteEntriesByName& routes)
{
    tables.functions.assign(routes.size(), HttpFunctionInfo{});
    tables.routes.clear();
    tables.routes.reserve(routes.size());
    tables.locations.clear();
    tables.textLists.clear();
    tables.texts.clear();
    tables.locations.reserve(routes.size());
    tables.textLists.reserve(routes.size());
    size_t index = 0;
    for (const auto& [name, entry] : routes) {
        HttpFunctionInfo& info = tables.functions[index++];
        tables.routes.push_back(entry);
        std::memset(&info, 0, sizeof(info));

        std::vector<ArgumentLocationEntry>& locations = tables.locations.emplace_back();
        locations.resize(entry->argumentLocations.size());
        for (size_t i = 0; i < locations.size(); ++i) {
            std::memset(&locations[i], 0, sizeof(locations[i]));
            locations[i].location.Set(ToHostArgumentLocation(entry->argumentLocations[i]));
        }
        LinkEntries(locations);

        std::vector<HostTextListEntry>& lists = tables.textLists.emplace_back();
        lists.resize(entry->textLists.size());
        for (size_t i = 0; i < lists.size(); ++i) {
            // The outer vector may reallocate as lists are added, but moving an inner vector keeps
            // its buffer, so pointers already stored in the records stay valid.
            std::vector<const char*>& pointers = tables.texts.emplace_back();
            for (const std::string& text : entry->textLists[i]) {
                pointers.push_back(text.c_str());
            }
            std::memset(&lists[i], 0, sizeof(lists[i]));
            lists[i].texts.Set(pointers.data());
            lists[i].count.Set(static_cast<uint32_t>(pointers.size()));
        }
        LinkEntries(lists);

        if (const NativeFunctionInfo* function = tables.native.FindFunction(name); function != nullptr) {
            std::memcpy(&info.function, function, sizeof(info.function));
        }
        // The copied entry still carries its link into the native table. It is cleared here and
        // set again below to the next HTTP record, leaving the last one null.
        info.function.next.Set(nullptr);
        info.function.reserved.Set(nullptr);
        info.argumentLocations.Set(locations.empty() ? nullptr : locations.data());
        info.path.Set(entry->path.c_str());
        info.method.Set(ToHttpMethod(entry->method));
        info.flag = entry->flag;
        info.textLists.Set(lists.empty() ? nullptr : lists.data());
        info.textListCount.Set(static_cast<uint32_t>(lists.size()));
        info.methodText.Set(entry->methodText.c_str());
    }
    // Each record's first word links to the next record (its function entry comes first).
    for (size_t i = 0; i + 1 < tables.functions.size(); ++i) {
        tables.functions[i].function.next.Set(&tables.functions[i + 1].function);
    }
}

}  // namespace Vorn

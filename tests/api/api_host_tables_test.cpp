// The registration record handed to the host: one linked HttpFunctionInfo per route, each a copy
// of its function's native entry plus the route's callback, context, locations, path and method.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "api/api_dispatcher.h"
#include "api/host_context.h"
#include "api/request_serving.h"
#include "api/route_entry.h"
#include "api_test_module.h"
#include "binding/binding_type_records.h"

namespace Vorn {
namespace {

using Testing::SnackModule;

// Walks the linked list from its head, so the vector keeps the link order. A null head gives an
// empty vector, which is what the cases below expect for a route without arguments.
std::vector<uint32_t> Locations(const HttpFunctionInfo& info)
{
    std::vector<uint32_t> locations;
    for (const ArgumentLocationEntry* entry = info.argumentLocations.Get(); entry != nullptr;
         entry = entry->next.Get()) {
        locations.push_back(entry->location.Get());
    }
    return locations;
}

TEST(ApiHostTablesTest, OneLinkedRecordPerRoute)
{
    const SnackModule module;
    const uint32_t count = module.record.functionCount.Get();
    // The count must agree with the dispatcher's own route snapshot, so a route that is registered
    // but not handed over shows up here.
    EXPECT_EQ(count, module.dispatcher.SnapshotRouteEntries().size());
    const HttpFunctionInfo* first = module.record.functions.Get();
    ASSERT_NE(first, nullptr);
    // By count and by links alike; the last link is null.
    uint32_t linked = 0;
    for (const HttpFunctionInfo* info = first; info != nullptr; info = NextHttpFunction(info)) {
        // The records must also lie side by side in one array: the link after first + 0 has to be
        // first + 1, and so on. Indexing by count and following the links therefore reach the same
        // records.
        EXPECT_EQ(info, first + linked);
        ++linked;
    }
    EXPECT_EQ(linked, count);
    EXPECT_EQ(module.record.types.Get() != nullptr, module.record.typeCount.Get() != 0);
    EXPECT_GT(module.record.typeCount.Get(), 0u);
}

TEST(ApiHostTablesTest, RecordsCarryTheRoutesOwnFields)
{
    const SnackModule module;
    // Method 2 goes with the routes added through AddGetRoute and 6 with those added through
    // AddPostRoute. The locations stand in argument order, so the two query arguments of the tiers
    // route give {1, 1}. The name is built from method and path: "/test/v2/snacks/{id}/eat" under
    // a post becomes PostTestV2SnacksByIdEat, with a capture turned into "By" and its name.
    const struct {
        const char* name;
        const char* path;
        uint32_t method;
        std::vector<uint32_t> locations;
    } cases[] = {
        {"GetTestV1SnacksBySnackId", "/test/v1/snacks/{snackId}", 2, {2}},
        {"GetTestV1Menu", "/test/v1/menu", 2, {}},
        {"GetTestV2Tiers", "/test/v2/tiers", 2, {1, 1}},
        {"PostTestV2SnacksByIdEat", "/test/v2/snacks/{id}/eat", 6, {2}},
        {"PostTestV1Upload", "/test/v1/upload", 6, {5}},
        {"GetTestV1Whoami", "/test/v1/whoami", 2, {4}},
        {"PostTestV1Echo", "/test/v1/echo", 6, {0}},
    };
    for (const auto& c : cases) {
        const HttpFunctionInfo* info = module.FindFunction(c.name);
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_STREQ(info->path.Get(), c.path);
        EXPECT_EQ(info->method.Get(), c.method) << c.name;
        EXPECT_EQ(Locations(*info), c.locations) << c.name;
        // A route without arguments has a null list head, and a null head in turn means that no
        // locations are expected.
        EXPECT_EQ(info->argumentLocations.Get() == nullptr, c.locations.empty()) << c.name;
        EXPECT_EQ(info->requestCallback.Get(), &OnHostHttpRequest);
        EXPECT_EQ(info->flag, 0u);
        EXPECT_EQ(info->textLists.Get(), nullptr);
        EXPECT_EQ(info->textListCount.Get(), 0u);
        // The method text is an empty string here, not null, unlike the text lists next to it.
        EXPECT_STREQ(info->methodText.Get(), "");
        EXPECT_EQ(info->function.reserved.Get(), nullptr);
        // There is one location per argument, so the length of the list and the argument count of
        // the native entry must move together.
        EXPECT_EQ(info->function.argumentCount.Get(), c.locations.size()) << c.name;
    }
}

TEST(ApiHostTablesTest, FunctionPartIsTheNativeEntryOfItsName)
{
    const SnackModule module;
    const HttpFunctionInfo* info = module.FindFunction("GetTestV2Tiers");
    ASSERT_NE(info, nullptr);
    const NativeFunctionInfo& function = info->function;
    // The handler returns a vector of Snack: kind 15 is the vector, also seen on the vector
    // arguments below, and the element kind describes what it holds.
    EXPECT_EQ(function.returnKind.Get(), 15u);
    EXPECT_EQ(function.returnElementKind.Get(), 17u);
    EXPECT_STREQ(function.returnTypeName.Get(), "TestSnack");
    // These are the two tags that SnackModule gives its RouteRegistrar, in the same order. The
    // count is asserted first because the next lines index the array.
    ASSERT_EQ(function.tagCount.Get(), 2u);
    EXPECT_STREQ(function.tags.Get()[0], "Plugins");
    EXPECT_STREQ(function.tags.Get()[1], "Plugin test");
    const NativeArgumentInfo* arguments = function.arguments.Get();
    ASSERT_NE(arguments, nullptr);
    // Arguments keep the order of the handler's parameters: ids is a vector of uint64_t (element
    // kind 9), flavors a vector of the registered enum (element kind 16), whose type name is the
    // registered one and not the C++ name.
    EXPECT_STREQ(arguments[0].name.Get(), "ids");
    EXPECT_EQ(arguments[0].kind.Get(), 15u);
    EXPECT_EQ(arguments[0].elementKind.Get(), 9u);
    EXPECT_STREQ(arguments[1].name.Get(), "flavors");
    EXPECT_EQ(arguments[1].elementKind.Get(), 16u);
    EXPECT_STREQ(arguments[1].typeName.Get(), "TestFlavor");
}

TEST(ApiHostTablesTest, ContextWordLeadsToTheDispatcherAndTheSameRoute)
{
    const SnackModule module;
    for (const HttpFunctionInfo* info = module.record.functions.Get(); info != nullptr; info = NextHttpFunction(info)) {
        const auto* context = static_cast<const HostContext*>(info->function.hostContext.Get());
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->dispatcher, &module.dispatcher);
        ASSERT_NE(context->entry, nullptr);
        EXPECT_STREQ(context->entry->function->name.c_str(), info->function.name.Get());
        // Compares addresses: looking the function up by name must give the very context object
        // the record points to, not an equal copy.
        EXPECT_EQ(context, module.dispatcher.FindHostContext(info->function.name.Get()));
    }
}

TEST(ApiHostTablesTest, TablesOfADispatcherWithoutRoutesAreEmpty)
{
    ApiDispatcher dispatcher;
    HostRegistrationRecord record;
    // Filling the record with 0xFF first means that the null pointer and zero count checked below
    // must have been written by RegisterApiWithHost and can't be left over from a zeroed record.
    std::memset(&record, 0xFF, sizeof(record));
    dispatcher.RegisterApiWithHost(record);
    EXPECT_EQ(record.functions.Get(), nullptr);
    EXPECT_EQ(record.functionCount.Get(), 0u);
    // The built-in types still reach the host.
    EXPECT_GT(record.typeCount.Get(), 0u);
}

}  // namespace
}  // namespace Vorn

// Route registration: the function a typed endpoint becomes (name, types, parameters, tags,
// handlers), the route entry with its path, method and locations, and the first-definition rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/api_dispatcher.h"
#include "api/endpoint_response.h"
#include "api/route_entry.h"
#include "api/route_registrar.h"
#include "api_test_module.h"
#include "binding/binding_type_records.h"

namespace Vorn {
namespace {

using Testing::Flavor;
using Testing::Snack;

// Every test gets a fresh dispatcher that already knows the snack types, so names and counts left
// by one test can't reach another. The first-definition rule makes this matter: a name still taken
// from an earlier test would turn the next registration into a no-op.
class RouteRegistrationTest : public testing::Test {
protected:
    RouteRegistrationTest() { Testing::RegisterSnackTypes(dispatcher); }

    // Looks up the function record by name, then the route entry by that record. The result is
    // null when the name is unknown, so a caller that dereferences it directly relies on the route
    // having been registered just before.
    const RouteEntry* EntryOf(const char* name)
    {
        const BindingFunctionRecord* function = dispatcher.FindFunction(name);
        return function != nullptr ? dispatcher.FindRouteEntry(function) : nullptr;
    }

    // Must stay declared ahead of routes, which is constructed from it: members are built in
    // declaration order and destroyed in reverse.
    ApiDispatcher dispatcher;
    RouteRegistrar routes{dispatcher, {"Plugins", "Plugin test"}};
};

// A plain function rather than a lambda, so that registration through a function pointer is
// covered too. The vector it returns converts implicitly to the response type.
EndpointResponse<std::vector<Snack>> NoSnacks(uint64_t)
{
    return std::vector<Snack>{};
}

TEST_F(RouteRegistrationTest, GetRouteBecomesAFunctionWithItsTypesAndAnEntry)
{
    // The types come from the template argument and the handler's signature; the builder call
    // supplies only the parameter's name and where it is found.
    routes.AddGetRoute<std::vector<Snack>>("/test/v1/snacks/{snackId}", &NoSnacks).AddPathArgument("snackId");

    // The name is put together from the method and the path: Get, then Test, V1 and Snacks, then
    // BySnackId for the capture {snackId}.
    const BindingFunctionRecord* function = dispatcher.FindFunction("GetTestV1SnacksBySnackId");
    ASSERT_NE(function, nullptr);
    const BindingTypeRecord* snack = dispatcher.FindTypeByName("TestSnack");
    // A vector reference carries the record of its element type, not one of its own.
    EXPECT_EQ(function->returnType, (BindingTypeRef{BindingTypeCode::Vector, BindingTypeCode::Struct, snack}));
    ASSERT_EQ(function->parameters.size(), 1u);
    EXPECT_EQ(function->parameters[0].name, "snackId");
    EXPECT_EQ(function->parameters[0].type, (BindingTypeRef{BindingTypeCode::UInt64, BindingTypeCode::None, nullptr}));
    EXPECT_FALSE(function->parameters[0].optional);
    EXPECT_EQ(function->tags, (std::vector<std::string>{"Plugins", "Plugin test"}));
    EXPECT_NE(function->handler, nullptr);

    const RouteEntry* entry = dispatcher.FindRouteEntry(function);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->function, function);
    EXPECT_EQ(entry->path, "/test/v1/snacks/{snackId}");
    // GET routes are stored as method 2 and, in the tests below, POST routes as method 6.
    EXPECT_EQ(entry->method, 2u);
    // One location per parameter, in the same order: 2 for a path argument, 1 for a query
    // argument.
    EXPECT_EQ(entry->argumentLocations, (std::vector<int32_t>{2}));
    ASSERT_NE(entry->handler, nullptr);
    EXPECT_EQ(entry->handler->GetHandlerRegistry(), &dispatcher);
    EXPECT_EQ(entry->handler->GetRequestParameterType().GetId(), StaticTypeId<void>().GetId());
    EXPECT_STREQ(entry->handler->GetParameterName(0), "snackId");
    // An index past the last parameter gives an empty string, not null.
    EXPECT_STREQ(entry->handler->GetParameterName(1), "");
}

// Covers vectors of numbers and enums, a string taken by const reference, a struct result and a
// handler that returns only a RouteResult. The parameter types are read from the handler's
// signature, and the argument calls are matched to them by position.
TEST_F(RouteRegistrationTest, ParameterAndResultTypesFollowTheHandler)
{
    routes
        .AddGetRoute<std::vector<Snack>>(
            "/test/v2/tiers",
            [](std::vector<uint64_t>, std::vector<Flavor>) -> EndpointResponse<std::vector<Snack>> {
                return std::vector<Snack>{};
            })
        .AddQueryArgument("ids")
        .AddQueryArgument("flavors");
    routes
        .AddGetRoute<Snack>("/test/v1/shops/{id}",
                            [](const std::string&) -> EndpointResponse<Snack> { return Snack{}; })
        .AddPathArgument("id");
    routes
        .AddPostRoute<BindingProperty>("/test/v2/snacks/{id}/eat",
                                       [](uint64_t) -> RouteResult { return DefaultRouteResult; })
        .AddPathArgument("id");

    const BindingTypeRecord* snack = dispatcher.FindTypeByName("TestSnack");
    const BindingTypeRecord* flavor = dispatcher.FindTypeByName("TestFlavor");
    const BindingFunctionRecord* tiers = dispatcher.FindFunction("GetTestV2Tiers");
    // The assertion also guards the unchecked EntryOf dereference further down: without the
    // function there would be no entry to read.
    ASSERT_NE(tiers, nullptr);
    ASSERT_EQ(tiers->parameters.size(), 2u);
    EXPECT_EQ(tiers->parameters[0].type, (BindingTypeRef{BindingTypeCode::Vector, BindingTypeCode::UInt64, nullptr}));
    EXPECT_EQ(tiers->parameters[1].type, (BindingTypeRef{BindingTypeCode::Vector, BindingTypeCode::Enum, flavor}));
    EXPECT_EQ(EntryOf("GetTestV2Tiers")->argumentLocations, (std::vector<int32_t>{1, 1}));

    const BindingFunctionRecord* shop = dispatcher.FindFunction("GetTestV1ShopsById");
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->returnType, (BindingTypeRef{BindingTypeCode::Struct, BindingTypeCode::None, snack}));
    // The const reference in the handler's signature is dropped, leaving a plain string parameter.
    EXPECT_EQ(shop->parameters[0].type.code, BindingTypeCode::String);

    const BindingFunctionRecord* eat = dispatcher.FindFunction("PostTestV2SnacksByIdEat");
    ASSERT_NE(eat, nullptr);
    // BindingProperty as the declared result is described as Object without a record, although the
    // handler itself returns a RouteResult.
    EXPECT_EQ(eat->returnType, (BindingTypeRef{BindingTypeCode::Object, BindingTypeCode::None, nullptr}));
    EXPECT_EQ(EntryOf("PostTestV2SnacksByIdEat")->method, 6u);
}

// Only a single slash is cut, so "/test//" keeps one and becomes "/test/". The root "/" is left
// alone, since cutting it would leave an empty path.
TEST_F(RouteRegistrationTest, OneTrailingSlashIsRemovedFromThePath)
{
    const struct {
        const char* path;
        const char* stored;
    } cases[] = {{"/test/v2/tiers/", "/test/v2/tiers"}, {"/", "/"}, {"/test//", "/test/"}, {"/test", "/test"}};
    for (const auto& c : cases) {
        // Each case needs its own dispatcher because they share the name "Route"; with a common
        // one, the second registration would be inert and its SetPath would change nothing.
        ApiDispatcher local;
        RouteBuilder builder =
            AddRouteHandler<Snack>(local, "Route", []() -> EndpointResponse<Snack> { return Snack{}; });
        builder.SetPath(c.path);
        EXPECT_EQ(builder.GetEntry()->path, c.stored) << c.path;
    }
}

// The first definition of a name wins. The test keeps the function, entry and callback pointers of
// the first registration and compares them after the second, so a replaced object is noticed even
// if its contents are equal.
TEST_F(RouteRegistrationTest, SecondRegistrationUnderTheSameNameChangesNothing)
{
    int first = 0;
    int second = 0;
    routes.AddGetRoute<Snack>("/test/v2/tiers", [&]() -> EndpointResponse<Snack> {
        ++first;
        return Snack{};
    });
    const BindingFunctionRecord* function = dispatcher.FindFunction("GetTestV2Tiers");
    const RouteEntry* entry = dispatcher.FindRouteEntry(function);
    const void* callback = entry->handler->GetCallback();

    // The same name again, from a path that differs only in separators and the case after them.
    RouteBuilder again = routes.AddGetRoute<Snack>("/test-v2_Tiers/", [&]() -> EndpointResponse<Snack> {
        ++second;
        return Snack{};
    });
    // Calls on the inert builder must not reach the first entry: its method stays 2, and neither
    // an argument location nor a parameter is added.
    again.AddQueryArgument("extra").SetMethod(6);
    EXPECT_TRUE(again.IsInert());
    // The inert builder still points to the existing entry, unlike a builder from a malformed
    // template, which has none.
    EXPECT_EQ(again.GetEntry(), entry);
    EXPECT_EQ(again.GetNextParameterIndex(), 1u);  // still counted

    EXPECT_EQ(dispatcher.FindFunction("GetTestV2Tiers"), function);
    EXPECT_EQ(dispatcher.SnapshotRouteEntries().size(), 1u);
    EXPECT_EQ(entry->handler->GetCallback(), callback);
    EXPECT_EQ(entry->path, "/test/v2/tiers");
    EXPECT_EQ(entry->method, 2u);
    EXPECT_TRUE(entry->argumentLocations.empty());
    EXPECT_TRUE(function->parameters.empty());
    EXPECT_EQ(function->tags.size(), 2u);

    // The same path under POST is another function.
    routes.AddPostRoute<Snack>("/test/v2/tiers", [&]() -> EndpointResponse<Snack> { return Snack{}; });
    // The method is part of the function's name, so the same path can be registered once for each
    // method.
    EXPECT_NE(dispatcher.FindFunction("PostTestV2Tiers"), nullptr);
    EXPECT_EQ(dispatcher.SnapshotRouteEntries().size(), 2u);
}

TEST_F(RouteRegistrationTest, MalformedTemplateRegistersNothing)
{
    // Compared with a count taken beforehand, so the check doesn't depend on which functions the
    // dispatcher already holds.
    const size_t before = dispatcher.SnapshotFunctions().size();
    RouteBuilder builder =
        routes.AddGetRoute<Snack>("/test/{a}}", [](const std::string&) -> EndpointResponse<Snack> { return Snack{}; });
    // Chained calls have to be harmless even with no entry behind the builder, because
    // registration code doesn't check between the calls.
    builder.AddPathArgument("a").SetPath("/x").SetMethod(6);
    EXPECT_TRUE(builder.IsInert());
    EXPECT_EQ(builder.GetEntry(), nullptr);
    EXPECT_EQ(dispatcher.SnapshotFunctions().size(), before);
    EXPECT_TRUE(dispatcher.SnapshotRouteEntries().empty());
}

// Runs the handler by hand in the order it requires: read the arguments into a pack, invoke with
// that pack, then destroy the pack.
TEST_F(RouteRegistrationTest, FunctionHandlerCallsTheEndpointWithValuesAlone)
{
    uint64_t seen = 0;
    routes
        .AddGetRoute<Snack>("/test/v1/shops/{id}",
                            [&](uint64_t id) -> EndpointResponse<Snack> {
                                seen = id;
                                return Snack{id, "shop", Flavor::Sour};
                            })
        .AddPathArgument("id");
    routes.AddGetRoute<Snack>("/test/v1/menu",
                              []() -> EndpointResponse<Snack> { return MakeInternalServerError("down"); });
    BindingFunctionHandler* handler = dispatcher.FindFunction("GetTestV1ShopsById")->handler.get();
    ASSERT_NE(handler, nullptr);

    BindingResult status;
    std::vector<BindingProperty> arguments(1);
    // Text is converted to the parameter's type, and hexadecimal is accepted: 0x2A is 2 * 16 + 10
    // = 42.
    arguments[0].SetString("0x2A");
    void* pack = handler->ReadArguments(status, arguments, 0);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    BindingResult result;
    handler->Invoke(result, pack, 0);
    // The result is read only after the pack is gone, so it must not refer to anything inside the
    // pack.
    handler->DestroyArguments(pack);
    EXPECT_EQ(seen, 42u);
    ASSERT_TRUE(result.IsOk());
    EXPECT_EQ(result.GetValue().Find("id").GetUnsigned(), 42u);
    EXPECT_EQ(*result.GetValue().Find("name").GetString(), "shop");

    // Without parameters there is one shared pack; the error part of an answer is not looked at.
    BindingFunctionHandler* menu = dispatcher.FindFunction("GetTestV1Menu")->handler.get();
    void* first = menu->ReadArguments(status, {}, 0);
    void* second = menu->ReadArguments(status, {}, 0);
    EXPECT_EQ(first, second);
    BindingResult empty;
    menu->Invoke(empty, first, 0);
    menu->DestroyArguments(first);
    // The endpoint answered with an internal server error, yet the result is ok: called as a
    // function, it passes on values alone.
    EXPECT_TRUE(empty.IsOk());
}

TEST_F(RouteRegistrationTest, DestroyingTheDispatcherRemovesRoutesAndFunctions)
{
    // Held by pointer so that the test decides when the destructor runs.
    auto local = std::make_unique<ApiDispatcher>();
    RouteRegistrar localRoutes(*local, {});
    localRoutes.AddGetRoute<Snack>("/a", []() -> EndpointResponse<Snack> { return Snack{}; });
    localRoutes.AddGetRoute<Snack>("/b", []() -> EndpointResponse<Snack> { return Snack{}; });
    ASSERT_EQ(local->SnapshotRouteEntries().size(), 2u);
    // Removing the route entries takes their functions along, which is why neither name is found
    // afterwards.
    local->RemoveAllRouteEntries();
    EXPECT_TRUE(local->SnapshotRouteEntries().empty());
    EXPECT_EQ(local->FindFunction("GetA"), nullptr);
    EXPECT_EQ(local->FindFunction("GetB"), nullptr);
    local.reset();  // nothing left twice
}

}  // namespace
}  // namespace Vorn

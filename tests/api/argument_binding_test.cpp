// Argument binding on the request road: each source (headers, path captures, query pairs, host
// arguments, body), their order, the conversion to the handler's types, and every binding
// failure with its message and status 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_test_module.h"
#include "serialization/json_writer.h"

namespace Vorn {
namespace {

using Testing::CallEndpoint;
using Testing::Flavor;
using Testing::SnackModule;
using Testing::TestArgument;
using Testing::TestReply;
using Testing::TestRequest;

// The url is passed on as written: percent escapes, plus signs and the query text are left for the
// code under test to decode.
TestRequest Request(uint32_t method, std::string url)
{
    TestRequest request;
    request.method = method;
    request.url = std::move(url);
    return request;
}

BindingProperty Unsigned(uint64_t value)
{
    BindingProperty property;
    property.SetUnsigned(value);
    return property;
}

BindingProperty Text(const char* text)
{
    BindingProperty property;
    property.SetString(text);
    return property;
}

// A reply's outcome as one text: "error: <message> (<status>)" or the value as JSON.
std::string Outcome(const TestReply& reply)
{
    // The error is looked at first, so a failed reply never shows its value. The status is part of
    // the text, which lets one string comparison tell a binding failure, "(0)", from a "(404)".
    if (reply.error) {
        return "error: " + *reply.error + " (" + std::to_string(reply.status) + ")";
    }
    return ToJsonText(reply.value, nullptr, nullptr);
}

// One request and the text Outcome must give for it. The function chooses the callback and
// context, while the url is stated separately, so a case can pair a function with a url of another
// route.
struct RoadCase {
    const char* function;
    TestRequest request;
    std::string outcome;
};

// Each case gets a fresh module, so the call count starts at 0 and no recorded call leaks into the
// next case. The checks don't stop the loop, so one run reports each case that differs.
void ExpectOutcomes(const std::vector<RoadCase>& cases)
{
    for (const RoadCase& c : cases) {
        SnackModule module;
        const TestReply reply = CallEndpoint(module, c.function, c.request);
        EXPECT_EQ(Outcome(reply), c.outcome) << c.function << " " << c.request.url;
        EXPECT_TRUE(reply.zeroAfterRelease) << c.request.url;
        // Suits failures that happen before the handler. An endpoint that itself answers with an
        // error, such as a refused eat, has already counted its call and would fail here.
        if (reply.error) {
            EXPECT_EQ(module.calls.count, 0) << "handler called after a failure: " << c.request.url;
        }
    }
}

TEST(ArgumentBindingTest, PathCaptureIsConvertedToTheParameterType)
{
    const char* snacks = "GetTestV1SnacksBySnackId";
    // The shared start of the expected replies, up to the first id. Keys come out in alphabetical
    // order, flavor, id, name, although the type registers id first.
    const std::string v = R"([{"flavor":"Sour","id":)";
    // Numbers follow C prefixes: 0x10 is 16 and 010 is octal 8. Decoding comes before conversion,
    // so %31%32 becomes "12" and then 12, while 1+2 becomes "1 2" and fails with the decoded text
    // in its message. Bad format, out of range and an empty capture each have their own message.
    ExpectOutcomes({
        {snacks, Request(2, "/test/v1/snacks/1234"),
         v + R"(1234,"name":"crisps"},{"flavor":"Sweet","id":1235,"name":"toffee"}])"},
        {snacks, Request(2, "/test/v1/snacks/0x10"),
         v + R"(16,"name":"crisps"},{"flavor":"Sweet","id":17,"name":"toffee"}])"},
        {snacks, Request(2, "/test/v1/snacks/010"),
         v + R"(8,"name":"crisps"},{"flavor":"Sweet","id":9,"name":"toffee"}])"},
        {snacks, Request(2, "/test/v1/snacks/%31%32"),
         v + R"(12,"name":"crisps"},{"flavor":"Sweet","id":13,"name":"toffee"}])"},
        {snacks, Request(2, "/test/v1/snacks/abc"),
         "error: Value abc for 'snackId' of type uint64 is in an incorrect format (0)"},
        {snacks, Request(2, "/test/v1/snacks/-1"), "error: Value -1 for 'snackId' of type uint64 is out of range (0)"},
        {snacks, Request(2, "/test/v1/snacks/1+2"),
         "error: Value 1 2 for 'snackId' of type uint64 is in an incorrect format (0)"},
        {snacks, Request(2, "/test/v1/snacks/"), "error: Expected value for argument 'snackId'. (0)"},
        // A decoded NUL would cut "12%0034" to 12 without a word.
        {snacks, Request(2, "/test/v1/snacks/12%0034"),
         "error: Value for parameter 'snackId' of 'GetTestV1SnacksBySnackId' contains a NUL character. (0)"},
        {"GetTestV1ShopsById", Request(2, "/test/v1/shops/a+b%2Fc"), R"({"flavor":"Sweet","id":1,"name":"a b/c"})"},
    });
}

TEST(ArgumentBindingTest, QueryOfATemplateRouteBindsByName)
{
    const char* items = "GetTestV1ItemsById";
    // A bare "flag" means true, "flag=0" false, and a missing one leaves false. For the untyped
    // value, the text decides: "plain" stays a string, [1,2] is read as JSON, text after "---" as
    // YAML, and the binary bytes become {"k":7}. An empty value gives {} where an absent one gives
    // null. The doubled "&" makes a pair with an empty name, which is refused like other unknown
    // names.
    ExpectOutcomes({
        {items, Request(2, "/test/v1/items/5"), R"({"flag":false,"id":"5","value":null})"},
        // The capture takes the query text too; the query is read from the url on its own.
        {items, Request(2, "/test/v1/items/5?flag"), R"({"flag":true,"id":"5?flag","value":null})"},
        {items, Request(2, "/test/v1/items/5?flag=0"), R"({"flag":false,"id":"5?flag=0","value":null})"},
        {items, Request(2, "/test/v1/items/5?flag=yes"),
         "error: Value yes for 'flag' of type bool is in an incorrect format. Options are \"true\", \"false\", "
         "\"1\", \"0\". (0)"},
        {items, Request(2, "/test/v1/items/5?value=plain"), R"({"flag":false,"id":"5?value=plain","value":"plain"})"},
        {items, Request(2, "/test/v1/items/5?value="), R"({"flag":false,"id":"5?value=","value":{}})"},
        {items, Request(2, "/test/v1/items/5?value=%5B1%2C2%5D"),
         R"({"flag":false,"id":"5?value=[1,2]","value":[1,2]})"},
        {items, Request(2, "/test/v1/items/5?value=---%0Aa%3A+1"),
         R"({"flag":false,"id":"5?value=---\na: 1","value":{"a":1}})"},
        {items, Request(2, "/test/v1/items/5?value=%81%A1k%07"),
         "{\"flag\":false,\"id\":\"5?value=\x81\xA1k\\u0007\",\"value\":{\"k\":7}}"},
        {items, Request(2, "/test/v1/items/5?id=3"),
         "error: Argument 'id' for 'GetTestV1ItemsById' was specified in an invalid location. (0)"},
        {items, Request(2, "/test/v1/items/5?other=1"),
         "error: Unknown argument 'other' for 'GetTestV1ItemsById'. (0)"},
        {items, Request(2, "/test/v1/items/5?flag&&"), "error: Unknown argument '' for 'GetTestV1ItemsById'. (0)"},
        {items, Request(2, "/test/v1/items/5?value=%7Bbad"),
         "error: Couldn't deserialize JSON value for parameter 'value' of 'GetTestV1ItemsById': Error: Missing a "
         "name for object member. at offset 1. (0)"},
    });
}

TEST(ArgumentBindingTest, DottedNamesBindInsideTheValue)
{
    const char* items = "GetTestV1ItemsById";
    // Twenty digits, more than 64 bits can hold. The number must be reported as out of range and
    // must not wrap round to a small, valid index.
    const std::string huge = "/test/v1/items/5?value.99999999999999999999=1";
    // The part after a dot is an index if it starts with a digit, otherwise a key: "x1" is a key,
    // "0x1" is index 1 and "1x" is a malformed index. Skipped elements are filled with null, so
    // index 2 gives [null,null,"x"]. Text bound this way stays a string, so "[1]" is not parsed.
    // The budget is shared by the whole request: a.65535 fits by creating 65536 elements, after
    // which even b.1 is refused.
    ExpectOutcomes({
        {items, Request(2, "/test/v1/items/5?value.b=1"), R"({"flag":false,"id":"5?value.b=1","value":{"b":"1"}})"},
        {items, Request(2, "/test/v1/items/5?value.b.c=%5B1%5D"),
         R"({"flag":false,"id":"5?value.b.c=[1]","value":{"b":{"c":"[1]"}}})"},
        {items, Request(2, "/test/v1/items/5?value.2=x"),
         R"({"flag":false,"id":"5?value.2=x","value":[null,null,"x"]})"},
        {items, Request(2, "/test/v1/items/5?value.0x1=x"),
         R"({"flag":false,"id":"5?value.0x1=x","value":[null,"x"]})"},
        {items, Request(2, "/test/v1/items/5?value.1.k=x"),
         R"({"flag":false,"id":"5?value.1.k=x","value":[null,{"k":"x"}]})"},
        {items, Request(2, "/test/v1/items/5?value.x1=y"), R"({"flag":false,"id":"5?value.x1=y","value":{"x1":"y"}})"},
        {items, Request(2, "/test/v1/items/5?value.1x=y"), "error: Index 1x is in an incorrect format (0)"},
        {items, Request(2, "/test/v1/items/5?value.2147483648=y"), "error: Index 2147483648 is out of range (0)"},
        {items, Request(2, huge), "error: Index 99999999999999999999 is out of range (0)"},
        // Past the per-request budget of created elements.
        {items, Request(2, "/test/v1/items/5?value.65536=y"), "error: Index 65536 is out of range (0)"},
        {items, Request(2, "/test/v1/items/5?value.a.65535=y&value.b.1=z"), "error: Index 1 is out of range (0)"},
        {items, Request(2, "/test/v1/items/5?value.=y"), R"({"flag":false,"id":"5?value.=y","value":{"":"y"}})"},
        {items, Request(2, "/test/v1/items/5?id.a=y"),
         "error: Argument 'id' for 'GetTestV1ItemsById' was specified in an invalid location. (0)"},
        {items, Request(2, "/test/v1/items/5?nope.a=y"),
         "error: Unknown argument 'nope' for 'GetTestV1ItemsById'. (0)"},
    });
}

TEST(ArgumentBindingTest, HeadersBindUnderTheLowerCaseNameWhereAllowed)
{
    auto withHeaders = [](std::string url, std::vector<std::pair<std::string, std::string>> headers) {
        // Taken from the url before it is moved away on the next line. The snack route is the one
        // post route used in this test.
        const uint32_t method = url == "/test/v1/snack" ? 6 : 2;
        TestRequest request = Request(method, std::move(url));
        request.headers = std::move(headers);
        return request;
    };
    // With a repeated header the last one wins, "b" over "a". A header spelled "userAgent" isn't
    // found, because the lookup uses the lower-case name. Header text goes through the same JSON
    // and YAML reading as a query value, and an enum may come as its name or its number, so flavor
    // 3 gives Bitter. A field left out keeps its default, as the empty name shows.
    ExpectOutcomes({
        {"GetTestV1Whoami", withHeaders("/test/v1/whoami", {{"useragent", "tav/1"}}), R"("tav/1")"},
        {"GetTestV1Whoami", withHeaders("/test/v1/whoami", {{"useragent", "a"}, {"useragent", "b"}}), R"("b")"},
        {"GetTestV1Whoami", withHeaders("/test/v1/whoami", {{"userAgent", "exact case is not lower case"}}),
         "error: A value for 'userAgent' is required. (0)"},
        {"GetTestV1ItemsById", withHeaders("/test/v1/items/5", {{"value", R"({"a":[true]})"}}),
         R"({"flag":false,"id":"5","value":{"a":[true]}})"},
        // A path parameter is declared in the path: its header binds nothing.
        {"GetTestV1SnacksBySnackId", withHeaders("/test/v1/snacks/3", {{"snackid", "4"}}),
         R"([{"flavor":"Sour","id":3,"name":"crisps"},{"flavor":"Sweet","id":4,"name":"toffee"}])"},
        {"PostTestV1Snack", withHeaders("/test/v1/snack", {{"snack", R"({"id":5,"name":"x","flavor":"Sour"})"}}),
         R"({"flavor":"Sour","id":5,"name":"x"})"},
        {"PostTestV1Snack", withHeaders("/test/v1/snack", {{"snack", "---\nid: 6\nflavor: 3"}}),
         R"({"flavor":"Bitter","id":6,"name":""})"},
        {"PostTestV1Snack", withHeaders("/test/v1/snack", {{"snack", R"({"flavor":"Salty"})"}}),
         "error: Salty is not a valid TestFlavor enumeration value for 'flavor'. (0)"},
    });
}

TEST(ArgumentBindingTest, LaterSourcesReplaceEarlierOnes)
{
    // The same parameter is supplied by header and by query, and the query's text wins.
    TestRequest request = Request(2, "/test/v1/items/5?value=query");
    request.headers = {{"value", "header"}};
    ExpectOutcomes({{"GetTestV1ItemsById", request, R"({"flag":false,"id":"5?value=query","value":"query"})"}});

    // Added to the same request, so three sources now compete. The host argument replaces both
    // others and keeps its number type: the reply has 3, not "3".
    request.arguments.push_back({std::string("value"), Unsigned(3)});
    ExpectOutcomes({{"GetTestV1ItemsById", request, R"({"flag":false,"id":"5?value=query","value":3})"}});

    // The url captures 1, but the host argument of the same name replaces it: the reply counts
    // from 99.
    TestRequest path = Request(2, "/test/v1/snacks/1");
    path.arguments.push_back({std::string("snackId"), Unsigned(99)});
    ExpectOutcomes({{"GetTestV1SnacksBySnackId", path,
                     R"([{"flavor":"Sour","id":99,"name":"crisps"},{"flavor":"Sweet","id":100,"name":"toffee"}])"}});
}

TEST(ArgumentBindingTest, HostArgumentsBindByNameOrPosition)
{
    SnackModule module;
    TestRequest tiers = Request(2, "/test/v2/tiers");
    // Host values arrive already typed, so a vector parameter is given a collection whose elements
    // are then converted one by one: numbers to uint64_t, and the texts "Sour" and "Bitter" to
    // Flavor.
    BindingProperty ids;
    ids.Append().SetUnsigned(21);
    ids.Append().SetUnsigned(4711);
    BindingProperty flavors;
    flavors.Append().SetString("Sour");
    flavors.Append().SetString("Bitter");
    tiers.arguments.push_back({std::string("ids"), ids});
    tiers.arguments.push_back({std::string("flavors"), flavors});
    TestReply reply = CallEndpoint(module, "GetTestV2Tiers", tiers);
    EXPECT_EQ(Outcome(reply), "[]");
    EXPECT_EQ(module.calls.ids, (std::vector<uint64_t>{21, 4711}));
    EXPECT_EQ(module.calls.flavors, (std::vector<Flavor>{Flavor::Sour, Flavor::Bitter}));

    // With no names, the place in the argument array selects the parameter: the first value goes
    // to ids and the second to flavors.
    TestRequest positional = Request(2, "/test/v2/tiers");
    positional.arguments.push_back({std::nullopt, ids});
    positional.arguments.push_back({std::nullopt, flavors});
    reply = CallEndpoint(module, "GetTestV2Tiers", positional);
    EXPECT_EQ(Outcome(reply), "[]");

    TestRequest extraOnPath = Request(2, "/test/v1/snacks/3");
    extraOnPath.arguments.push_back({std::nullopt, Unsigned(1)});
    TestRequest unknownName = Request(2, "/test/v2/tiers");
    // Argument names are compared with their case, so "Ids" doesn't match "ids".
    unknownName.arguments.push_back({std::string("Ids"), ids});
    TestRequest textForVector = Request(2, "/test/v2/tiers");
    // Text from the host is not parsed for a vector, so "[1,2]" is refused although it looks like
    // a JSON array. The last case below, which sends nothing, fails with the same message, because
    // a missing value isn't a collection either.
    textForVector.arguments.push_back({std::string("ids"), Text("[1,2]")});
    textForVector.arguments.push_back({std::string("flavors"), flavors});
    TestRequest badFlavor = Request(2, "/test/v2/tiers");
    badFlavor.arguments.push_back({std::string("ids"), ids});
    badFlavor.arguments.push_back({std::string("flavors"), Text("Sour")});
    ExpectOutcomes({
        // The path parameter counts before the positional ones: index 0 + 1 is no parameter.
        {"GetTestV1SnacksBySnackId", extraOnPath, "error: Unknown argument '1' for 'GetTestV1SnacksBySnackId'. (0)"},
        {"GetTestV2Tiers", unknownName, "error: Unknown argument 'Ids' for 'GetTestV2Tiers'. (0)"},
        {"GetTestV2Tiers", textForVector,
         "error: Couldn't assign value to 'ids' of type vector because the input not a collection. (0)"},
        {"GetTestV2Tiers", badFlavor,
         "error: Couldn't assign value to 'flavors' of type vector because the input not a collection. (0)"},
        {"GetTestV2Tiers", Request(2, "/test/v2/tiers"),
         "error: Couldn't assign value to 'ids' of type vector because the input not a collection. (0)"},
    });
}

TEST(ArgumentBindingTest, HostArgumentThatDoesNotConvertFailsWithItsText)
{
    SnackModule module;
    TestRequest test = Request(2, "/test/v1/items/5");
    // The builder gets a request without arguments and supplies the url and the context.
    // CallEndpoint can't be used here because it packs its arguments itself, which leaves no place
    // to set a kind by hand.
    Testing::HostRequestBuilder request(test, module.FindFunction("GetTestV1ItemsById")->function.hostContext.Get());
    // A kind the host must not send.
    HostArgument argument{};
    argument.name.Set("value");
    argument.value.kind.Set(11);
    // A shallow copy: its pointers still lead into test and the builder, so both must live until
    // the call is over. The argument set on the copy is a local that the builder doesn't know of
    // and won't free.
    HostRequest raw = request.Get();
    raw.arguments.Set(&argument);
    raw.argumentCount.Set(1);
    HostReply reply{};
    module.FindFunction("GetTestV1ItemsById")->requestCallback.Get()(&reply, &raw);
    const TestReply read = Testing::ReadAndRelease(reply);
    // value_or turns a missing error into an empty text, so an unexpected success fails this
    // comparison instead of reading an empty optional.
    EXPECT_EQ(read.error.value_or(""),
              "Couldn't assign value to 'value' of type object because the input is of an incompatible type ''.");
    EXPECT_EQ(read.status, 0u);
}

TEST(ArgumentBindingTest, BodyIsReadByItsContentType)
{
    // Passing nullopt as the content type sends a body without any type, which must be refused
    // like an unsupported one.
    auto upload = [](std::optional<std::string> contentType, std::string body) {
        TestRequest request = Request(6, "/test/v1/upload");
        request.contentType = std::move(contentType);
        request.body = std::move(body);
        return request;
    };
    const char* u = "PostTestV1Upload";
    // Matching ignores case and parameters such as charset, and a "+json" suffix counts as JSON.
    // Binary bodies are given with their length, since they may hold a NUL; the first literal is
    // split because "\xA1" followed directly by "a" would be read as one longer hex escape. JSON
    // text ends at a NUL, so [1] is accepted with bytes behind it, while a MessagePack body with
    // one byte left over fails. The final case sends the upload url to the menu function, hence
    // the 404.
    ExpectOutcomes({
        {u, upload("application/json", R"({"a":1})"), R"({"a":1})"},
        {u, upload("Application/JSON; charset=utf-8", "[true]"), "[true]"},
        {u, upload("application/vnd.api+json", R"({"data":[]})"), R"({"data":[]})"},
        {u, upload("application/x-yaml", "a: [1, 2]"), R"({"a":[1,2]})"},
        {u,
         upload("application/x-msgpack", std::string("\x82\xA1"
                                                     "a\x01\xA1"
                                                     "b\xC3",
                                                     7)),
         R"({"a":1,"b":true})"},
        {u, upload("application/x-msgpack-ext", std::string("\x91\x05", 2)), "[5]"},
        {u, upload("application/x-msgpack", std::string("\x91\x05\x00", 3)),
         "error: Extra MessgePack data found in body (0)"},
        {u, upload("application/json", std::string("[1]\0garbage", 11)), "[1]"},
        {u, upload("application/json", "{bad"), "error: Error: Missing a name for object member. at offset 1. (0)"},
        {u, upload("text/plain", "x"), "error: Unsupported body content type (0)"},
        {u, upload(std::nullopt, "x"), "error: Unsupported body content type (0)"},
        // A route without a body parameter never reads its body.
        {"GetTestV1Menu", upload("text/plain", "x"), "error: Invalid function (404)"},
    });
    // The same content type that the upload route refuses does no harm here, since nothing in this
    // route asks for the body.
    TestRequest menu = Request(2, "/test/v1/menu");
    menu.contentType = "text/plain";
    menu.body = "ignored";
    ExpectOutcomes({{"GetTestV1Menu", menu, R"({"flavor":"Bitter","id":7,"name":"menu"})"}});
}

TEST(ArgumentBindingTest, RestCaptureIsDecodedAfterMatching)
{
    const char* files = "GetTestV1FilesByDirByRest";
    // The path is split at its literal slashes before decoding, so a%2Fb stays one segment and
    // yields dir "a/b". The rest capture keeps its slashes and is decoded too, turning "c+d" into
    // "c d". An empty rest counts as a missing value, not as an empty string.
    ExpectOutcomes({
        {files, Request(2, "/test/v1/files/a/b/c"), R"({"dir":"a","rest":"b/c"})"},
        {files, Request(2, "/test/v1/files/a%2Fb/c+d"), R"({"dir":"a/b","rest":"c d"})"},
        {files, Request(2, "/test/v1/files/a/"), "error: Expected value for argument 'rest'. (0)"},
    });
}

}  // namespace
}  // namespace Vorn

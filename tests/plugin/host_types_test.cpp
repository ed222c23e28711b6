/*
 * Checks what one call to RegisterHostTypesAndEvents leaves in a BindingTypeRegistry and how the
 * registered records drive value conversion. Before each test the fixture resets its own registry
 * and fills it, so the tests start from the same state and cannot see one another's changes. Most
 * tests look up types and events and compare fields, tags, enum names and payload types. The last
 * two pass the registry to ToBindingProperty and FromBindingProperty to move a payload between its
 * C++ structure and a generic value.
 */
#include "plugin/host_types.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "binding/binding_converters.h"
#include "binding/binding_type_registry.h"

namespace Vorn {
namespace {

class HostTypesTest : public testing::Test {
protected:
    void SetUp() override
    {
        registry_.Reset();
        RegisterHostTypesAndEvents(registry_);
    }

    // Lists a type's field names in the order the record holds them. An unregistered name yields
    // an empty list, so a missing type shows up as a failed comparison with the expected names and
    // not as a null dereference.
    std::vector<std::string> FieldNames(const char* type) const
    {
        std::vector<std::string> names;
        const BindingTypeRecord* record = registry_.FindTypeByName(type);
        if (record != nullptr) {
            for (const BindingFieldRecord& field : record->fields) {
                names.push_back(field.name);
            }
        }
        return names;
    }

    BindingTypeRegistry registry_;
};

TEST_F(HostTypesTest, RegistersEveryHostTypeWithItsMembersTaggedVclient)
{
    EXPECT_THAT(FieldNames("PluginManagerResource"), testing::ElementsAre("state"));
    EXPECT_THAT(FieldNames("PluginResourceEvent"), testing::ElementsAre("uri", "eventType", "data"));
    EXPECT_THAT(FieldNames("PluginLcdsEvent"), testing::ElementsAre("clientId", "subtopic", "typeName", "body"));
    EXPECT_THAT(FieldNames("PluginLcdsResponse"), testing::ElementsAre("typeName", "body"));
    EXPECT_THAT(FieldNames("PluginServiceProxyResponse"),
                testing::ElementsAre("uuid", "serviceName", "methodName", "payload", "status", "error"));

    // The two enum types join the list here because they carry tags too, although their fields are
    // not compared above. Exactly one tag is accepted: an extra one fails as surely as a missing
    // one.
    for (const char* name : {"PluginManagerState", "PluginManagerResource", "PluginResourceEventType",
                             "PluginResourceEvent", "PluginLcdsEvent", "PluginLcdsResponse",
                             "PluginServiceProxyResponse"}) {
        const BindingTypeRecord* record = registry_.FindTypeByName(name);
        ASSERT_NE(record, nullptr) << name;
        EXPECT_THAT(record->tags, testing::ElementsAre("vclient")) << name;
    }
}

TEST_F(HostTypesTest, EnumsCarryTheHostsValues)
{
    const BindingTypeRecord* events = registry_.FindTypeByName("PluginResourceEventType");
    ASSERT_NE(events, nullptr);
    EXPECT_STREQ(registry_.GetEnumValueName(events->typeId, 0), "Create");
    EXPECT_STREQ(registry_.GetEnumValueName(events->typeId, 1), "Update");
    EXPECT_STREQ(registry_.GetEnumValueName(events->typeId, 2), "Delete");
    const BindingTypeRecord* state = registry_.FindTypeByName("PluginManagerState");
    ASSERT_NE(state, nullptr);
    EXPECT_STREQ(registry_.GetEnumValueName(state->typeId, 1), "PluginsInitialized");
}

TEST_F(HostTypesTest, IdentitiesAreNamedByTheirIdText)
{
    const StaticTypeInfo& identity = StaticTypeId<PluginResourceEvent>();
    // The text is a '#', eight upper-case hexadecimal digits padded with zeros, and the
    // terminator: 10 characters, so 16 is enough. An id of 0x1A2B would give "#00001A2B".
    char expected[16];
    std::snprintf(expected, sizeof(expected), "#%08X", identity.GetId());
    EXPECT_STREQ(identity.GetName(), expected);
}

TEST_F(HostTypesTest, RegistersTheFiveHostEventsWithTheirPayloads)
{
    struct EventCase {
        const char* name;
        const char* payload;
        const char* description;
    };
    const EventCase cases[] = {
        {"OnJsonApiEvent", "PluginResourceEvent", "Fired when a resource is changed."},
        {"OnLcdsEvent", "PluginLcdsEvent", "Fired when a message is received over the LCDS connection."},
        {"OnServiceProxyUuidEvent", "PluginServiceProxyResponse",
         "Fired when a uuid-based service proxy message is received."},
        {"OnServiceProxyMethodEvent", "PluginServiceProxyResponse",
         "Fired when a method-based service proxy message is received."},
        {"OnServiceProxyAsyncEvent", "PluginServiceProxyResponse",
         "Fired when an async service proxy message is received."},
    };
    for (const EventCase& c : cases) {
        const BindingEventRecord* event = registry_.FindEvent(c.name);
        ASSERT_NE(event, nullptr) << c.name;
        // The payload is a pointer to a type record that the next check reads through, so the test
        // has to stop here when it is null.
        ASSERT_NE(event->payloadType, nullptr) << c.name;
        EXPECT_EQ(event->payloadType->name, c.payload);
        EXPECT_EQ(event->description, c.description);
        EXPECT_THAT(event->tags, testing::ElementsAre("vclient"));
    }
}

TEST_F(HostTypesTest, RegisteringASecondTimeChangesNothing)
{
    const size_t types = registry_.SnapshotTypes().size();
    const size_t events = registry_.SnapshotEvents().size();
    RegisterHostTypesAndEvents(registry_);
    EXPECT_EQ(registry_.SnapshotTypes().size(), types);
    EXPECT_EQ(registry_.SnapshotEvents().size(), events);
    // Equal counts would not reveal fields or tags appended a second time to an existing record,
    // so the contents of one record are compared as well.
    EXPECT_THAT(FieldNames("PluginResourceEvent"), testing::ElementsAre("uri", "eventType", "data"));
    EXPECT_THAT(registry_.FindTypeByName("PluginResourceEvent")->tags, testing::ElementsAre("vclient"));
}

TEST_F(HostTypesTest, PayloadsConvertWhateverTheOrderOfTheirMembers)
{
    // The members are set in a different order from the registered one, where uuid comes first and
    // error last, and serviceName and methodName are left out. The conversion must match members
    // by name and accept the gaps.
    BindingProperty value;
    value["error"].SetString("");
    value["payload"].SetString("{\"a\":1}");
    value["uuid"].SetString("u-1");
    value["status"].SetString("200");

    BindingResult status;
    PluginServiceProxyResponse response;
    FromBindingProperty(status, response, value, "<result>", &registry_);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(response.uuid, "u-1");
    EXPECT_EQ(response.payload, "{\"a\":1}");
    EXPECT_EQ(response.status, "200");
    EXPECT_EQ(response.serviceName, "");
}

TEST_F(HostTypesTest, ResourceEventsConvertBothWays)
{
    PluginResourceEvent event;
    event.uri = "/yev-leagues/v2/notifications";
    event.eventType = PluginResourceEventType::Update;
    event.data["count"].SetUnsigned(3);

    BindingResult out;
    ToBindingProperty(out, event, &registry_);
    ASSERT_TRUE(out.IsOk()) << out.GetError();
    const BindingProperty& value = out.GetValue();
    EXPECT_EQ(*value.Find("uri").GetString(), "/yev-leagues/v2/notifications");
    // The enum travels as its number, so Update appears as 1, the value that the registry names
    // "Update".
    EXPECT_EQ(value.Find("eventType").GetEnum().value, 1);
    EXPECT_EQ(value.Find("data").Find("count").GetUnsigned(), 3u);

    BindingResult status;
    PluginResourceEvent back;
    FromBindingProperty(status, back, value, "<result>", &registry_);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(back.eventType, PluginResourceEventType::Update);
    EXPECT_EQ(back.data, event.data);
}

}  // namespace
}  // namespace Vorn

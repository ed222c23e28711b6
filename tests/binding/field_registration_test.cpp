/*
 * Checks what the Field calls of BindingTypeBuilder write into a BindingTypeRecord: the type
 * reference deduced from the C++ member type, and the identity, offset, description, flags,
 * override and converter of the field. The fixture fills its own registry before each test and
 * keeps pointers to the resulting records, which the tests compare by address. Further tests
 * register the same type twice, register member types too late in a fresh registry, and run a
 * field's converter on a live object.
 */
#include "binding/field_registration.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"
#include "binding/hash_name.h"
#include "core/memory_counters.h"

namespace Vorn {
namespace {

using Testing::Record;
using Testing::Series;
using Testing::Tier;

class FieldRegistrationTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The registration comes first, because the two lookups below search the registry that it
        // fills.
        record_ = Testing::RegisterRecordTypes(registry_);
        tier_ = registry_.FindTypeByName("TestTier");
        series_ = registry_.FindTypeByName("TestSeries");
    }

    // Finds a field by a linear search over the names. An unknown name is recorded as a failure
    // without stopping the test, so the first field is returned to keep the reference valid; this
    // relies on the record having at least one field.
    const BindingFieldRecord& FieldNamed(const char* name) const
    {
        for (const BindingFieldRecord& field : record_->fields) {
            if (field.name == name) {
                return field;
            }
        }
        ADD_FAILURE() << "no field " << name;
        return record_->fields.front();
    }

    // The pointers below refer to records obtained through this registry. The test framework
    // builds a new fixture for each test, so neither carries over to the next one.
    BindingTypeRegistry registry_;
    const BindingTypeRecord* record_ = nullptr;
    const BindingTypeRecord* tier_ = nullptr;
    const BindingTypeRecord* series_ = nullptr;
};

TEST_F(FieldRegistrationTest, RecordsTheTypeReferenceOfEveryMemberType)
{
    using Code = BindingTypeCode;
    // Row i is compared with field i, so the rows must stay in the order in which the members are
    // registered. A type reference reads as code, element code and record: history is {Vector,
    // Struct, series_}, while the plain struct member has None in the middle.
    const struct {
        const char* name;
        BindingTypeRef type;
        uint32_t identity;
        size_t offset;
    } cases[] = {
        {"active", {Code::Bool}, StaticTypeId<bool>().GetId(), offsetof(Record, active)},
        {"count", {Code::Int32}, StaticTypeId<int32_t>().GetId(), offsetof(Record, count)},
        {"small", {Code::UInt32}, StaticTypeId<uint32_t>().GetId(), offsetof(Record, small)},
        {"big", {Code::Int64}, StaticTypeId<int64_t>().GetId(), offsetof(Record, big)},
        {"huge", {Code::UInt64}, StaticTypeId<uint64_t>().GetId(), offsetof(Record, huge)},
        {"ratio", {Code::Float}, StaticTypeId<float>().GetId(), offsetof(Record, ratio)},
        {"title", {Code::String}, StaticTypeId<std::string>().GetId(), offsetof(Record, title)},
        {"extra", {Code::Object}, StaticTypeId<BindingProperty>().GetId(), offsetof(Record, extra)},
        {"tier", {Code::Enum, Code::None, tier_}, StaticTypeId<Tier>().GetId(), offsetof(Record, tier)},
        {"series", {Code::Struct, Code::None, series_}, StaticTypeId<Series>().GetId(), offsetof(Record, series)},
        {"history", {Code::Vector, Code::Struct, series_}, StaticTypeId<std::vector<Series>>().GetId(),
         offsetof(Record, history)},
        {"tiers", {Code::Vector, Code::Enum, tier_}, StaticTypeId<std::vector<Tier>>().GetId(),
         offsetof(Record, tiers)},
        {"tags", {Code::Vector, Code::String}, StaticTypeId<std::vector<std::string>>().GetId(),
         offsetof(Record, tags)},
        {"items", {Code::Vector, Code::Object}, StaticTypeId<std::vector<BindingProperty>>().GetId(),
         offsetof(Record, items)},
    };
    // If a lookup gave null, the expected references could match fields that have no record
    // either, so both are ruled out before the comparison.
    ASSERT_NE(tier_, nullptr);
    ASSERT_NE(series_, nullptr);
    // A mismatch has to stop the test here, because the loop indexes the fields by the length of
    // the table.
    ASSERT_EQ(record_->fields.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const BindingFieldRecord& field = record_->fields[i];
        EXPECT_EQ(field.name, cases[i].name) << "fields keep their registration order";
        EXPECT_EQ(field.nameHash, HashName(cases[i].name));
        EXPECT_EQ(field.type, cases[i].type);
        EXPECT_FALSE(field.overrideType.IsSet());
        EXPECT_EQ(field.memberIdentity.GetId(), cases[i].identity);
        EXPECT_EQ(field.offset, cases[i].offset);
        EXPECT_EQ(field.flags, 0u);
        EXPECT_EQ(field.description, "");
        EXPECT_FALSE(field.optional);
        EXPECT_NE(field.converter, nullptr);
        // The back pointer has to lead to this very record, so the address is compared and not the
        // contents.
        EXPECT_EQ(field.owner, record_);
    }
}

TEST_F(FieldRegistrationTest, PassesDescriptionFlagsAndOverrideThrough)
{
    struct Pair {
        std::string first;
        std::string second;
    };
    const BindingTypeRef asEnum{BindingTypeCode::Enum, BindingTypeCode::None, tier_};
    const BindingTypeRef unset{};
    // A local struct cannot be named in a StaticTypeTraits specialization at namespace scope, so
    // its size, name and id are passed by hand.
    BindingTypeBuilder builder = registry_.RegisterType(sizeof(Pair), "TestPair", StaticTypeInfo(0x71000201), false);
    // The override is passed by pointer. The second field gets a pointer to a reference that is
    // not set, which must end the same way as giving no override.
    BindingTypeBuilder& same = builder.Field<std::string>("first", offsetof(Pair, first), "the first", 0x3, &asEnum)
                                   .Field<std::string>("second", offsetof(Pair, second), "", 0, &unset);
    EXPECT_EQ(&same, &builder) << "calls chain on the one builder";

    const BindingTypeRecord* type = builder.GetRecord();
    ASSERT_EQ(type->fields.size(), 2u);
    EXPECT_EQ(type->fields[0].description, "the first");
    EXPECT_EQ(type->fields[0].flags, 0x3u);
    // The override does not replace the deduced type: type stays String, and GetEffectiveType
    // gives the enum instead.
    EXPECT_EQ(type->fields[0].type, (BindingTypeRef{BindingTypeCode::String}));
    EXPECT_EQ(type->fields[0].overrideType, asEnum);
    EXPECT_EQ(type->fields[0].GetEffectiveType(), asEnum);
    EXPECT_FALSE(type->fields[1].overrideType.IsSet()) << "an unset override is not kept";
}

TEST_F(FieldRegistrationTest, FirstDefinitionStandsAndAnInertBuilderAllocatesNothing)
{
    BindingTypeBuilder again = registry_.RegisterType<Record>("TestRecord");
    // The fixture has already registered Record, so this second builder must be inert and its
    // Field calls must change nothing.
    ASSERT_TRUE(again.IsInert());
    // The two counter readings enclose nothing but the Field calls. The checks wait until after
    // the second reading, since a check in between could allocate and spoil the comparison.
    const uint64_t before = ReadMemoryCounters().allocations;
    BindingTypeBuilder& same = again.Field<std::string>("late", 0)
                                   .Field<std::vector<Series>>("later", 0)
                                   .Field<Tier>("latest", 0);
    const uint64_t after = ReadMemoryCounters().allocations;
    EXPECT_EQ(&same, &again);
    EXPECT_EQ(after, before) << "no converter is made for an inert builder";
    EXPECT_EQ(record_->fields.size(), 14u);
    EXPECT_EQ(record_->fields.back().name, "items");
}

TEST_F(FieldRegistrationTest, MemberTypesRegisteredLaterAreNotPickedUp)
{
    // A fresh registry is needed, as the one in the fixture already knows Tier and Series.
    BindingTypeRegistry registry;
    // Offset 0 for series does no harm, because this test never converts an object through the
    // record.
    const BindingTypeRecord* early = registry.RegisterType<Testing::Orphan>("TestOrphan")
                                         .Field<Tier>("tier", offsetof(Testing::Orphan, tier))
                                         .Field<std::vector<Series>>("series", 0)
                                         .GetRecord();
    // These registrations come too late: the member types were looked up when Field ran, so the
    // codes Enum and Struct are there but no record is. A member type has to be registered before
    // the types that use it if its record is wanted.
    Testing::RegisterTier(registry);
    Testing::RegisterSeries(registry);
    EXPECT_EQ(early->fields[0].type, (BindingTypeRef{BindingTypeCode::Enum}));
    EXPECT_EQ(early->fields[1].type, (BindingTypeRef{BindingTypeCode::Vector, BindingTypeCode::Struct}));
}

TEST_F(FieldRegistrationTest, EachFieldOwnsItsOwnConverter)
{
    const BindingFieldRecord& title = FieldNamed("title");
    const BindingFieldRecord& tags = FieldNamed("tags");
    EXPECT_NE(title.converter.get(), nullptr);
    EXPECT_NE(title.converter.get(), tags.converter.get());

    // The field's converter moves its member both ways by the field's offset.
    Record record;
    record.title = "by offset";
    BindingResult out;
    // The converter takes an untyped address, made of the start of the object plus the recorded
    // offset. The cast to char makes the sum count bytes and not whole Records.
    title.converter->ToProperty(out, reinterpret_cast<const char*>(&record) + title.offset, title.type.record,
                                &registry_);
    ASSERT_TRUE(out.IsOk()) << out.GetError();
    EXPECT_EQ(*out.GetValue().GetString(), "by offset");

    BindingProperty input;
    input.SetString("back in");
    BindingResult status;
    // The member still holds the first text at this point, so the last check passes only if the
    // write really lands in it.
    title.converter->FromProperty(status, reinterpret_cast<char*>(&record) + title.offset, input, "title",
                                  title.type.record, &registry_, 0);
    ASSERT_TRUE(status.IsOk()) << status.GetError();
    EXPECT_EQ(record.title, "back in");
}

}  // namespace
}  // namespace Vorn

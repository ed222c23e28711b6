/*
 * Checks how the arguments of an LCDS call become generic values in which records name their
 * class. RegisterLcdsType puts a type into the registry and its class into two tables, one keyed
 * by type name and one by type id. ConvertLcdsArguments appends one value per argument to a list
 * and reports failure through its result, while AddDtoClassNames walks a value beside its
 * registered type and writes the __class members. The marking tests feed parsed JSON straight to
 * AddDtoClassNames, so they can give it values that do not fit the type.
 */
#include "plugin/lcds_invocation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_type_records.h"
#include "plugin/lcds_test_records.h"
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"

namespace Vorn::Testing {
namespace {

class LcdsInvocationTest : public testing::Test {
protected:
    void SetUp() override
    {
        PluginInitRecord record{};
        record.major = 18;
        module_.Initialize(&record, "yev-leagues");
        // A fatal failure in SetUp keeps the test body from running, so a module without its test
        // types is reported here and not as a null record later.
        ASSERT_NE(module_.GetTypeRegistry()->FindTypeByName("TestLcdsBranch"), nullptr);
    }

    const BindingTypeRecord* Record(const char* name) const { return module_.GetTypeRegistry()->FindTypeByName(name); }

    // The second code is the element type that vectors and maps need; a single structure has none.
    BindingTypeRef StructRef(const char* name) const
    {
        return {BindingTypeCode::Struct, BindingTypeCode::None, Record(name)};
    }

    // Members come out in name order, not in the order they were set or registered. The underscore
    // sorts before lower-case letters, so __class leads each marked structure in the expected
    // texts.
    std::string Json(const BindingProperty& value) const
    {
        return ToJsonText(value, module_.GetTypeRegistry(), nullptr);
    }

    std::string Json(const std::vector<BindingProperty>& list) const
    {
        BindingProperty collection;
        collection.SetCollection();
        for (const BindingProperty& element : list) {
            collection.Append() = element;
        }
        return Json(collection);
    }

    static BindingProperty Parse(const std::string& json)
    {
        BindingResult parsed = ParseJson(json);
        EXPECT_TRUE(parsed.IsOk()) << json;
        return std::move(parsed.GetValue());
    }

    // The value of `json` after marking it as a value of `type`, as JSON.
    std::string Marked(const std::string& json, const BindingTypeRef& type) const
    {
        BindingProperty value = Parse(json);
        module_.AddDtoClassNames(value, type);
        return Json(value);
    }

    LcdsTestModule module_;
};

// ---------------------------------------------------------------------------------------------
// Registration

TEST_F(LcdsInvocationTest, RegisterLcdsTypeRecordsTheClassByNameAndByTypeId)
{
    EXPECT_EQ(module_.ClassesByName().at("TestLcdsLeaf"), kLeafClass);
    EXPECT_EQ(module_.ClassesById().at(StaticTypeId<Leaf>().GetId()), kLeafClass);
    EXPECT_EQ(module_.ClassesById().at(StaticTypeId<Branch>().GetId()), kBranchClass);

    const BindingTypeRecord* leaf = Record("TestLcdsLeaf");
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->nativeSize, sizeof(Leaf));
    EXPECT_FALSE(leaf->isEnum);
    EXPECT_EQ(leaf->typeId, StaticTypeId<Leaf>().GetId());
    EXPECT_EQ(leaf->fields.size(), 2u);
    EXPECT_EQ(module_.GetTypeRegistry()->FindType(StaticTypeId<Branch>().GetId()), Record("TestLcdsBranch"));
}

TEST_F(LcdsInvocationTest, RegisterLcdsTypeWritesBothTablesEvenWhenTheNameIsTaken)
{
    // Stray is registered under the name that Leaf already holds. The registry keeps the first
    // type and the builder comes back inert, so the Field call below adds nothing and the leaf
    // record keeps its two fields.
    BindingTypeBuilder builder = module_.RegisterLcdsType<Stray>("com.test.dto.Other", "TestLcdsLeaf");
    EXPECT_TRUE(builder.IsInert());
    builder.Field<uint64_t>("id", offsetof(Stray, id));

    // The first definition stands...
    const BindingTypeRecord* leaf = Record("TestLcdsLeaf");
    EXPECT_EQ(leaf->typeId, StaticTypeId<Leaf>().GetId());
    EXPECT_EQ(leaf->fields.size(), 2u);
    EXPECT_EQ(module_.GetTypeRegistry()->FindType(StaticTypeId<Stray>().GetId()), nullptr);
    // ...while both class tables take the new class.
    EXPECT_EQ(module_.ClassesByName().at("TestLcdsLeaf"), "com.test.dto.Other");
    EXPECT_EQ(module_.ClassesById().at(StaticTypeId<Stray>().GetId()), "com.test.dto.Other");
    // The id of Leaf is a different key, so its entry survives: from here on the name
    // "TestLcdsLeaf" and the id of Leaf lead to different classes.
    EXPECT_EQ(module_.ClassesById().at(StaticTypeId<Leaf>().GetId()), kLeafClass);
}

// ---------------------------------------------------------------------------------------------
// Arguments

TEST_F(LcdsInvocationTest, ARecordAndEveryNestedRecordWhoseTypeHasAClassAreMarked)
{
    std::vector<BindingProperty> list;
    MaybeType<Failure, void> result;
    module_.ConvertLcdsArguments(result, list, MakeBranch());

    ASSERT_FALSE(result.IsFailure());
    ASSERT_EQ(list.size(), 1u);
    // The plain record has no class, so neither it nor the leaf inside it is marked; the enum,
    // although its name has a class, and the numbers stay as they are.
    EXPECT_EQ(Json(list[0]), R"({"__class":"com.test.dto.Branch","id":7,)"
                             R"("leaf":{"__class":"com.test.dto.Leaf","shade":"DARK","text":"top"},)"
                             R"("leaves":[{"__class":"com.test.dto.Leaf","shade":"LIGHT","text":"a"},)"
                             R"({"__class":"com.test.dto.Leaf","shade":"DARK","text":"b"}],)"
                             R"("leavesByName":{"x":{"__class":"com.test.dto.Leaf","text":"mx"},)"
                             R"("y":{"__class":"com.test.dto.Leaf","text":"my"}},)"
                             R"("name":"oak","numbers":[1,2],)"
                             R"("plain":{"id":3,"leaf":{"shade":"LIGHT","text":"inner"}},"shade":"DARK"})");
}

TEST_F(LcdsInvocationTest, ARecordWithoutAClassIsSentUnmarkedNestedRecordsIncluded)
{
    // Leaf does have a class, but the walk stops at a type without one, so the leaf inside Plain
    // stays unmarked although it would be marked as an argument of its own.
    Plain plain;
    plain.id = 9;
    plain.leaf = {"t", Shade::Dark};
    std::vector<BindingProperty> list;
    MaybeType<Failure, void> result;
    module_.ConvertLcdsArguments(result, list, plain);

    ASSERT_FALSE(result.IsFailure());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Json(list[0]), R"({"id":9,"leaf":{"shade":"DARK","text":"t"}})");
}

TEST_F(LcdsInvocationTest, ScalarsBecomeAnUnsignedNumberAndATextInArgumentOrder)
{
    std::vector<BindingProperty> list;
    MaybeType<Failure, void> result;
    // This is the largest 64-bit unsigned value, 2^64 - 1. It fits neither a signed 64-bit integer
    // nor, exactly, a double, so passing through either would change it.
    module_.ConvertLcdsArguments(result, list, uint64_t{18446744073709551615u}, std::string("CLASSIC"));

    ASSERT_FALSE(result.IsFailure());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].GetKind(), BindingPropertyKind::Unsigned);
    EXPECT_EQ(list[0].GetUnsigned(), 18446744073709551615u);
    EXPECT_EQ(list[1].GetKind(), BindingPropertyKind::String);
    EXPECT_EQ(*list[1].GetString(), "CLASSIC");
}

TEST_F(LcdsInvocationTest, EachElementOfAVectorArgumentIsMarked)
{
    std::vector<BindingProperty> list;
    MaybeType<Failure, void> result;
    // A vector is one argument, not several: both leaves end up in a single collection at list[0].
    module_.ConvertLcdsArguments(result, list, std::vector<Leaf>{{"a", Shade::Light}, {"b", Shade::Dark}});

    ASSERT_FALSE(result.IsFailure());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(Json(list[0]), R"([{"__class":"com.test.dto.Leaf","shade":"LIGHT","text":"a"},)"
                             R"({"__class":"com.test.dto.Leaf","shade":"DARK","text":"b"}])");
}

TEST_F(LcdsInvocationTest, ARecordThatDoesNotConvertEndsTheConversion)
{
    std::vector<BindingProperty> list;
    MaybeType<Failure, void> result;
    // The record in the middle fails. The number before it has already been appended and is not
    // rolled back, and the text after it is not reached, so a caller must check the result before
    // using the list.
    module_.ConvertLcdsArguments(result, list, uint64_t{1}, Stray{}, std::string("after"));

    ASSERT_TRUE(result.IsFailure());
    EXPECT_EQ(result.GetFailure().GetCode(), 0);
    ASSERT_NE(result.GetFailure().GetMessage(), nullptr);
    EXPECT_STRNE(result.GetFailure().GetMessage(), "");
    // What came before stays; the failing record and what follows it are not converted.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].GetUnsigned(), 1u);
}

TEST_F(LcdsInvocationTest, AnArgumentFailureNamesTheConversionsMessage)
{
    const Failure failure = LcdsInvocationDetail::ArgumentFailure(Failure("no record"));
    EXPECT_STREQ(failure.GetMessage(), "Couldn't convert LCDS call parameters: no record");
    EXPECT_EQ(failure.GetCode(), 0);
}

// ---------------------------------------------------------------------------------------------
// Marking values

TEST_F(LcdsInvocationTest, RegisteredFieldsTheValueLacksAreSkipped)
{
    // Branch has more registered fields, but only id is present. The walk must not create the
    // others: an added leaf would appear in the JSON.
    EXPECT_EQ(Marked(R"({"id":1})", StructRef("TestLcdsBranch")), R"({"__class":"com.test.dto.Branch","id":1})");
}

TEST_F(LcdsInvocationTest, AClassTheValueAlreadyHasIsReplaced)
{
    // The old member is overwritten whatever its kind: a wrong text in the first case, the number
    // 5 in the second.
    EXPECT_EQ(Marked(R"({"__class":"com.test.dto.Wrong","text":"t"})", StructRef("TestLcdsLeaf")),
              R"({"__class":"com.test.dto.Leaf","text":"t"})");
    EXPECT_EQ(Marked(R"({"__class":5})", StructRef("TestLcdsLeaf")), R"({"__class":"com.test.dto.Leaf"})");
}

TEST_F(LcdsInvocationTest, OnlyStructuresOfTypesWithAClassAreMarked)
{
    const BindingTypeRecord* shade = Record("TestLcdsShade");
    const BindingTypeRecord* leaf = Record("TestLcdsLeaf");
    struct Case {
        const char* what;
        BindingTypeRef type;
        const char* input;
        const char* expected;
    };
    // Marking needs the type and the value to agree at each level. A structure type marks only a
    // structure, a vector type descends only into a collection, and a map type only into the
    // members of a structure. A mismatch leaves that part unchanged but does not stop its
    // siblings: in ["s",null,3,{"text":"a"}] the first three elements stay as they are and the
    // fourth is marked.
    const Case cases[] = {
        {"a text where a record is expected", StructRef("TestLcdsBranch"), R"("oak")", R"("oak")"},
        {"a collection where a record is expected", StructRef("TestLcdsLeaf"), R"([{"text":"a"}])",
         R"([{"text":"a"}])"},
        {"an enum, whatever its name maps to",
         {BindingTypeCode::Enum, BindingTypeCode::None, shade},
         R"({"a":1})",
         R"({"a":1})"},
        {"a type without a record",
         {BindingTypeCode::UInt64, BindingTypeCode::None, nullptr},
         R"({"a":1})",
         R"({"a":1})"},
        {"a vector of enums", {BindingTypeCode::Vector, BindingTypeCode::Enum, shade}, R"([{"a":1}])", R"([{"a":1}])"},
        {"a vector of records over a structure",
         {BindingTypeCode::Vector, BindingTypeCode::Struct, leaf},
         R"({"k":{"text":"a"}})",
         R"({"k":{"text":"a"}})"},
        {"a map of records over a collection",
         {BindingTypeCode::Map, BindingTypeCode::Struct, leaf},
         R"([{"text":"a"}])",
         R"([{"text":"a"}])"},
        {"elements that are not structures",
         {BindingTypeCode::Vector, BindingTypeCode::Struct, leaf},
         R"(["s",null,3,{"text":"a"}])",
         R"(["s",null,3,{"__class":"com.test.dto.Leaf","text":"a"}])"},
        {"members of the wrong kinds and unregistered members", StructRef("TestLcdsBranch"),
         R"({"leaf":"s","leaves":[1,{"text":"a"}],"leavesByName":{"k":5},"shade":{"x":1},"extra":{"text":"e"}})",
         R"({"__class":"com.test.dto.Branch","extra":{"text":"e"},"leaf":"s",)"
         R"("leaves":[1,{"__class":"com.test.dto.Leaf","text":"a"}],"leavesByName":{"k":5},"shade":{"x":1}})"},
    };
    for (const Case& c : cases) {
        // In the last case Branch is marked although its leaf is a text. Inside leaves the 1 is
        // skipped and the structure after it is marked, while extra looks like a leaf but is not a
        // registered field, so it is left alone.
        EXPECT_EQ(Marked(c.input, c.type), c.expected) << c.what;
    }
}

}  // namespace
}  // namespace Vorn::Testing

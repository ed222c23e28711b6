// The host's own copies of native values: independent of the source's buffers, faithful to
// kinds, and refusing values whose buffers do not add up.
#include "host/host_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace TavHost {
namespace {

// A value laid out the way a plugin hands one over, in buffers the test owns and scribbles on.
struct ForeignValue {
    // Seven letters and the terminator fill the array. The constructor stores pointers into these
    // members, so a ForeignValue must stay where it was built: a copy would still point into the
    // original's buffers.
    char name[8] = "summary";
    char text[6] = "hello";
    uint8_t bytes[3] = {1, 2, 255};
    // Braces zero the records, so whatever the constructor does not set, such as the second
    // field's nameOwned, reads as zero.
    Vorn::NativeValue items[2]{};
    Vorn::NativeField fields[2]{};
    Vorn::NativeValue root{};

    ForeignValue()
    {
        items[0].kind.Set(Vorn::NativeKindOwnedString);
        items[0].text.data.Set(text);
        // The size counts the five letters and leaves out the terminator.
        items[0].text.size.Set(5);
        items[1].kind.Set(Vorn::NativeKindBorrowedBlob);
        items[1].blob.data.Set(bytes);
        items[1].blob.size.Set(3);
        fields[0].name.Set(name);
        fields[0].nameOwned = 1;
        fields[0].value.kind.Set(Vorn::NativeKindCollection);
        fields[0].value.collection.data.Set(items);
        fields[0].value.collection.size.Set(2);
        // Points into the middle of the first name's buffer, so two fields share one array and
        // Scribble spoils both names at once.
        fields[1].name.Set(name + 4);  // "ary"
        fields[1].value.kind.Set(Vorn::NativeKindFloat);
        // A quarter is exact in binary, so the printed text can be compared without rounding.
        fields[1].value.floatValue.Set(-0.25);
        root.kind.Set(Vorn::NativeKindStructure);
        root.structure.data.Set(fields);
        root.structure.size.Set(2);
    }

    // Overwrites all but the last byte of each text, so the terminators survive and the source
    // remains a well-formed value with different contents. The blob's first byte changes from 1 to
    // 0.
    void Scribble()
    {
        std::memset(name, 'x', sizeof name - 1);
        std::memset(text, 'y', sizeof text - 1);
        bytes[0] = 0;
    }
};

TEST(HostValueTest, CopyIsIndependentOfTheSourceBuffers)
{
    ForeignValue source;
    HostValue copy;
    std::string error;
    ASSERT_TRUE(HostValue::CopyOf(source.root, &copy, &error)) << error;
    // Must come after the copy and before the comparison. A copy that still shared a name, a text
    // or the blob would now show x, y or 0.
    source.Scribble();

    EXPECT_EQ(NativeToJson(copy.Native()), R"({"summary":["hello",[1,2,255]],"ary":-0.25})");
    // Kinds and flags stay as they were sent.
    const Vorn::NativeValue* list = NativeMember(copy.Native(), "summary");
    ASSERT_NE(list, nullptr);
    // The copy has its own storage, yet the blob is still marked as borrowed: the kind records how
    // the value was sent, not who holds it now.
    EXPECT_EQ(list->collection.data.Get()[0].kind.Get(), Vorn::NativeKindOwnedString);
    EXPECT_EQ(list->collection.data.Get()[1].kind.Get(), Vorn::NativeKindBorrowedBlob);
    EXPECT_EQ(copy.Native().structure.data.Get()[0].nameOwned, 1);
    EXPECT_NE(list->collection.data.Get(), source.items);
}

TEST(HostValueTest, RefusesMalformedValues)
{
    // The make member is a plain function pointer; the lambdas in the table convert to it because
    // they capture nothing.
    struct Case {
        const char* what;
        void (*make)(Vorn::NativeValue&);
        const char* message;
    };
    // Except for the unknown kind, each row claims a size above zero while its data pointer is
    // still null, and that contradiction is what the copy has to detect.
    const Case cases[] = {
        {"unknown kind", [](Vorn::NativeValue& v) { v.kind.Set(11); }, "unknown kind 11"},
        {"string without text",
         [](Vorn::NativeValue& v) {
             v.kind.Set(Vorn::NativeKindOwnedString);
             v.text.size.Set(4);
         },
         "null text"},
        {"collection without array",
         [](Vorn::NativeValue& v) {
             v.kind.Set(Vorn::NativeKindCollection);
             v.collection.size.Set(2);
         },
         "null array"},
        {"structure without fields",
         [](Vorn::NativeValue& v) {
             v.kind.Set(Vorn::NativeKindStructure);
             v.structure.size.Set(1);
         },
         "null field array"},
    };
    for (const Case& c : cases) {
        // The braces zero the value, which gives each row its null data pointer.
        Vorn::NativeValue value{};
        c.make(value);
        // Starts out filled so that the last check means something: a refused copy must reset the
        // target to empty and not leave the old text there.
        HostValue copy = HostValue::String("left over");
        std::string error;
        EXPECT_FALSE(HostValue::CopyOf(value, &copy, &error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(copy.Kind(), Vorn::NativeKindEmpty) << c.what;
    }
}

TEST(HostValueTest, RefusesAFieldWithoutAName)
{
    // The zeroed field has a null name. Its address serves below as an array of one element,
    // matching the size of 1.
    Vorn::NativeField field{};
    Vorn::NativeValue value{};
    value.kind.Set(Vorn::NativeKindStructure);
    value.structure.data.Set(&field);
    value.structure.size.Set(1);
    HostValue copy;
    std::string error;
    EXPECT_FALSE(HostValue::CopyOf(value, &copy, &error));
    EXPECT_NE(error.find("without a name"), std::string::npos);
}

TEST(HostValueTest, RefusesNestingBeyondTheBound)
{
    HostValue nested = HostValue::Bool(true);
    // The <= runs the loop kMaxDepth + 1 times, so the bool ends up one collection deeper than
    // allowed. With a bound of 3, for example, it would be wrapped four times.
    for (int i = 0; i <= HostValue::kMaxDepth; ++i) {
        std::vector<HostValue> one;
        one.push_back(std::move(nested));
        nested = HostValue::Collection(std::move(one));
    }
    HostValue copy;
    std::string error;
    // Building such a value works; the depth is refused when it is copied.
    EXPECT_FALSE(HostValue::CopyOf(nested.Native(), &copy, &error));
    EXPECT_NE(error.find("deeper"), std::string::npos);
}

TEST(HostValueTest, CloneAndMoveKeepTheSameContents)
{
    // The blob needs its explicit length of 2 because its first byte is zero and would end a C
    // string.
    HostValue value = HostValue::Structure({{"a", HostValue::Signed(-1)}, {"b", HostValue::Blob("\x00\x01", 2)}});
    // Taken before the move, since the original has nothing left to clone afterwards.
    HostValue clone = value.Clone();
    HostValue moved = std::move(value);
    EXPECT_EQ(NativeToJson(clone.Native()), R"({"a":-1,"b":[0,1]})");
    EXPECT_EQ(NativeToJson(moved.Native()), NativeToJson(clone.Native()));
    // A moved-from HostValue is empty by contract, which is more than C++ asks of moved-from
    // objects in general.
    EXPECT_EQ(value.Kind(), Vorn::NativeKindEmpty);
}

// A container takes over the buffers of the values it is built from, and a copy larger than
// any one buffer block is whole: the parts stay readable after their first owners are gone.
TEST(HostValueTest, ContainersOutliveTheValuesTheyAreBuiltFrom)
{
    std::vector<HostValue> texts;
    std::string expected = "[";
    for (int i = 0; i < 300; ++i) {
        const std::string text(40, static_cast<char>('a' + i % 26));
        texts.push_back(HostValue::String(text));
        expected += (i > 0 ? ",\"" : "\"") + text + "\"";
    }
    expected += "]";
    ForeignValue foreign;
    HostValue copied;
    std::string error;
    ASSERT_TRUE(HostValue::CopyOf(foreign.root, &copied, &error)) << error;

    HostValue record;
    {
        HostValue list = HostValue::Collection(std::move(texts));
        HostValue bigCopy;
        ASSERT_TRUE(HostValue::CopyOf(list.Native(), &bigCopy, &error)) << error;
        EXPECT_EQ(NativeToJson(bigCopy.Native()), expected);
        record = HostValue::Structure({{"list", std::move(bigCopy)}, {"copied", std::move(copied)}});
    }
    HostValue moved = std::move(record);
    record = HostValue::Signed(1);  // the moved-from value is reused
    EXPECT_EQ(NativeToJson(moved.Native()),
              "{\"list\":" + expected + R"(,"copied":{"summary":["hello",[1,2,255]],"ary":-0.25}})");
    EXPECT_EQ(NativeToJson(record.Native()), "1");
}

TEST(HostValueTest, EmptyContainersAreValidAndCountZero)
{
    // A size of zero is valid, unlike a size above zero without an array, and the result prints as
    // a container and not as null.
    const HostValue list = HostValue::Collection({});
    const HostValue record = HostValue::Structure({});
    EXPECT_EQ(NativeToJson(list.Native()), "[]");
    EXPECT_EQ(NativeToJson(record.Native()), "{}");
    EXPECT_EQ(record.Native().structure.size.Get(), 0u);
}

TEST(HostValueTest, JsonEscapesTextsAndShowsEmptyAsNull)
{
    EXPECT_EQ(NativeToJson(HostValue::String("a\"b\\c\n\x01").Native()), R"("a\"b\\c\n\u0001")");
    EXPECT_EQ(NativeToJson(HostValue().Native()), "null");
    EXPECT_EQ(NativeToJson(HostValue::Unsigned(UINT64_MAX).Native()), "18446744073709551615");
}

TEST(HostValueTest, ReadersAnswerOnlyForTheirKinds)
{
    // A reader does not convert: a number is not given as text, and -7 read as unsigned gives
    // nothing instead of wrapping round to a huge value.
    const HostValue text = HostValue::String("x");
    const HostValue number = HostValue::Unsigned(7);
    const HostValue negative = HostValue::Signed(-7);
    EXPECT_EQ(NativeText(text.Native()), std::optional<std::string_view>("x"));
    EXPECT_EQ(NativeText(number.Native()), std::nullopt);
    EXPECT_EQ(NativeUnsigned(number.Native()), std::optional<uint64_t>(7));
    EXPECT_EQ(NativeUnsigned(negative.Native()), std::nullopt);
    EXPECT_EQ(NativeSigned(negative.Native()), std::optional<int64_t>(-7));
    EXPECT_EQ(NativeBool(HostValue::Bool(true).Native()), std::optional<bool>(true));
}

TEST(HostValueTest, MemberLookupTakesTheLastFieldOfThatName)
{
    // Both fields named "id" are kept in the structure; the choice between them is made at lookup,
    // where the later one wins.
    const HostValue record = HostValue::Structure({{"id", HostValue::Unsigned(1)}, {"id", HostValue::Unsigned(2)}});
    const Vorn::NativeValue* id = NativeMember(record.Native(), "id");
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(NativeUnsigned(*id), std::optional<uint64_t>(2));
    EXPECT_EQ(NativeMember(record.Native(), "missing"), nullptr);
}

}  // namespace
}  // namespace TavHost

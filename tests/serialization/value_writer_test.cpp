/*
 * Checks the sequence of calls that WriteValue makes on a ValueWriter when it walks a value.
 * RecordingWriter turns those calls into lines of text, and Calls runs a walk and returns the
 * lines for comparison. Short values are compared with lists written out by hand; a deeply nested
 * one is compared with ReferenceWalk, which produces the same framing by recursion.
 */
#include "serialization/value_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binding/binding_property.h"

namespace Vorn {
namespace {

// Only the address of this object is compared, so the enum check below proves that the same type
// pointer arrives at the writer.
constexpr StaticTypeInfo kTestEnumIdentity{0x70001083};

// Records every call as one line.
class RecordingWriter final : public ValueWriter {
public:
    std::vector<std::string> calls;

    void Null() override { calls.push_back("Null"); }
    void Bool(bool value) override { calls.push_back(value ? "Bool true" : "Bool false"); }
    void Int64(int64_t value) override { calls.push_back("Int64 " + std::to_string(value)); }
    void Uint64(uint64_t value) override { calls.push_back("Uint64 " + std::to_string(value)); }
    // std::to_string prints six decimals, so 0.5 is recorded as "0.500000". Differences beyond the
    // sixth decimal would not show.
    void Double(double value) override { calls.push_back("Double " + std::to_string(value)); }
    void String(std::string_view text) override { calls.push_back("String " + std::string(text)); }
    // Records the size only, so these tests don't notice a blob with the right length and wrong
    // contents.
    void Blob(std::span<const uint8_t> bytes) override { calls.push_back("Blob " + std::to_string(bytes.size())); }
    void Enum(const BindingEnumValue& value) override
    {
        calls.push_back("Enum " + std::to_string(value.value) + (value.type == &kTestEnumIdentity ? " test" : " ?"));
    }
    void StartArray(size_t count) override { calls.push_back("StartArray " + std::to_string(count)); }
    void BeginElement(size_t index) override { calls.push_back("BeginElement " + std::to_string(index)); }
    void EndElement(size_t index) override { calls.push_back("EndElement " + std::to_string(index)); }
    void EndArray() override { calls.push_back("EndArray"); }
    void StartObject(size_t count) override { calls.push_back("StartObject " + std::to_string(count)); }
    void Key(std::string_view text) override { calls.push_back("Key " + std::string(text)); }
    void EndMember(std::string_view text) override { calls.push_back("EndMember " + std::string(text)); }
    void EndObject() override { calls.push_back("EndObject"); }
};

std::vector<std::string> Calls(const BindingProperty& value)
{
    RecordingWriter writer;
    WriteValue(value, writer);
    return writer.calls;
}

// One value is reused throughout, so each setter must also replace the kind left by the one before
// it. A fresh value is empty and is written as Null.
TEST(WriteValue, WritesEachScalarKindAsOneCall)
{
    BindingProperty value;
    EXPECT_EQ(Calls(value), std::vector<std::string>{"Null"});
    value.SetBool(true);
    EXPECT_EQ(Calls(value), std::vector<std::string>{"Bool true"});
    value.SetSigned(-4);
    EXPECT_EQ(Calls(value), std::vector<std::string>{"Int64 -4"});
    value.SetUnsigned(4);
    EXPECT_EQ(Calls(value), std::vector<std::string>{"Uint64 4"});
    value.SetDouble(0.5);
    EXPECT_EQ(Calls(value), std::vector<std::string>{"Double 0.500000"});
    value.SetString("s");
    EXPECT_EQ(Calls(value), std::vector<std::string>{"String s"});
    value.SetBlob(std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(Calls(value), std::vector<std::string>{"Blob 3"});
    value.SetEnum(9, &kTestEnumIdentity);
    EXPECT_EQ(Calls(value), std::vector<std::string>{"Enum 9 test"});
}

TEST(WriteValue, FramesElementsAndMembersInOrder)
{
    BindingProperty value;
    // Indexing and appending turn an empty value into a map or a collection. "b" is created before
    // "a", but the expected calls start with "a": members come in key order.
    value["b"].Append().SetUnsigned(1);
    // Merely naming "x" creates the member, which stays empty and is therefore expected as Null.
    value["b"].Append()["x"];
    value["b"].Append().SetCollection();
    value["a"].SetBool(false);

    // clang-format off
    const std::vector<std::string> expected = {
        "StartObject 2",
        "Key a", "Bool false", "EndMember a",
        "Key b", "StartArray 3",
        "BeginElement 0", "Uint64 1", "EndElement 0",
        "BeginElement 1", "StartObject 1", "Key x", "Null", "EndMember x", "EndObject", "EndElement 1",
        "BeginElement 2", "StartArray 0", "EndArray", "EndElement 2",
        "EndArray", "EndMember b",
        "EndObject",
    };
    // clang-format on
    EXPECT_EQ(Calls(value), expected);
}

// The same order by plain recursion, for values of a modest depth.
void ReferenceWalk(const BindingProperty& value, RecordingWriter& writer)
{
    if (value.GetKind() == BindingPropertyKind::Collection) {
        writer.StartArray(value.Size());
        for (size_t i = 0; i < value.Size(); ++i) {
            writer.BeginElement(i);
            ReferenceWalk(value.At(i), writer);
            writer.EndElement(i);
        }
        writer.EndArray();
    } else if (value.GetKind() == BindingPropertyKind::Structure) {
        writer.StartObject(value.Size());
        for (const BindingMember& member : Members(value)) {
            writer.Key(member.GetKey());
            ReferenceWalk(member.GetValue(), writer);
            writer.EndMember(member.GetKey());
        }
        writer.EndObject();
    } else {
        // Scalars go through the function under test itself, so the comparison is independent for
        // the framing and the order, not for how a scalar is written.
        // WritesEachScalarKindAsOneCall covers that part.
        WriteValue(value, writer);
    }
}

TEST(WriteValue, KeepsEveryFrameThroughDeepNesting)
{
    // Deep enough that the walk's frames outgrow their first storage; each level has siblings
    // before and after the way down, so a lost or stale frame shows.
    constexpr size_t kDepth = 300;
    BindingProperty value;
    BindingProperty* at = &value;
    // Even levels are maps and odd levels are collections. The way down is the key "m", which
    // sorts between "a" and "z", or element 1 of three, so work remains at each level on the way
    // back. The last level, 299, is a collection whose element 1 stays empty.
    for (size_t i = 0; i < kDepth; ++i) {
        if (i % 2 == 0) {
            (*at)["a"].SetUnsigned(i);
            (*at)["z"].SetString("after");
            // Created after "a" and "z", so no further member is added to this map while the
            // pointer into it is in use.
            at = &(*at)["m"];
        } else {
            // The cast comes before the minus sign because i is unsigned; negating it directly
            // would wrap round to a huge number.
            at->Append().SetSigned(-static_cast<int64_t>(i));
            at->Append();
            at->Append().SetBool(true);
            at = &(*at)[1];  // the collection grows no more
        }
    }

    RecordingWriter reference;
    ReferenceWalk(value, reference);
    EXPECT_EQ(Calls(value), reference.calls);
}

}  // namespace
}  // namespace Vorn

#include "binding/native_value_conversion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "binding/conversion_test_support.h"
#include "binding/native_test_support.h"
#include "serialization/nesting_limit.h"

namespace Vorn {
namespace {

using Testing::AllocationCount;
using Testing::FailingAllocation;
using Testing::HostValues;
using Testing::LiveBlocks;
using Testing::Tier;

// The first placeholder takes the name the caller passed, the second the kind's name. An unknown
// kind has an empty name, so its message ends in "type ''.".
const char kIncompatible[] =
    "Couldn't assign value to '%s' of type object because the input is of an incompatible type '%s'.";

// Builds the expected error from the same two parts the converter is given. snprintf cuts the text
// at 255 characters, so a test with a very long name would need a larger buffer.
std::string IncompatibleMessage(const char* name, const char* kind)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, kIncompatible, name, kind);
    return buffer;
}

// Takes the length from the size word instead of looking for a NUL, so a wrong size shows up as a
// wrong string. The value must hold a text with a non-null pointer.
std::string TextOf(const NativeValue& value)
{
    return std::string(value.text.data.Get(), value.text.size.Get());
}

// Target and status live as long as the test, so consecutive reads also show that a read replaces
// the target of the one before. The destructor frees an error that a failing read left in the
// status.
class NativeToValueTest : public testing::Test {
protected:
    ~NativeToValueTest() override { FreeNativeStatus(&status_); }

    bool Read(const NativeValue& native, const char* name = kNativeResultName)
    {
        return NativeToValue(&status_, target_, native, name);
    }
    // Reads a value that must fail and returns the status's error.
    std::string ReadFailure(const NativeValue& native, const char* name = kNativeResultName)
    {
        // EXPECT is used because the ASSERT macros return without a value and can't stand in a
        // function that returns a string. For the same reason the function goes on after a
        // mismatch, and the return below must cope with a null error.
        EXPECT_FALSE(Read(native, name));
        EXPECT_EQ(status_.errorOwned, 1);
        return status_.error.Get() != nullptr ? status_.error.Get() : "<no error>";
    }

    HostValues host_;
    NativeStatus status_{};
    BindingProperty target_;
};

TEST_F(NativeToValueTest, ReadsEveryScalarKind)
{
    ASSERT_TRUE(Read(HostValues::Bool(1)));
    EXPECT_EQ(target_.GetKind(), BindingPropertyKind::Bool);
    EXPECT_TRUE(target_.GetBool());
    ASSERT_TRUE(Read(HostValues::Bool(0)));
    // The argument is the opposite of the expected result, so a getter that merely handed it back
    // would fail here.
    EXPECT_FALSE(target_.GetBool(true));
    // The payload is the 64-bit pattern 0xFFFFFFFFFFFFFFFB, which has to come back as -5 and not
    // as a huge positive number.
    ASSERT_TRUE(Read(HostValues::Scalar(NativeKindSigned, static_cast<uint64_t>(int64_t{-5}))));
    EXPECT_EQ(target_.GetSigned(), -5);
    ASSERT_TRUE(Read(HostValues::Scalar(NativeKindUnsigned, 0xFFFFFFFFFFFFFFFFull)));
    EXPECT_EQ(target_.GetUnsigned(), 0xFFFFFFFFFFFFFFFFull);
    // -0.125 is a power of two and exact in binary, so comparing with EXPECT_EQ is sound.
    ASSERT_TRUE(Read(HostValues::Double(-0.125)));
    EXPECT_EQ(target_.GetDouble(), -0.125);
    // The target still holds the double from the previous read, so this also shows that an empty
    // value clears it.
    ASSERT_TRUE(Read(HostValues::Scalar(NativeKindEmpty, 0)));
    EXPECT_TRUE(target_.IsEmpty());
    EXPECT_EQ(status_.error.Get(), nullptr);
}

TEST_F(NativeToValueTest, ReadsTextsUpToTheirNulWhateverTheLengthWord)
{
    // The text is five characters long. The length words cover the exact length, ones that are too
    // short (2 and 0) and one far too long (4000), which would run past the buffer if it were used
    // as a count.
    const struct {
        uint32_t kind;
        uint32_t lengthWord;
    } cases[] = {
        {NativeKindBorrowedString, 5}, {NativeKindOwnedString, 5}, {NativeKindBorrowedString, 2},
        {NativeKindBorrowedString, 0}, {NativeKindOwnedString, 4000},
    };
    for (const auto& entry : cases) {
        ASSERT_TRUE(Read(host_.Text("Iron4", entry.kind, entry.lengthWord)));
        ASSERT_NE(target_.GetString(), nullptr);
        EXPECT_EQ(*target_.GetString(), "Iron4") << "length word " << entry.lengthWord;
    }
    // The explicit count of 5 is needed to get the inner NUL into the std::string, since the plain
    // constructor would stop at it. The length word covers all five bytes, yet the result ends at
    // "ab".
    ASSERT_TRUE(Read(host_.Text(std::string("ab\0cd", 5), NativeKindBorrowedString, 5)));
    EXPECT_EQ(*target_.GetString(), "ab");
}

TEST_F(NativeToValueTest, ANullTextIsTheEmptyText)
{
    // Zero initialization leaves the data pointer null while the size claims 12 characters. The
    // result must be a string that is present but empty, not an empty property.
    NativeValue native{};
    native.kind.Set(NativeKindBorrowedString);
    native.text.size.Set(12);
    ASSERT_TRUE(Read(native));
    ASSERT_NE(target_.GetString(), nullptr);
    EXPECT_EQ(*target_.GetString(), "");
}

TEST_F(NativeToValueTest, CopiesExactlyTheCountedBlobBytes)
{
    for (const uint32_t kind : {uint32_t{NativeKindBorrowedBlob}, uint32_t{NativeKindOwnedBlob}}) {
        // Four bytes are supplied but the size is lowered to 3, so 0xFF must not appear in the
        // copy. The zero in the middle shows that blobs, unlike texts, don't end at a NUL.
        NativeValue native = host_.Blob({1, 0, 2, 0xFF}, kind);
        native.blob.size.Set(3);
        ASSERT_TRUE(Read(native));
        EXPECT_EQ(target_.GetBlob(), (std::vector<uint8_t>{1, 0, 2})) << "kind " << kind;
    }
    // A blob without bytes keeps its kind instead of turning into an empty property.
    ASSERT_TRUE(Read(host_.Blob({})));
    EXPECT_EQ(target_.GetKind(), BindingPropertyKind::Blob);
    EXPECT_TRUE(target_.GetBlob().empty());
}

TEST_F(NativeToValueTest, ReadsNestedCollectionsAndStructuresInOrder)
{
    // Mixes a text, a number, a collection and an empty structure, so that each container has to
    // be entered and left again before the next field is read.
    const NativeValue native = host_.Structure({
        {"tier", host_.Text("GOLD")},
        {"points", HostValues::Scalar(NativeKindSigned, 75)},
        {"series", host_.Collection({host_.Text("W"), host_.Text("L"), HostValues::Scalar(NativeKindEmpty, 0)})},
        {"empty", host_.Structure({})},
    });
    ASSERT_TRUE(Read(native));
    ASSERT_EQ(target_.GetKind(), BindingPropertyKind::Structure);
    EXPECT_EQ(target_.Size(), 4u);
    EXPECT_EQ(*target_.Find("tier").GetString(), "GOLD");
    EXPECT_EQ(target_.Find("points").GetSigned(), 75);
    const BindingProperty& series = target_.Find("series");
    ASSERT_EQ(series.GetKind(), BindingPropertyKind::Collection);
    ASSERT_EQ(series.Size(), 3u);
    EXPECT_EQ(*series.At(0).GetString(), "W");
    EXPECT_EQ(*series.At(1).GetString(), "L");
    // An empty element still takes its place: the series has three elements, not two.
    EXPECT_TRUE(series.At(2).IsEmpty());
    EXPECT_EQ(target_.Find("empty").GetKind(), BindingPropertyKind::Structure);
    EXPECT_EQ(target_.Find("empty").Size(), 0u);
}

TEST_F(NativeToValueTest, ALaterFieldOfTheSameNameWins)
{
    // Three fields share two names, so the target ends up with two members. Had the second "x"
    // been appended to the first, it would have three elements with a bool in front.
    const NativeValue native = host_.Structure({
        {"x", host_.Collection({HostValues::Bool(1), HostValues::Bool(1)})},
        {"y", HostValues::Bool(0)},
        {"x", host_.Collection({HostValues::Scalar(NativeKindSigned, 9)})},
    });
    ASSERT_TRUE(Read(native));
    EXPECT_EQ(target_.Size(), 2u);
    const BindingProperty& x = target_.Find("x");
    ASSERT_EQ(x.Size(), 1u) << "the later collection replaces the earlier one, it does not extend it";
    EXPECT_EQ(x.At(0).GetSigned(), 9);
}

TEST_F(NativeToValueTest, ReplacesWhatTheTargetHeld)
{
    // The old target has one member and the new one has one element, so the size alone would not
    // tell them apart. The kind check proves the replacement.
    target_["old"].SetString("value");
    ASSERT_TRUE(Read(host_.Collection({HostValues::Bool(1)})));
    EXPECT_EQ(target_.GetKind(), BindingPropertyKind::Collection);
    EXPECT_EQ(target_.Size(), 1u);
}

TEST_F(NativeToValueTest, AnUnknownKindFailsWithTheNameAndNoKindName)
{
    // 11 is the first number after the structure kind, and the largest 32-bit value is the other
    // end of the unknown range.
    EXPECT_EQ(ReadFailure(HostValues::Scalar(11, 0), "summonerId"), IncompatibleMessage("summonerId", ""));
    // Releases the first error, so the next check can't be satisfied by a leftover.
    FreeNativeStatus(&status_);
    EXPECT_EQ(ReadFailure(HostValues::Scalar(0xFFFFFFFFu, 0)), IncompatibleMessage("<result>", ""));
}

TEST_F(NativeToValueTest, MalformedHostValuesFailInsteadOfBeingRead)
{
    // In these three values the pointer stays null while the size is not zero. The size is what
    // makes them malformed, because a null array with size 0 is accepted for containers.
    NativeValue nullBlob{};
    nullBlob.kind.Set(NativeKindBorrowedBlob);
    nullBlob.blob.size.Set(8);
    NativeValue nullCollection{};
    nullCollection.kind.Set(NativeKindCollection);
    nullCollection.collection.size.Set(3);
    NativeValue nullStructure{};
    nullStructure.kind.Set(NativeKindStructure);
    nullStructure.structure.size.Set(1);
    // Counts past the collection limit are refused before anything is reserved or read.
    NativeValue hugeCollection = host_.Collection({HostValues::Bool(1)});
    // One past the limit is the smallest count that must be refused. Only one element really
    // exists, so code that trusted the count would read beyond it.
    hugeCollection.collection.size.Set(static_cast<uint32_t>(BindingProperty::kMaxElements) + 1);
    NativeValue hugeStructure = host_.Structure({{"a", HostValues::Bool(1)}});
    hugeStructure.structure.size.Set(0xFFFFFFFFu);
    // The first field is fine and the second has no name. The error reports the structure that
    // holds the field, not the bool inside it.
    const NativeValue nullFieldName = host_.Structure({{"a", HostValues::Bool(1)}, {nullptr, HostValues::Bool(1)}});

    const struct {
        const char* what;
        NativeValue value;
        const char* kindName;
    } cases[] = {
        {"null blob", nullBlob, "blob"},
        {"null collection", nullCollection, "collection"},
        {"null structure", nullStructure, "structure"},
        {"huge collection", hugeCollection, "collection"},
        {"huge structure", hugeStructure, "structure"},
        {"null field name", nullFieldName, "structure"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ReadFailure(entry.value, "body"), IncompatibleMessage("body", entry.kindName)) << entry.what;
        // Every row starts with an empty status, so a message can't carry over from the row
        // before.
        FreeNativeStatus(&status_);
    }
}

TEST_F(NativeToValueTest, AnEmptyContainerMayHaveANullArray)
{
    // Zero initialization gives a null pointer and size 0. With nothing to read the pointer
    // doesn't matter, and the result is an empty container of the right kind.
    NativeValue collection{};
    collection.kind.Set(NativeKindCollection);
    ASSERT_TRUE(Read(collection));
    EXPECT_EQ(target_.GetKind(), BindingPropertyKind::Collection);
    NativeValue structure{};
    structure.kind.Set(NativeKindStructure);
    ASSERT_TRUE(Read(structure));
    EXPECT_EQ(target_.GetKind(), BindingPropertyKind::Structure);
}

TEST_F(NativeToValueTest, NestingIsBoundedByTheReadersLimit)
{
    // kMaxNestingDepth containers inside one another are read; one more fails.
    std::vector<NativeValue> chain(kMaxNestingDepth + 1);
    // Each element points to the next one and the last is an empty collection. With a limit of 3
    // the chain would have four links: starting at index 1 passes through three containers,
    // starting at index 0 through four. The vector must not grow afterwards, since the links point
    // into its storage.
    for (size_t index = 0; index < chain.size(); ++index) {
        chain[index].kind.Set(NativeKindCollection);
        chain[index].collection.data.Set(index + 1 < chain.size() ? &chain[index + 1] : nullptr);
        chain[index].collection.size.Set(index + 1 < chain.size() ? 1 : 0);
    }
    ASSERT_TRUE(Read(chain[1]));
    // The failure happens at the innermost level, yet the message carries the name given for the
    // whole value.
    EXPECT_EQ(ReadFailure(chain[0]), IncompatibleMessage("<result>", "collection"));
}

TEST_F(NativeToValueTest, AValueThatContainsItselfFailsInsteadOfLooping)
{
    NativeField field{};
    static char name[] = "self";
    field.name.Set(name);
    NativeValue loop{};
    loop.kind.Set(NativeKindStructure);
    loop.structure.data.Set(&field);
    loop.structure.size.Set(1);
    // The assignment copies the pointer and size, so the copy inside the field points back to that
    // same field. It has to come after loop is filled in, otherwise the field would hold an empty
    // value and there would be no cycle. The nesting limit is what ends the walk.
    field.value = loop;
    EXPECT_EQ(ReadFailure(loop), IncompatibleMessage("<result>", "structure"));
}

TEST_F(NativeToValueTest, TheFirstFailureStopsTheWalkAndKeepsWhatWasBuilt)
{
    NativeStatus status{};
    // A separate status is used so that it can already hold an owned result, which the failure has
    // to release before it reports the error.
    ASSERT_TRUE(NativeValues::SetOwnedString(&status.value, "earlier result"));
    // Kind 42 is unknown and stands between two valid elements, so the test sees both what comes
    // before the failure and what would come after it.
    const NativeValue native = host_.Collection({
        HostValues::Bool(1),
        HostValues::Scalar(42, 0),
        HostValues::Bool(0),
    });
    EXPECT_FALSE(NativeToValue(&status, target_, native, "items"));
    EXPECT_EQ(status.value.kind.Get(), NativeKindEmpty) << "the status's value is released";
    EXPECT_STREQ(status.error.Get(), IncompatibleMessage("items", "").c_str());
    // A failed read leaves a partly filled target, so callers must go by the return value and not
    // by the target's content.
    ASSERT_EQ(target_.Size(), 2u) << "the failing element was added, nothing after it";
    EXPECT_TRUE(target_.At(0).GetBool());
    FreeNativeStatus(&status);
}

TEST_F(NativeToValueTest, WithoutAStatusOnlyTheMessageIsLost)
{
    // The return value still reports the failure when there is no status to hold the message. The
    // second call shows that a null name is accepted as well when the conversion succeeds.
    EXPECT_FALSE(NativeToValue(nullptr, target_, HostValues::Scalar(12, 0), "x"));
    EXPECT_TRUE(NativeToValue(nullptr, target_, HostValues::Bool(1), nullptr));
}

// One output is written again and again without being freed in between, which relies on
// ValueToNative releasing what it held. The destructor frees the last value written.
class ValueToNativeTest : public testing::Test {
protected:
    ~ValueToNativeTest() override { FreeNativeValue(&out_); }

    NativeValue out_{};
    NativeStatus status_{};
};

TEST_F(ValueToNativeTest, WritesEveryScalarKind)
{
    // A freshly made property is empty and comes out as the empty kind. The null registry is
    // enough throughout this test because none of the values is an enum.
    BindingProperty value;
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    EXPECT_EQ(out_.kind.Get(), NativeKindEmpty);

    value.SetBool(true);
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    EXPECT_EQ(out_.kind.Get(), NativeKindBool);
    EXPECT_EQ(out_.boolean, 1);

    // The smallest signed and, below, the largest unsigned value would change if either passed
    // through a narrower type or through the other's sign.
    value.SetSigned(std::numeric_limits<int64_t>::min());
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    EXPECT_EQ(out_.kind.Get(), NativeKindSigned);
    EXPECT_EQ(out_.signedValue.Get(), std::numeric_limits<int64_t>::min());

    value.SetUnsigned(std::numeric_limits<uint64_t>::max());
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    EXPECT_EQ(out_.kind.Get(), NativeKindUnsigned);
    EXPECT_EQ(out_.unsignedValue.Get(), std::numeric_limits<uint64_t>::max());

    // 1e300 is beyond the range of a float, so a detour through single precision would show.
    value.SetDouble(1e300);
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    EXPECT_EQ(out_.kind.Get(), NativeKindFloat);
    EXPECT_EQ(out_.floatValue.Get(), 1e300);
    EXPECT_EQ(status_.error.Get(), nullptr) << "the status is not written";
}

TEST_F(ValueToNativeTest, StringsAndBlobsAreOwnedCopies)
{
    BindingProperty value;
    value.SetString("Diamond");
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    EXPECT_EQ(out_.kind.Get(), NativeKindOwnedString);
    // A different address proves that the text was copied, so the output stays valid when the
    // property changes.
    EXPECT_NE(out_.text.data.Get(), value.GetString()->c_str());
    EXPECT_EQ(TextOf(out_), "Diamond");
    // "Diamond" has seven characters, so index 7 is the terminator. The size word doesn't count
    // it, and TextOf would not notice if it were missing.
    EXPECT_EQ(out_.text.data.Get()[7], '\0');

    // The leading zero byte would make a copy that stops at NUL come out empty.
    value.SetBlob(std::vector<uint8_t>{0, 1, 2});
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    EXPECT_EQ(out_.kind.Get(), NativeKindOwnedBlob);
    ASSERT_EQ(out_.blob.size.Get(), 3u);
    EXPECT_NE(out_.blob.data.Get(), value.GetBlob().data());
    EXPECT_EQ(out_.blob.data.Get()[2], 2);
}

TEST_F(ValueToNativeTest, EnumsGoByNameOnlyWhenTheRegistryNamesTheValue)
{
    BindingTypeRegistry registry;
    Testing::RegisterTier(registry);
    BindingTypeRegistry withoutTier;
    const StaticTypeInfo* tier = &StaticTypeId<Tier>();
    // A name is written only if there is a registry, the value has a type, that type is registered
    // and the number has an enumerator. Each row with a null name breaks one of these conditions
    // and must fall back to the signed number, without failing.
    const struct {
        const char* what;
        int32_t value;
        const StaticTypeInfo* type;
        const BindingTypeRegistry* registry;
        const char* name;  // null: written as a number
    } cases[] = {
        {"named", 3, tier, &registry, "GOLD"},
        {"negative named", -2, tier, &registry, "NEGATIVE"},
        {"no enumerator", 2, tier, &registry, nullptr},
        {"no registry", 3, tier, nullptr, nullptr},
        {"unregistered type", 3, tier, &withoutTier, nullptr},
        {"no type", 3, nullptr, &registry, nullptr},
        {"negative number", -7, tier, &registry, nullptr},
    };
    for (const auto& entry : cases) {
        BindingProperty value;
        value.SetEnum(entry.value, entry.type);
        ASSERT_TRUE(ValueToNative(&status_, &out_, value, entry.registry)) << entry.what;
        if (entry.name != nullptr) {
            EXPECT_EQ(out_.kind.Get(), NativeKindOwnedString) << entry.what;
            EXPECT_EQ(TextOf(out_), entry.name) << entry.what;
        } else {
            EXPECT_EQ(out_.kind.Get(), NativeKindSigned) << entry.what;
            // The 32-bit enum value has to be sign-extended: -7 must not turn into 4294967289.
            EXPECT_EQ(out_.signedValue.Get(), entry.value) << entry.what;
        }
    }
}

TEST_F(ValueToNativeTest, StructureMembersGoInKeyOrderWithOwnedNames)
{
    BindingProperty value;
    // Added first but expected last, so the output can't be following insertion order.
    value["wins"].SetSigned(3);
    value["Alpha"].SetString("a");
    value["list"].Append().SetBool(true);
    value["list"].Append().SetString("two");
    value["nested"]["inner"].SetUnsigned(8);
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));

    ASSERT_EQ(out_.kind.Get(), NativeKindStructure);
    ASSERT_EQ(out_.structure.size.Get(), 4u);
    const NativeField* fields = out_.structure.data.Get();
    const char* expectedNames[] = {"Alpha", "list", "nested", "wins"};
    for (size_t index = 0; index < 4; ++index) {
        EXPECT_STREQ(fields[index].name.Get(), expectedNames[index]);
        // The flag tells FreeNativeValue to free the name along with the field.
        EXPECT_EQ(fields[index].nameOwned, 1);
    }
    EXPECT_EQ(TextOf(fields[0].value), "a");
    ASSERT_EQ(fields[1].value.kind.Get(), NativeKindCollection);
    ASSERT_EQ(fields[1].value.collection.size.Get(), 2u);
    EXPECT_EQ(fields[1].value.collection.data.Get()[0].kind.Get(), NativeKindBool);
    EXPECT_EQ(TextOf(fields[1].value.collection.data.Get()[1]), "two");
    ASSERT_EQ(fields[2].value.kind.Get(), NativeKindStructure);
    EXPECT_STREQ(fields[2].value.structure.data.Get()[0].name.Get(), "inner");
    EXPECT_EQ(fields[2].value.structure.data.Get()[0].value.unsignedValue.Get(), 8u);
    EXPECT_EQ(fields[3].value.signedValue.Get(), 3);
}

TEST_F(ValueToNativeTest, AllocatesOneBufferPerTextBlobArrayAndName)
{
    BindingProperty value;
    value["a"].SetString("x");
    value["b"].SetBlob(std::vector<uint8_t>{1});
    value["c"].Append().SetSigned(1);
    value["c"].Append().SetString("y");
    value["d"].SetStructure();
    const uint64_t before = AllocationCount();
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    // Structure array, four names, "x", the blob, the collection array, "y"; the empty structure
    // has no array.
    EXPECT_EQ(AllocationCount() - before, 9u);
    const NativeField& empty = out_.structure.data.Get()[3];
    EXPECT_EQ(empty.value.kind.Get(), NativeKindStructure);
    EXPECT_EQ(empty.value.structure.size.Get(), 0u);
}

TEST_F(ValueToNativeTest, ReleasesWhatTheOutputHeldAndFreesAllItBuilds)
{
    BindingProperty value;
    value["a"]["b"].Append().SetString("deep");
    value["c"].SetBlob(std::vector<uint8_t>{1, 2});
    const int64_t before = LiveBlocks();
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    // The second write has to release the first result. This tree needs eight buffers: three
    // arrays, three names, the text and the blob. Losing the first result would leave the count
    // eight too high.
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    FreeNativeValue(&out_);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST_F(ValueToNativeTest, AFailedAllocationLeavesKindZeroAndNothingAllocated)
{
    BindingProperty value;
    value["name"].SetString("text");
    value["list"].Append().SetBlob(std::vector<uint8_t>{7});
    value["list"].Append()["k"].SetString("v");
    const int64_t empty = LiveBlocks();
    // A first complete write measures how many blocks one converted value occupies. The failure
    // check below needs that number.
    ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));
    const int64_t blocksPerValue = LiveBlocks() - empty;
    bool succeeded = false;
    // Each round makes a later allocation fail, until a round gets through without reaching the
    // failing one. The value takes nine buffers (three arrays, three names, two texts and a blob),
    // so the bound of 64 only stops a loop that would never succeed.
    for (int failAt = 0; !succeeded && failAt < 64; ++failAt) {
        ASSERT_TRUE(ValueToNative(&status_, &out_, value, nullptr));  // something to release first
        const int64_t before = LiveBlocks();
        bool result = false;
        bool failed = false;
        {
            // The block limits the failure to this one conversion. Its outcome is read before the
            // scope ends, and the refill in the next round must be able to allocate again.
            FailingAllocation failing(failAt);
            result = ValueToNative(&status_, &out_, value, nullptr);
            failed = failing.Failed();
        }
        if (!failed) {
            EXPECT_TRUE(result);
            succeeded = true;
            continue;
        }
        EXPECT_FALSE(result) << "allocation " << failAt;
        EXPECT_EQ(out_.kind.Get(), NativeKindEmpty) << "allocation " << failAt;
        // The count taken before includes the refilled output. Subtracting one value's blocks
        // gives the level with no output at all, so the old value is not restored after a failure.
        EXPECT_EQ(LiveBlocks(), before - blocksPerValue) << "the earlier value released, nothing new kept";
    }
    // Without this check the test could run out of rounds and pass without ever seeing a success.
    EXPECT_TRUE(succeeded);
}

// A tree with every kind that takes a buffer, and an enum that travels by name.
BindingProperty EveryBufferKind()
{
    BindingProperty value;
    value["text"].SetString("a text longer than a block's alignment");
    value["empty text"].SetString("");
    value["blob"].SetBlob(std::vector<uint8_t>{1, 2, 3});
    value["empty blob"].SetBlob(std::vector<uint8_t>{});
    value["list"].Append().SetSigned(-7);
    value["list"].Append()["inner"].SetString("v");
    value["list"].Append().SetCollection();
    value["list"].Append().SetEnum(3, &StaticTypeId<Tier>());
    value["flag"].SetBool(true);
    value["number"].SetDouble(2.5);
    return value;
}

TEST(ValueToNativeBlockTest, WholeTreeInOneAllocationReadsAsTheSeparateOne)
{
    BindingTypeRegistry registry;
    Testing::RegisterTier(registry);
    const BindingProperty value = EveryBufferKind();
    NativeValue separate{};
    ASSERT_TRUE(ValueToNative(nullptr, &separate, value, &registry));
    const int64_t before = LiveBlocks();
    NativeValue block{};
    ASSERT_TRUE(ValueToNativeBlock(&block, value, &registry));
    EXPECT_EQ(LiveBlocks() - before, 1);

    {
        BindingProperty fromSeparate;
        BindingProperty fromBlock;
        NativeStatus status{};
        ASSERT_TRUE(NativeToValue(&status, fromSeparate, separate, kNativeResultName));
        ASSERT_TRUE(NativeToValue(&status, fromBlock, block, kNativeResultName));
        EXPECT_EQ(fromBlock, fromSeparate);
        EXPECT_EQ(*fromBlock["list"][3].GetString(), "GOLD");
        EXPECT_EQ(*fromBlock["text"].GetString(), "a text longer than a block's alignment");
        const NativeField* fields = block.structure.data.Get();
        for (uint32_t index = 0; index < block.structure.size.Get(); ++index) {
            EXPECT_EQ(fields[index].nameOwned, 1);
        }
        EXPECT_EQ(fields[0].value.kind.Get(), NativeKindOwnedBlob);  // keys in order: "blob" first
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fields) % alignof(void*), 0u);
    }
    FreeNativeBlock(&block);
    EXPECT_EQ(LiveBlocks(), before);
    EXPECT_EQ(block.kind.Get(), NativeKindEmpty);
    FreeNativeValue(&separate);
}

TEST(ValueToNativeBlockTest, RootsWithoutBufferTakeNoBlock)
{
    BindingProperty number;
    number.SetUnsigned(5);
    BindingProperty emptyList;
    emptyList.SetCollection();
    BindingProperty empty;
    for (const BindingProperty* root : {&number, &emptyList, &empty}) {
        const int64_t before = LiveBlocks();
        NativeValue native{};
        ASSERT_TRUE(ValueToNativeBlock(&native, *root, nullptr));
        EXPECT_EQ(LiveBlocks(), before);
        FreeNativeBlock(&native);
        EXPECT_EQ(LiveBlocks(), before);
    }
    NativeValue native{};
    ASSERT_TRUE(ValueToNativeBlock(&native, number, nullptr));
    EXPECT_EQ(native.kind.Get(), NativeKindUnsigned);
    EXPECT_EQ(native.unsignedValue.Get(), 5u);
    FreeNativeBlock(nullptr);
}

TEST(ValueToNativeBlockTest, RootTextIsTheBlock)
{
    BindingProperty text;
    text.SetString("answer");
    const int64_t before = LiveBlocks();
    NativeValue native{};
    ASSERT_TRUE(ValueToNativeBlock(&native, text, nullptr));
    EXPECT_EQ(native.kind.Get(), NativeKindOwnedString);
    EXPECT_EQ(TextOf(native), "answer");
    FreeNativeBlock(&native);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(ValueToNativeBlockTest, RefusedBlockLeavesKindZeroAndNothingAllocated)
{
    const BindingProperty value = EveryBufferKind();
    const int64_t before = LiveBlocks();
    NativeValue native{};
    bool result = true;
    {
        FailingAllocation failing(0);
        result = ValueToNativeBlock(&native, value, nullptr);
        EXPECT_TRUE(failing.Failed());
    }
    EXPECT_FALSE(result);
    EXPECT_EQ(native.kind.Get(), NativeKindEmpty);
    EXPECT_EQ(LiveBlocks(), before);
}

TEST(NativeRoundTripTest, WhatThePluginWritesReadsBackEqual)
{
    // Enums are left out because they are written as a name or a number and would not come back as
    // enums.
    BindingProperty value;
    value["bool"].SetBool(true);
    value["signed"].SetSigned(-1);
    value["unsigned"].SetUnsigned(1);
    value["float"].SetDouble(0.5);
    value["text"].SetString("x");
    value["blob"].SetBlob(std::vector<uint8_t>{4, 5});
    value["list"].Append()["k"].SetString("v");
    // The index operator alone creates the member, which stays empty and has to survive the round
    // trip too.
    value["empty"];
    NativeValue native{};
    ASSERT_TRUE(ValueToNative(nullptr, &native, value, nullptr));
    BindingProperty back;
    NativeStatus status{};
    ASSERT_TRUE(NativeToValue(&status, back, native, kNativeResultName));
    EXPECT_EQ(back, value);
    // The native tree belongs to the test, since reading it doesn't take it over.
    FreeNativeValue(&native);
}

}  // namespace
}  // namespace Vorn

/*
 * Pins down the behaviour of Failure: how a code is mirrored into the field map, how the message
 * is held as a static pointer or an owned text, what a move and a Clone leave behind, and which
 * text FailureToString and Format give. Each test builds its own Failure values, so no state
 * passes between tests and their order does not matter. The rendering tests compare whole strings,
 * so key order and number format are part of what they fix.
 */
#include "binding/failure.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace Vorn {
namespace {

TEST(FailureTest, SetCodeRepeatsNonZeroCodesAsAField)
{
    struct CodeCase {
        int32_t code;
        bool hasField;
    };
    // Zero is the case that leaves no errorCode_int field. INT32_MIN checks that widening to
    // int64_t keeps the sign at the lowest value.
    const CodeCase cases[] = {{404, true}, {-1, true}, {INT32_MIN, true}, {0, false}};
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.code);
        Failure failure;
        failure.SetCode(c.code);
        EXPECT_EQ(failure.GetCode(), c.code);
        const FailureField* field = failure.FindField("errorCode_int");
        // ASSERT ends the test on a mismatch; the null check below then skips the zero case, which
        // has no field to read.
        ASSERT_EQ(field != nullptr, c.hasField);
        if (field != nullptr) {
            EXPECT_EQ(field->kind, FailureFieldKind::Signed);
            EXPECT_EQ(field->signedValue, static_cast<int64_t>(c.code));
        }
    }
}

TEST(FailureTest, SetCodeWithZeroKeepsAnEarlierCode)
{
    Failure failure;
    failure.SetCode(500);
    // A zero is ignored rather than stored, so the code and its field both still hold 500.
    failure.SetCode(0);
    EXPECT_EQ(failure.GetCode(), 500);
    ASSERT_NE(failure.FindField("errorCode_int"), nullptr);
    EXPECT_EQ(failure.FindField("errorCode_int")->signedValue, 500);
}

TEST(FailureTest, SetIntFieldReplacesAFieldOfTheSameKey)
{
    Failure failure;
    failure.SetField("retry", FailureField::Text("soon"));
    // The key already holds a Text, so this write has to change the kind as well as the value. The
    // size of 1 shows that no second entry was added.
    failure.SetIntField("retry", -3);
    ASSERT_EQ(failure.GetFields().size(), 1u);
    const FailureField* field = failure.FindField("retry");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->kind, FailureFieldKind::Signed);
    EXPECT_EQ(field->signedValue, -3);
}

TEST(FailureTest, GetFailureMessageGivesTheStaticOrOwnedText)
{
    static const char kStatic[] = "Finalizing";
    // A default Failure gives a null message, not an empty string, so callers must check before
    // reading it as text.
    EXPECT_EQ(GetFailureMessage(Failure()), nullptr);
    EXPECT_EQ(GetFailureMessage(Failure::FromStatic(kStatic)), kStatic);  // the same pointer, not a copy

    std::string text = "owned";
    Failure owned(text);
    // Changing the caller's string afterwards shows that the Failure has its own copy; a borrowed
    // buffer would now read Xwned.
    text[0] = 'X';
    EXPECT_STREQ(GetFailureMessage(owned), "owned");
    EXPECT_TRUE(owned.OwnsMessage());
}

TEST(FailureTest, MovingTakesEverythingAndLeavesTheSourceEmpty)
{
    Failure source("broken", 404);
    source.SetField("url", FailureField::Text("/x"));

    Failure target(std::move(source));
    EXPECT_STREQ(GetFailureMessage(target), "broken");
    EXPECT_EQ(target.GetCode(), 404);
    // The code from the constructor adds errorCode_int, so together with url there are two fields.
    EXPECT_EQ(target.GetFields().size(), 2u);
    // Reading the moved-from object is intended: it must have an empty field map and a null
    // message, not merely some valid state.
    EXPECT_TRUE(source.GetFields().empty());
    EXPECT_EQ(GetFailureMessage(source), nullptr);

    Failure assigned = Failure::FromStatic("other");
    // The target of the assignment already has a message, so the old text has to give way to the
    // new one.
    assigned = std::move(target);
    EXPECT_STREQ(GetFailureMessage(assigned), "broken");
    EXPECT_NE(assigned.FindField("url"), nullptr);
    EXPECT_TRUE(target.GetFields().empty());
    EXPECT_EQ(FailureToString(target), "");
}

TEST(FailureTest, CloneIsIndependentOfTheOriginal)
{
    Failure original("broken", 7);
    original.SetField("url", FailureField::Text("/x"));
    Failure copy = original.Clone();
    // The field and the message are both changed after cloning, so a copy that shared either of
    // them would show the new text.
    original.SetField("url", FailureField::Text("/changed"));
    original.SetMessage("changed");
    EXPECT_STREQ(GetFailureMessage(copy), "broken");
    EXPECT_EQ(copy.GetCode(), 7);
    ASSERT_NE(copy.FindField("url"), nullptr);
    EXPECT_EQ(copy.FindField("url")->text, "/x");
}

TEST(FailureTest, FailureToStringUsesThePlainFormUnlessThereAreOtherFields)
{
    struct TextCase {
        const char* name;
        // Storing a factory builds the Failure when its case runs, inside the SCOPED_TRACE. It
        // also keeps the case copyable, which filling the vector from an initializer list
        // requires.
        std::function<Failure()> make;
        std::string expected;
    };
    // Three forms are covered: empty text without a message, even if there are fields; the message
    // with a nonzero code in parentheses; and JSON as soon as a field other than errorCode_int is
    // present.
    const std::vector<TextCase> cases = {
        {"default failure", [] { return Failure(); }, ""},
        {"no message but fields",
         [] {
             Failure f;
             f.SetField("error", FailureField::Text("x"));
             return f;
         },
         ""},
        {"message alone", [] { return Failure("Finalizing"); }, "Finalizing"},
        {"static message alone", [] { return Failure::FromStatic("Request already in flight"); },
         "Request already in flight"},
        {"message and code", [] { return Failure("Not found", 404); }, "Not found (404)"},
        {"negative code", [] { return Failure("Odd", -2); }, "Odd (-2)"},
        {"one text field",
         [] {
             Failure f("Couldn't convert: bad");
             f.SetField("error", FailureField::Text("bad"));
             return f;
         },
         R"({"message":"Couldn't convert: bad","error":"bad"})"},
        {"code and a field",
         [] {
             Failure f("Error response for GET /x: gone", 404);
             f.SetField("url", FailureField::Text("/x"));
             return f;
         },
         R"({"message":"Error response for GET /x: gone","errorCode_int":404,"url":"/x"})"},
        {"every field kind",
         [] {
             Failure f("m");
             // The fields go in as b, i, u, d, t and come out as b, d, i, t, u, so after message
             // the output is ordered by key. The 64-bit limits show that integers are written
             // exactly and not through a double.
             f.SetField("b", FailureField::Bool(true));
             f.SetField("i", FailureField::Signed(INT64_MIN));
             f.SetField("u", FailureField::Unsigned(UINT64_MAX));
             f.SetField("d", FailureField::Double(0.1));
             f.SetField("t", FailureField::Text("x"));
             return f;
         },
         R"({"message":"m","b":true,"d":0.1,"i":-9223372036854775808,"t":"x","u":18446744073709551615})"},
        {"escaping",
         [] {
             Failure f("say \"hi\"\n");
             f.SetField("path", FailureField::Text(std::string("a\\b\x01", 4)));
             return f;
         },
         R"({"message":"say \"hi\"\n","path":"a\\b\u0001"})"},
        {"text with a NUL byte",
         [] {
             Failure f("m");
             // The explicit length of 3 keeps the bytes after the NUL; building the string from a
             // plain C string would stop after a.
             f.SetField("t", FailureField::Text(std::string("a\0b", 3)));
             return f;
         },
         R"({"message":"m","t":"a\u0000b"})"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FailureToString(c.make()), c.expected);
    }
}

TEST(FailureTest, NonFiniteDoubleFieldsStayValidJson)
{
    // JSON has no NaN or infinity, so these values must become null; a bare nan would make the
    // whole text unparsable.
    const double values[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        SCOPED_TRACE(value);
        Failure failure("ratio");
        failure.SetField("ratio_float", FailureField::Double(value));
        failure.SetField("after", FailureField::Text("kept"));
        const std::string text = FailureToString(failure);
        EXPECT_EQ(text, R"({"message":"ratio","after":"kept","ratio_float":null})");

        rapidjson::Document document;
        // Parsing checks the validity of the text independently of the exact string expected
        // above.
        document.Parse(text.c_str());
        ASSERT_FALSE(document.HasParseError()) << text;
        EXPECT_TRUE(document["ratio_float"].IsNull());
    }
}

TEST(FailureTest, FormatPrintsAFailureAsItsText)
{
    Failure coded("Not found", 404);
    Failure withField("m");
    withField.SetField("error", FailureField::Text("e"));
    EXPECT_EQ(Format("Failed to get my leagues: %1", coded), "Failed to get my leagues: Not found (404)");
    EXPECT_EQ(Format("%1 / %2", std::string("x"), withField), R"(x / {"message":"m","error":"e"})");
    // The width applies to the finished text: short has five characters, so seven spaces go in
    // front to reach 12.
    EXPECT_EQ(Format("[%1$12s]", Failure("short")), "[       short]");
}

}  // namespace
}  // namespace Vorn

/*
 * Writes a value as compact JSON and keeps what that text reads back as for reference. Indented
 * text and a second compact round must then give the same value. An empty value ends the check
 * early, as it has no text to parse.
 */
#include "json_write_back.h"

#include <string>

#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "fuzz_check.h"
#include "serialization/json_reader.h"
#include "serialization/json_writer.h"
#include "value_equivalence.h"

namespace Vorn::Fuzz {

namespace {

BindingResult ReadBack(const std::string& text)
{
    BindingResult read = ParseJson(text);
    Check(read.IsOk(), "JSON written from a value reads back");
    return read;
}

}  // namespace

void CheckJsonWriteBack(const BindingProperty& value, bool exact)
{
    const std::string compact = ToJsonText(value, nullptr, nullptr);
    Check(compact.empty() == value.IsEmpty(), "only an empty value writes as empty text");
    if (compact.empty()) {
        return;
    }
    const BindingResult first = ReadBack(compact);
    // A non-finite float skips only this comparison with the original; the two round trips below
    // still run.
    if (exact && !HoldsNonFiniteFloat(value)) {
        Check(SameValue(first.GetValue(), value), "a value read from JSON writes back to itself");
    }

    const BindingResult indented = ReadBack(ToJsonText(value, nullptr, "\r\n"));
    Check(SameValue(indented.GetValue(), first.GetValue()), "indented and compact JSON read the same");

    const BindingResult second = ReadBack(ToJsonText(first.GetValue(), nullptr, nullptr));
    Check(SameValue(second.GetValue(), first.GetValue()), "JSON read back writes back to itself");
}

}  // namespace Vorn::Fuzz

// Format and FormatNamed on templates from the input, with arguments of every kind taken from it.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "binding/failure.h"
#include "binding/format_named.h"
#include "core/format.h"
#include "fuzz_check.h"

namespace {

using Vorn::Fuzz::Check;

struct Arguments {
    int32_t int32;
    uint32_t uint32;
    int64_t int64;
    uint64_t uint64;
    char character;
    double number;
    std::string text;  // may hold NULs; passed as std::string and as its C text
    std::pair<std::string, std::string> pair;
};

// Numbers come from the end of the input and texts from the front, as FuzzedDataProvider hands
// them out, so reordering these reads changes what stored inputs mean. Once the bytes run out,
// integers take their type's minimum and texts are empty.
Arguments ConsumeArguments(FuzzedDataProvider& input)
{
    Arguments arguments{};
    arguments.int32 = input.ConsumeIntegral<int32_t>();
    arguments.uint32 = input.ConsumeIntegral<uint32_t>();
    arguments.int64 = input.ConsumeIntegral<int64_t>();
    arguments.uint64 = input.ConsumeIntegral<uint64_t>();
    arguments.character = input.ConsumeIntegral<char>();
    // Stays between the lowest and the largest finite double, so NaN and infinities are not tried
    // here.
    arguments.number = input.ConsumeFloatingPoint<double>();
    // The limit is an upper bound: a backslash followed by a different character ends the text
    // sooner and leaves the following bytes for the pair and the template.
    arguments.text = input.ConsumeRandomLengthString(8192);
    arguments.pair.first = input.ConsumeRandomLengthString(64);
    arguments.pair.second = input.ConsumeRandomLengthString(64);
    return arguments;
}

// Format's table and pointers for the arguments, in the order of the fields.
template <typename... Args>
struct Positional {
    // Keeps addresses, not copies, so the arguments must outlive this object; a temporary would
    // dangle after the declaration.
    explicit Positional(const Args&... args) : pointers{static_cast<const void*>(&args)...} {}
    const Vorn::FormatArgDescriptor* descriptors = Vorn::kFormatArgTable<Args...>.data();
    std::array<const void*, sizeof...(Args)> pointers;
};

void CheckPositional(const std::string& pattern, const Arguments& a, size_t smallSize)
{
    // Needs a name so that its address lasts: the entry for const char* points to this pointer,
    // not to the characters.
    const char* cText = a.text.c_str();
    const Positional<int32_t, uint32_t, int64_t, uint64_t, char, double, const char*, std::string,
                     std::pair<std::string, std::string>>
        positional(a.int32, a.uint32, a.int64, a.uint64, a.character, a.number, cText, a.text, a.pair);
    const size_t count = positional.pointers.size();

    const std::string full =
        Vorn::FormatToString(pattern.c_str(), positional.descriptors, positional.pointers.data(), count);
    Check(full.size() < Vorn::kFormatBufferSize, "Format's text fits its buffer");

    char small[Vorn::kFormatBufferSize];
    // The filler makes a stray write visible: with smallSize 0, small[0] must still be 'x'
    // afterwards.
    std::memset(small, 'x', sizeof small);
    const size_t written = Vorn::FormatPositional(small, smallSize, pattern.c_str(), positional.descriptors,
                                                  positional.pointers.data(), count);
    if (smallSize == 0) {
        Check(written == 0 && small[0] == 'x', "a buffer of no size is not written");
        return;
    }
    Check(written < smallSize && small[written] == '\0', "the text ends in a NUL within the buffer");
    // The length test comes first so that memcmp cannot read past full. With full "abcdef" and
    // smallSize 4, a written of 3 with "abc" passes; so does 2 with "ab", since no minimum length
    // is demanded.
    Check(written <= full.size() && std::memcmp(small, full.data(), written) == 0,
          "a smaller buffer holds the start of the text");
}

void CheckNamed(const std::string& pattern, const Arguments& a, bool flag)
{
    // The order matches the arguments given to Format below, where the flag goes as int32_t;
    // change both together.
    const Vorn::FailureField fields[] = {
        Vorn::FailureField::Bool(flag),          Vorn::FailureField::Signed(a.int64),
        Vorn::FailureField::Unsigned(a.uint64),  Vorn::FailureField::Double(a.number),
        Vorn::FailureField::Text(a.pair.first),
    };
    Vorn::Failure failure;
    std::string converted;
    // Gives two results from one template: the positional template in converted, formatted next,
    // and the failure's fields.
    Vorn::FormatNamed(pattern.c_str(), fields, std::size(fields), converted, failure.GetFields());
    // The positional template is formatted from the same values, as the failure builders do.
    failure.SetMessage(Vorn::Format(converted.c_str(), static_cast<int32_t>(flag), a.int64, a.uint64, a.number,
                                    a.pair.first));
    const std::string shown = Vorn::FailureToString(failure);
    Check(!shown.empty() || failure.GetFields().empty(), "a failure with fields shows them");

    const Vorn::Failure texts = Vorn::MakeFailure4(pattern.c_str(), a.pair.first, a.pair.second, a.text, "");
    Vorn::FailureToString(texts);
    Vorn::MakeFailureWithCode3(a.int32, pattern.c_str(), a.pair.first, a.pair.second, a.text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const Arguments arguments = ConsumeArguments(input);
    // Both ends are included, so a buffer of no size and the full size can each come up.
    const size_t smallSize = input.ConsumeIntegralInRange<size_t>(0, Vorn::kFormatBufferSize);
    const bool flag = input.ConsumeBool();
    // The template is the rest, up to its first NUL as Format reads it.
    const std::string pattern = input.ConsumeRemainingBytesAsString();
    CheckPositional(pattern, arguments, smallSize);
    CheckNamed(pattern, arguments, flag);
    return 0;
}

#include "serialization/json_reader.h"

#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <cstdint>

#include "core/rapidjson_allocator.h"
#include "serialization/formatted_error.h"
#include "serialization/json_value_builder.h"

namespace Vorn {

namespace {

using JsonReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, RapidJsonAllocator>;

// Standard JSON only: no comments, NaN or Infinity literals, trailing commas or single quotes.
constexpr unsigned kReaderFlags = rapidjson::kParseNoFlags;
// Room the reader's own stack (the copies of strings) starts with.
constexpr size_t kReaderStackCapacity = 256;

bool IsJsonSpace(char c) noexcept
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

void FailWithParseError(BindingResult& result, const char* text, rapidjson::ParseErrorCode code, size_t offset)
{
    // The reader files a raw control character inside a string under bad escapes; it is a fault
    // of the string's encoding, and the message says so.
    const unsigned char at = static_cast<unsigned char>(text[offset]);
    if (code == rapidjson::kParseErrorStringEscapeInvalid && at != 0 && at < 0x20) {
        code = rapidjson::kParseErrorStringInvalidEncoding;
    }
    SetFormattedError(result, "Error: %s at offset %u.", rapidjson::GetParseError_En(code),
                      static_cast<uint64_t>(offset));
}

}  // namespace

BindingResult ParseJson(const std::string& text)
{
    return ParseJsonText(text.c_str());
}

BindingResult ParseJsonText(const char* text)
{
    BindingResult result;
    if (text == nullptr) {
        return result;
    }
    const char* start = text;
    while (IsJsonSpace(*start)) {
        ++start;
    }
    if (*start == '\0') {
        return result;
    }

    // The whole text goes to the reader, so its offsets count from the first byte.
    RapidJsonAllocator allocator;
    JsonReader reader(&allocator, kReaderStackCapacity);
    rapidjson::StringStream stream(text);
    JsonValueBuilder builder(result.GetValue());
    const rapidjson::ParseResult parsed = reader.Parse<kReaderFlags>(stream, builder);
    if (parsed.IsError()) {
        FailWithParseError(result, text, parsed.Code(), parsed.Offset());
    }
    return result;
}

}  // namespace Vorn

#include "serialization/json_reader.h"

#include <rapidjson/encodings.h>
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>
#include <rapidjson/stream.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "core/memory.h"
#include "core/rapidjson_allocator.h"
#include "serialization/formatted_error.h"
#include "serialization/json_value_builder.h"

namespace Vorn {

namespace {

using JsonReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, RapidJsonAllocator>;

// Standard JSON only: no comments, NaN or Infinity literals, trailing commas or single quotes.
// The reader decodes strings in place in a copy of the text, instead of pushing each of their
// bytes onto its stack.
constexpr unsigned kReaderFlags = rapidjson::kParseInsituFlag;
// Room the reader's own stack starts with; in place it holds no strings, only what nests.
constexpr size_t kReaderStackCapacity = 256;
// Texts up to this size are copied to the thread's stack: small requests allocate nothing.
constexpr size_t kInlineTextSize = 512;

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
    const size_t size = std::strlen(start) + static_cast<size_t>(start - text) + 1;
    char inlineCopy[kInlineTextSize];
    std::unique_ptr<char, decltype(&MemFree)> heapCopy(nullptr, &MemFree);
    char* copy = inlineCopy;
    if (size > kInlineTextSize) {
        heapCopy.reset(static_cast<char*>(MemAlloc(size)));
        if (heapCopy == nullptr) {
            throw std::bad_alloc();
        }
        copy = heapCopy.get();
    }
    std::memcpy(copy, text, size);

    RapidJsonAllocator allocator;
    JsonReader reader(&allocator, kReaderStackCapacity);
    rapidjson::InsituStringStream stream(copy);
    rapidjson::ParseResult parsed;
    {
        // Gone before the error is set: it gives back what a failed read left open.
        JsonValueBuilder builder(result.GetValue());
        parsed = reader.Parse<kReaderFlags>(stream, builder);
    }
    if (parsed.IsError()) {
        FailWithParseError(result, text, parsed.Code(), parsed.Offset());
    }
    return result;
}

}  // namespace Vorn

/*
 * Parses JSON text into a HostValue in one pass. RapidJSON's reader reports each token to the
 * builder, which adds every finished value to the innermost open frame, or makes it the root when
 * none is open. A handler that returns false stops the parse, and that is how excessive nesting
 * fails. The caller's value is assigned only after the whole text was accepted.
 */
#include "host/host_value_json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "host/host_json_allocator.h"

namespace TavHost {

namespace {


// Builds the value as the reader reports it; open arrays and objects wait on a stack.
class HostValueBuilder {
public:
    bool Null() { return Add(HostValue()); }
    bool Bool(bool value) { return Add(HostValue::Bool(value)); }
    bool Int(int value) { return Add(Number(value)); }
    bool Uint(unsigned value) { return Add(HostValue::Unsigned(value)); }
    bool Int64(int64_t value) { return Add(Number(value)); }
    bool Uint64(uint64_t value) { return Add(HostValue::Unsigned(value)); }
    bool Double(double value) { return Add(HostValue::Float(value)); }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }  // not asked for
    bool String(const char* text, rapidjson::SizeType size, bool)
    {
        return Add(HostValue::String(std::string_view(text, size)));
    }
    bool StartObject() { return Open(true); }
    bool Key(const char* text, rapidjson::SizeType size, bool)
    {
        // The key waits in its object's frame until the value is complete; a nested object keeps
        // its own key in a frame of its own.
        open_.back().key.assign(text, size);
        return true;
    }
    bool EndObject(rapidjson::SizeType)
    {
        // The frame has to leave the stack before Add runs, so that the finished object goes to
        // its parent and not into itself.
        Frame frame = std::move(open_.back());
        open_.pop_back();
        return Add(HostValue::Structure(std::move(frame.members)));
    }
    bool StartArray() { return Open(false); }
    bool EndArray(rapidjson::SizeType)
    {
        Frame frame = std::move(open_.back());
        open_.pop_back();
        return Add(HostValue::Collection(std::move(frame.items)));
    }

    HostValue TakeRoot() { return std::move(root_); }

private:
    struct Frame {
        bool object = false;
        std::string key;
        std::vector<HostValue> items;
        std::vector<HostValue::Member> members;
    };

    // Gives zero and positive integers one kind whichever handler reports them: 5 is unsigned, -5
    // is signed.
    static HostValue Number(int64_t value)
    {
        return value < 0 ? HostValue::Signed(value) : HostValue::Unsigned(static_cast<uint64_t>(value));
    }

    bool Open(bool object)
    {
        // The 128th container may open and the 129th fails. A scalar inside the 128th is at depth
        // 128, the deepest CopyInto accepts, so a parsed value can be cloned.
        if (open_.size() >= static_cast<size_t>(HostValue::kMaxDepth)) return false;
        open_.emplace_back();
        open_.back().object = object;
        return true;
    }

    bool Add(HostValue value)
    {
        if (open_.empty()) {
            root_ = std::move(value);
        } else if (open_.back().object) {
            open_.back().members.emplace_back(std::move(open_.back().key), std::move(value));
            // A moved-from string has no defined content, so it is emptied before the next key.
            open_.back().key.clear();
        } else {
            open_.back().items.push_back(std::move(value));
        }
        return true;
    }

    std::vector<Frame> open_;
    HostValue root_;
};

}  // namespace

bool ParseHostValueJson(std::string_view text, HostValue* out)
{
    // The reader takes a NUL for the end of the text, so "1" followed by a NUL and more text would
    // pass as 1. JSON never holds a raw NUL.
    if (text.find('\0') != std::string_view::npos) return false;
    // Bounded by the length, so the text needs no terminator.
    rapidjson::MemoryStream memory(text.data(), text.size());
    // This stream skips a UTF-8 byte order mark at the start.
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
    // Iterative: a deeply nested value must not take the stack.
    rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, HostJsonAllocator> reader;
    HostValueBuilder builder;
    // Invalid UTF-8 fails the parse. No flag lets the reader stop after the first value, so "1 2"
    // fails too.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    if (reader.Parse<kFlags>(input, builder).IsError()) return false;
    *out = builder.TakeRoot();
    return true;
}

}  // namespace TavHost

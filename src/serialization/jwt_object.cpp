#include "serialization/jwt_object.h"

#include <rapidjson/document.h>

#include <cmath>
#include <cstddef>
#include <limits>

#include "core/rapidjson_allocator.h"

namespace Vorn {

namespace {

using PoolAllocator = rapidjson::MemoryPoolAllocator<RapidJsonAllocator>;
using JwtDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, PoolAllocator, RapidJsonAllocator>;

// Token headers and payloads are small: their values fit the stack buffer and need no allocation.
constexpr size_t kPoolBufferSize = 2048;
constexpr size_t kParseStackCapacity = 256;

// Iterative parsing keeps deeply nested input off the call stack; the pool allocator frees the
// tree without recursion.
constexpr unsigned kParseFlags = rapidjson::kParseIterativeFlag;

// Converting a double outside the int64 range is undefined, so both ends are held before the cast:
// 1e300 gives the maximum, -1e300 the minimum, and -2.9 becomes -2. Exactly -2^63 passes the
// second test and converts without loss.
int64_t CutToInt64(double value)
{
    // 2^63 is exact as a double; everything at or above it is held at the int64 maximum.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value < -kLimit) {
        return std::numeric_limits<int64_t>::min();
    }
    return static_cast<int64_t>(std::trunc(value));
}

// A document whose values live in a buffer on the caller's stack.
class ObjectReader {
public:
    ObjectReader() : pool_(buffer_, sizeof buffer_), document_(&pool_, kParseStackCapacity) {}

    // True when `json` is one JSON object and nothing after it. RapidJSON reads a NUL as the end
    // of its input, so an object followed by a NUL and more bytes would pass: a NUL, never valid
    // in JSON text outside an escape, is refused first like any other trailing byte.
    bool Read(std::string_view json)
    {
        if (json.find('\0') != std::string_view::npos) {
            return false;
        }
        document_.Parse<kParseFlags>(json.data(), json.size());
        return !document_.HasParseError() && document_.IsObject();
    }

    const JwtDocument& GetDocument() const noexcept { return document_; }

private:
    alignas(std::max_align_t) char buffer_[kPoolBufferSize];
    PoolAllocator pool_;
    JwtDocument document_;
};

}  // namespace

bool JwtObject::IsObjectText(std::string_view json)
{
    ObjectReader reader;
    return reader.Read(json);
}

JwtObject JwtObject::Parse(std::string_view json)
{
    JwtObject object;
    ObjectReader reader;
    if (!reader.Read(json)) {
        return object;
    }
    const JwtDocument& document = reader.GetDocument();
    object.members_.reserve(document.MemberCount());
    for (const auto& member : document.GetObject()) {
        JwtClaim& claim = object.members_.emplace_back();
        claim.name_.assign(member.name.GetString(), member.name.GetStringLength());
        const auto& value = member.value;
        switch (value.GetType()) {
            case rapidjson::kNullType:
                claim.kind_ = JwtClaimKind::Null;
                break;
            case rapidjson::kFalseType:
            case rapidjson::kTrueType:
                claim.kind_ = JwtClaimKind::Bool;
                claim.boolean_ = value.GetBool();
                break;
            case rapidjson::kNumberType:
                claim.kind_ = JwtClaimKind::Number;
                claim.number_ = value.GetDouble();
                if (value.IsInt64()) {
                    claim.integer_ = value.GetInt64();
                } else if (value.IsUint64()) {
                    claim.integer_ = std::numeric_limits<int64_t>::max();
                } else {
                    claim.integer_ = CutToInt64(claim.number_);
                }
                break;
            case rapidjson::kStringType:
                claim.kind_ = JwtClaimKind::String;
                claim.text_.assign(value.GetString(), value.GetStringLength());
                break;
            case rapidjson::kObjectType:
                claim.kind_ = JwtClaimKind::Object;
                break;
            case rapidjson::kArrayType:
                claim.kind_ = JwtClaimKind::Array;
                break;
        }
    }
    return object;
}

// The result has a member, so IsEmpty tells it apart from a segment that failed to parse.
JwtObject JwtObject::MakeMissingSegment()
{
    JwtObject object;
    JwtClaim& claim = object.members_.emplace_back();
    claim.name_ = "error";
    claim.kind_ = JwtClaimKind::Bool;
    claim.boolean_ = true;
    return object;
}

// Parse keeps repeated names, and the earliest wins here: {"a":1,"a":2} gives 1. The pointer
// refers into members_ and lasts only as long as that list is unchanged.
const JwtClaim* JwtObject::Find(std::string_view name) const noexcept
{
    for (const JwtClaim& claim : members_) {
        if (claim.name_ == name) {
            return &claim;
        }
    }
    return nullptr;
}

}  // namespace Vorn

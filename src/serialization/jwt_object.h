// The decoded header or payload of a JWT: the members of its JSON object, read once, with the
// accessors a reader of claims needs. Nested objects and arrays keep only their kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Vorn {

enum class JwtClaimKind : uint8_t { Null, Bool, Number, String, Object, Array };

// One member of a token's object.
class JwtClaim {
public:
    const std::string& GetName() const noexcept { return name_; }
    JwtClaimKind GetKind() const noexcept { return kind_; }
    bool IsNumber() const noexcept { return kind_ == JwtClaimKind::Number; }
    bool IsString() const noexcept { return kind_ == JwtClaimKind::String; }

    // The number as a double; 0 when the member is not a number.
    double GetNumber() const noexcept { return number_; }
    // The number cut toward zero and held within the int64 range (integers are exact); 0 when the
    // member is not a number.
    int64_t GetInt64() const noexcept { return integer_; }
    // False when the member is not a bool.
    bool GetBool() const noexcept { return boolean_; }
    // Empty when the member is not a string.
    const std::string& GetString() const noexcept { return text_; }

private:
    friend class JwtObject;

    std::string name_;
    JwtClaimKind kind_ = JwtClaimKind::Null;
    double number_ = 0.0;
    int64_t integer_ = 0;
    bool boolean_ = false;
    std::string text_;
};

class JwtObject {
public:
    // The members of `json` when it is one JSON object; no members for anything else (malformed
    // text, an array, a scalar). Never throws on bad input.
    static JwtObject Parse(std::string_view json);
    // True when `json` is one JSON object, with nothing but whitespace after it.
    static bool IsObjectText(std::string_view json);

    // The stand-in for a missing segment: the single member "error" = true.
    static JwtObject MakeMissingSegment();

    // The first member named `name`, or null.
    const JwtClaim* Find(std::string_view name) const noexcept;

    const std::vector<JwtClaim>& GetMembers() const noexcept { return members_; }
    bool IsEmpty() const noexcept { return members_.empty(); }

private:
    std::vector<JwtClaim> members_;
};

}  // namespace Vorn

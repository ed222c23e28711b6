// The error value of calls across the plugin's boundary (host requests, server calls, waits): a
// code, a message, and typed fields that repeat the message's variable parts for programs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/format.h"

namespace Vorn {

enum class FailureFieldKind : uint32_t { Bool = 1, Signed = 2, Unsigned = 3, Double = 4, Text = 5 };

// One typed field of a Failure; also the form of one argument of FormatNamed.
struct FailureField {
    FailureFieldKind kind = FailureFieldKind::Text;
    std::string text;  // the value of a Text field
    union {
        bool boolValue;
        int64_t signedValue;
        uint64_t unsignedValue = 0;
        double doubleValue;
    };

    static FailureField Bool(bool value);
    static FailureField Signed(int64_t value);
    static FailureField Unsigned(uint64_t value);
    static FailureField Double(double value);
    static FailureField Text(std::string value);

    // False, 0, 0.0 or an empty text; a NaN is not empty.
    bool IsEmpty() const;
};

struct FailureKeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const noexcept { return std::hash<std::string_view>{}(key); }
};

using FailureFieldMap = std::unordered_map<std::string, FailureField, FailureKeyHash, std::equal_to<>>;

// The key under which a non-zero code is repeated.
inline constexpr char kFailureCodeKey[] = "errorCode_int";

// Moved, never shared: a move takes the message and the fields and leaves the source empty.
class Failure {
public:
    Failure() = default;
    // An owned message, with an optional code (see SetCode).
    explicit Failure(std::string message, int32_t code = 0);
    // A message that lives as long as the program (a literal); it is not copied.
    static Failure FromStatic(const char* message, int32_t code = 0);

    Failure(Failure&& other) noexcept;
    Failure& operator=(Failure&& other) noexcept;
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;
    ~Failure() = default;

    // An explicit deep copy, for the few places that must keep one while passing one on.
    Failure Clone() const;

    int32_t GetCode() const { return code_; }
    // A non-zero code is stored and repeated as the field "errorCode_int"; 0 changes nothing.
    void SetCode(int32_t code);
    // Sets (or replaces) a signed field.
    void SetIntField(std::string_view key, int32_t value);
    void SetField(std::string_view key, FailureField field);
    const FailureField* FindField(std::string_view key) const;

    const FailureFieldMap& GetFields() const { return fields_; }
    FailureFieldMap& GetFields() { return fields_; }

    void SetMessage(std::string message);
    void SetStaticMessage(const char* message);
    // The message, or null when there is none.
    const char* GetMessage() const { return ownsMessage_ ? ownedMessage_.c_str() : staticMessage_; }
    bool OwnsMessage() const { return ownsMessage_; }

private:
    int32_t code_ = 0;
    bool ownsMessage_ = false;
    const char* staticMessage_ = nullptr;
    std::string ownedMessage_;
    FailureFieldMap fields_;
};

// The message as a NUL-terminated text (null when the failure has none).
const char* GetFailureMessage(const Failure& failure);
// The message as a text of its own, empty when the failure has none.
std::string GetFailureMessageText(const Failure& failure);

// What logs and error replies show: the message (with " (code)" when there is a code), or, when
// the failure carries fields beyond its code, a compact JSON object of the message and fields.
std::string FailureToString(const Failure& failure);

template <>
size_t FormatArgument<Failure>(const FormatPrintContext& context, const void* value);

template <>
struct FormatArgTraits<Failure> : FormatValueArgTraits<Failure> {
};

}  // namespace Vorn

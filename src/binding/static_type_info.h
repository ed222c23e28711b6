// Type identities: a fixed 32-bit id and a display name for each native type the binding layer
// converts, registers or reports. Identities are compared by id, never by address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "binding/static_type_ids.h"

namespace Vorn {

class StaticTypeInfo {
public:
    // "#" and eight upper-case hexadecimal digits of the id, NUL-terminated.
    static constexpr size_t kTextSize = 10;

    // An identity named by its own "#%08X" text.
    constexpr explicit StaticTypeInfo(uint32_t id) noexcept : id_(id), name_(text_) { WriteText(); }

    // An identity with a readable name; `name` must outlive the identity (a literal in practice).
    // A null name falls back to the "#%08X" text.
    constexpr StaticTypeInfo(uint32_t id, const char* name) noexcept : id_(id), name_(text_)
    {
        WriteText();
        if (name != nullptr) {
            name_ = name;
        }
    }

    // A copy names its own text when the original named its text, so it never points into an
    // object that may be gone.
    constexpr StaticTypeInfo(const StaticTypeInfo& other) noexcept : id_(other.id_), name_(text_) { CopyFrom(other); }

    constexpr StaticTypeInfo& operator=(const StaticTypeInfo& other) noexcept
    {
        if (this != &other) {
            id_ = other.id_;
            CopyFrom(other);
        }
        return *this;
    }

    constexpr uint32_t GetId() const noexcept { return id_; }
    constexpr const char* GetName() const noexcept { return name_; }
    constexpr const char* GetText() const noexcept { return text_; }

    friend constexpr bool operator==(const StaticTypeInfo& left, const StaticTypeInfo& right) noexcept
    {
        return left.id_ == right.id_;
    }

private:
    constexpr void WriteText() noexcept
    {
        constexpr char kDigits[] = "0123456789ABCDEF";
        text_[0] = '#';
        for (size_t i = 0; i < 8; ++i) {
            text_[1 + i] = kDigits[(id_ >> (28 - 4 * i)) & 0xF];
        }
        text_[9] = '\0';
    }

    constexpr void CopyFrom(const StaticTypeInfo& other) noexcept
    {
        for (size_t i = 0; i < kTextSize; ++i) {
            text_[i] = other.text_[i];
        }
        name_ = other.name_ == other.text_ ? text_ : other.name_;
    }

    uint32_t id_;
    const char* name_;
    char text_[kTextSize];
};

// Declares the identity of T: `kId` from the id list (binding/static_type_ids.h) and, optionally,
// `kName`, its readable name. Undeclared types fail to compile.
template <typename T>
struct StaticTypeTraits;

// The one identity of T named by its "#%08X" text.
template <typename T>
const StaticTypeInfo& StaticTypeId() noexcept
{
    static constexpr StaticTypeInfo info(StaticTypeTraits<T>::kId);
    return info;
}

// The one identity of T with its readable, fully qualified name; same id as StaticTypeId<T>.
template <typename T>
const StaticTypeInfo& StaticTypeIdNamed() noexcept
{
    static constexpr StaticTypeInfo info(StaticTypeTraits<T>::kId, StaticTypeTraits<T>::kName);
    return info;
}

// One declared id of the program: the symbol of its list entry and the value.
struct StaticTypeIdEntry {
    const char* symbol;
    uint32_t id;
};

// Every id of the list, in list order.
std::span<const StaticTypeIdEntry> GetDeclaredStaticTypeIds() noexcept;

}  // namespace Vorn

// Declares the identity of a type, at global scope: `symbol` names its entry in the id list and the
// type, written fully qualified, is also its readable name. Template types with commas are fine.
#define VORN_STATIC_TYPE(symbol, ...)                                  \
    template <>                                                        \
    struct Vorn::StaticTypeTraits<__VA_ARGS__> {                       \
        static constexpr uint32_t kId = ::Vorn::StaticTypeIds::symbol; \
        static constexpr const char* kName = #__VA_ARGS__;             \
    }

VORN_STATIC_TYPE(Void, void);
VORN_STATIC_TYPE(Bool, bool);
VORN_STATIC_TYPE(Int32, int32_t);
VORN_STATIC_TYPE(UInt32, uint32_t);
VORN_STATIC_TYPE(Int64, int64_t);
VORN_STATIC_TYPE(UInt64, uint64_t);
VORN_STATIC_TYPE(Float, float);
VORN_STATIC_TYPE(String, std::string);

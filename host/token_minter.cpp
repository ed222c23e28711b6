/*
 * Checks, mints and expands the unsigned tokens that stand behind "$jwt" markers. CheckJwtMarkers
 * walks a value tree and rejects malformed markers. Expand later walks the same kind of tree,
 * copies it and puts a string from Mint where JwtMarkerSpec recognises a marker. Mint reads the
 * clock on each call that has an "expIn", joins two base64url segments and a fixed third, and
 * records the token in the list behind Minted. Mint and Expand return no error: a spec that
 * skipped the check just loses the members that can't be used.
 */
#include "host/token_minter.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace TavHost {

namespace {

constexpr char kExpIn[] = "expIn";
// Nobody checks it; a fixed text keeps the token's three segments non-empty.
constexpr char kSignature[] = "dGF2LWhvc3Q";

// Must accept exactly the kinds NumberOf converts, because CheckSpec dereferences NumberOf's
// result once this has returned true.
bool IsNumber(const Vorn::NativeValue& value)
{
    const uint32_t kind = value.kind.Get();
    return kind == Vorn::NativeKindSigned || kind == Vorn::NativeKindUnsigned || kind == Vorn::NativeKindFloat;
}

// Integers are widened to double, so magnitudes above 2^53 may be rounded. Kinds that aren't
// numbers give nullopt.
std::optional<double> NumberOf(const Vorn::NativeValue& value)
{
    switch (value.kind.Get()) {
        case Vorn::NativeKindSigned:
            return static_cast<double>(value.signedValue.Get());
        case Vorn::NativeKindUnsigned:
            return static_cast<double>(value.unsignedValue.Get());
        case Vorn::NativeKindFloat:
            return value.floatValue.Get();
        default:
            return std::nullopt;
    }
}

// A null name reads as empty text, so callers can build a std::string or string_view from the
// result, which a null pointer would not allow.
const char* FieldName(const Vorn::NativeField& field)
{
    const char* name = field.name.Get();
    return name != nullptr ? name : "";
}

// Writes error just on failure, and error must not be null. A missing "expIn" is valid and gives a
// token without "exp".
bool CheckSpec(const Vorn::NativeValue& spec, const std::string& where, std::string* error)
{
    if (spec.kind.Get() != Vorn::NativeKindStructure) {
        *error = where + ": \"$jwt\" must be an object, not " + NativeKindName(spec.kind.Get());
        return false;
    }
    const Vorn::NativeValue* expIn = NativeMember(spec, kExpIn);
    if (expIn != nullptr && !IsNumber(*expIn)) {
        *error = where + ": \"$jwt\" \"expIn\" must be a number of seconds, not " + NativeKindName(expIn->kind.Get());
        return false;
    }
    // NaN and infinity are refused here because Mint casts the sum to an integer, which is
    // undefined for them.
    if (expIn != nullptr && !std::isfinite(*NumberOf(*expIn))) {
        *error = where + ": \"$jwt\" \"expIn\" must be a finite number of seconds";
        return false;
    }
    return true;
}

}  // namespace

// The result points into value and lives no longer than it does. An object with "$jwt" beside
// other members is no marker here; CheckJwtMarkers reports that case.
const Vorn::NativeValue* JwtMarkerSpec(const Vorn::NativeValue& value)
{
    if (value.kind.Get() != Vorn::NativeKindStructure || value.structure.size.Get() != 1) return nullptr;
    const Vorn::NativeField* fields = value.structure.data.Get();
    if (fields == nullptr || std::string_view(FieldName(fields[0])) != kJwtMarker) return nullptr;
    return &fields[0].value;
}

bool CheckJwtMarkers(const Vorn::NativeValue& value, const std::string& where, std::string* error)
{
    const uint32_t kind = value.kind.Get();
    if (kind == Vorn::NativeKindStructure) {
        // The spec's own members are not searched, so a "$jwt" nested inside a spec is neither
        // checked here nor expanded by Mint, which copies it as plain payload.
        if (const Vorn::NativeValue* spec = JwtMarkerSpec(value)) return CheckSpec(*spec, where, error);
        const Vorn::NativeField* fields = value.structure.data.Get();
        const uint32_t count = fields != nullptr ? value.structure.size.Get() : 0;
        for (uint32_t i = 0; i < count; ++i) {
            const std::string name = FieldName(fields[i]);
            // A well-formed marker has already returned above, so this name can turn up just where
            // the object has further members.
            if (name == kJwtMarker) {
                *error = where + ": \"$jwt\" must be the only member of its object";
                return false;
            }
            // The path grows with the recursion: with where "body", a bad marker in
            // {"a":[{"b":{"$jwt":5}}]} is reported at body.a[0].b. The first bad marker ends the
            // walk.
            if (!CheckJwtMarkers(fields[i].value, where + "." + name, error)) return false;
        }
    } else if (kind == Vorn::NativeKindCollection) {
        const Vorn::NativeValue* items = value.collection.data.Get();
        const uint32_t count = items != nullptr ? value.collection.size.Get() : 0;
        for (uint32_t i = 0; i < count; ++i) {
            if (!CheckJwtMarkers(items[i], where + "[" + std::to_string(i) + "]", error)) return false;
        }
    }
    return true;
}

std::string Base64UrlEncode(std::string_view bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    // This is the padded length, an upper bound: 5 bytes reserve 8 characters and produce 7.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // The casts to uint8_t keep bytes from 0x80 up from being sign-extended where char is
        // signed, which would set the higher bits of the word.
        const uint32_t word = (static_cast<uint8_t>(bytes[i]) << 16) | (static_cast<uint8_t>(bytes[i + 1]) << 8) |
                              static_cast<uint8_t>(bytes[i + 2]);
        out += kAlphabet[(word >> 18) & 63];
        out += kAlphabet[(word >> 12) & 63];
        out += kAlphabet[(word >> 6) & 63];
        out += kAlphabet[word & 63];
    }
    const size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and two give three, with the missing low bits as
    // zero: "M" becomes "TQ" and "Ma" becomes "TWE".
    if (rest != 0) {
        uint32_t word = static_cast<uint8_t>(bytes[i]) << 16;
        if (rest == 2) word |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        out += kAlphabet[(word >> 18) & 63];
        out += kAlphabet[(word >> 12) & 63];
        if (rest == 2) out += kAlphabet[(word >> 6) & 63];
    }
    return out;
}

TokenMinter::TokenMinter(std::function<double()> now) : now_(std::move(now)) {}

std::string TokenMinter::Mint(const Vorn::NativeValue& spec)
{
    std::vector<HostValue::Member> header;
    header.emplace_back("alg", HostValue::String("none"));
    header.emplace_back("typ", HostValue::String("JWT"));
    std::vector<HostValue::Member> payload;
    // A spec that is not a structure, or has no field array, yields an empty payload instead of an
    // error.
    const Vorn::NativeField* fields = spec.kind.Get() == Vorn::NativeKindStructure ? spec.structure.data.Get() : nullptr;
    const uint32_t count = fields != nullptr ? spec.structure.size.Get() : 0;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = FieldName(fields[i]);
        if (name == kExpIn) {
            const std::optional<double> expIn = NumberOf(fields[i].value);
            if (!expIn) continue;
            // Whole seconds, as a token's "exp" always is.
            const double exp = std::floor(now_() + *expIn);
            // A negative time takes the signed kind, since casting a negative double to unsigned
            // is undefined. With now 1000.7, "expIn" 60 gives unsigned 1060 and "expIn" -2000
            // gives signed -1000.
            header.emplace_back("exp", exp < 0 ? HostValue::Signed(static_cast<int64_t>(exp))
                                               : HostValue::Unsigned(static_cast<uint64_t>(exp)));
            continue;
        }
        HostValue member;
        std::string problem;
        // A member that can't be copied is left out of the payload, and the token is still minted.
        if (!HostValue::CopyOf(fields[i].value, &member, &problem)) continue;
        payload.emplace_back(name, std::move(member));
    }
    std::string token = Base64UrlEncode(NativeToJson(HostValue::Structure(std::move(header)).Native()));
    token += '.';
    token += Base64UrlEncode(NativeToJson(HostValue::Structure(std::move(payload)).Native()));
    token += '.';
    token += kSignature;
    minted_.push_back(token);
    return token;
}

HostValue TokenMinter::Expand(const Vorn::NativeValue& value)
{
    const uint32_t kind = value.kind.Get();
    if (kind == Vorn::NativeKindStructure) {
        // Each marker met is minted separately, so two equal markers give two entries in Minted,
        // in the order of the walk.
        if (const Vorn::NativeValue* spec = JwtMarkerSpec(value)) return HostValue::String(Mint(*spec));
        const Vorn::NativeField* fields = value.structure.data.Get();
        const uint32_t count = fields != nullptr ? value.structure.size.Get() : 0;
        std::vector<HostValue::Member> members;
        members.reserve(count);
        for (uint32_t i = 0; i < count; ++i) members.emplace_back(FieldName(fields[i]), Expand(fields[i].value));
        return HostValue::Structure(std::move(members));
    }
    if (kind == Vorn::NativeKindCollection) {
        const Vorn::NativeValue* items = value.collection.data.Get();
        const uint32_t count = items != nullptr ? value.collection.size.Get() : 0;
        std::vector<HostValue> copies;
        copies.reserve(count);
        for (uint32_t i = 0; i < count; ++i) copies.push_back(Expand(items[i]));
        return HostValue::Collection(std::move(copies));
    }
    HostValue copy;
    std::string problem;
    HostValue::CopyOf(value, &copy, &problem);
    return copy;
}

}  // namespace TavHost

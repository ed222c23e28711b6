/*
 * Compares and searches nested values without recursion: each function keeps a vector of pointers
 * to the values still to visit and returns as soon as one of them settles the answer. SameValue
 * pushes children in pairs and sends leaves to SameScalar, which picks the float rule, the integer
 * rule or BindingProperty's own equality. The pointers lead into the caller's values, so those
 * must stay unchanged during a call.
 */
#include "value_equivalence.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "binding/binding_property.h"

namespace Vorn::Fuzz {

namespace {

// The bound is inclusive: 1.0 is close to 1.0 + 4 * 2^-52, but not to 1.0 + 5 * 2^-52.
constexpr uint64_t kFloatUlpTolerance = 4;

// The double's position on a line where neighbouring doubles are neighbouring integers.
int64_t OrderedBits(double value)
{
    const int64_t bits = std::bit_cast<int64_t>(value);
    // A negative double has its sign bit set, and its raw integer grows as the value falls.
    // Subtracting from INT64_MIN turns that order round and cannot overflow: -0.0, whose bits are
    // INT64_MIN, gives 0 like +0.0, and the negative double nearest zero gives -1.
    return bits < 0 ? INT64_MIN - bits : bits;
}

bool CloseDoubles(double left, double right)
{
    if (left == right || (std::isnan(left) && std::isnan(right))) {
        return true;
    }
    // By its bits an infinity is one step past the largest finite double, so the distance below
    // would take the two for close.
    if (!std::isfinite(left) || !std::isfinite(right)) {
        return false;
    }
    const int64_t a = OrderedBits(left);
    const int64_t b = OrderedBits(right);
    // Unsigned, because the distance between large doubles of opposite sign does not fit int64_t.
    const uint64_t distance = a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                                    : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
    return distance <= kFloatUlpTolerance;
}

bool IsInteger(const BindingProperty& value)
{
    return value.GetKind() == BindingPropertyKind::Signed || value.GetKind() == BindingPropertyKind::Unsigned;
}

// An integer's number; `negative` is set for a signed value below 0.
uint64_t Magnitude(const BindingProperty& value, bool& negative)
{
    const int64_t signedValue = value.GetSigned();
    negative = value.GetKind() == BindingPropertyKind::Signed && signedValue < 0;
    return value.GetKind() == BindingPropertyKind::Signed ? static_cast<uint64_t>(signedValue) : value.GetUnsigned();
}

bool SameScalar(const BindingProperty& left, const BindingProperty& right)
{
    if (left.GetKind() == BindingPropertyKind::Float && right.GetKind() == BindingPropertyKind::Float) {
        return CloseDoubles(left.GetDouble(), right.GetDouble());
    }
    if (IsInteger(left) && IsInteger(right)) {
        bool leftNegative = false;
        bool rightNegative = false;
        const uint64_t a = Magnitude(left, leftNegative);
        const uint64_t b = Magnitude(right, rightNegative);
        // A signed -1 converts to 18446744073709551615, the same number as the largest unsigned
        // value; the flags keep the two apart.
        return a == b && leftNegative == rightNegative;
    }
    return left == right;
}

}  // namespace

bool SameValue(const BindingProperty& left, const BindingProperty& right)
{
    // An explicit stack: values nest as deep as the readers allow.
    std::vector<std::pair<const BindingProperty*, const BindingProperty*>> pending{{&left, &right}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        // A signed and an unsigned integer pass here despite their different kinds and meet again
        // in SameScalar.
        if (a->GetKind() != b->GetKind() && !(IsInteger(*a) && IsInteger(*b))) {
            return false;
        }
        switch (a->GetKind()) {
            case BindingPropertyKind::Collection: {
                const auto elementsA = a->Elements();
                const auto elementsB = b->Elements();
                if (elementsA.size() != elementsB.size()) {
                    return false;
                }
                for (size_t i = 0; i < elementsA.size(); ++i) {
                    pending.emplace_back(&elementsA[i], &elementsB[i]);
                }
                break;
            }
            case BindingPropertyKind::Structure: {
                if (a->Size() != b->Size()) {
                    return false;
                }
                // memberB is not checked against its own end; the equal sizes keep it in range.
                // Members pair up by position, so a key must stand at the same place in both.
                auto memberB = b->MembersBegin();
                for (auto memberA = a->MembersBegin(); memberA != a->MembersEnd(); ++memberA, ++memberB) {
                    if (memberA.GetKey() != memberB.GetKey()) {
                        return false;
                    }
                    pending.emplace_back(&memberA.GetValue(), &memberB.GetValue());
                }
                break;
            }
            default:
                if (!SameScalar(*a, *b)) {
                    return false;
                }
        }
    }
    return true;
}

bool HoldsNonFiniteFloat(const BindingProperty& value)
{
    std::vector<const BindingProperty*> pending{&value};
    while (!pending.empty()) {
        const BindingProperty& at = *pending.back();
        pending.pop_back();
        if (at.GetKind() == BindingPropertyKind::Float && !std::isfinite(at.GetDouble())) {
            return true;
        }
        // Both loops run whatever the kind, so they rely on empty ranges for a value without
        // elements or members.
        for (const BindingProperty& element : at.Elements()) {
            pending.push_back(&element);
        }
        for (auto member = at.MembersBegin(); member != at.MembersEnd(); ++member) {
            pending.push_back(&member.GetValue());
        }
    }
    return false;
}

}  // namespace Vorn::Fuzz

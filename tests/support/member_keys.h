// The member keys of a structure value in their order, for comparing with a list in a test.
#pragma once

#include <string>
#include <vector>

#include "binding/binding_property.h"

namespace Vorn::Testing {

inline std::vector<std::string> KeysOf(const BindingProperty& value)
{
    std::vector<std::string> keys;
    for (const BindingMember& member : Members(value)) {
        keys.push_back(member.GetKey());
    }
    return keys;
}

}  // namespace Vorn::Testing

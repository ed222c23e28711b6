// One open sequence or mapping of the YAML reader.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Vorn {

struct YamlAnchor;

// No record: content that lies in no anchored node is not recorded.
inline constexpr size_t kNoYamlRecord = SIZE_MAX;

struct YamlFrame {
    bool isMapping = false;
    size_t record = kNoYamlRecord;  // its Start record
    YamlAnchor* anchor = nullptr;   // the anchor that names it
};

}  // namespace Vorn

/*
 * Keeps a document's anchors in a hash map, copying a name to add it but looking it up by view.
 */
#include "serialization/yaml_anchor_table.h"

namespace Vorn {

YamlAnchor* YamlAnchorTable::Add(std::string_view name)
{
    const auto [at, added] = anchors_.try_emplace(std::string(name));
    return added ? &at->second : nullptr;
}

const YamlAnchor* YamlAnchorTable::Find(std::string_view name) const
{
    const auto found = anchors_.find(name);
    return found != anchors_.end() ? &found->second : nullptr;
}

}  // namespace Vorn

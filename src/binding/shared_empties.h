// Constant empties that lookups hand out by reference when there is nothing to return. They are
// constant-initialised (usable from any static initialiser) and never destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_key.h"

namespace Vorn {

class BindingProperty;

// A value of kind empty: what At and Find give on a miss. Never modified.
extern const BindingProperty& SharedEmptyProperty;
// The empty text: what text accessors give when there is no text.
extern const std::string& SharedEmptyString;
// The empty byte vector: the default of blob reads.
extern const std::vector<uint8_t>& SharedEmptyBlob;
// The one entry every empty text refers to, in every arena; never counted nor released.
extern InternedKey& SharedEmptyKey;

}  // namespace Vorn

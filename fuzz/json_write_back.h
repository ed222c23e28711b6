// The check every reader's fuzz target makes of the value it read: the value written as JSON,
// compact and indented, reads back as the same value, and writing that again changes nothing.
#pragma once

namespace Vorn {
class BindingProperty;
}

namespace Vorn::Fuzz {

// `exact`: the value came from JSON, so it must come back as it was (unless it holds a float that
// JSON cannot, see HoldsNonFiniteFloat). Values from other formats
// hold what JSON cannot (blobs, NaN, infinities); for them the first read-back is the reference.
void CheckJsonWriteBack(const BindingProperty& value, bool exact);

}  // namespace Vorn::Fuzz

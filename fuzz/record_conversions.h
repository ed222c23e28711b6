// The second check of every reader's fuzz target: the value read is converted into a few of the
// plugin's registered records, as replies, resources and server messages are.
#pragma once

namespace Vorn {
class BindingProperty;
}

namespace Vorn::Fuzz {

// Converts the value into each record type. A conversion may refuse the value; one that accepts
// it must give a record that converts back to a value, which (when accepted) reads back as the
// same record.
void ConvertIntoRecords(const BindingProperty& value);

}  // namespace Vorn::Fuzz

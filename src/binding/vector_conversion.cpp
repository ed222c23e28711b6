/*
 * Builds the failure for input that is not a collection; a null field name becomes empty text.
 */
#include "binding/vector_conversion.h"

#include "binding/conversion_messages.h"
#include "core/format.h"

namespace Vorn {

void FailNotCollection(BindingResult& status, const char* name)
{
    status.SetError(Format(ConversionMessages::kVectorNotCollection, name != nullptr ? name : ""));
}

}  // namespace Vorn

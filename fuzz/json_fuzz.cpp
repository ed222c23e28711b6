// ParseJson on any bytes; what it reads writes back as JSON to itself and converts into records.
#include <cstddef>
#include <cstdint>
#include <string>

#include "binding/binding_result.h"
#include "json_write_back.h"
#include "record_conversions.h"
#include "serialization/json_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // ParseJson reads up to the first NUL, as it does for a request body.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Vorn::BindingResult read = Vorn::ParseJson(text);
    if (read.IsOk()) {
        Vorn::Fuzz::CheckJsonWriteBack(read.GetValue(), true);
        Vorn::Fuzz::ConvertIntoRecords(read.GetValue());
    }
    return 0;
}

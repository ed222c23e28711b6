// ParseYaml on any bytes; what it reads writes back as JSON and converts into records.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "binding/binding_result.h"
#include "json_write_back.h"
#include "record_conversions.h"
#include "serialization/yaml_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vorn::BindingResult read;
    Vorn::ParseYaml(read, std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.IsOk()) {
        Vorn::Fuzz::CheckJsonWriteBack(read.GetValue(), false);
        Vorn::Fuzz::ConvertIntoRecords(read.GetValue());
    }
    return 0;
}

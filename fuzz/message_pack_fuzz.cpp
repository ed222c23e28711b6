// ParseMessagePack on any bytes; what it reads writes back as JSON and converts into records.
#include <cstddef>
#include <cstdint>

#include "binding/binding_result.h"
#include "fuzz_check.h"
#include "json_write_back.h"
#include "record_conversions.h"
#include "serialization/message_pack_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Vorn::BindingResult read;
    size_t consumed = 0;
    Vorn::ParseMessagePack(read, consumed, data, size);
    Vorn::Fuzz::Check(consumed <= size, "the reader consumes no more than it was given");
    if (read.IsOk()) {
        Vorn::Fuzz::CheckJsonWriteBack(read.GetValue(), false);
        Vorn::Fuzz::ConvertIntoRecords(read.GetValue());
    }
    return 0;
}

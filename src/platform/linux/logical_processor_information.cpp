/*
 * Answers from this machine's own CPU directory; results and length handling are those of
 * ReadLogicalProcessorInformation.
 */
#include "platform/logical_processor_information.h"

namespace Vorn::Platform {

bool GetLogicalProcessorInformation(void* buffer, uint32_t* length)
{
    return ReadLogicalProcessorInformation(kSystemCpuDirectory, buffer, length);
}

}  // namespace Vorn::Platform

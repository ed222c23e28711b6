#include "api/api_dispatcher.h"

#include <cstring>

namespace Vorn {

void ApiDispatcher::RegisterApiWithHost(HostRegistrationRecord& record)
{
    // No function, type or event is registered yet.
    std::memset(&record, 0, sizeof(record));
}

}  // namespace Vorn

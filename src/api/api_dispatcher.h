// The plugin's endpoints and the tables that hand them to the host once, at initialisation.
#pragma once

#include "plugin/host_records.h"

namespace Vorn {

class ApiDispatcher {
public:
    ApiDispatcher() = default;
    ~ApiDispatcher() = default;

    ApiDispatcher(const ApiDispatcher&) = delete;
    ApiDispatcher& operator=(const ApiDispatcher&) = delete;

    // Fills the record with the dispatcher's functions, types and events; what it points to
    // belongs to the dispatcher and stays unchanged until it is destroyed.
    void RegisterApiWithHost(HostRegistrationRecord& record);
};

}  // namespace Vorn

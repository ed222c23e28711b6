// The plugin's endpoints and the tables that hand them to the host once, at initialisation.
#pragma once

#include "binding/binding_type_registry.h"
#include "plugin/host_records.h"

namespace Vorn {

// The plugin's type registry, extended with its routes and the tables handed to the host.
class ApiDispatcher : public BindingTypeRegistry {
public:
    // Starts with the built-in types registered.
    ApiDispatcher() { Reset(); }
    ~ApiDispatcher() override = default;

    ApiDispatcher(const ApiDispatcher&) = delete;
    ApiDispatcher& operator=(const ApiDispatcher&) = delete;

    // Fills the record with the dispatcher's functions, types and events; what it points to
    // belongs to the dispatcher and stays unchanged until it is destroyed.
    void RegisterApiWithHost(HostRegistrationRecord& record);
};

}  // namespace Vorn

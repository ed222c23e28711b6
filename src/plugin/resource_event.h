// What a typed resource observer receives: the event with its data converted to T.
#pragma once

#include <string>

#include "plugin/host_types.h"

namespace Vorn {

template <typename T>
struct ResourceEvent {
    std::string uri;
    PluginResourceEventType eventType = PluginResourceEventType::Create;
    // A default T for Delete.
    T data{};
};

}  // namespace Vorn

// The first base of every plugin object: where resource observers will find their type registry
// and the module through which they read their resources.
#pragma once

#include <string>

namespace Vorn {

class AppModule;
class BindingTypeRegistry;

class ResourceObserverBase {
public:
    virtual void Subscribe(const std::string& uri);
    virtual void Unsubscribe(const std::string& uri);

protected:
    ResourceObserverBase() = default;
    ~ResourceObserverBase() = default;

    BindingTypeRegistry* observerRegistry_ = nullptr;
    AppModule* requester_ = nullptr;
};

}  // namespace Vorn

#include "plugin/resource_observer_base.h"

namespace Vorn {

// Observing needs the host; the event dispatcher overrides both.
void ResourceObserverBase::Subscribe(const std::string&) {}
void ResourceObserverBase::Unsubscribe(const std::string&) {}

}  // namespace Vorn

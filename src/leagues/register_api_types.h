// Registers the leagues service's own records (answers, resources, observed payloads) in the
// plugin's type registry, so the binding layer can convert them.
#pragma once

namespace Vorn {
class AppModule;
}

namespace Vorn::Client::Leagues {

// Every Api record and enum under the plugin's name prefix and with its tags, each type before
// the first record that has a member of it. A second call changes nothing.
void RegisterApiTypes(AppModule& plugin);

}  // namespace Vorn::Client::Leagues

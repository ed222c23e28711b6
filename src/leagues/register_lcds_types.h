// Registration of the game-server records of the leagues service: their members, their
// enumerators and the server class names the LCDS layer writes and checks.
#pragma once

#include <cstddef>

#include "binding/binding_type_builder.h"
#include "plugin/app_module.h"

namespace Vorn::Client::Leagues {

// Registers every server record and enum in the plugin's type registry, each after the types its
// members use. Call it from the registration hook, once the registry exists.
void RegisterLcdsTypes(AppModule& plugin);

// Adds the nineteen members of a league item to the builder and returns it. `itemOffset` is where
// the LeaguesLcdsLeagueItemDTO sits in the registered record (0 for the item itself).
BindingTypeBuilder& BindLeagueItemDtoFields(BindingTypeBuilder& builder, size_t itemOffset);

}  // namespace Vorn::Client::Leagues

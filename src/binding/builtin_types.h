// The types and the event every registry starts with, all tagged "$builtin": the help format and
// the structs that describe the API, the asynchronous-operation state and event structs, and the
// event "OnCallback". They go through the ordinary builders, so a name that exists keeps its
// first definition.
#pragma once

namespace Vorn {

class BindingTypeRegistry;

// The whole set, in order: RegisterHelpTypes, RegisterBuiltinTypes, then the event "OnCallback".
void RegisterBuiltins(BindingTypeRegistry& registry);
// The help format enum and the help structs.
void RegisterHelpTypes(BindingTypeRegistry& registry);
// The asynchronous-operation state enum and the event structs.
void RegisterBuiltinTypes(BindingTypeRegistry& registry);

}  // namespace Vorn

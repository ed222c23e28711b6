// The fixed id of every type identity the program declares, kept in one list so that ids stay
// distinct across the whole program (a test checks the list).
//
// To give a new type its identity, add `X(Symbol, 0x........)` below with a fresh value, then write
// `VORN_STATIC_TYPE(Symbol, Fully::Qualified::Type);` at global scope next to the type
// (binding/static_type_info.h).
#pragma once

#include <cstdint>

// clang-format off
#define VORN_STATIC_TYPE_ID_LIST(X)                                                             \
    /* Fixed values: the local API layer and the registry recognise these by value. */          \
    X(Void,            0x1BE7EF8E)                                                              \
    X(ApiRequestType1, 0x466F9860)                                                              \
    X(ApiRequestType2, 0x89462EBF)                                                              \
    /* Primitive member types. */                                                               \
    X(Bool,            0xCD79A1AB)                                                              \
    X(Int32,           0xC9A31623)                                                              \
    X(UInt32,          0xC144DA1C)                                                              \
    X(Int64,           0x6D2C6D2F)                                                              \
    X(UInt64,          0xEA815699)                                                              \
    X(Float,           0x6AEC12AA)                                                              \
    X(String,          0xC5D79F36)                                                              \
    /* Vectors of library types (members, arguments, results). */                              \
    X(VectorString,    0x4B1E93D2)                                                              \
    X(VectorUInt64,    0xD06A2C57)                                                              \
    X(VectorBindingProperty, 0x8E35F0A9)                                                        \
    /* The dynamic value. */                                                                    \
    X(BindingProperty, 0x3D9A61C7)                                                              \
    /* Built-in types of every registry. */                                                     \
    X(BindingHelpFormat, 0x5E0B7C41)                                                            \
    X(BindingAsyncState, 0xA37D2E95)                                                            \
    /* Help structs of every registry, and the vectors they hold. */                            \
    X(BindingFullTypeIdentifier, 0x2C64B0E3)                                                    \
    X(BindingFullArgumentHelp, 0x9F1D5A27)                                                      \
    X(BindingFullFunctionHelp, 0x63A8E4B1)                                                      \
    X(BindingFullEnumValueHelp, 0xD4B7192C)                                                     \
    X(BindingFullFieldHelp, 0x1A5C8F6D)                                                         \
    X(BindingFullTypeHelp, 0xB83E27D0)                                                          \
    X(BindingFullEventHelp, 0x47F09B3E)                                                         \
    X(BindingFullApiHelp, 0xE61C4D85)                                                           \
    X(VectorBindingFullArgumentHelp, 0x5B9A03F4)                                                \
    X(VectorBindingFullFunctionHelp, 0xC27E6A19)                                                \
    X(VectorBindingFullEnumValueHelp, 0x38D1F5A6)                                               \
    X(VectorBindingFullFieldHelp, 0x8A4C2E7B)                                                   \
    X(VectorBindingFullTypeHelp, 0x0F6B93C8)                                                    \
    X(VectorBindingFullEventHelp, 0x74E5D81F)                                                   \
    /* Event structs of every registry. */                                                      \
    X(BindingGenericEvent, 0xA9027C6E)                                                          \
    X(BindingCallbackEvent, 0x2D8F4B93)                                                         \
    X(BindingGenericAsyncEvent, 0xF3B6150A)                                                     \
    X(BindingAsyncFailureEvent, 0x6C1A97E2)                                                     \
    X(BindingAsyncCancelEvent, 0x95E3D04B)                                                      \
    /* The host's payload types, registered by every plugin. */                                \
    X(PluginManagerState, 0x71C3A58E)                                                           \
    X(PluginManagerResource, 0xB40E6D19)                                                        \
    X(PluginResourceEventType, 0x2F97C4A3)                                                      \
    X(PluginResourceEvent, 0xD85B1E70)                                                          \
    X(PluginLcdsEvent, 0x639F0B2C)                                                              \
    X(PluginLcdsResponse, 0x0AE47D95)                                                           \
    X(PluginServiceProxyResponse, 0xC62A18F4)                                                   \
    /* The results of waits and server calls. */                                               \
    X(MaybeFailureBindingProperty, 0x5AC8E17D)                                                  \
    X(MaybeFailureVoid, 0x3E71B6D4)
// clang-format on

namespace Vorn::StaticTypeIds {

#define VORN_STATIC_TYPE_ID_CONSTANT(symbol, value) inline constexpr uint32_t symbol = value;
VORN_STATIC_TYPE_ID_LIST(VORN_STATIC_TYPE_ID_CONSTANT)
#undef VORN_STATIC_TYPE_ID_CONSTANT

}  // namespace Vorn::StaticTypeIds

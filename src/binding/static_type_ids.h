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
    X(String,          0xC5D79F36)
// clang-format on

namespace Vorn::StaticTypeIds {

#define VORN_STATIC_TYPE_ID_CONSTANT(symbol, value) inline constexpr uint32_t symbol = value;
VORN_STATIC_TYPE_ID_LIST(VORN_STATIC_TYPE_ID_CONSTANT)
#undef VORN_STATIC_TYPE_ID_CONSTANT

}  // namespace Vorn::StaticTypeIds

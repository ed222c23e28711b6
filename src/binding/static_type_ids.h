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
    X(MaybeFailureVoid, 0x3E71B6D4)                                                             \
    /* The leagues service's records, the vectors of them and the results of its server calls. */ \
    X(ApiSeverity, 0x62A29288)                                                                  \
    X(ApiLeagueQueueType, 0x03B030AA)                                                           \
    X(ApiLeagueTier, 0xD9661A51)                                                                \
    X(ApiLeagueRank, 0x9383E8DC)                                                                \
    X(ApiMiniseries, 0x448BE04E)                                                                \
    X(ApiLeagueEmblem, 0x47678753)                                                              \
    X(ApiLoginSessionStates, 0x08BAE0B6)                                                        \
    X(ApiGameflowPhase, 0xC964FB07)                                                             \
    X(ApiLeagueStanding, 0x49A89E37)                                                            \
    X(ApiLeagueDivision, 0xE99FD260)                                                            \
    X(ApiLeague, 0x7257D17D)                                                                    \
    X(ApiApexLeagues, 0xA889D7A6)                                                               \
    X(ApiLeagueTeamMember, 0x77B49860)                                                          \
    X(ApiLeagueTeam, 0xFC73FBEB)                                                                \
    X(ApiLeagueChampAndStat, 0xB0100019)                                                        \
    X(ApiLeaguesSummoner, 0x2686F57D)                                                           \
    X(ApiLeagueNotificationItem, 0x414F9615)                                                    \
    X(ApiLeagueNotificationResource, 0xE761D735)                                                \
    X(ApiSeasonRewardConfig, 0x6366F6F5)                                                        \
    X(ApiSimpleMessage, 0x7C0B27BB)                                                             \
    X(ApiLoginDataPacket, 0xE3B8F044)                                                           \
    X(ApiLoginSession, 0x69D5822B)                                                              \
    X(ApiAchievedTier, 0xC37832BF)                                                              \
    X(ApiParticipantTiers, 0x3338649A)                                                          \
    X(ApiQueue, 0xD10C07FC)                                                                     \
    X(ApiGameflowGameData, 0x88D32C5B)                                                          \
    X(ApiGameflowSession, 0x0455AF58)                                                           \
    X(ApiVectorLeagueEmblem, 0x208C1561)                                                        \
    X(ApiVectorMiniseries, 0x490FFE65)                                                          \
    X(ApiVectorLeagueStanding, 0x4C66F6E5)                                                      \
    X(ApiVectorLeagueDivision, 0x2CFEC6D7)                                                      \
    X(ApiVectorLeague, 0xF8B96CC6)                                                              \
    X(ApiVectorLeagueTeamMember, 0xF782BD8D)                                                    \
    X(ApiVectorLeagueChampAndStat, 0xE04393E3)                                                  \
    X(ApiVectorLeagueNotificationResource, 0x4CDF5A2A)                                          \
    X(ApiVectorSimpleMessage, 0x679789A2)                                                       \
    X(ApiVectorAchievedTier, 0x4300B579)                                                        \
    X(ApiVectorParticipantTiers, 0x76AC9636)                                                    \
    X(ApiVectorLeagueQueueType, 0xC433F68C)                                                     \
    X(LcdsQueueType, 0xCF5DC056)                                                                \
    X(LcdsLeagueTier, 0x96710E38)                                                               \
    X(LcdsLeagueRank, 0x514A708A)                                                               \
    X(LcdsMiniSeriesDTO, 0x357D63E1)                                                            \
    X(LcdsLeagueItemDTO, 0x23A06B52)                                                            \
    X(LcdsSignedLeagueItemDTO, 0x875CA35F)                                                      \
    X(LcdsLeagueListDTO, 0x99211AB4)                                                            \
    X(LcdsSummonerLeagueListDTO, 0x250C727B)                                                    \
    X(LcdsSummonerLeaguesDTO, 0xEDD2CE50)                                                       \
    X(LcdsSummonerLeagueItemsDTO, 0x0A0AD26C)                                                   \
    X(LcdsSignedSummonerLeagueItemsDTO, 0x66247C65)                                             \
    X(LcdsTeamMemberInfoDTO, 0x99C66096)                                                        \
    X(LcdsRosterDTO, 0x9124675A)                                                                \
    X(LcdsTeamIdDTO, 0xF113FC5C)                                                                \
    X(LcdsTeamDTO, 0x67B26906)                                                                  \
    X(LcdsAggregatedStat, 0xBBDEDE0B)                                                           \
    X(LcdsChampionStatInfo, 0xB8A67C6C)                                                         \
    X(LcdsAggregatedStatsKey, 0x5EF51A8B)                                                       \
    X(LcdsAggregatedStats, 0xB831091F)                                                          \
    X(LcdsPlayerAggregatedStats, 0x50482B92)                                                    \
    X(LcdsTeamAggregatedStats, 0xFB0A41A1)                                                      \
    X(LcdsSimpleMessage, 0x98069718)                                                            \
    X(LcdsSimpleMessageResponse, 0x337906DC)                                                    \
    X(LcdsLeagueTierAndRankDTO, 0xFC7C8EDF)                                                     \
    X(LcdsVectorLeagueItemDTO, 0xCA9A1DE1)                                                      \
    X(LcdsVectorSignedLeagueItemDTO, 0x603AB88F)                                                \
    X(LcdsVectorSummonerLeagueListDTO, 0x0EC5CAE8)                                              \
    X(LcdsVectorTeamMemberInfoDTO, 0x5A2E4843)                                                  \
    X(LcdsVectorAggregatedStat, 0x239CF3B8)                                                     \
    X(LcdsVectorPlayerAggregatedStats, 0xC0A7F8FB)                                              \
    X(LcdsVectorTeamAggregatedStats, 0x877709C2)                                                \
    X(LcdsVectorLeagueTierAndRankDTO, 0x1E21E4C2)                                               \
    X(MaybeFailureLeagueListDTO, 0x91A94383)                                                    \
    X(MaybeFailureSummonerLeaguesDTO, 0x05FBF7C4)                                               \
    X(MaybeFailureSummonerLeagueItemsDTO, 0xB0737083)                                           \
    X(MaybeFailureSignedSummonerLeagueItemsDTO, 0x246F176B)                                     \
    X(MaybeFailureVectorLeagueTierAndRankDTO, 0xE44AE727)                                       \
    X(MaybeFailureTeamDTO, 0x719E58C0)                                                          \
    X(MaybeFailureAggregatedStats, 0xB9377B8F)                                                  \
    X(MaybeFailureVectorTeamAggregatedStats, 0xB32C9C94)
// clang-format on

namespace Vorn::StaticTypeIds {

// Turns one list entry into one named constant: X(Bool, 0xCD79A1AB) becomes `inline constexpr
// uint32_t Bool = 0xCD79A1AB;`. The semicolon belongs to the macro because the list puts nothing
// but white space between its entries. `inline` lets each source that includes this header share
// one definition. Using a symbol twice fails to compile as a redefinition, but two symbols with
// the same value compile without complaint, so the compiler does not keep the ids distinct. A
// value above 0x7FFFFFFF needs no suffix: a hexadecimal literal that does not fit a 32-bit int
// takes an unsigned type.
#define VORN_STATIC_TYPE_ID_CONSTANT(symbol, value) inline constexpr uint32_t symbol = value;
// The constants get a namespace of their own because some symbols repeat the name of a type:
// Vorn::BindingProperty is a class, while Vorn::StaticTypeIds::BindingProperty is its id.
// VORN_STATIC_TYPE therefore spells the full path ::Vorn::StaticTypeIds::symbol, and a symbol with
// no list entry stops the build there. Only the helper macro is undefined afterwards. The list
// macro has to stay defined, since static_type_info.cpp expands it again to build its table, which
// is how the constants and the table keep the same symbols and values.
VORN_STATIC_TYPE_ID_LIST(VORN_STATIC_TYPE_ID_CONSTANT)
#undef VORN_STATIC_TYPE_ID_CONSTANT

}  // namespace Vorn::StaticTypeIds

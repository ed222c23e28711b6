// Test records for the member converters: an enum, a nested struct, and a record with a member
// of every kind (scalars, text, free-form value, enum, nested struct, vectors), registered in a
// registry in dependency order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "binding/field_registration.h"
#include "binding/static_type_info.h"

namespace Vorn::Testing {

enum class Tier : int32_t {
    Unranked = 0,
    Iron = 1,
    Gold = 3,
    Platinum = 4,
    Negative = -2,
};

struct Series {
    int32_t wins = 0;
    std::string progress;
};

struct Record {
    bool active = false;
    int32_t count = 0;
    uint32_t small = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    float ratio = 0.0f;
    std::string title;
    BindingProperty extra;  // any value, e.g. a free-form map
    Tier tier = Tier::Unranked;
    Series series;
    std::vector<Series> history;
    std::vector<Tier> tiers;
    std::vector<std::string> tags;
    std::vector<BindingProperty> items;
};

// A record whose members use types that were never registered.
struct Orphan {
    Tier tier = Tier::Unranked;
    Series series;
};

// Every member kind, for fields that leave zero values out.
struct Zeroes {
    bool flag = false;
    int32_t number = 0;
    uint64_t count = 0;
    float ratio = 0.0f;
    std::string text;
    BindingProperty value;
    Tier tier = Tier::Unranked;
    Series series;
    std::vector<std::string> list;
};

}  // namespace Vorn::Testing

// Identities of the test types, outside the program's id list.
#define VORN_TEST_STATIC_TYPE(id, ...)                          \
    template <>                                                 \
    struct Vorn::StaticTypeTraits<__VA_ARGS__> {                \
        static constexpr uint32_t kId = id;                     \
        static constexpr const char* kName = #__VA_ARGS__;      \
    }

VORN_TEST_STATIC_TYPE(0x71000001, Vorn::Testing::Tier);
VORN_TEST_STATIC_TYPE(0x71000002, Vorn::Testing::Series);
VORN_TEST_STATIC_TYPE(0x71000003, Vorn::Testing::Record);
VORN_TEST_STATIC_TYPE(0x71000004, std::vector<Vorn::Testing::Series>);
VORN_TEST_STATIC_TYPE(0x71000005, std::vector<Vorn::Testing::Tier>);
VORN_TEST_STATIC_TYPE(0x71000006, Vorn::Testing::Orphan);
VORN_TEST_STATIC_TYPE(0x71000011, Vorn::Testing::Zeroes);

namespace Vorn::Testing {

inline const BindingTypeRecord* RegisterTier(BindingTypeRegistry& registry)
{
    return registry.RegisterType<Tier>("TestTier")
        .AddEnumValue("Unranked", 0)
        .AddEnumValue("IRON", 1)
        .AddEnumValue("GOLD", 3)
        .AddEnumValue("PLATINUM", 4)
        .AddEnumValue("NEGATIVE", -2)
        .GetRecord();
}

inline const BindingTypeRecord* RegisterSeries(BindingTypeRegistry& registry)
{
    return registry.RegisterType<Series>("TestSeries")
        .Field<int32_t>("wins", offsetof(Series, wins))
        .Field<std::string>("progress", offsetof(Series, progress))
        .GetRecord();
}

// Registers Tier, Series and Record in that order; returns Record's type.
inline const BindingTypeRecord* RegisterRecordTypes(BindingTypeRegistry& registry)
{
    RegisterTier(registry);
    RegisterSeries(registry);
    return registry.RegisterType<Record>("TestRecord")
        .Field<bool>("active", offsetof(Record, active))
        .Field<int32_t>("count", offsetof(Record, count))
        .Field<uint32_t>("small", offsetof(Record, small))
        .Field<int64_t>("big", offsetof(Record, big))
        .Field<uint64_t>("huge", offsetof(Record, huge))
        .Field<float>("ratio", offsetof(Record, ratio))
        .Field<std::string>("title", offsetof(Record, title))
        .Field<BindingProperty>("extra", offsetof(Record, extra))
        .Field<Tier>("tier", offsetof(Record, tier))
        .Field<Series>("series", offsetof(Record, series))
        .Field<std::vector<Series>>("history", offsetof(Record, history))
        .Field<std::vector<Tier>>("tiers", offsetof(Record, tiers))
        .Field<std::vector<std::string>>("tags", offsetof(Record, tags))
        .Field<std::vector<BindingProperty>>("items", offsetof(Record, items))
        .GetRecord();
}

// Registers Tier, Series and Zeroes with every field leaving zero values out; returns Zeroes's type.
inline const BindingTypeRecord* RegisterZeroes(BindingTypeRegistry& registry)
{
    RegisterTier(registry);
    RegisterSeries(registry);
    constexpr uint32_t kOmit = kBindingFieldOmitZero;
    return registry.RegisterType<Zeroes>("TestZeroes")
        .Field<bool>("flag", offsetof(Zeroes, flag), "", kOmit)
        .Field<int32_t>("number", offsetof(Zeroes, number), "", kOmit)
        .Field<uint64_t>("count", offsetof(Zeroes, count), "", kOmit)
        .Field<float>("ratio", offsetof(Zeroes, ratio), "", kOmit)
        .Field<std::string>("text", offsetof(Zeroes, text), "", kOmit)
        .Field<BindingProperty>("value", offsetof(Zeroes, value), "", kOmit)
        .Field<Tier>("tier", offsetof(Zeroes, tier), "", kOmit)
        .Field<Series>("series", offsetof(Zeroes, series), "", kOmit)
        .Field<std::vector<std::string>>("list", offsetof(Zeroes, list), "", kOmit)
        .GetRecord();
}

}  // namespace Vorn::Testing

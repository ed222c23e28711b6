// A small registry for the API description tests: an enum whose enumerators share a value, a
// struct using it, a function with parameters and a result, a bare function, and two events
// (one without payload), on top of the built-in types.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "binding/binding_function_builder.h"
#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "binding/field_registration.h"
#include "binding/static_type_info.h"

namespace Vorn::Testing {

// Bottom is negative, so users of this enum have to treat the values as signed.
enum class Lane : int32_t {
    Bottom = -1,
    Top = 1,
    Mid = 2,
};

struct Position {
    int32_t x = 0;
    std::string label;
    // The vector is a type of its own for the registry, so it needs a StaticTypeTraits
    // specialization besides the one for Lane.
    std::vector<Lane> lanes;
};

}  // namespace Vorn::Testing

// Identities of the test types, outside the program's id list.
template <>
struct Vorn::StaticTypeTraits<Vorn::Testing::Lane> {
    // The three ids must differ from each other. The specializations also have to stand before
    // HelpRegistry, because specializing a template after its first implicit use is ill-formed.
    static constexpr uint32_t kId = 0x72000001;
    static constexpr const char* kName = "Vorn::Testing::Lane";
};
template <>
struct Vorn::StaticTypeTraits<Vorn::Testing::Position> {
    static constexpr uint32_t kId = 0x72000002;
    static constexpr const char* kName = "Vorn::Testing::Position";
};
template <>
struct Vorn::StaticTypeTraits<std::vector<Vorn::Testing::Lane>> {
    static constexpr uint32_t kId = 0x72000003;
    static constexpr const char* kName = "std::vector<Vorn::Testing::Lane>";
};

namespace Vorn::Testing {

// The constructor builds the complete registry and keeps pointers to the records, so a test can
// use them without a lookup. They belong to the registry member, so use them only while this
// object lives.
struct HelpRegistry {
    BindingTypeRegistry registry;
    const BindingTypeRecord* lane = nullptr;
    const BindingTypeRecord* position = nullptr;
    // Not const, because the constructor fills in the description, result type and flags after
    // AddFunction has made the record.
    BindingFunctionRecord* getPosition = nullptr;
    BindingFunctionRecord* ping = nullptr;
    const BindingEventRecord* onPosition = nullptr;
    const BindingEventRecord* onQuiet = nullptr;

    HelpRegistry()
    {
        registry.Reset();
        // Lane has to be registered before Position, since a field looks up the record of its
        // member type when it is added. Mid and Middle share the value 2, and the values are not
        // added in numeric order, so sorting or merging them would be noticeable.
        lane = registry.RegisterType<Lane>("Lane")
                   .SetDescription("Where a {player} plays.")
                   .AddTags({"game", "map"})
                   .AddEnumValue("Top", 1, "Upper lane")
                   .AddEnumValue("Mid", 2)
                   .AddEnumValue("Middle", 2, "Same as mid")
                   .AddEnumValue("Bottom", -1, "-low {lane}")
                   .GetRecord();
        // The field label has no description, so both described and undescribed fields occur.
        position = registry.RegisterType<Position>("Position")
                       .Field<int32_t>("x", offsetof(Position, x), "Column")
                       .Field<std::string>("label", offsetof(Position, label))
                       .Field<std::vector<Lane>>("lanes", offsetof(Position, lanes), "{raw}")
                       .GetRecord();

        getPosition = registry.AddFunction("GetPosition", 0);
        getPosition->description = "-Finds a position.";
        getPosition->help = "Uses {cache}.";
        // The record goes in the third place; the second is the element code, which is None for
        // anything but a vector.
        getPosition->returnType = {BindingTypeCode::Struct, BindingTypeCode::None, position};
        getPosition->threadSafe = true;
        getPosition->async = true;
        BindingFunctionBuilder(getPosition, 0, false)
            .AddParameter("summonerId", "The player")
            .AddParameter("lane", "Lane {filter}")
            .AddParameter("verbose")
            .AddTags({"Plugins", "Plugin yev-leagues"});
        // The index refers to the order of the AddParameter calls above: 0 is summonerId, 1 is
        // lane and 2 is verbose. Reordering those calls means changing these numbers too.
        BindingFunctionBuilder::SetParameterType(getPosition, 0, {BindingTypeCode::UInt64}, false);
        BindingFunctionBuilder::SetParameterType(getPosition, 1, {BindingTypeCode::Enum, BindingTypeCode::None, lane},
                                                 true);
        BindingFunctionBuilder::SetParameterType(getPosition, 2, {BindingTypeCode::Bool}, false);

        // Nothing more is set on this function, which makes it the case without description,
        // parameters or tags.
        ping = registry.AddFunction("Ping", 0);

        onPosition = registry.FindOrCreateEvent("OnPosition", position)
                         .SetDescription("Sent when {it} moves.")
                         .AddTag("game")
                         .GetRecord();
        // The null type makes an event without payload; it also gets no description and no tag.
        onQuiet = registry.FindOrCreateEvent("OnQuiet", nullptr).GetRecord();
    }
};

}  // namespace Vorn::Testing

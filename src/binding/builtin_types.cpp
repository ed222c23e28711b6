/*
 * Fills a registry with the types and the event that the binding layer itself provides. Helper
 * templates put the shared description and tags on a struct, then hand its builder back so that
 * the caller chains the members on. RegisterBuiltins runs the two type passes first and creates
 * the callback event last, since the event takes its payload record from what those passes
 * registered. Within a pass, order matters wherever one struct is a member of another. State lives
 * in the registry passed in; the code here keeps none of its own.
 */
#include "binding/builtin_types.h"

#include <cstddef>
#include <string>
#include <vector>

#include "binding/binding_async_state.h"
#include "binding/binding_builtin_events.h"
#include "binding/binding_event_builder.h"
#include "binding/binding_help_format.h"
#include "binding/binding_property.h"
#include "binding/binding_type_registry.h"
#include "binding/field_registration.h"
#include "binding/help_types.h"

namespace Vorn {

namespace {

// Tags add up: a help struct carries this one and the help tag, an asynchronous type this one and
// the async tag, and the two plain event structs this one alone.
constexpr const char kBuiltinTag[] = "$builtin";
constexpr const char kHelpTag[] = "help";
constexpr const char kAsyncTag[] = "async";

// Shared texts, so that the same member reads alike in each event struct that has it: the token in
// three structs, the data in two.
constexpr const char kAsyncTokenDescription[] = "Asynchronous operation token";
constexpr const char kEventDataDescription[] = "Event data";

// Size, identity and enum-ness come from T, so the caller supplies just the texts. The builder is
// returned by value and, as a temporary, lives to the end of the caller's full statement, which is
// long enough for the chained Field calls.
template <typename T>
BindingTypeBuilder RegisterStruct(BindingTypeRegistry& registry, const char* name, const char* description)
{
    // When the name is taken this builder is inert, so the description, the tag and the members
    // chained on later leave the first definition as it was.
    BindingTypeBuilder builder = registry.RegisterType<T>(name);
    builder.SetDescription(description).AddTag(kBuiltinTag);
    return builder;
}

// Adds the second tag after RegisterStruct has set the first, so a change to the common part
// reaches the help structs too.
template <typename T>
BindingTypeBuilder RegisterHelpStruct(BindingTypeRegistry& registry, const char* name, const char* description)
{
    BindingTypeBuilder builder = RegisterStruct<T>(registry, name, description);
    builder.AddTag(kHelpTag);
    return builder;
}

// The counterpart for event structs that carry an operation's token. The state enum doesn't pass
// through here and spells out the same two tags itself.
template <typename T>
BindingTypeBuilder RegisterAsyncStruct(BindingTypeRegistry& registry, const char* name, const char* description)
{
    BindingTypeBuilder builder = RegisterStruct<T>(registry, name, description);
    builder.AddTag(kAsyncTag);
    return builder;
}

}  // namespace

// Each struct comes after the types its members use: a member's record is resolved when the
// member is registered.
void RegisterHelpTypes(BindingTypeRegistry& registry)
{
    // No struct helper is used here, so both tags are written out. The values are cast from the
    // enumerators themselves, so renumbering the enum needs no change here, but a new enumerator
    // has to be added by hand to become visible by name.
    registry.RegisterType<BindingHelpFormat>("BindingHelpFormat")
        .SetDescription("Help format for binding functions and types.")
        .AddTag(kBuiltinTag)
        .AddTag(kHelpTag)
        .AddEnumValue("Full", static_cast<int32_t>(BindingHelpFormat::Full), "Native help format")
        .AddEnumValue("Epytext", static_cast<int32_t>(BindingHelpFormat::Epytext), "Python epytext format");

    // First of the structs because the argument, function, field and event structs below all have
    // a member of this type. The offset carries no type information, so the type given to Field
    // must be kept equal to the member's declared type by hand, here and in each registration
    // below.
    RegisterHelpStruct<BindingFullTypeIdentifier>(registry, "BindingFullTypeIdentifier",
                                                  "Describes the type of a value.")
        .Field<std::string>("type", offsetof(BindingFullTypeIdentifier, type))
        .Field<std::string>("elementType", offsetof(BindingFullTypeIdentifier, elementType));

    // Needs BindingFullTypeIdentifier above, and must itself precede BindingFullFunctionHelp,
    // which holds a vector of it.
    RegisterHelpStruct<BindingFullArgumentHelp>(registry, "BindingFullArgumentHelp", "Describes a function parameter.")
        .Field<std::string>("name", offsetof(BindingFullArgumentHelp, name))
        .Field<std::string>("description", offsetof(BindingFullArgumentHelp, description))
        .Field<BindingFullTypeIdentifier>("type", offsetof(BindingFullArgumentHelp, type))
        .Field<bool>("optional", offsetof(BindingFullArgumentHelp, optional));

    // Uses two earlier structs: the argument struct as a vector's element and the type identifier
    // directly for the return value. The quoted names are what a lookup by name sees, so renaming
    // a C++ member leaves the exposed name unchanged until the string is edited as well.
    RegisterHelpStruct<BindingFullFunctionHelp>(registry, "BindingFullFunctionHelp", "Describes a function.")
        .Field<std::string>("name", offsetof(BindingFullFunctionHelp, name))
        .Field<std::string>("nameSpace", offsetof(BindingFullFunctionHelp, nameSpace))
        .Field<std::vector<BindingFullArgumentHelp>>("arguments", offsetof(BindingFullFunctionHelp, arguments))
        .Field<BindingFullTypeIdentifier>("returns", offsetof(BindingFullFunctionHelp, returns))
        .Field<std::string>("description", offsetof(BindingFullFunctionHelp, description))
        .Field<std::string>("help", offsetof(BindingFullFunctionHelp, help))
        .Field<bool>("threadSafe", offsetof(BindingFullFunctionHelp, threadSafe))
        .Field<std::string>("async", offsetof(BindingFullFunctionHelp, async))
        .Field<std::vector<std::string>>("tags", offsetof(BindingFullFunctionHelp, tags));

    RegisterHelpStruct<BindingFullEnumValueHelp>(registry, "BindingFullEnumValueHelp", "Describes an enumerator.")
        .Field<std::string>("name", offsetof(BindingFullEnumValueHelp, name))
        .Field<std::string>("description", offsetof(BindingFullEnumValueHelp, description))
        .Field<int32_t>("value", offsetof(BindingFullEnumValueHelp, value));

    // Together with the enumerator struct above, this has to stand before BindingFullTypeHelp,
    // whose two vectors hold these element types.
    RegisterHelpStruct<BindingFullFieldHelp>(registry, "BindingFullFieldHelp", "Describes a member of a struct.")
        .Field<std::string>("name", offsetof(BindingFullFieldHelp, name))
        .Field<std::string>("description", offsetof(BindingFullFieldHelp, description))
        .Field<uint32_t>("offset", offsetof(BindingFullFieldHelp, offset))
        .Field<BindingFullTypeIdentifier>("type", offsetof(BindingFullFieldHelp, type))
        .Field<bool>("optional", offsetof(BindingFullFieldHelp, optional));

    // One struct serves both kinds of type: it has a list for struct members and another for
    // enumerators.
    RegisterHelpStruct<BindingFullTypeHelp>(registry, "BindingFullTypeHelp", "Describes a struct or enum type.")
        .Field<std::string>("name", offsetof(BindingFullTypeHelp, name))
        .Field<std::string>("nameSpace", offsetof(BindingFullTypeHelp, nameSpace))
        .Field<uint32_t>("size", offsetof(BindingFullTypeHelp, size))
        .Field<std::string>("description", offsetof(BindingFullTypeHelp, description))
        .Field<std::vector<std::string>>("tags", offsetof(BindingFullTypeHelp, tags))
        .Field<std::vector<BindingFullFieldHelp>>("fields", offsetof(BindingFullTypeHelp, fields))
        .Field<std::vector<BindingFullEnumValueHelp>>("values", offsetof(BindingFullTypeHelp, values));

    RegisterHelpStruct<BindingFullEventHelp>(registry, "BindingFullEventHelp", "Describes an event.")
        .Field<std::string>("name", offsetof(BindingFullEventHelp, name))
        .Field<std::string>("nameSpace", offsetof(BindingFullEventHelp, nameSpace))
        .Field<BindingFullTypeIdentifier>("type", offsetof(BindingFullEventHelp, type))
        .Field<std::string>("description", offsetof(BindingFullEventHelp, description))
        .Field<std::vector<std::string>>("tags", offsetof(BindingFullEventHelp, tags));

    // The root of the help data, and last because its three vectors need the function, type and
    // event structs to be registered already.
    RegisterHelpStruct<BindingFullApiHelp>(registry, "BindingFullApiHelp", "Describes the exposed native API.")
        .Field<std::vector<BindingFullFunctionHelp>>("functions", offsetof(BindingFullApiHelp, functions))
        .Field<std::vector<BindingFullTypeHelp>>("types", offsetof(BindingFullApiHelp, types))
        .Field<std::vector<BindingFullEventHelp>>("events", offsetof(BindingFullApiHelp, events));
}

// None of the members below is of a help type, so this pass doesn't depend on RegisterHelpTypes
// having run.
void RegisterBuiltinTypes(BindingTypeRegistry& registry)
{
    // The enum is tagged by hand like the help format. Its enumerators are found by value through
    // GetEnumValueName, which compares an int32_t, hence the casts.
    registry.RegisterType<BindingAsyncState>("BindingAsyncState")
        .SetDescription("Possible states of an asynchronous operation.")
        .AddTag(kBuiltinTag)
        .AddTag(kAsyncTag)
        .AddEnumValue("None", static_cast<int32_t>(BindingAsyncState::None), "Invalid state")
        .AddEnumValue("Running", static_cast<int32_t>(BindingAsyncState::Running), "The operation is in flight")
        .AddEnumValue("Cancelling", static_cast<int32_t>(BindingAsyncState::Cancelling),
                      "A request to cancel the operation has been made")
        .AddEnumValue("Cancelled", static_cast<int32_t>(BindingAsyncState::Cancelled), "The operation was cancelled")
        .AddEnumValue("Succeeded", static_cast<int32_t>(BindingAsyncState::Succeeded),
                      "The operation completed successfully")
        .AddEnumValue("Failed", static_cast<int32_t>(BindingAsyncState::Failed), "The operation encountered an error");

    RegisterStruct<BindingGenericEvent>(registry, "BindingGenericEvent", "Represents generic data for an event.")
        .Field<BindingProperty>("data", offsetof(BindingGenericEvent, data), kEventDataDescription);

    // The payload of "OnCallback". RegisterBuiltins finds it by this exact string, so the name
    // must change in both places at once.
    RegisterStruct<BindingCallbackEvent>(registry, "BindingCallbackEvent",
                                         "Represents the parameters of a call to a provided callback.")
        .Field<uint32_t>("id", offsetof(BindingCallbackEvent, id), "ID of the callback being invoked")
        .Field<std::vector<BindingProperty>>("parameters", offsetof(BindingCallbackEvent, parameters),
                                             "Callback parameters");

    // This and the two structs below expose the token under the same name and type, so a receiver
    // can read it alike from a result, a failure or a cancellation.
    RegisterAsyncStruct<BindingGenericAsyncEvent>(registry, "BindingGenericAsyncEvent",
                                                  "Represents generic data for an asynchronous event.")
        .Field<uint32_t>("asyncToken", offsetof(BindingGenericAsyncEvent, asyncToken), kAsyncTokenDescription)
        .Field<BindingProperty>("data", offsetof(BindingGenericAsyncEvent, data), kEventDataDescription);

    RegisterAsyncStruct<BindingAsyncFailureEvent>(registry, "BindingAsyncFailureEvent",
                                                  "Represents a failed asynchronous operation.")
        .Field<uint32_t>("asyncToken", offsetof(BindingAsyncFailureEvent, asyncToken), kAsyncTokenDescription)
        .Field<std::string>("error", offsetof(BindingAsyncFailureEvent, error), "Error message");

    RegisterAsyncStruct<BindingAsyncCancelEvent>(registry, "BindingAsyncCancelEvent",
                                                 "Represents a cancelled asynchronous operation.")
        .Field<uint32_t>("asyncToken", offsetof(BindingAsyncCancelEvent, asyncToken), kAsyncTokenDescription);
}

// Running this on a registry that already has some of these names is harmless to them: the
// existing types and the existing event keep their descriptions, tags and members.
void RegisterBuiltins(BindingTypeRegistry& registry)
{
    RegisterHelpTypes(registry);
    // Must come before the event: once this returns, a type stands under "BindingCallbackEvent",
    // so the lookup below yields a record. Before it, on an empty registry, the lookup would give
    // null and the event would be created without a payload type.
    RegisterBuiltinTypes(registry);
    // The payload is the type standing under the name, whichever definition came first.
    registry.FindOrCreateEvent("OnCallback", registry.FindTypeByName("BindingCallbackEvent"))
        .SetDescription("Fired when a callback is invoked.")
        .AddTag(kBuiltinTag);
}

}  // namespace Vorn

/*
 * Turns function, type and event records into help values. The list form of BuildApiHelp sorts
 * pointers to the records by name and passes each record to its Append function, which chooses by
 * format between converting a native help struct and storing a written text. The registry form
 * takes snapshots and forwards them to the list form. Since both share the per-record functions, a
 * record added singly comes out the same as in the whole description.
 */
#include "binding/api_help_document.h"

#include <algorithm>
#include <string>
#include <vector>

#include "binding/api_description.h"
#include "binding/api_help.h"
#include "binding/binding_property.h"
#include "binding/binding_result.h"
#include "binding/binding_type_records.h"
#include "binding/binding_type_registry.h"
#include "binding/help_types.h"
#include "binding/struct_conversion.h"

namespace Vorn {

namespace {

// Converts the help record in place into a new element of `member`; the element stays empty when
// the help type is not registered or the record does not convert.
template <typename Help>
void AppendFullHelp(BindingProperty& member, const Help& help, const BindingTypeRegistry& registry)
{
    // Appended before anything can fail, so the elements keep one position per record: if the
    // second of three records does not convert, the third is still the third element.
    BindingProperty& element = member.Append();
    const BindingTypeRecord* helpType = GetTypeRecord(StaticTypeId<Help>(), &registry);
    if (helpType == nullptr) {
        return;
    }
    BindingResult status;
    WriteNativeStruct(status, element, &help, helpType, &registry);
    if (!status.IsOk()) {
        // The conversion writes straight into the element, so the reset clears whatever it left
        // there before failing. The error held by the local status goes no further.
        element.Reset();
    }
}

template <typename Record>
void AppendEpytextHelp(BindingProperty& member, const Record& record, void (*write)(std::string&, const Record&))
{
    std::string text;
    write(text, record);
    // Keyed by name rather than by position, unlike the Full form, so the name has to identify the
    // record within its member.
    member[record.name].SetStringHashed(std::move(text));
}

// Orders pointers only; the records are not copied and must outlive the result. Upper case sorts
// before lower case, so "Zeta" (0x5A) precedes "alpha" (0x61). std::sort is not stable, so records
// with equal names may come in either order.
template <typename Record>
std::vector<const Record*> SortedByName(std::span<const Record* const> records)
{
    std::vector<const Record*> sorted;
    sorted.reserve(records.size());
    for (const Record* record : records) {
        if (record != nullptr) {
            sorted.push_back(record);
        }
    }
    // std::string compares as unsigned bytes.
    std::sort(sorted.begin(), sorted.end(),
              [](const Record* left, const Record* right) { return left->name < right->name; });
    return sorted;
}

}  // namespace

void AppendFunctionHelp(BindingProperty& member, const BindingFunctionRecord& record, BindingHelpFormat format,
                        const BindingTypeRegistry& registry)
{
    switch (format) {
        case BindingHelpFormat::Full:
            AppendFullHelp(member, BuildFunctionHelp(record), registry);
            break;
        case BindingHelpFormat::Epytext:
            AppendEpytextHelp(member, record, &WriteFunctionHelpEpytext);
            break;
        default:
            break;
    }
}

void AppendTypeHelp(BindingProperty& member, const BindingTypeRecord& record, BindingHelpFormat format,
                    const BindingTypeRegistry& registry)
{
    switch (format) {
        case BindingHelpFormat::Full:
            // The conditional has a single result type, so enums and structs are converted through
            // the same help type and the same registry record.
            AppendFullHelp(member, record.isEnum ? BuildEnumTypeHelp(record) : BuildStructTypeHelp(record), registry);
            break;
        case BindingHelpFormat::Epytext:
            // Both writers share one signature, so the kind of type decides only which pointer is
            // passed.
            AppendEpytextHelp(member, record, record.isEnum ? &WriteEnumHelpEpytext : &WriteStructHelpEpytext);
            break;
        default:
            break;
    }
}

void AppendEventHelp(BindingProperty& member, const BindingEventRecord& record, BindingHelpFormat format,
                     const BindingTypeRegistry& registry)
{
    switch (format) {
        case BindingHelpFormat::Full:
            AppendFullHelp(member, BuildEventHelp(record), registry);
            break;
        case BindingHelpFormat::Epytext:
            AppendEpytextHelp(member, record, &WriteEventHelpEpytext);
            break;
        default:
            break;
    }
}

void BuildApiHelp(BindingProperty& out, std::span<const BindingFunctionRecord* const> functions,
                  std::span<const BindingTypeRecord* const> types, std::span<const BindingEventRecord* const> events,
                  BindingHelpFormat format, const BindingTypeRegistry& registry)
{
    const auto sortedFunctions = SortedByName(functions);
    const auto sortedTypes = SortedByName(types);
    const auto sortedEvents = SortedByName(events);

    // Inserted in this order; a member whose list is empty stays an empty value.
    BindingProperty& functionsMember = out["functions"];
    // functionsMember is used again after these inserts, so a reference to a member must stay
    // valid while its siblings are added.
    BindingProperty& typesMember = out["types"];
    BindingProperty& eventsMember = out["events"];
    // The loops dereference without a check because SortedByName has dropped the null entries.
    for (const BindingFunctionRecord* record : sortedFunctions) {
        AppendFunctionHelp(functionsMember, *record, format, registry);
    }
    for (const BindingTypeRecord* record : sortedTypes) {
        AppendTypeHelp(typesMember, *record, format, registry);
    }
    for (const BindingEventRecord* record : sortedEvents) {
        AppendEventHelp(eventsMember, *record, format, registry);
    }
}

void BuildApiHelp(BindingProperty& out, const BindingTypeRegistry& registry, BindingHelpFormat format)
{
    // The snapshots are kept in locals because the spans made from them only borrow their storage,
    // which must last until the call returns.
    const auto functions = registry.SnapshotFunctions();
    const auto types = registry.SnapshotTypes();
    const auto events = registry.SnapshotEvents();
    BuildApiHelp(out, functions, types, events, format, registry);
}

}  // namespace Vorn

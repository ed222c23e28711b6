// The whole API description of a registry as one value: its functions, types and events, each
// as a structure converted from its help record ("Full") or as its Epytext text ("Epytext").
#pragma once

#include <span>

#include "binding/binding_help_format.h"

namespace Vorn {

class BindingProperty;
class BindingTypeRegistry;
struct BindingEventRecord;
struct BindingFunctionRecord;
struct BindingTypeRecord;

// Fills the members "functions", "types" and "events" of `out` (made a structure), each record's
// help added in ascending byte order of the names; a member stays empty when its list is. Full:
// each member is a collection of structures; a record whose help type is not registered in
// `registry`, or does not convert, gives an empty element. Epytext: each member is a structure
// from record name to text. Any other format adds nothing. Null entries are skipped.
void BuildApiHelp(BindingProperty& out, std::span<const BindingFunctionRecord* const> functions,
                  std::span<const BindingTypeRecord* const> types, std::span<const BindingEventRecord* const> events,
                  BindingHelpFormat format, const BindingTypeRegistry& registry);
// The same over the registry's own snapshots.
void BuildApiHelp(BindingProperty& out, const BindingTypeRegistry& registry, BindingHelpFormat format);

// One record's help added to `member`: a new element (Full) or the member of the record's name
// (Epytext); nothing for another format. `registry` holds the help types.
void AppendFunctionHelp(BindingProperty& member, const BindingFunctionRecord& record, BindingHelpFormat format,
                        const BindingTypeRegistry& registry);
void AppendTypeHelp(BindingProperty& member, const BindingTypeRecord& record, BindingHelpFormat format,
                    const BindingTypeRegistry& registry);
void AppendEventHelp(BindingProperty& member, const BindingEventRecord& record, BindingHelpFormat format,
                     const BindingTypeRegistry& registry);

}  // namespace Vorn

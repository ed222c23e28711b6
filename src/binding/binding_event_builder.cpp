/*
 * Fills an event record through chained setters that return the builder even when inert, so a
 * chain can run unchanged against an existing event.
 */
#include "binding/binding_event_builder.h"

#include "binding/binding_type_records.h"

namespace Vorn {

BindingEventBuilder& BindingEventBuilder::SetDescription(std::string_view description)
{
    if (!IsInert()) {
        record_->description = description;
    }
    return *this;
}

BindingEventBuilder& BindingEventBuilder::SetNameSpace(std::string_view nameSpace)
{
    if (!IsInert()) {
        record_->nameSpace = nameSpace;
    }
    return *this;
}

BindingEventBuilder& BindingEventBuilder::AddTag(std::string_view tag)
{
    if (!tag.empty()) {
        AppendTag(tag);
    }
    return *this;
}

void BindingEventBuilder::AppendTag(std::string_view tag)
{
    // The inert check sits here because AddTag and AddTags both call this without checking first.
    if (!IsInert()) {
        record_->tags.emplace_back(tag);
    }
}

}  // namespace Vorn

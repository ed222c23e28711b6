// The builder returned by registering an event: sets its texts and tags. A builder for an event
// that already existed is inert, so the first definition stands.
#pragma once

#include <initializer_list>
#include <ranges>
#include <string_view>

namespace Vorn {

struct BindingEventRecord;

class BindingEventBuilder {
public:
    BindingEventBuilder(BindingEventRecord* record, bool existed) noexcept : record_(record), existed_(existed) {}

    BindingEventBuilder& SetDescription(std::string_view description);
    BindingEventBuilder& SetNameSpace(std::string_view nameSpace);
    // Appends one tag; an empty text is skipped.
    BindingEventBuilder& AddTag(std::string_view tag);
    // Appends every tag, empty ones included (as a type's AddTags does).
    template <std::ranges::input_range Tags>
    BindingEventBuilder& AddTags(const Tags& tags)
    {
        for (const auto& tag : tags) {
            AppendTag(std::string_view(tag));
        }
        return *this;
    }
    BindingEventBuilder& AddTags(std::initializer_list<std::string_view> tags) { return AddTags<>(tags); }

    BindingEventRecord* GetRecord() const noexcept { return record_; }
    bool Existed() const noexcept { return existed_; }
    bool IsInert() const noexcept { return existed_ || record_ == nullptr; }

private:
    void AppendTag(std::string_view tag);

    BindingEventRecord* record_;
    bool existed_;
};

}  // namespace Vorn

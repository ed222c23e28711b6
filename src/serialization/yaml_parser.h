// Owners of libyaml's parser and of one event: whatever way reading ends, both are released.
#pragma once

#include <yaml.h>

#include <cstddef>
#include <string_view>

namespace Vorn {

class YamlEvent {
public:
    YamlEvent() noexcept = default;
    YamlEvent(const YamlEvent&) = delete;
    YamlEvent& operator=(const YamlEvent&) = delete;
    ~YamlEvent() { yaml_event_delete(&event_); }

    yaml_event_t& Get() noexcept { return event_; }
    const yaml_event_t& Get() const noexcept { return event_; }
    // Frees the event's texts; the event is then of no type.
    void Release() noexcept { yaml_event_delete(&event_); }

private:
    yaml_event_t event_{};
};

class YamlParser {
public:
    // A UTF-8 parser over the text's bytes, which must outlive it.
    explicit YamlParser(std::string_view text) noexcept;
    YamlParser(const YamlParser&) = delete;
    YamlParser& operator=(const YamlParser&) = delete;
    ~YamlParser() { yaml_parser_delete(&parser_); }

    // False when the parser could not be set up (its memory).
    bool IsReady() const noexcept { return ready_; }
    // Reads the next event into `event`, which must hold none; false on a parser error.
    bool Next(YamlEvent& event) noexcept { return yaml_parser_parse(&parser_, &event.Get()) != 0; }

    bool HasError() const noexcept { return !ready_ || parser_.error != YAML_NO_ERROR; }
    // The parser's own account of its error and where it found it, counted from 0.
    const char* GetProblem() const noexcept;
    size_t GetProblemLine() const noexcept { return parser_.problem_mark.line; }
    size_t GetProblemColumn() const noexcept { return parser_.problem_mark.column; }

private:
    yaml_parser_t parser_{};
    bool ready_ = false;
};

}  // namespace Vorn

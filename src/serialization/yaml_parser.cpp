#include "serialization/yaml_parser.h"

namespace Vorn {

YamlParser::YamlParser(std::string_view text) noexcept
{
    // A failed set-up has released what it took; deleting the parser afterwards is still safe.
    ready_ = yaml_parser_initialize(&parser_) != 0;
    if (ready_) {
        yaml_parser_set_encoding(&parser_, YAML_UTF8_ENCODING);
        // libyaml asserts on a null input, which an empty view may carry.
        const char* const bytes = text.data() != nullptr ? text.data() : "";
        yaml_parser_set_input_string(&parser_, reinterpret_cast<const unsigned char*>(bytes), text.size());
    }
}

const char* YamlParser::GetProblem() const noexcept
{
    if (parser_.problem != nullptr) {
        return parser_.problem;
    }
    // libyaml leaves the text unset when it ran out of memory.
    return !ready_ || parser_.error == YAML_MEMORY_ERROR ? "out of memory" : "unknown error";
}

}  // namespace Vorn

#include "api/function_name.h"

#include "api/http_method.h"
#include "core/text_utils.h"

namespace Vorn {

namespace {

constexpr char AsciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Appends text in CamelCase: separators are dropped and raise the next letter, "{" becomes "By".
void AppendCamelCase(std::string& name, std::string_view text, bool& upperNext)
{
    for (const char c : text) {
        switch (c) {
            case '!':
            case '+':
            case '-':
            case '.':
            case '/':
            case '_':
                upperNext = true;
                break;
            case '{':
                name += "By";
                upperNext = true;
                break;
            case '}':
                break;
            default:
                name += upperNext ? AsciiUpper(c) : c;
                upperNext = false;
                break;
        }
    }
}

}  // namespace

std::string FunctionNameFromEndpoint(std::string_view method, std::string_view path)
{
    // The method is written "Get/" before the path, so its own letters go through the same walk.
    std::string prefix;
    if (!method.empty()) {
        prefix.reserve(method.size() + 1);
        prefix += method.front();
        prefix += ToLower(method.substr(1));
        prefix += '/';
    }
    std::string name;
    name.reserve(prefix.size() + path.size() + 8);
    bool upperNext = true;
    AppendCamelCase(name, prefix, upperNext);
    AppendCamelCase(name, path, upperNext);
    return name;
}

std::string FunctionNameFromMethod(uint32_t method, std::string_view path)
{
    return FunctionNameFromEndpoint(GetHttpMethodName(method), path);
}

}  // namespace Vorn

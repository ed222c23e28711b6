// Test support: everything written to a temporary file, read back from its start.
#pragma once

#include <cstdio>
#include <string>

namespace TavHost::Testing {

inline std::string ReadAll(std::FILE* file)
{
    std::rewind(file);
    std::string text;
    char buffer[512];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

}  // namespace TavHost::Testing

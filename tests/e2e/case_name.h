#pragma once

#include <cctype>
#include <string>

/// A test case name from words: "both rename an item" -> "BothRenameAnItem".
inline std::string caseName(const char* words)
{
    std::string out;
    bool upper = true;
    for (const char* c = words; *c; ++c) {
        if (!std::isalnum(static_cast<unsigned char>(*c))) {
            upper = true;
            continue;
        }
        out += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
        upper = false;
    }
    return out;
}

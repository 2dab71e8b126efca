#include "orvex/menu/pages/file_address.h"

#include "orvex/text/percent_escape.h"

namespace orvex::sdl {

std::string file_address(const std::string& path)
{
    // The generic form: components joined by single "/", a bare root "/".
    std::string generic;
    for (const char c : path) {
        if (c != '/' || generic.empty() || generic.back() != '/') {
            generic += c;
        }
    }
    std::string address = "file://";
    if (!generic.empty() && generic.front() != '/') {
        address += '/';
    }
    return address + orvex::percent_escaped(generic, "-./:_~");
}

} // namespace orvex::sdl

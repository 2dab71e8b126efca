#include "orvex/finder/private/find_in_folder.h"

#include "orvex/text/ascii_lower.h"

#include <filesystem>
#include <string_view>
#include <system_error>

namespace orvex {

namespace fs = std::filesystem;

namespace {

bool is_there(const fs::path& path)
{
    std::error_code failed;
    return fs::exists(path, failed);
}

// The first entry of `folder` whose name equals `part` with ASCII letters
// folded; empty when none does or the folder cannot be listed (a listing
// that fails half way offers only the entries seen so far).
fs::path folded_entry(const fs::path& folder, std::string_view part)
{
    const std::string wanted = ascii_lower(std::string(part));
    std::error_code failed;
    for (fs::directory_iterator entry(folder, failed); !failed && entry != fs::directory_iterator();
         entry.increment(failed)) {
        if (ascii_lower(entry->path().filename().string()) == wanted) {
            return entry->path();
        }
    }
    return {};
}

} // namespace

std::string find_in_folder(const std::string& folder, const std::string& relative)
{
    fs::path current = folder;
    std::string_view rest = relative;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (part.empty()) {
            continue;
        }
        fs::path next = current / part;
        if (!is_there(next)) {
            next = folded_entry(current, part);
            if (next.empty()) {
                return {};
            }
        }
        current = std::move(next);
    }
    return is_there(current) ? current.string() : std::string();
}

} // namespace orvex

/*
 * Turns filesystem paths into text without letting a failed conversion end the program, and finds
 * the temporary folder as text the same way. path_text catches any exception from path::string and
 * answers false; path_text_or and temp_folder build on it. The two note functions give the
 * code-page warning, the first of them always empty.
 */
#include "orvex/text/code_page.h"

#include <exception>
#include <utility>
#include <system_error>

namespace orvex {

bool path_text(const std::filesystem::path& path, std::string& text)
{
    try {
        // Built in a local first, so a throw leaves the caller's `text` as it was.
        std::string made = path.string();
        text = std::move(made);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string path_text_or(const std::filesystem::path& path, const std::string& fallback)
{
    std::string text;
    return path_text(path, text) ? text : fallback;
}

std::string temp_folder(std::string* error)
{
    std::error_code ec;
    // The error_code overload reports failure through `ec` instead of throwing.
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec || folder.empty()) {
        if (error != nullptr) {
            *error = "this computer has no temp folder";
        }
        return {};
    }
    std::string text;
    if (!path_text(folder, text)) {
        if (error != nullptr) {
            *error = "the temp folder's name is outside this program's code page, and it has no short name";
        }
        return {};
    }
    return text;
}

std::string code_page_note()
{
    return {};
}

std::string code_page_note_for(std::uint32_t code_page)
{
    // 65001 is UTF-8, under which every name has a text, so there is nothing to warn about.
    if (code_page == 65001) {
        return {};
    }
    return "Windows is not using UTF-8 for this program (code page " + std::to_string(code_page) +
           "; Windows 10 version 1903 or later reads the program's own setting): a folder or file name "
           "outside that code page, such as the user's own name, will not work";
}

} // namespace orvex

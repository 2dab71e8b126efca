// Paths as text. Paths are bytes here, so every path has a text; on systems
// where paths are wide strings, the code page decides which names have one,
// and these are the places that must not end the program over a name.
#ifndef ORVEX_TEXT_CODE_PAGE_H
#define ORVEX_TEXT_CODE_PAGE_H

#include <cstdint>
#include <filesystem>
#include <string>

namespace orvex {

// Stores the path's text in `text` and gives true; gives false and leaves
// `text` alone when the path has no text. An empty path gives "".
bool path_text(const std::filesystem::path& path, std::string& text);

// The path's text, or `fallback` when it has none.
std::string path_text_or(const std::filesystem::path& path, const std::string& fallback);

// The system's temporary folder ($TMPDIR, else /tmp) as text; "" when there
// is none, with the reason stored through `error` when it is not null.
std::string temp_folder(std::string* error);

// A note about the system's code page when file names may not all have a
// text form. Paths are bytes here, so it is always empty.
std::string code_page_note();

// The note for a code page: empty for 65001 (UTF-8), else a warning that
// names outside that code page will not work.
std::string code_page_note_for(std::uint32_t code_page);

} // namespace orvex

#endif

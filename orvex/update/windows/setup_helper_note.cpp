#include "orvex/update/windows/setup_helper_note.h"

#include "orvex/originals/shared_original.h"
#include "orvex/text/saturating.h"
#include "orvex/update/windows/windows_scripts.h"

#include <climits>
#include <string_view>

namespace orvex::sdl {

namespace {

// White space as the C library's "%d" and "%s" skip it.
bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void skip_spaces(std::string_view& text)
{
    while (!text.empty() && is_space(text.front())) {
        text.remove_prefix(1);
    }
}

// Reads "setup <number> <word>" as the pattern "setup %d %7s" does, the
// number taken to the nearest end of long long instead of overflowing. The
// note is a C string to the script that wrote it: a NUL byte ends it.
bool read_setup_note(std::string_view text, long long& code, std::string& word)
{
    text = text.substr(0, text.find('\0'));
    constexpr std::string_view head = "setup";
    if (!text.starts_with(head)) {
        return false;
    }
    text.remove_prefix(head.size());
    if (!read_saturated(text, code)) {
        return false;
    }
    skip_spaces(text);
    std::size_t length = 0;
    while (length < text.size() && length < 7 && !is_space(text[length])) {
        ++length;
    }
    if (length == 0) {
        return false;
    }
    word.assign(text.substr(0, length));
    return true;
}

} // namespace

std::string setup_helper_words(const std::string& note)
{
    long long code = 0;
    std::string word;
    if (!read_setup_note(note, code, word)) {
        return "The update did not finish: the old copy could not be replaced.";
    }
    // An exit code beyond int's range is none the setup gives; it must not
    // wrap onto one that means something.
    if (code < INT_MIN || code > INT_MAX) {
        return "The update did not finish.";
    }
    if (code == 1223 || (code == 1 && word == "all")) {
        return "The update was not allowed to run (the permission prompt was declined, or the Setup could not "
               "start).";
    }
    if (code == 2 || code == 5) {
        return "The update was canceled.";
    }
    return "The update did not finish.";
}

std::string read_setup_helper_result(const UpdateSource& source, std::string* raw)
{
    if (source.key.empty()) {
        return {};
    }
    const std::string folder = update_work_folder_place(source.work_base, source);
    if (folder.empty()) {
        return {};
    }
    std::string text = read_file_text(folder + "/" + kUpdateFailedNoteName);
    text.erase(text.find_last_not_of("\r\n \t") + 1);
    if (raw != nullptr) {
        *raw = text;
    }
    return text.empty() ? std::string() : setup_helper_words(text);
}

} // namespace orvex::sdl

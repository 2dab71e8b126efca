#include "ui/text/text_fit.h"

#include "orvex/text/utf8.h"

#include <cstddef>

namespace sdlfe {

namespace {

bool continuation_byte(char c)
{
    return orvex::utf8_continuation(static_cast<unsigned char>(c));
}

// The start of the character that holds byte i (i itself at a boundary or at
// the end).
std::size_t char_start(const std::string& text, std::size_t i)
{
    while (i > 0 && i < text.size() && continuation_byte(text[i])) {
        --i;
    }
    return i;
}

// The first character boundary at or after byte i.
std::size_t char_end(const std::string& text, std::size_t i)
{
    while (i < text.size() && continuation_byte(text[i])) {
        ++i;
    }
    return i;
}

// The boundary after the character that starts at byte i (i inside the text).
std::size_t next_char(const std::string& text, std::size_t i)
{
    return char_end(text, i + 1);
}

int width_of(const Measure& measure, const std::string& text)
{
    return measure ? measure(text) : 0;
}

const std::string& ellipsis_char()
{
    static const std::string ellipsis = "\xE2\x80\xA6";
    return ellipsis;
}

// The first `length` bytes without trailing spaces and sentence marks, then
// the ellipsis character.
std::string shortened(const std::string& text, std::size_t length)
{
    std::string start = text.substr(0, length);
    const std::size_t kept = start.find_last_not_of(" ,.:;");
    start.resize(kept == std::string::npos ? 0 : kept + 1);
    return start + ellipsis_char();
}

} // namespace

std::string cut_to_width(const std::string& text, unsigned keep, int width, const Measure& measure)
{
    if (width_of(measure, text) <= width || keep >= text.size()) {
        return text;
    }
    const std::size_t head_size = char_end(text, keep);
    if (head_size >= text.size()) {
        return text;
    }
    const std::string head = text.substr(0, head_size);
    const std::string tail = text.substr(head_size);
    const std::size_t n = tail.size();
    if (n < 2) {
        return head + "...";
    }
    // Cut points move out to character boundaries, so neighbouring tries can
    // remove the same characters; each distinct candidate is measured once.
    std::size_t tried_from = std::string::npos;
    std::size_t tried_to = std::string::npos;
    for (std::size_t j = 1; j < n; ++j) {
        const std::size_t h = (2 * (n - j)) / 5;
        const std::size_t from = char_start(tail, h);
        const std::size_t to = char_end(tail, h + j);
        if (from == tried_from && to == tried_to) {
            continue;
        }
        tried_from = from;
        tried_to = to;
        std::string candidate = head + tail.substr(0, from) + "..." + tail.substr(to);
        if (width_of(measure, candidate) <= width) {
            return candidate;
        }
    }
    return head + "...";
}

std::vector<std::string> wrap_words(const std::string& text, const PlaceWord& place)
{
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    const auto place_word = [&]() {
        if (!word.empty()) {
            place(word, line, lines);
            word.clear();
        }
    };
    for (const char c : text) {
        if (c == ' ') {
            place_word();
        } else if (c == '\n') {
            place_word();
            lines.push_back(line);
            line.clear();
        } else {
            word += c;
        }
    }
    place_word();
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> wrap_lines(const std::string& text, int width, const Measure& measure)
{
    const auto fits = [&](const std::string& piece) { return width_of(measure, piece) <= width; };
    return wrap_words(text, [&](std::string& word, std::string& line, std::vector<std::string>& lines) {
        std::string candidate = line.empty() ? word : line + " " + word;
        if (fits(candidate)) {
            line = std::move(candidate);
            return;
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        std::string rest = std::move(word);
        while (!fits(rest)) {
            std::size_t piece = next_char(rest, 0);
            // A lone character wider than the width stays as the current
            // line; pushing it out here would leave an empty line behind for
            // a following line feed to emit.
            if (piece >= rest.size()) {
                break;
            }
            if (fits(rest.substr(0, piece))) {
                for (std::size_t more = next_char(rest, piece); more < rest.size() && fits(rest.substr(0, more));
                     more = next_char(rest, more)) {
                    piece = more;
                }
            }
            lines.push_back(rest.substr(0, piece));
            rest.erase(0, piece);
        }
        line = std::move(rest);
    });
}

std::string fit_lines(const std::string& text, int lines, int width, const Measure& measure, bool* cut)
{
    if (cut != nullptr) {
        *cut = false;
    }
    if (lines <= 0) {
        return text;
    }
    const auto allowed = static_cast<std::size_t>(lines);
    if (wrap_lines(text, width, measure).size() <= allowed) {
        return text;
    }
    if (cut != nullptr) {
        *cut = true;
    }

    // Halving search for the longest start that still wraps into the lines.
    std::size_t low = 0;
    std::size_t high = text.size();
    std::size_t q = 0;
    while (true) {
        const std::size_t mid = (low + high + 1) / 2;
        const std::string candidate = shortened(text, char_start(text, mid));
        if (wrap_lines(candidate, width, measure).size() > allowed) {
            high = mid - 1;
            if (low >= high) {
                q = low;
                break;
            }
        } else {
            if (mid >= high) {
                q = mid;
                break;
            }
            low = mid;
        }
    }

    q = char_start(text, q);
    if (q < text.size()) {
        const std::size_t space = text.rfind(' ', q);
        if (space != std::string::npos && q - space <= 16) {
            q = space;
        }
    }
    return shortened(text, q);
}

std::string double_spaces(const std::string& text, int width, int room)
{
    if (5LL * width >= room || text.find(' ') == std::string::npos) {
        return text;
    }
    std::string doubled;
    doubled.reserve(text.size() * 2);
    for (const char c : text) {
        doubled += c;
        if (c == ' ') {
            doubled += ' ';
        }
    }
    return doubled;
}

} // namespace sdlfe

#include "upgrades/notes/note_lines.h"

#include "orvex/text/ascii_lower.h"
#include "orvex/text/text_lines.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <utility>

namespace upgrades::update {

namespace {

constexpr std::string_view bullet = "\xE2\x80\xA2 ";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::size_t leading_blanks(std::string_view line)
{
    std::size_t count = 0;
    while (count < line.size() && is_blank(line[count])) {
        ++count;
    }
    return count;
}

bool is_blank_line(std::string_view line) { return leading_blanks(line) == line.size(); }

bool is_word_byte(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

bool starts_with(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// Appends `line` to `out` without its inline marks. `out` may already hold
// the line's block mark (a bullet), which counts as the line's start and as
// the left neighbour of its first byte. A link "[text](address)" keeps its
// text as it is and loses the address. Both searches only move forward: the
// "](" and the ")" last found are kept until the walk has passed them, and a
// ")" that was not found is not looked for again, so that a line of many "["
// and "](" without a ")" costs no more than any other line.
void clean_marks(std::string_view line, std::string& out)
{
    constexpr std::size_t none = std::string_view::npos;
    const std::size_t n = line.size();
    const char before = out.empty() ? '\0' : out.back();
    std::size_t link = 0;      // the first "](" at or after `link_from`, or none
    std::size_t link_from = n + 1;
    std::size_t close = 0;     // the first ")" at or after `close_from`, or none
    std::size_t close_from = n + 1;
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = line[i];
        if (c == '[') {
            if (link_from > i + 1 || (link != none && link < i + 1)) {
                link_from = i + 1;
                link = line.find("](", link_from);
            }
            if (link != none && (close_from > link || (close != none && close < link))) {
                close_from = link;
                close = line.find(')', close_from);
            }
            if (link != none && close != none) {
                out.append(line.substr(i + 1, link - i - 1));
                i = close;
                continue;
            }
            out += c;
        } else if (c == '`') {
            continue;
        } else if (c == '*' && i + 1 < n && line[i + 1] == '*') {
            ++i;
        } else if (c == '*' || c == '_') {
            const char left = i > 0 ? line[i - 1] : before;
            if (i + 1 < n && is_word_byte(left) && is_word_byte(line[i + 1])) {
                out += c;
            }
        } else {
            out += c;
        }
    }
}

// One non-blank line without its block marks and inline marks.
std::string plain_line(std::string_view line)
{
    const std::size_t indent = leading_blanks(line);
    line.remove_prefix(indent);
    std::string plain;
    if (line.front() == '#') {
        while (!line.empty() && line.front() == '#') {
            line.remove_prefix(1);
        }
        while (!line.empty() && line.front() == ' ') {
            line.remove_prefix(1);
        }
    } else if (line.size() >= 2 && (line[0] == '*' || line[0] == '-') && line[1] == ' ') {
        plain = indent >= 2 ? "    " : "";
        plain += bullet;
        line.remove_prefix(2);
    }
    clean_marks(line, plain);
    return plain;
}

std::vector<std::string> markdown_lines_of(std::string_view text)
{
    std::vector<std::string> lines;
    bool after_blank = true;  // blank lines at the start add nothing
    orvex::TextLines walk(text);
    for (std::string_view line; walk.next(&line);) {
        if (is_blank_line(line)) {
            if (!after_blank) {
                lines.emplace_back();
            }
            after_blank = true;
            continue;
        }
        after_blank = false;
        lines.push_back(plain_line(line));
    }
    while (!lines.empty() && lines.back().empty()) {
        lines.pop_back();
    }
    return lines;
}

// A block of a body: a paragraph (0), a heading (1) or a list item (2). Its
// text is one line of the body, or, once a line continues it, its own
// joined copy: a long body is copied only where lines are joined.
struct Block {
    int kind = 0;
    std::string_view line;
    std::string joined;
    bool blank_before = false;

    std::string_view text() const { return joined.empty() ? line : std::string_view(joined); }

    void continue_with(std::string_view more)
    {
        if (joined.empty()) {
            joined = line;
        }
        joined += ' ';
        joined += more;
    }
};

// The level of a heading line (already without its leading blanks): 1 to
// 6 '#' followed by a space or the end; 0 for any other line.
int heading_level(std::string_view line)
{
    std::size_t marks = 0;
    while (marks < line.size() && line[marks] == '#') {
        ++marks;
    }
    if (marks == 0 || marks > 6 || (marks < line.size() && line[marks] != ' ')) {
        return 0;
    }
    return static_cast<int>(marks);
}

// A section the notes pages leave out: the host page's download list and
// its install advice.
bool is_skipped_title(std::string_view heading)
{
    while (!heading.empty() && (heading.front() == '#' || heading.front() == ' ')) {
        heading.remove_prefix(1);
    }
    const std::string title = orvex::ascii_lower(std::string(heading.substr(0, 18)));
    return starts_with(title, "download") || starts_with(title, "before you install");
}

std::vector<Block> body_blocks(const std::string& body)
{
    std::vector<Block> blocks;
    bool blank_before = false;
    bool open = false;
    int skipped_level = 0;
    orvex::TextLines lines(body);
    for (std::string_view line; lines.next(&line);) {
        if (is_blank_line(line)) {
            blank_before = true;
            open = false;
            continue;
        }
        const std::string_view trimmed = line.substr(leading_blanks(line));
        const int level = heading_level(trimmed);
        if (level > 0) {
            if (skipped_level > 0 && level > skipped_level) {
                continue;
            }
            skipped_level = 0;
            if (is_skipped_title(trimmed)) {
                skipped_level = level;
            } else {
                blocks.push_back(Block{1, trimmed, {}, true});
            }
            blank_before = false;
            open = false;
            continue;
        }
        if (skipped_level > 0) {
            continue;
        }
        if (starts_with(trimmed, "- ") || starts_with(trimmed, "* ")) {
            blocks.push_back(Block{2, line, {}, blank_before});
            blank_before = false;
            open = true;
        } else if (open) {
            blocks.back().continue_with(trimmed);
        } else {
            blocks.push_back(Block{0, trimmed, {}, blank_before});
            blank_before = false;
            open = true;
        }
    }
    return blocks;
}

bool holds_lower_case(std::string_view text, std::string_view lower)
{
    return std::search(text.begin(), text.end(), lower.begin(), lower.end(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           }) != text.end();
}

// Paragraphs and items that only make sense on the host's page.
bool is_host_only(const Block& block)
{
    const std::string_view text = block.text();
    return block.kind != 1 &&
           (text.find("SHA256SUMS") != std::string_view::npos || holds_lower_case(text, "**reporting a bug"));
}

} // namespace

std::vector<std::string> markdown_lines(const std::string& text) { return markdown_lines_of(text); }

std::vector<BodyLine> body_lines(const std::string& body)
{
    std::vector<BodyLine> out;
    for (const Block& block : body_blocks(body)) {
        if (is_host_only(block)) {
            continue;
        }
        std::vector<std::string> plain = markdown_lines_of(block.text());
        if (plain.empty() || plain.front().empty()) {
            continue;
        }
        if ((block.kind == 1 || block.blank_before) && !out.empty() && out.back().kind != 1 && out.back().kind != 3) {
            out.push_back(BodyLine{3, {}});
        }
        out.push_back(BodyLine{block.kind, std::move(plain.front())});
    }
    while (!out.empty() && out.back().kind == 3) {
        out.pop_back();
    }
    return out;
}

} // namespace upgrades::update

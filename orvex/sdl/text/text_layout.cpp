/*
 * Decodes UTF-8 into code points and lays text out against a Font's widths. wrap_text breaks at
 * spaces and line feeds, measuring each growing line with Font::width. fit_text shortens an
 * over-wide text to a head, "..." and a tail. draw_wrapped draws wrap_text's lines one line height
 * apart.
 */
#include "orvex/sdl/text/text_layout.h"

#include "orvex/text/utf8.h"

#include <algorithm>

namespace orvex::sdl {

namespace {

constexpr std::uint32_t replacement = 0xFFFD;
// Bounds fit_text's shrinking loop; each try takes at least one byte off the head or tail, so a
// text of up to about this many bytes is fully tried before the fallback.
constexpr int most_fit_tries = 4096;

} // namespace

std::vector<std::uint32_t> code_points(std::string_view text)
{
    std::vector<std::uint32_t> points;
    // There are never more points than bytes, since each pass consumes at least one byte.
    points.reserve(text.size());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t value = 0;
        if (lead < 0x80) {
            points.push_back(lead);
            ++i;
            continue;
        }
        // Leads from 0x80 to 0xBF (stray continuations) and from 0xF8 to 0xFF fall to the else
        // branch below.
        if (lead >= 0xC0 && lead <= 0xDF) {
            extra = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            extra = 3;
            value = lead & 0x07;
        } else {
            points.push_back(replacement);
            ++i;
            continue;
        }
        // The last continuation byte sits at i + extra, which must be below n. For E2 82 at the
        // end, i = 0 and extra = 2, so only the lead is replaced; 0x82 is then read as a lead and
        // replaced too.
        if (i + extra >= n) {
            points.push_back(replacement);
            ++i;
            continue;
        }
        bool whole = true;
        for (std::size_t j = 1; j <= extra; ++j) {
            const auto next = static_cast<unsigned char>(text[i + j]);
            if (!orvex::utf8_continuation(next)) {
                whole = false;
                break;
            }
            value = value << 6 | (next & 0x3F);
        }
        // Only the lead is consumed, so for C3 28 the next pass reads 0x28 as plain ASCII.
        if (!whole) {
            points.push_back(replacement);
            ++i;
            continue;
        }
        points.push_back(value);
        i += extra + 1;
    }
    return points;
}

std::vector<std::string> wrap_text(const Font& font, std::string_view text, int px, int max_width)
{
    std::vector<std::string> lines;
    std::string line;
    std::string word;
    // Places the pending word: alone on an empty line, even when wider than max_width; otherwise
    // after one space if the joined line fits, or else the line is closed and the word starts a
    // new one.
    auto end_word = [&] {
        if (word.empty()) {
            return;
        }
        if (line.empty()) {
            line = word;
        } else {
            std::string candidate = line + " " + word;
            if (font.width(candidate, px) > max_width) {
                lines.push_back(line);
                line = word;
            } else {
                line = std::move(candidate);
            }
        }
        word.clear();
    };
    for (const char byte : text) {
        // Consecutive spaces reach end_word with an empty word, which does nothing, so runs
        // collapse.
        if (byte == ' ') {
            end_word();
        } else if (byte == '\n') {
            // The line is pushed even when empty, which keeps blank lines.
            end_word();
            lines.push_back(line);
            line.clear();
        } else {
            word.push_back(byte);
        }
    }
    end_word();
    // An empty last line is not added, so "a\n" gives the single line "a".
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

std::string fit_text(const Font& font, std::string_view text, int px, int max_width, std::size_t keep)
{
    // An unloaded font returns the text untouched, as does text that already fits.
    if (!font.loaded || font.width(text, px) <= max_width) {
        return std::string(text);
    }
    const std::size_t n = text.size();
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // A head of `keep` bytes must not end inside a character, nor past the
    // text (the tail's length is n minus the head's).
    keep = std::min(keep, n);
    while (keep < n && orvex::utf8_continuation(at(keep))) {
        ++keep;
    }
    // Starts from an even split with the head at least keep: with n = 10 and keep = 2, the head
    // and the tail are 5 bytes each.
    std::size_t head = std::max(n / 2, keep);
    std::size_t tail = n - head;
    for (int tries = 0; tries < most_fit_tries; ++tries) {
        // Before each measure, the head is pulled back and the tail pulled in until both cut
        // between characters; the head never goes below keep.
        while (head > keep && head < n && orvex::utf8_continuation(at(head))) {
            --head;
        }
        while (tail > 0 && tail < n && orvex::utf8_continuation(at(n - tail))) {
            --tail;
        }
        std::string candidate;
        candidate.reserve(head + 3 + tail);
        candidate.append(text.substr(0, std::min(head, n)));
        candidate.append("...");
        candidate.append(text.substr(n - tail));
        if (font.width(candidate, px) <= max_width) {
            return candidate;
        }
        // Shrinks the longer side, counting only the head's bytes beyond keep. With head 5, keep 2
        // and tail 5, the tail (5) is not below 3, so the tail drops. Once the head is down to
        // keep, only the tail shrinks; with both spent, the last candidate is returned even if it
        // is still too wide.
        if (head > keep) {
            if (tail == 0 || tail < head - keep) {
                --head;
            } else {
                --tail;
            }
        } else if (tail > 0) {
            --tail;
        } else {
            return candidate;
        }
    }
    // Reached only when every try failed; the result is not measured.
    return std::string(text.substr(0, keep)) + "...";
}

int draw_wrapped(Font& font, SDL_Renderer* renderer, std::string_view text, int px, std::uint32_t colour, int x,
                 int y, int max_width, int alignment)
{
    const int line_height = font.line_height(px);
    const std::vector<std::string> lines = wrap_text(font, text, px, max_width);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Line i sits i line heights below y, so the returned height counts blank lines too.
        font.draw(renderer, lines[i], px, colour, x, y + line_height * static_cast<int>(i), alignment);
    }
    return line_height * static_cast<int>(lines.size());
}

} // namespace orvex::sdl

/*
 * Checks two renderers of release-note markdown. markdown_lines turns text into plain display
 * lines, dropping heading, list and inline marks and collapsing blank runs; body_lines turns a
 * release body into typed lines and also drops sections meant for the release page. shown()
 * reduces each BodyLine to its kind and text, so whole results compare with == and print readably
 * on failure.
 */
#include "upgrades/notes/note_lines.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace upgrades::update;
using Lines = std::vector<std::string>;

// The prefix both renderers put in place of "-" or "*" on list items; nested items get four spaces
// before it.
const std::string dot = "\xE2\x80\xA2 ";

TEST(MarkdownLines, BlockMarks)
{
    // Up to seven "#" become plain text even without a space, "-word" is not an item, a lone "*"
    // vanishes while a lone "-" stays, one leading space is not nesting but two spaces or two tabs
    // are, and leading blanks go while trailing ones stay.
    const std::pair<std::string, Lines> cases[] = {
        {"## Title", {"Title"}},
        {"####### seven", {"seven"}},
        {"#tight", {"tight"}},
        {"- item", {dot + "item"}},
        {"* item", {dot + "item"}},
        {"  - nested", {"    " + dot + "nested"}},
        {"\t\t* nested", {"    " + dot + "nested"}},
        {" - one space", {dot + "one space"}},
        {"-word", {"-word"}},
        {"-", {"-"}},
        {"*", {}},
        {"   text   ", {"text   "}},
        {"a\r\nb\r", {"a", "b"}},
    };
    for (const auto& [text, lines] : cases) {
        EXPECT_EQ(markdown_lines(text), lines) << text;
    }
}

TEST(MarkdownLines, InlineMarks)
{
    // A link keeps its text verbatim, marks included, and drops its target; unmatched brackets
    // stay. Paired "**", "`", "_" and "*" are removed, but "_" inside a word and "*" between
    // digits stay, while lone spaced marks and a trailing "_" go.
    const std::pair<std::string, std::string> cases[] = {
        {"see [the notes](https://x.test/a_b) here", "see the notes here"},
        {"[**kept** `as is`](u)", "**kept** `as is`"},
        {"[](u)x", "x"},
        {"[no link] and (this)", "[no link] and (this)"},
        {"[a](b", "[a](b"},
        {"[a] ](b) c", "a]  c"},
        {"[x [y](z) w", "x [y w"},
        {"**bold** and `code`", "bold and code"},
        {"snake_case 2*3", "snake_case 2*3"},
        {"_under_ and *em*", "under and em"},
        {"***three***", "three"},
        {"a * b _ c", "a  b  c"},
        {"x_", "x"},
    };
    for (const auto& [text, line] : cases) {
        EXPECT_EQ(markdown_lines(text), Lines{line}) << text;
    }
}

TEST(MarkdownLines, BlankLines)
{
    // Blank and whitespace-only runs become one empty line between texts; leading and trailing
    // runs are dropped.
    EXPECT_EQ(markdown_lines("one\n\n \t\n\ntwo\n\n"), (Lines{"one", "", "two"}));
    EXPECT_EQ(markdown_lines("\n\n  \none"), Lines{"one"});
    EXPECT_TRUE(markdown_lines("\n \n\t\n").empty());
    EXPECT_TRUE(markdown_lines("").empty());
}

struct Shown {
    int kind;
    std::string text;
    bool operator==(const Shown&) const = default;
};

std::vector<Shown> shown(const std::string& body)
{
    std::vector<Shown> out;
    for (const BodyLine& line : body_lines(body)) {
        out.push_back(Shown{line.kind, line.text});
    }
    return out;
}

// Lets gtest print a Shown as kind:text in failure messages.
void PrintTo(const Shown& line, std::ostream* os) { *os << line.kind << ":" << line.text; }

// The kind numbers the expectations below use for BodyLine::kind.
constexpr int text = 0;
constexpr int heading = 1;
constexpr int item = 2;
constexpr int gap = 3;

TEST(BodyLines, SectionsForTheHostPageAreDropped)
{
    struct Case {
        const char* what;
        std::string body;
        std::vector<Shown> lines;
    };
    // A "Download(s)" heading or a case-insensitive "before you install" one drops everything up
    // to the next heading of the same or higher level; a paragraph or item naming SHA256SUMS, or a
    // bold "Reporting A Bug", is dropped, though a heading naming SHA256SUMS stays, and no gap is
    // left at the end.
    const Case cases[] = {
        {"a download section",
         "Better saves.\n\n## Download\n- kv3-linux.zip\n- kv3-win.zip\n\n## Changes\n- one\n- two\n",
         {{text, "Better saves."}, {gap, ""}, {heading, "Changes"}, {item, dot + "one"}, {item, dot + "two"}}},
        {"deeper headings go with it, a same-level one shows",
         "# 2.0\n## Downloads\n### Linux\nx.AppImage\n#### More\n## Fixed\nA bug.",
         {{heading, "2.0"}, {heading, "Fixed"}, {text, "A bug."}}},
        {"before you install, any case",
         "## BEFORE YOU INSTALL these notes\nBack up.\n### Why\nBecause.\n# After\nok",
         {{heading, "After"}, {text, "ok"}}},
        {"a higher heading ends the section", "### Download\nx\n## Notes\ny", {{heading, "Notes"}, {text, "y"}}},
        {"only a download section", "## Download\n- a\n- b\n", {}},
        {"SHA256SUMS on a continuation line drops the paragraph",
         "Check the files\nagainst SHA256SUMS first.\n\nEnjoy.",
         {{text, "Enjoy."}}},
        {"a SHA256SUMS item goes, the heading stays",
         "## SHA256SUMS\n- SHA256SUMS.sig is signed\n- other",
         {{heading, "SHA256SUMS"}, {item, dot + "other"}}},
        {"a bold Reporting a bug anywhere", "Thanks!\n\nSee **Reporting A Bug** below.\n\nBye.",
         {{text, "Thanks!"}, {gap, ""}, {text, "Bye."}}},
        {"seven hash marks are a paragraph", "####### Not a heading", {{text, "Not a heading"}}},
        {"no gap at the end", "Text.\n\n## Download\n- x\n\n\n", {{text, "Text."}}},
        {"no gap after trailing blanks", "Text.\n\n\n", {{text, "Text."}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.body), c.lines) << c.what;
    }
}

TEST(BodyLines, ContinuationsGapsAndIndents)
{
    struct Case {
        const char* what;
        std::string body;
        std::vector<Shown> lines;
    };
    // Continuation lines join with one space, their leading blanks and CR removed; a run of blank
    // lines gives one gap before a heading and none after it, and a block that cleans to nothing
    // goes along with its gap.
    const Case cases[] = {
        {"a plain line continues an item", "- first\nstill first\n", {{item, dot + "first still first"}}},
        {"a blank line makes it a paragraph", "- first\n\nsecond",
         {{item, dot + "first"}, {gap, ""}, {text, "second"}}},
        {"paragraph lines are joined", "one\n   two\r\nthree", {{text, "one two three"}}},
        {"an indented item keeps its indent", "- top\n  - inner", {{item, dot + "top"}, {item, "    " + dot + "inner"}}},
        {"a heading gets a gap, not a second one", "Intro\n\n\n# Title\n\nBody",
         {{text, "Intro"}, {gap, ""}, {heading, "Title"}, {text, "Body"}}},
        {"headings follow each other without gaps", "# A\n## B\n", {{heading, "A"}, {heading, "B"}}},
        {"a block whose text cleans to nothing is dropped", "**\n\nword", {{text, "word"}}},
        {"CR LF bodies read like LF ones", "Intro\r\n\r\n## Changes\r\n- a\r\n",
         {{text, "Intro"}, {gap, ""}, {heading, "Changes"}, {item, dot + "a"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c.body), c.lines) << c.what;
    }
    EXPECT_TRUE(body_lines("").empty());
}

} // namespace

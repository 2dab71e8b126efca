/*
 * Builds archives whose entries reach outside the folder they are unpacked into, by running a
 * Python tool, and lists the entry names each kind should hold so tests can compare against them.
 * Each Hostile kind maps to a word, and that word is joined to its output path as "word:path". The
 * aim folder is passed once for all archives in a run, so a single start of the tool writes every
 * archive.
 */
#include "tests/support/hostile_archive.h"

#include "tests/support/build_paths.h"
#include "tests/support/run_program.h"

#include <gtest/gtest.h>

namespace kv3test {

namespace {

// The word that names each kind on the tool's command line. A value outside the listed enumerators
// falls through to an empty word.
const char* kind_word(Hostile kind)
{
    switch (kind) {
    case Hostile::dot_dot:
        return "dot-dot";
    case Hostile::absolute:
        return "absolute";
    case Hostile::backslash:
        return "backslash";
    case Hostile::link_then_file:
        return "link-then-file";
    case Hostile::hard_link:
        return "hard-link";
    case Hostile::drive:
        return "drive";
    case Hostile::dot_part:
        return "dot-part";
    case Hostile::empty_part:
        return "empty-part";
    case Hostile::link_then_same:
        return "link-then-same";
    case Hostile::fifo:
        return "fifo";
    case Hostile::every_dot_dot:
        return "every-dot-dot";
    case Hostile::every_absolute:
        return "every-absolute";
    }
    return "";
}

} // namespace

const std::vector<Hostile>& hostile_kinds()
{
    // Built once on the first call and shared by reference with every caller.
    static const std::vector<Hostile> kinds = {Hostile::dot_dot, Hostile::absolute, Hostile::backslash,
                                               Hostile::link_then_file, Hostile::hard_link};
    return kinds;
}

bool make_hostile_archive(Hostile kind, const std::filesystem::path& out, const std::string& aim)
{
    // A single archive is sent as a one-element list, so both entry points run the tool the same
    // way.
    return make_hostile_archives({{kind, out}}, aim);
}

bool make_hostile_archives(const std::vector<std::pair<Hostile, std::filesystem::path>>& archives,
                           const std::string& aim)
{
    // The arguments are python3, the tool's path, aim, then one "kind:path" pair per archive, such
    // as "dot-dot:/tmp/a.tar".
    std::vector<std::string> args = {"python3", kv3test::test_tools() + "/hostile_archive.py", aim};
    for (const auto& [kind, out] : archives) {
        args.push_back(std::string(kind_word(kind)) + ":" + out.string());
    }
    // EXPECT_EQ marks the current test failed on a nonzero exit but lets it go on. The returned
    // bool tells the caller whether the archives exist.
    const int code = run_program(args);
    EXPECT_EQ(code, 0) << "hostile archives aiming at " << aim;
    return code == 0;
}

std::vector<std::string> hostile_entry_names(Hostile kind, const std::string& aim)
{
    // The absolute and every_absolute names are built from aim, so they match only the aim that
    // was given to make_hostile_archives.
    switch (kind) {
    case Hostile::dot_dot:
        return {"ok.txt", "../escaped.txt", "sub/../../escaped-deep.txt"};
    case Hostile::absolute:
        return {"ok.txt", aim + "/escaped.txt"};
    case Hostile::backslash:
        return {"ok.txt", "..\\escaped.txt", "sub\\..\\..\\escaped-deep.txt"};
    case Hostile::link_then_file:
        return {"ok.txt", "link", "link/escaped.txt"};
    case Hostile::hard_link:
        return {"ok.txt", "stolen"};
    case Hostile::drive:
        return {"ok.txt", "C:escaped.txt"};
    case Hostile::dot_part:
        return {"ok.txt", "sub/./escaped.txt"};
    case Hostile::empty_part:
        return {"ok.txt", "sub//escaped.txt"};
    case Hostile::link_then_same:
        return {"ok.txt", "link", "link"};
    case Hostile::fifo:
        return {"ok.txt", "pipe"};
    case Hostile::every_dot_dot:
        return {"../ok.txt", "../sub/escaped.txt"};
    case Hostile::every_absolute:
        return {aim + "/ok.txt", aim + "/sub/escaped.txt"};
    }
    // Reached only for a value outside the listed enumerators.
    return {};
}

} // namespace kv3test

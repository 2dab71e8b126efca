/*
 * Checks original_version_label against a table of data version, program tag and expansion flag.
 * The label is "official" when both parts match a release. Otherwise it is "modified" with the
 * differing parts named in parentheses, data before program.
 */
#include "games/programs/version_label.h"

#include <gtest/gtest.h>

namespace {

TEST(OriginalVersionLabel, NamesThePartsThatAreNotAsReleased)
{
    struct Case {
        const char* data;
        const char* program;
        bool expansion;
        const char* label;
    };
    // For the main game the cases accept an empty data version and a tag of "v" and three
    // dot-separated numbers. For the expansion the tag needs the "qm-" prefix, and data "1.2"
    // counts as modified.
    const Case cases[] = {
        {"1.2", "v1.0.3", false, "official"},
        {"1.0 with 1.2 files", "v2.10.0", false, "official"},
        {"", "v1.0.3", false, "official"},
        {"1.1", "v1.0.3", false, "modified (data)"},
        {"1.0", "v1.0", false, "modified (program)"},
        {"1.2", "1.0.3", false, "modified (program)"},
        {"1.1", "1.0.3", false, "modified (data, program)"},
        {"1.2", "", false, "modified (program)"},
        {"1.2", "v.1.3", false, "modified (program)"},
        {"1.2", "v1.0.3.", false, "modified (program)"},
        {"1.2", "v1.0.3b", false, "modified (program)"},
        {"", "qm-v2.0.1", true, "official"},
        {"1.0", "qm-v2.0.1", true, "official"},
        {"1.2", "qm-v2.0.1", true, "modified (data)"},
        {"", "v2.0.1", true, "modified (program)"},
    };
    for (const Case& c : cases) {
        // The streamed inputs name the failing row, since one test runs every case.
        EXPECT_EQ(sdlfe::original_version_label(c.data, c.program, c.expansion), c.label)
            << c.data << " / " << c.program << (c.expansion ? " (expansion)" : "");
    }
}

} // namespace

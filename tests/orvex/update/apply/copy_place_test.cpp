#include "orvex/update/apply/copy_place.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(CopyPlace, ThePlaceAndTheProgramByKind)
{
    struct Case {
        int kind;
        std::string place;    // the source's
        std::string program;  // the source's
        std::string file;     // the running program's file
        std::string expected_place;
        std::string expected_program;
    };
    const std::string file = "/home/p/Games/kv9/bin/kv9";
    const std::string bundle_file = "/Applications/Kv9.app/Contents/MacOS/kv9";
    const std::vector<Case> cases = {
        // A folder: the program's folder, the program by name.
        {4, "", "", file, "/home/p/Games/kv9/bin", "kv9"},
        {4, "", "bin/kv9", file, "/home/p/Games/kv9/bin", "bin/kv9"},
        // A given place is taken as it is; the program relative to it.
        {4, "/home/p/Games/kv9", "", file, "/home/p/Games/kv9", "bin/kv9"},
        {4, "/home/p/Games/kv9/", "", file, "/home/p/Games/kv9/", "bin/kv9"},
        {4, "/elsewhere", "", file, "/elsewhere", "../home/p/Games/kv9/bin/kv9"},
        {4, "", "", "", "", ""},
        // An AppImage: the file itself, the source's program as it is.
        {5, "", "", "/home/p/Kv9.AppImage", "/home/p/Kv9.AppImage", ""},
        {5, "", "usr/bin/kv9", "/home/p/Kv9.AppImage", "/home/p/Kv9.AppImage", "usr/bin/kv9"},
        {5, "/home/p/Other.AppImage", "x", "/home/p/Kv9.AppImage", "/home/p/Other.AppImage", "x"},
        // An app bundle: the nearest ".app" above, the program always recomputed.
        {6, "", "ignored", bundle_file, "/Applications/Kv9.app", "Contents/MacOS/kv9"},
        {6, "", "", "/A.app/Contents/B.app/Contents/MacOS/kv9", "/A.app/Contents/B.app", "Contents/MacOS/kv9"},
        {6, "", "", "/Applications/Kv9.APP/Contents/MacOS/kv9", "", ""},
        {6, "", "", "/Applications/.app/kv9", "", ""},
        {6, "", "x", file, "", ""},
        {6, "/Applications/Kv9.app/Contents", "x", bundle_file, "/Applications/Kv9.app/Contents", "MacOS/kv9"},
        // Every other kind: the source's own.
        {0, "/a", "b", file, "/a", "b"},
        {1, "", "b", file, "", "b"},
        {2, "C:/Games/kv9", "kv9.exe", file, "C:/Games/kv9", "kv9.exe"},
        {3, "", "", file, "", ""},
        {9, "/a", "", file, "/a", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + ", place " + c.place + ", file " + c.file);
        orvex::sdl::UpdateSource source;
        source.place = c.place;
        source.program = c.program;
        std::string program = "before";
        EXPECT_EQ(orvex::sdl::copy_place(source, c.kind, c.file, &program).string(), c.expected_place);
        EXPECT_EQ(program, c.expected_program);
        EXPECT_EQ(orvex::sdl::copy_place(source, c.kind, c.file, nullptr).string(), c.expected_place);
    }
}

}  // namespace

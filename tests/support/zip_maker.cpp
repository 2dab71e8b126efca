/*
 * Builds zip archives for tests by passing names and contents to a Python zipfile script.
 */
#include "tests/support/zip_maker.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

namespace kv3test {

bool make_zip(const std::filesystem::path& out, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // After the output path come name and bytes pairs, read from index 2 in steps of 2;
    // surrogateescape gives back bytes that are not UTF-8 unchanged.
    std::vector<std::string> args = {
        "python3", "-c",
        "import sys, zipfile\n"
        "with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:\n"
        "    for i in range(2, len(sys.argv), 2):\n"
        "        z.writestr(sys.argv[i], sys.argv[i + 1].encode('utf-8', 'surrogateescape'))\n",
        out.string()};
    for (const auto& [name, bytes] : entries) {
        args.push_back(name);
        args.push_back(bytes);
    }
    const bool made = run_program(args) == 0;
    EXPECT_TRUE(made) << "could not make " << out;
    return made;
}

} // namespace kv3test

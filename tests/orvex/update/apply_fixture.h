// What the tests of a copy that updates itself share: a game's folder with
// its manifest, and copies of the stand-in game (tests/programs/
// kit_apply_run.cpp) that the kit takes for the running copy wherever they
// lie.
#ifndef TESTS_ORVEX_UPDATE_APPLY_FIXTURE_H
#define TESTS_ORVEX_UPDATE_APPLY_FIXTURE_H

#include "tests/support/build_paths.h"
#include "tests/support/folder_fixture.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace apply_test {

namespace fs = std::filesystem;

const fs::path stand_in_game = kv3test::binary_dir() + "/tests/kit_apply_run";

class ApplyFixture : public test_support::FolderTest {
protected:
    // Writes the files under `folder` and a manifest there that names
    // `listed` (with made-up checksums: only the names count).
    void game_folder(const std::string& folder, const std::map<std::string, std::string>& files,
                     const std::vector<std::string>& listed) const
    {
        for (const auto& [name, text] : files) {
            write(folder + "/" + name, text);
        }
        write(folder + "/rewrought-files.sha256", manifest_naming(listed));
    }

    static std::string manifest_naming(const std::vector<std::string>& listed)
    {
        std::string manifest;
        for (const std::string& name : listed) {
            manifest += std::string(64, '0') + "  " + name + "\n";
        }
        return manifest;
    }

    // A copy of the stand-in game at `relative`, ready to run.
    fs::path copy_stand_in(const std::string& relative) const
    {
        const fs::path program = root_ / relative;
        fs::create_directories(program.parent_path());
        fs::copy_file(stand_in_game, program, fs::copy_options::overwrite_existing);
        fs::permissions(program, fs::perms(0755));
        return program;
    }

    // Runs a copy of the stand-in game with `words`; what it printed.
    std::string run_copy(const fs::path& program, const std::vector<std::string>& words) const
    {
        std::vector<std::string> argv = {program.string()};
        argv.insert(argv.end(), words.begin(), words.end());
        std::string output;
        const int code = test_support::run_program(argv, root_.string(), &output);
        EXPECT_EQ(code, 0) << output;
        return output;
    }
};

}  // namespace apply_test

#endif

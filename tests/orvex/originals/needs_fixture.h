// A home folder and a data home inside the test's folder, so that the
// family folder and the family record folder of the needs installer lie
// there too, and fillers for the installer.
#ifndef TESTS_ORVEX_ORIGINALS_NEEDS_FIXTURE_H
#define TESTS_ORVEX_ORIGINALS_NEEDS_FIXTURE_H

#include "orvex/originals/needs.h"
#include "orvex/data/portable.h"
#include "tests/support/folder_fixture.h"
#include "tests/support/env_var.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

namespace test_support {

class NeedsTest : public FolderTest {
protected:
    void SetUp() override
    {
        FolderTest::SetUp();
        orvex::set_portable_state({});
        home_.emplace("HOME", path("home"));
        data_home_.emplace("XDG_DATA_HOME", path("data"));
        std::filesystem::create_directories(path("home"));
        std::filesystem::create_directories(path("data"));
    }

    void TearDown() override
    {
        data_home_.reset();
        home_.reset();
        FolderTest::TearDown();
    }

    // The family root record, "hexfall-root.txt" in the data home's Hexfall.
    void record_root(const std::string& root, const std::string& scope) const
    {
        write("data/Hexfall/hexfall-root.txt", "root=" + root + "\nscope=" + scope + "\n");
    }

    std::string family() const { return path("home/Hexfall"); }
    std::string record_folder() const { return path("data/Hexfall"); }

    // Writes these files into the folder it is given.
    static orvex::NeedsFill fill_with(const std::map<std::string, std::string>& files)
    {
        return [files](const std::string& folder, std::string&) {
            for (const auto& [name, text] : files) {
                const std::filesystem::path file = std::filesystem::path(folder) / name;
                std::filesystem::create_directories(file.parent_path());
                std::ofstream out(file, std::ios::binary);
                out << text;
                if (!out.flush()) {
                    return false;
                }
            }
            return true;
        };
    }

    std::optional<kv3test::EnvVar> home_;
    std::optional<kv3test::EnvVar> data_home_;
};

} // namespace test_support

#endif

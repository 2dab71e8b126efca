#include "kit_faces.h"

#include "tests/support/build_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace kittest {

namespace {

struct MadeFaces {
    kv3test::TempFolder folder;
    bool made = false;

    MadeFaces()
    {
        // Debian's interpreter carries fontTools even where another python3
        // comes first on the path.
        const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
        const std::string tool = kv3test::test_tools() + "/kit_test_faces.py";
        made = kv3test::run_program({python, tool, folder.path().string()}) == 0;
    }
};

} // namespace

const std::filesystem::path& made_faces()
{
    static MadeFaces faces;
    EXPECT_TRUE(faces.made) << "kit_test_faces.py failed";
    return faces.folder.path();
}

const std::vector<FaceReading>& face_readings()
{
    static const std::vector<FaceReading> readings = [] {
        std::vector<FaceReading> all;
        std::ifstream in(made_faces() / "expect.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            FaceReading reading;
            int loads = 0;
            words >> reading.file >> loads;
            reading.loads = loads == 1;
            if (reading.loads) {
                words >> reading.units_per_em >> reading.ascent >> reading.descent >> reading.line_gap;
                reading.advances.resize(6);
                reading.kerning.resize(3);
                for (int& advance : reading.advances) {
                    words >> advance;
                }
                for (int& kerning : reading.kerning) {
                    words >> kerning;
                }
            }
            all.push_back(reading);
        }
        return all;
    }();
    EXPECT_FALSE(readings.empty());
    return readings;
}

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace kittest

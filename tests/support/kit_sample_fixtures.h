// The sample game's original files as a player may have them, made at test
// time in the test's own folder: an installed copy (a folder), its disc as
// an ISO image that xorriso makes, a zip download of an installed copy
// (tests/support/zip_maker.h) and a 7z download holding the disc image.
#ifndef TESTS_SUPPORT_KIT_SAMPLE_FIXTURES_H
#define TESTS_SUPPORT_KIT_SAMPLE_FIXTURES_H

#include "tests/support/folder_fixture.h"
#include "tests/support/kit_sample_game.h"
#include "tests/support/zip_maker.h"

#include <filesystem>
#include <string>

namespace test_support {

class KitSampleTest : public FolderTest {
protected:
    // An installed copy of game `key` in the folder `name` (made with its
    // parents): the key file and the program. Its path.
    std::string installed_copy(const std::string& name, const std::string& version,
                               const std::string& key = kv3test::kSampleKey)
    {
        write(name + "/" + kv3test::kSampleKeyFile, kv3test::sample_file_text(version, key));
        write(name + "/" + kv3test::kSampleProgram, kv3test::kSampleProgramText);
        return path(name);
    }

    // The disc of game `key` as the ISO image `name`, labelled SAMPLE: the id
    // file and a readme. Its path.
    std::string disc_image(const std::string& name, const std::string& version,
                           const std::string& key = kv3test::kSampleKey)
    {
        const std::string files = name + ".files";
        write(files + "/" + kv3test::kSampleIdFile, kv3test::sample_file_text(version, key));
        write(files + "/readme.txt", "Insert the disc and start sample.exe.\n");
        run_tool({"xorriso", "-as", "mkisofs", "-quiet", "-V", "SAMPLE", "-o", path(name), "."}, path(files));
        return path(name);
    }

    // A zip download `name` of an installed copy of game `key`, in a folder
    // of the game's folder name. Its path.
    std::string zip_download(const std::string& name, const std::string& version,
                             const std::string& key = kv3test::kSampleKey)
    {
        const std::string folder = std::string(kv3test::kSampleFolderName) + "/";
        kv3test::make_zip(path(name), {{folder, ""},
                                       {folder + kv3test::kSampleKeyFile, kv3test::sample_file_text(version, key)},
                                       {folder + kv3test::kSampleProgram, kv3test::kSampleProgramText}});
        return path(name);
    }

    // A 7z download `name` holding the disc of game `key` as "sample.iso".
    // Its path.
    std::string seven_zip_download(const std::string& name, const std::string& version,
                                   const std::string& key = kv3test::kSampleKey)
    {
        const std::string packed = name + ".files";
        std::filesystem::create_directories(path(packed));
        disc_image(packed + "/sample.iso", version, key);
        std::filesystem::remove_all(path(packed + "/sample.iso.files"));
        run_tool({"7z", "a", "-bd", "-bso0", "-bsp0", path(name), "sample.iso"}, path(packed));
        return path(name);
    }
};

} // namespace test_support

#endif

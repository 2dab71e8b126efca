// The sample game's setup window run whole as a child under the offscreen
// driver: a picked disc image, a copy found at start, downloads named by a
// signed catalog as files and over HTTP, a catalog offering nothing, the
// needed games' files, a cancelled picker, a stop by SIGTERM in a stalled
// download, a video driver that does not start and the least window size.
// What each run printed, its result line and its files are checked.
#include "tests/orvex/setup/setup_run_fixture.h"

#include "orvex/update/notes/first_setup_note.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using setup_run_test::RunResult;

// What a run starts with, beside the game's folders.
enum class World {
    // Nothing of the game anywhere.
    nothing,
    // An installed copy in the home folder's "sample-quest".
    copy_at_home,
    // A disc image "disc.iso", and the files in use in "in-use".
    disc_image,
    // A signed catalog as a file offering a zip as a file.
    file_catalog,
    // A signed catalog served over HTTP offering a zip as a file.
    http_catalog,
    // A signed catalog as a file with the game's entry offering nothing.
    empty_catalog,
    // A signed catalog as a file offering zips of the two needed games.
    needs_catalog,
};

struct RunCase {
    const char* name;
    World world;
    std::vector<std::string> args;            // "{catalog}", "{iso}", "{in-use}" are filled
    std::map<std::string, std::string> env;   // the same
    int outcome;
    // The log lines' starts in this order; "{...}" filled as above and
    // "{home}", "{files}".
    std::vector<std::string> log;
    const char* installed;  // the game's file the files folder holds ("" none)
    bool note;            // the first-setup note was written
    int need_folders;     // needed games' folders in the result, each holding its key file
    std::string error;    // the start of the result's error
};

void PrintTo(const RunCase& c, std::ostream* out)
{
    *out << c.name;
}

class SetupRuns : public setup_run_test::SetupRunTest, public ::testing::WithParamInterface<RunCase> {
protected:
    // Makes the world; the texts the case's "{...}" stand for.
    std::map<std::string, std::string> make(World world)
    {
        std::map<std::string, std::string> words = {{"{home}", home()}, {"{files}", files()},
                                                    {"{in-use}", path("in-use")}};
        switch (world) {
        case World::nothing:
            break;
        case World::copy_at_home:
            installed_copy("run/home/sample-quest", "1.2");
            break;
        case World::disc_image:
            words["{iso}"] = disc_image("disc.iso", "1.2");
            break;
        case World::file_catalog: {
            const std::string zip = zip_download("offered/sample.zip", "1.2");
            words["{catalog}"] = "file://" + signed_catalog("catalog", {entry_json("sample", {source_json(zip, "file://" + zip)})});
            break;
        }
        case World::http_catalog: {
            // The catalog reader takes only https:// sources, or file:///
            // ones where they are allowed.
            const std::string zip = zip_download("offered/sample.zip", "1.2");
            signed_catalog("www", {entry_json("sample", {source_json(zip, "file://" + zip)})});
            words["{catalog}"] = server().url("/catalog.json");
            break;
        }
        case World::empty_catalog:
            words["{catalog}"] = "file://" + signed_catalog("catalog", {entry_json("sample", {})});
            break;
        case World::needs_catalog: {
            need_zip("offered/music.zip", kv3test::kSampleMusicKey);
            need_zip("offered/maps.zip", kv3test::kSampleMapsKey);
            const std::string music = path("offered/music.zip");
            const std::string maps = path("offered/maps.zip");
            words["{catalog}"] =
                "file://" + signed_catalog("catalog", {entry_json(kv3test::kSampleMusicKey, {source_json(music, "file://" + music)}),
                                                       entry_json(kv3test::kSampleMapsKey, {source_json(maps, "file://" + maps)})});
            break;
        }
        }
        return words;
    }

    static std::string fill(std::string text, const std::map<std::string, std::string>& words)
    {
        for (const auto& [mark, word] : words) {
            for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
                text.replace(at, mark.size(), word);
            }
        }
        return text;
    }
};

TEST_P(SetupRuns, EndAsThePlayerWouldSeeIt)
{
    const RunCase& c = GetParam();
    const std::map<std::string, std::string> words = make(c.world);
    std::vector<std::string> args;
    for (const std::string& arg : c.args) {
        args.push_back(fill(arg, words));
    }
    if (words.count("{catalog}") != 0) {
        const std::vector<std::string> catalog = catalog_args(words.at("{catalog}"));
        args.insert(args.end(), catalog.begin(), catalog.end());
    }
    std::map<std::string, std::string> env;
    for (const auto& [name, value] : c.env) {
        env[name] = fill(value, words);
    }
    const kv3test::KitGameOutcome run = run_setup(args, env);
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const RunResult result = result_of(run.out);
    ASSERT_TRUE(result.printed) << run.out;
    EXPECT_EQ(result.outcome, c.outcome) << run.out;
    EXPECT_TRUE(result.error.starts_with(c.error)) << result.error;
    EXPECT_EQ(result.error.empty(), c.error.empty()) << result.error;

    std::vector<std::string> wanted;
    for (const std::string& line : c.log) {
        wanted.push_back(fill(line, words));
    }
    EXPECT_EQ(missing_in_order(log_lines(run.out), wanted), "") << run.out;

    const std::string installed = c.installed;
    const std::string key_file = files() + "/" + (installed.empty() ? kv3test::kSampleKeyFile : installed);
    EXPECT_EQ(fs::exists(key_file), !installed.empty()) << run.out;
    if (!installed.empty()) {
        EXPECT_EQ(read(key_file), kv3test::sample_file_text("1.2"));
        EXPECT_EQ(result.folder, files());
    }
    EXPECT_EQ(fs::exists(user() + "/" + orvex::kFirstSetupNoteName), c.note);
    ASSERT_EQ(result.need_folders.size(), static_cast<std::size_t>(c.need_folders)) << run.out;
    const char* need_keys[] = {kv3test::kSampleMusicKey, kv3test::kSampleMapsKey};
    for (std::size_t i = 0; i < result.need_folders.size() && i < 2; ++i) {
        EXPECT_TRUE(fs::is_regular_file(result.need_folders[i] + "/" + kv3test::sample_need_key_file(need_keys[i])))
            << result.need_folders[i];
    }
    // Nothing of the run's downloads stays behind.
    EXPECT_FALSE(fs::exists(originals_folder()));
    EXPECT_FALSE(fs::exists(needs_folder()));
}

INSTANTIATE_TEST_SUITE_P(
    SampleGame, SetupRuns,
    ::testing::Values(
        RunCase{"a disc image picked and installed by ORVEX_SETUP_GO",
                World::disc_image,
                {},
                {{"ORVEX_SETUP_FIND", ""}, {"ORVEX_SETUP_PICKER", "path:{iso}"}, {"ORVEX_SETUP_GO", ""},
                 {"ORVEX_SETUP_FRAMES", "200"}},
                0,
                {"video offscreen", "window full", "screen files", "the file picker asked for",
                 "the picker answered (a pick)", "work: LOOKING AT YOUR GAME", "screen confirm",
                 "work: INSTALLING SAMPLE QUEST"},
                kv3test::kSampleIdFile,
                true,
                0,
                ""},
        RunCase{"the same with files in use writes no first-setup note",
                World::disc_image,
                {"--in-use", "{in-use}"},
                {{"ORVEX_SETUP_FIND", "1"}, {"ORVEX_SETUP_PICKER", "path:{iso}"}, {"ORVEX_SETUP_GO", "1"},
                 {"ORVEX_SETUP_FRAMES", "200"}},
                0,
                {"the file picker asked for", "work: LOOKING AT YOUR GAME", "work: INSTALLING SAMPLE QUEST"},
                kv3test::kSampleIdFile,
                false,
                0,
                ""},
        RunCase{"a copy found at start is installed at once in the small window",
                World::copy_at_home,
                {},
                {{"ORVEX_SETUP_FRAMES", "200"}},
                0,
                {"start: a copy found at {home}/sample-quest", "window small", "work: LOOKING AT YOUR GAME",
                 "work: INSTALLING SAMPLE QUEST", "The game files are in place."},
                kv3test::kSampleKeyFile,
                true,
                0,
                ""},
        RunCase{"a zip offered as a file by a signed catalog is downloaded, looked at and installed",
                World::file_catalog,
                {},
                {{"ORVEX_SETUP_ALLOW_FILE", ""}, {"ORVEX_SETUP_FRAMES", "200"}},
                0,
                {"start: no copy found on this computer", "original: asking {catalog} for sample", "window small",
                 "screen asking", "original: 1 sources offered", "work: GETTING THE ORIGINAL GAME FILES",
                 "work: LOOKING AT YOUR GAME", "work: INSTALLING SAMPLE QUEST", "original: sample.zip deleted"},
                kv3test::kSampleKeyFile,
                true,
                0,
                ""},
        RunCase{"a signed catalog served over HTTP offers a zip that is downloaded, looked at and installed",
                World::http_catalog,
                {},
                {{"HEXFALL_KIT_TEST", "0"}, {"ORVEX_LOCAL_HTTP", "1"}, {"ORVEX_SETUP_ALLOW_FILE", ""},
                 {"ORVEX_SETUP_FRAMES", "200"}},
                0,
                {"original: asking {catalog} for sample", "window small", "screen asking",
                 "original: 1 sources offered", "work: GETTING THE ORIGINAL GAME FILES",
                 "work: LOOKING AT YOUR GAME", "work: INSTALLING SAMPLE QUEST", "original: sample.zip deleted"},
                kv3test::kSampleKeyFile,
                true,
                0,
                ""},
        RunCase{"a catalog offering nothing turns the window full with the files screen",
                World::empty_catalog,
                {},
                {{"ORVEX_SETUP_ALLOW_FILE", ""}, {"ORVEX_SETUP_FRAMES", "5"}},
                1,
                {"window small", "screen asking", "original: none offered", "window full", "screen files",
                 "frames 5: ended"},
                "",
                false,
                0,
                ""},
        RunCase{"the needed games' files are downloaded at ORVEX_SETUP_NEEDS' word",
                World::needs_catalog,
                {"--needs", "--in-use", "{in-use}"},
                {{"ORVEX_SETUP_ALLOW_FILE", ""}, {"ORVEX_SETUP_NEEDS", "download,play"},
                 {"ORVEX_SETUP_FRAMES", "200"}},
                0,
                {"needs: asking {catalog}", "window small", "needs: Sample Music: 1 sources offered",
                 "needs: Sample Maps: 1 sources offered", "needs: step download"},
                "",
                false,
                2,
                ""},
        RunCase{"a cancelled picker leaves the files screen as it was",
                World::nothing,
                {},
                {{"ORVEX_SETUP_FIND", ""}, {"ORVEX_SETUP_PICKER", "cancel"}, {"ORVEX_SETUP_FRAMES", "5"}},
                1,
                {"the file picker asked for", "the picker answered (cancelled)", "frames 5: ended"},
                "",
                false,
                0,
                ""},
        RunCase{"a video driver that does not exist ends before any window",
                World::copy_at_home,
                {},
                {{"SDL_VIDEO_DRIVER", "no-such-driver"}},
                2,
                {},
                "",
                false,
                0,
                "SDL could not start: "}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return setup_run_test::case_name(info.param.name); });

class SetupRunStop : public setup_run_test::SetupRunTest {};

TEST_F(SetupRunStop, SigtermInAStalledDownloadCancelsItAndLeavesNothingBehind)
{
    // The offered file is a pipe that gives a first piece and then nothing
    // more while the test holds it open: a download that stalls.
    const std::string zip = zip_download("offered/sample.zip", "1.2");
    const std::string pipe = path("offered/stalled.zip");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int held = ::open(pipe.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const std::string first(100, 'P');
    ASSERT_EQ(::write(held, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    const std::string catalog = signed_catalog("catalog", {entry_json("sample", {source_json(zip, "file://" + pipe)})});
    std::vector<std::string> args = setup_args(catalog_args("file://" + catalog));
    bool signalled = false;
    const kv3test::KitGameOutcome run = kv3test::run_kit_game_watched(
        path("run"), args, {{"ORVEX_SETUP_ALLOW_FILE", ""}}, 60, [&](int pid, const std::string& out) {
            // The download began; what the pipe held is taken.
            int waiting = 0;
            if (!signalled && out.find("work: GETTING THE ORIGINAL GAME FILES") != std::string::npos &&
                ::ioctl(held, FIONREAD, &waiting) == 0 && waiting == 0) {
                signalled = true;
                ::kill(pid, SIGTERM);
            }
        });
    ::close(held);
    ASSERT_TRUE(signalled) << run.out;
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const RunResult result = result_of(run.out);
    EXPECT_EQ(result.outcome, 1) << run.out;
    EXPECT_TRUE(result.folder.empty());
    // The download was stopped, not finished and looked at.
    EXPECT_EQ(run.out.find("work: LOOKING AT YOUR GAME"), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(files() + "/" + kv3test::kSampleKeyFile));
    EXPECT_FALSE(fs::exists(originals_folder())) << run.out;
    EXPECT_FALSE(fs::exists(user() + "/" + orvex::kFirstSetupNoteName));
}

TEST_F(SetupRunStop, AWindowAskedAtZeroByZeroOpensAtTheLeastSize)
{
    const std::string shot = path("shot.bmp");
    const kv3test::KitGameOutcome run = run_setup({"--size", "0x0"}, {{"ORVEX_SETUP_SHOT", shot}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    EXPECT_EQ(missing_in_order(log_lines(run.out), {"window full", "shot " + shot}), "") << run.out;
    SDL_Surface* picture = SDL_LoadBMP(shot.c_str());
    ASSERT_NE(picture, nullptr) << SDL_GetError();
    EXPECT_EQ(picture->w, 640);
    EXPECT_EQ(picture->h, 360);
    SDL_DestroySurface(picture);
}

} // namespace

// The sample game's setup window (tests/programs/kit_game --setup) showing
// its sample screens, run as a child under the offscreen driver: what each
// sample logs, which window it leaves and what the run gives back; CANCEL
// ending a sample job; the frame limit; and the pictures of every sample
// and of the confirm screen at two sizes, region by region, the same from
// run to run, and close to a real X server's.
#include "orvex/sdl/theme/theme.h"
#include "tests/orvex/setup/setup_run_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/kit_game_run.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A catalog the sample game names but never asks in a preview: with it the
// needs rows offer their downloads.
const std::vector<std::string> kCatalog = {"--catalog", "https://example.org/sample-quest/catalog.json", "--key",
                                           std::string(64, 'a')};
// Where the needs samples say the game's own files are.
const char* const kSampleFolder = "C:/Games/Hexfall/Sample/install";

struct Colour {
    int r = 0;
    int g = 0;
    int b = 0;
};

std::ostream& operator<<(std::ostream& out, Colour c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

Colour colour(SDL_Color c)
{
    return {c.r, c.g, c.b};
}

// A saved shot as RGBA bytes.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    Colour at(int x, int y) const
    {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

bool load_picture(const fs::path& file, Picture* picture)
{
    SDL_Surface* loaded = SDL_LoadBMP(file.c_str());
    if (loaded == nullptr) {
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurface(loaded, SDL_PIXELFORMAT_RGBA32);
    SDL_DestroySurface(loaded);
    if (rgba == nullptr) {
        return false;
    }
    picture->width = rgba->w;
    picture->height = rgba->h;
    picture->pixels.resize(static_cast<std::size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const unsigned char*>(rgba->pixels) + static_cast<std::size_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<std::size_t>(rgba->w) * 4,
                  picture->pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    SDL_DestroySurface(rgba);
    return true;
}

// The setup window's runs in the test's own folder (the runs' fixture), as
// the player would watch them too: without --headless, behind a `prefix`.
class KitGameSetup : public setup_run_test::SetupRunTest {
protected:
    kv3test::KitGameOutcome run_watched(const std::vector<std::string>& more,
                                        const std::map<std::string, std::string>& env,
                                        const std::vector<std::string>& prefix)
    {
        std::vector<std::string> args = setup_args(more);
        std::erase(args, std::string("--headless"));
        return kv3test::run_kit_game(path("run"), args, env, 60, prefix);
    }

    // The confirm screen's run: a look at an installed copy with a version.
    std::vector<std::string> confirm_args()
    {
        return {"--look-first", installed_copy("Games/Sample Quest", "1.2")};
    }

    // The run ended as a sample's does: nothing set up, the needs samples'
    // folder (`folder`) as the needs screen shows it.
    static void expect_not_set_up(const kv3test::KitGameOutcome& run, const std::string& folder)
    {
        const setup_run_test::RunResult result = result_of(run.out);
        ASSERT_TRUE(result.printed) << run.out;
        EXPECT_EQ(result.outcome, 1);
        EXPECT_EQ(result.folder, folder);
        EXPECT_EQ(result.error, "");
        EXPECT_TRUE(result.need_folders.empty());
        EXPECT_FALSE(result.launcher_started);
    }
};

// --- what each sample shows

struct PreviewCase {
    const char* label;
    const char* name;
    bool needs;
    bool small;
    // Lines from "preview <name>" on, in this order.
    std::vector<std::string> lines;
    // The result's folder.
    std::string folder;
};

void PrintTo(const PreviewCase& c, std::ostream* out)
{
    *out << c.label;
}

std::vector<std::string> download_lines(const std::string& name)
{
    return {"preview " + name, "window small", "work: GETTING THE ORIGINAL GAME FILES",
            "screen work: USE MY OWN COPY INSTEAD, CANCEL"};
}

const PreviewCase kPreviews[] = {
    {"files",
     "files",
     true,
     false,
     {"preview files",
      "screen files: USE THIS, PICK A FILE, PICK A FOLDER, SEARCH AGAIN, DOWNLOAD, QUIT",
      "header SAMPLE QUEST",
      "status No game files are set up yet. Use the copy found here, pick your own, or download them."},
     ""},
    {"needs",
     "needs",
     true,
     false,
     {"preview needs", "screen needs: RETRY, SEARCH AGAIN, PICK A FOLDER, PICK A FILE, PLAY, QUIT",
      "header SAMPLE QUEST", "status Still missing: Sample Maps. PLAY waits until it is found.",
      "row Sample Music: found at C:/Games/Hexfall/Sample Music/install",
      "row Sample Maps: missing, the download failed: the file arrived damaged"},
     kSampleFolder},
    {"needs_ask",
     "needs-ask",
     true,
     true,
     {"preview needs-ask", "window small", "screen needs-ask: NOT NOW, DOWNLOAD",
      "header SAMPLE QUEST", "status (none)",
      "question Sample also needs Sample Music's and Sample Maps's game files. Download them?"},
     kSampleFolder},
    // Six letters beginning with "needs": a needs name.
    {"needsx",
     "needsx",
     true,
     true,
     {"preview needsx", "window small", "work: GETTING SAMPLE MUSIC'S GAME FILES",
      "screen work: PICK THEM MYSELF, CANCEL"},
     kSampleFolder},
    {"need", "need", true, true, download_lines("need"), ""},
    {"needs_without_needs", "needs", false, true, download_lines("needs"), ""},
    {"asking",
     "asking",
     true,
     true,
     {"preview asking", "window small", "screen asking: USE MY OWN COPY INSTEAD, CANCEL"},
     ""},
    {"copy",
     "copy",
     true,
     true,
     {"preview copy", "window small", "work: INSTALLING SAMPLE QUEST",
      "screen work: USE MY OWN COPY INSTEAD, CANCEL"},
     ""},
    {"install", "install", true, true, download_lines("install"), ""},
};

class KitGamePreview : public KitGameSetup, public ::testing::WithParamInterface<PreviewCase> {};

// Three idle frames, the third one pictured: every frame of a sample counts
// as idle, a running sample job included.
TEST_P(KitGamePreview, LogsItsScreenAndEndsAfterItsFrames)
{
    const PreviewCase& c = GetParam();
    const fs::path shot = path("shot.bmp");
    std::vector<std::string> args = {"--size", "1920x1080"};
    args.insert(args.end(), kCatalog.begin(), kCatalog.end());
    if (c.needs) {
        args.push_back("--needs");
    }
    const kv3test::KitGameOutcome run = run_setup(
        args, {{"ORVEX_SETUP_PREVIEW", c.name}, {"ORVEX_SETUP_FRAMES", "3"}, {"ORVEX_SETUP_SHOT", shot.string()}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> lines = log_lines(run.out);
    EXPECT_EQ(missing_in_order(lines, {"video offscreen", "window full"}), "") << run.out;
    EXPECT_EQ(missing_in_order(lines, c.lines), "") << run.out;
    EXPECT_EQ(missing_in_order(lines, {"shot " + shot.string(), "frames 3: ended"}), "") << run.out;
    expect_not_set_up(run, c.folder);
    // No search, no catalog asked, nothing installed or removed.
    for (const std::string& line : lines) {
        EXPECT_FALSE(line.starts_with("start: ") || line.starts_with("original: ") ||
                     line.find("Stopped") != std::string::npos)
            << line;
    }
    // The full window is the size asked for, the small one its own.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "window small"), c.small ? 1 : 0) << run.out;

    Picture picture;
    ASSERT_TRUE(load_picture(shot, &picture)) << SDL_GetError();
    EXPECT_EQ(picture.width, c.small ? 600 : 1920);
    EXPECT_EQ(picture.height, c.small ? 270 : 1080);
}

INSTANTIATE_TEST_SUITE_P(Samples, KitGamePreview, ::testing::ValuesIn(kPreviews),
                         [](const ::testing::TestParamInfo<PreviewCase>& info) { return info.param.label; });

// --- CANCEL on a sample job

struct CancelCase {
    const char* label;
    const char* name;
    // How CANCEL is pressed: ORVEX_SETUP_NAV_INSTALL right after the sample
    // job starts, or ORVEX_SETUP_NAV before the loop ("back" is Escape).
    const char* variable;
    const char* steps;
    // The lines of the stopped job taken, and the result's folder.
    std::vector<std::string> stopped;
    std::string folder;
};

void PrintTo(const CancelCase& c, std::ostream* out)
{
    *out << c.label;
}

const CancelCase kCancels[] = {
    {"download_by_the_cancel_button",
     "install",
     "ORVEX_SETUP_NAV_INSTALL",
     "next,next,press",
     {"focus CANCEL", "original: not downloaded: Stopped. Nothing was changed.", "window full",
      "screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, DOWNLOAD, QUIT", "header SAMPLE QUEST",
      "status Stopped. Nothing was changed."},
     ""},
    {"download_by_escape",
     "install",
     "ORVEX_SETUP_NAV",
     "back",
     {"original: not downloaded: Stopped. Nothing was changed.", "window full",
      "screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, DOWNLOAD, QUIT", "header SAMPLE QUEST",
      "status Stopped. Nothing was changed."},
     ""},
    {"copy_by_escape",
     "copy",
     "ORVEX_SETUP_NAV_INSTALL",
     "back",
     {"Stopped. Nothing was changed.", "window full",
      "screen files: PICK A FILE, PICK A FOLDER, SEARCH AGAIN, QUIT", "header SAMPLE QUEST",
      "status Stopped. Nothing was changed."},
     ""},
    {"need_by_escape",
     "needs-get",
     "ORVEX_SETUP_NAV",
     "back",
     {"needs: Sample Music not installed: Stopped. Nothing was changed.", "window full", "screen needs: ",
      "status Stopped. Nothing was changed."},
     kSampleFolder},
};

class KitGameCancel : public KitGameSetup, public ::testing::WithParamInterface<CancelCase> {};

// The stopped job is taken on the next frames, long before the frame limit
// would cancel it; how fast the job itself stops is the Screen's test.
TEST_P(KitGameCancel, StopsTheSampleJob)
{
    const CancelCase& c = GetParam();
    std::vector<std::string> args = {"--needs"};
    args.insert(args.end(), kCatalog.begin(), kCatalog.end());
    const kv3test::KitGameOutcome run =
        run_setup(args, {{"ORVEX_SETUP_PREVIEW", c.name}, {c.variable, c.steps}, {"ORVEX_SETUP_FRAMES", "200"}});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const std::vector<std::string> lines = log_lines(run.out);
    std::vector<std::string> wanted = c.stopped;
    wanted.push_back("frames 200: ended");
    EXPECT_EQ(missing_in_order(lines, wanted), "") << run.out;
    expect_not_set_up(run, c.folder);
}

INSTANTIATE_TEST_SUITE_P(Presses, KitGameCancel, ::testing::ValuesIn(kCancels),
                         [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.label; });

// --- the pictures

struct Region {
    const char* what;
    // In the window's logical pixels.
    int x;
    int y;
    Colour want;
};

struct ShotCase {
    const char* label;
    // The sample's name; empty for the confirm screen of a look.
    const char* name;
    bool small;
    std::vector<Region> regions;
};

const orvex::sdl::Theme kKit;

std::vector<Region> full_window(std::vector<Region> own)
{
    own.insert(own.begin(), {{"the header", 600, 10, colour(kKit.header)},
                             {"the side bar", 90, 300, colour(kKit.header)},
                             {"the side bar's selected row", 160, 92, colour(kKit.selected)},
                             {"the selected row's stripe", 1, 110, colour(kKit.accent)},
                             {"the window's ground", 950, 530, colour(kKit.background)}});
    return own;
}

// The small window's header and its progress bar filled to `fraction`.
std::vector<Region> small_work(double fraction)
{
    const int filled = 25 + static_cast<int>(494 * fraction);
    std::vector<Region> regions = {{"the header", 500, 10, colour(kKit.header)},
                                   {"the ground under the header", 590, 70, colour(kKit.background)},
                                   {"the bar's empty end", 500, 139, colour(kKit.background)},
                                   {"CANCEL", 462, 216, colour(kKit.button)}};
    if (fraction > 0) {
        regions.push_back({"the bar's filled part", filled - 8, 139, colour(kKit.accent)});
        regions.push_back({"the bar beyond the fraction", filled + 8, 139, colour(kKit.background)});
    } else {
        regions.push_back({"the bar's start", 30, 139, colour(kKit.background)});
    }
    return regions;
}

const ShotCase kShots[] = {
    {"files",
     "files",
     false,
     full_window({{"FOUND ON THIS COMPUTER", 600, 172, colour(kKit.panel)},
                  {"USE THIS", 786, 200, colour(kKit.accent)},
                  {"USE MY OWN COPY", 900, 280, colour(kKit.panel)},
                  {"PICK A FILE", 226, 336, colour(kKit.button)},
                  {"DOWNLOAD THEM", 600, 396, colour(kKit.panel)},
                  {"DOWNLOAD", 766, 418, colour(kKit.button)},
                  {"QUIT", 832, 24, colour(kKit.button)}})},
    {"needs",
     "needs",
     false,
     full_window({{"the game's own panel", 900, 130, colour(kKit.panel)},
                  {"the first need, found", 900, 200, colour(kKit.panel)},
                  {"the second need, missing", 900, 270, colour(kKit.panel)},
                  {"RETRY", 226, 326, colour(kKit.button)},
                  {"PLAY, off", 802, 480, colour(kKit.button_off)}})},
    {"needs_ask",
     "needs-ask",
     true,
     {{"the header", 500, 10, colour(kKit.header)},
      {"the ground under the header", 590, 70, colour(kKit.background)},
      {"NOT NOW", 310, 216, colour(kKit.button)},
      {"DOWNLOAD", 442, 216, colour(kKit.accent)}}},
    {"needs_download", "needs-download", true, small_work(0.25)},
    {"asking", "asking", true, small_work(0)},
    {"copy", "copy", true, small_work(0.42)},
    {"install", "install", true, small_work(0.42)},
    {"confirm",
     "",
     false,
     full_window({{"the chosen copy's plate", 210, 140, colour(kKit.button)},
                  {"INSTALL", 210, 334, colour(kKit.accent)},
                  {"CHANGE FOLDER", 372, 334, colour(kKit.button)},
                  {"the ground below the buttons", 600, 450, colour(kKit.background)}})},
};

struct SizedShot {
    ShotCase shot;
    const char* size;
    int width;
    int height;
};

void PrintTo(const SizedShot& c, std::ostream* out)
{
    *out << c.shot.label << " at " << c.size;
}

std::vector<SizedShot> sized_shots()
{
    std::vector<SizedShot> all;
    struct Size {
        const char* text;
        int width;
        int height;
    };
    for (const Size size : {Size{"854x480", 854, 480}, Size{"1920x1080", 1920, 1080}}) {
        for (const ShotCase& shot : kShots) {
            all.push_back({shot, size.text, size.width, size.height});
        }
    }
    return all;
}

class KitGameShot : public KitGameSetup, public ::testing::WithParamInterface<SizedShot> {
protected:
    // One picture of the case: the first frame of a sample, the third idle
    // frame of the confirm screen.
    kv3test::KitGameOutcome picture(const fs::path& shot, const std::vector<std::string>& prefix = {},
                                    std::map<std::string, std::string> env = {})
    {
        const SizedShot& c = GetParam();
        std::vector<std::string> args = {"--size", c.size};
        env["ORVEX_SETUP_SHOT"] = shot.string();
        if (c.shot.name[0] != '\0') {
            env["ORVEX_SETUP_PREVIEW"] = c.shot.name;
            args.push_back("--needs");
            args.insert(args.end(), kCatalog.begin(), kCatalog.end());
        } else {
            env["ORVEX_SETUP_FRAMES"] = "3";
            const std::vector<std::string> more = confirm_args();
            args.insert(args.end(), more.begin(), more.end());
        }
        return prefix.empty() ? run_setup(args, env) : run_watched(args, env, prefix);
    }
};

bool near(Colour a, Colour b)
{
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// The case's regions in `shot`, the logical layout scaled to the picture.
void expect_regions(const Picture& shot, const ShotCase& c)
{
    const double scale_x = shot.width / (c.small ? 600.0 : 960.0);
    const double scale_y = shot.height / (c.small ? 270.0 : 540.0);
    for (const Region& region : c.regions) {
        const Colour seen = shot.at(static_cast<int>(region.x * scale_x), static_cast<int>(region.y * scale_y));
        EXPECT_TRUE(near(seen, region.want)) << region.what << ": " << seen << " for " << region.want;
    }
}

TEST_P(KitGameShot, DrawsTheLayoutTheSameEachRun)
{
    const SizedShot& c = GetParam();
    const fs::path first = path("first.bmp");
    const fs::path second = path("second.bmp");
    const kv3test::KitGameOutcome run = picture(first);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::vector<std::string> wanted = {"shot " + first.string()};
    if (c.shot.name[0] == '\0') {
        wanted.insert(wanted.begin(), "screen confirm: Sample Quest, INSTALL, CHANGE FOLDER, BACK");
    }
    ASSERT_EQ(missing_in_order(log_lines(run.out), wanted), "") << run.out;
    Picture shot;
    ASSERT_TRUE(load_picture(first, &shot)) << SDL_GetError();
    const int wanted_width = c.shot.small ? 600 : c.width;
    const int wanted_height = c.shot.small ? 270 : c.height;
    // The shot is the letterboxed picture: within a pixel of the window.
    EXPECT_LE(std::abs(shot.width - wanted_width), 1);
    EXPECT_EQ(shot.height, wanted_height);
    expect_regions(shot, c.shot);

    const kv3test::KitGameOutcome again = picture(second);
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(kv3test::read_file(first), kv3test::read_file(second)) << "two runs drew two pictures";
}

INSTANTIATE_TEST_SUITE_P(Sizes, KitGameShot, ::testing::ValuesIn(sized_shots()),
                         [](const ::testing::TestParamInfo<SizedShot>& info) {
                             return std::string(info.param.shot.label) + "_" +
                                    (info.param.size[0] == '8' ? "small" : "large");
                         });

// Under a real X server, with a window that is not hidden and the default
// renderer, each picture is the offscreen driver's within a small
// tolerance: scaling and text may round apart, the layout may not.
TEST_P(KitGameShot, MatchesAnXServersPicture)
{
    if (::access("/usr/bin/xvfb-run", X_OK) != 0) {
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const fs::path offscreen = path("offscreen.bmp");
    const fs::path x11 = path("x11.bmp");
    const kv3test::KitGameOutcome run = picture(offscreen);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    const kv3test::KitGameOutcome real =
        picture(x11, {"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1920x1200x24"}, {{"SDL_VIDEO_DRIVER", "x11"}});
    ASSERT_EQ(real.exit_code, 0) << real.err << real.out;
    EXPECT_EQ(missing_in_order(log_lines(real.out), {"video x11", "window full"}), "") << real.out;

    Picture a;
    Picture b;
    ASSERT_TRUE(load_picture(offscreen, &a)) << SDL_GetError();
    ASSERT_TRUE(load_picture(x11, &b)) << SDL_GetError();
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // A pixel is apart when nothing within one pixel of it in the other
    // picture is close: edges that round to the next pixel are not.
    const auto distance = [](Colour p, Colour q) {
        return std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)});
    };
    std::size_t apart = 0;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const Colour p = a.at(x, y);
            // Most pixels match in place; only the others need their
            // neighbours looked at (a million pixels, under the sanitizers).
            if (distance(p, b.at(x, y)) <= 40) {
                continue;
            }
            int best = 255;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = std::clamp(x + dx, 0, b.width - 1);
                    const int ny = std::clamp(y + dy, 0, b.height - 1);
                    best = std::min(best, distance(p, b.at(nx, ny)));
                }
            }
            if (best > 40) {
                ++apart;
            }
        }
    }
    const double share = static_cast<double>(apart) / (static_cast<double>(a.width) * a.height);
    // Text scaled down by a fraction is filtered apart by the two
    // renderers; at whole scales the pictures agree.
    EXPECT_LT(share, 0.01) << apart << " pixels far apart";
    expect_regions(b, GetParam().shot);
}

} // namespace

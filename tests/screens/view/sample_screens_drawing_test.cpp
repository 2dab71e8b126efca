// Every sample screen drawn frame after frame by SDL's software renderer,
// once with the UI's kept picture and once drawing the whole document every
// frame: what the player sees must not differ by a single pixel, through
// frames that change nothing, a hovered button, the update button's pulse
// and the pointer leaving.
#include "tests/screens/screen_fixture.h"
#include "tests/screens/checks/checks_test_seam.h"

#include "screens/view/sample_screens.h"
#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/element_document.h"
#include "ui/doc/kept_drawing.h"
#include "ui/fonts/launcher_fonts.h"
#include "tests/support/build_paths.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using sdlfe::BackgroundChecks;
using sdlfe::Launcher;

const fs::path built_assets = fs::path(kv3test::binary_dir()) / "assets" / "launcher";

struct Shot {
    std::string screen;
    bool updates_waiting = false;  // the main row's UPDATE ALL pulses
    // Also at 1920 x 1080, where a dp is no whole number of pixels.
    bool large = false;
};

void PrintTo(const Shot& shot, std::ostream* out)
{
    *out << shot.screen << (shot.updates_waiting ? " with updates waiting" : "");
}

// Every screen the gallery pictures, and the main screen while an update of
// the launcher waits.
const Shot shots[] = {
    {"main", false, true},
    {"main", true, true},
    {"setup"},
    {"pick"},
    {"files"},
    {"notes"},
    {"disc"},
    {"qmnotes"},
    {"qmdisc"},
    {"data"},
    {"found"},
    {"place"},
    {"nomusic"},
    {"update"},
    {"updatebox"},
    {"game:kv3"},
    {"game:kv3:uninstall"},
    {"game:kv3:notes", false, true},
    {"osrfiles"},
    {"copies"},
    {"qmcopies"},
    {"work"},
    {"needs"},
};

// What one frame does before it is drawn.
struct Step {
    const char* what;
    std::optional<const char*> pulse_ms;  // the pulse's point in time
    int pointer = 0;                      // 1: over the first button, -1: gone
};

const Step steps[] = {
    {"the first frame", "0", 0},
    {"nothing changed", "0", 0},
    {"nothing changed again", "0", 0},
    {"the pulse moves", "500", 0},
    {"the pointer on a button", "700", 1},
    {"the pulse moves on", "1000", 0},
    {"the pointer leaves", "1000", -1},
    {"nothing changed after all that", "1000", 0},
};

struct Frames {
    std::vector<std::vector<unsigned char>> pixels;
    // After each frame: the document holds a kept picture.
    std::vector<bool> pictured;
};

class Drawing {
public:
    Drawing(int width, int height)
    {
        surface = SDL_CreateSurface(width, height, SDL_PIXELFORMAT_XRGB8888);
        renderer = surface != nullptr ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    }
    ~Drawing()
    {
        if (renderer != nullptr)
            SDL_DestroyRenderer(renderer);
        if (surface != nullptr)
            SDL_DestroySurface(surface);
    }
    std::vector<unsigned char> pixels() const
    {
        const auto row_bytes = static_cast<std::size_t>(surface->w) * 4;
        std::vector<unsigned char> out(row_bytes * static_cast<std::size_t>(surface->h));
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(out.data() + row_bytes * static_cast<std::size_t>(y),
                        static_cast<const unsigned char*>(surface->pixels) + y * surface->pitch, row_bytes);
        return out;
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// The centre of the first button, in output pixels.
std::optional<doc::Vector2f> first_button()
{
    doc::Context* context = doc::GetContext("launcher");
    doc::ElementDocument* document = context != nullptr ? context->GetDocument(0) : nullptr;
    doc::ElementList buttons;
    if (document != nullptr)
        document->QuerySelectorAll(buttons, "btn");
    for (doc::Element* button : buttons) {
        if (!button->IsVisible(true) || button->GetBox().GetSize(doc::BoxArea::Border).x <= 0)
            continue;
        return button->GetAbsoluteOffset(doc::BoxArea::Border) + button->GetBox().GetSize(doc::BoxArea::Border) * 0.5f;
    }
    return std::nullopt;
}

Frames draw_frames(const Shot& shot, int width, int height, bool kept)
{
    Frames frames;
    screentest::publish_games();
    Launcher launcher{sdlfe::LauncherOptions{}};
    const sdlfe::LauncherFonts fonts = sdlfe::choose_launcher_fonts(built_assets.string());
    EXPECT_TRUE(launcher.ui.init(built_assets.string(), fonts.title, fonts.body));
    BackgroundChecks::TestSeam::launcher_update(launcher.checks) =
        shot.updates_waiting ? std::make_shared<upgrades::update::Verdict>() : nullptr;
    sdlfe::set_up_sample_screen(launcher, shot.screen);
    Drawing drawing(width, height);
    EXPECT_TRUE(drawing.renderer != nullptr && launcher.ui.attach_renderer(drawing.renderer)) << SDL_GetError();
    doc::Context* context = doc::GetContext("launcher");
    if (context == nullptr)
        return frames;
    context->SetKeptDrawing(kept);
    for (const Step& step : steps) {
        launcher.ui.hold_pulse_at(step.pulse_ms ? std::optional<std::string>(*step.pulse_ms) : std::nullopt);
        if (step.pointer > 0) {
            if (const std::optional<doc::Vector2f> at = first_button())
                launcher.ui.mouse_move(at->x, at->y);
        } else if (step.pointer < 0) {
            launcher.ui.mouse_leave();
        }
        launcher.refresh();
        launcher.ui.render();
        SDL_RenderPresent(drawing.renderer);
        frames.pixels.push_back(drawing.pixels());
        frames.pictured.push_back(doc::KeptDrawing::Of(*context->GetDocument(0)).HasPicture());
    }
    launcher.ui.shutdown();
    return frames;
}

// The first pixel that differs, as text; empty when none does.
std::string first_difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int width)
{
    if (a.size() != b.size())
        return "the pictures differ in size";
    for (std::size_t i = 0; i < a.size(); i += 4) {
        if (std::memcmp(&a[i], &b[i], 3) != 0) {
            const auto pixel = static_cast<int>(i / 4);
            return "at " + std::to_string(pixel % width) + "," + std::to_string(pixel / width);
        }
    }
    return {};
}

class SampleScreensDrawing : public testing::TestWithParam<Shot> {};

TEST_P(SampleScreensDrawing, TheKeptPictureShowsWhatDrawingEverythingShows)
{
    if (!fs::exists(built_assets / "ui" / "launcher.rml"))
        GTEST_SKIP() << "no built assets";
    const Shot& shot = GetParam();
    for (const auto& [width, height] : {std::pair{854, 480}, std::pair{1920, 1080}}) {
        if (width > 854 && !shot.large)
            continue;
        const std::string name = std::to_string(width) + "x" + std::to_string(height);
        const Frames everything = draw_frames(shot, width, height, false);
        const Frames kept = draw_frames(shot, width, height, true);
        ASSERT_EQ(everything.pixels.size(), std::size(steps)) << name;
        ASSERT_EQ(kept.pixels.size(), std::size(steps)) << name;
        for (std::size_t i = 0; i < std::size(steps); ++i)
            EXPECT_EQ(first_difference(kept.pixels[i], everything.pixels[i], width), "")
                << name << ", frame " << i << ": " << steps[i].what;
        EXPECT_TRUE(kept.pictured[2]) << name << ": an unchanged frame comes from the kept picture";
        EXPECT_FALSE(everything.pictured[2]) << name;
        if (shot.updates_waiting) {
            // Only the button changes: it is drawn again over the picture.
            EXPECT_TRUE(kept.pictured[3] && kept.pictured[5]) << name;
        }
    }
}

std::string shot_name(const testing::TestParamInfo<Shot>& info)
{
    std::string name = info.param.screen + (info.param.updates_waiting ? "_updates_waiting" : "");
    for (char& c : name) {
        if (c == ':')
            c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(EverySampleScreen, SampleScreensDrawing, testing::ValuesIn(shots), shot_name);

} // namespace

/*
 * Tests the theme layer. kit_theme must keep only a game's title and logo, and it must report
 * which groups of settings the game changed. The tests also check the kit's colours by name and by
 * index, the packing of a colour into one word, how differences are joined into a list, and how
 * asset bytes fall back to the embedded data when a file gives nothing. They finish with centring
 * a picture in a box and locating an installed system face.
 */
#include "orvex/sdl/theme/embedded_data.h"
#include "orvex/sdl/pictures/picture_fit.h"
#include "orvex/sdl/text/system_font.h"
#include "orvex/sdl/theme/theme.h"
#include "orvex/sdl/theme/theme_assets.h"
#include "tests/support/temp_folder.h"
#include "tests/support/ui_test_support.h"

#include <SDL3/SDL_render.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using orvex::sdl::Theme;

// SDL_Color has no equality operator, so all four channels are compared one by one.
bool same(SDL_Color a, SDL_Color b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Whatever the game's theme holds, the kit's look comes back with only its
// title and logo, and the list names what the game set differently.
TEST(KitTheme, KeepsTitleAndLogoAndNamesWhatDiffers)
{
    struct Case {
        const char* name;
        std::function<void(Theme&)> change;
        const char* list;
    };
    // Each group is named at most once, and always in the order font, art, sounds, colours,
    // whatever order the fields were set in. A corner size changed alone names nothing, while a
    // change to any single colour field, even its alpha or one low bit, names colours.
    const std::vector<Case> cases = {
        {"the kit's own", [](Theme&) {}, ""},
        {"title and logo", [](Theme& t) { t.title = "KORVATH"; t.logo = "logo.png"; }, ""},
        {"body face, button picture, one colour",
         [](Theme& t) { t.body_font = "body.ttf"; t.button_art = "button.png"; t.accent.g = 0; },
         "font, art, colours"},
        {"title face", [](Theme& t) { t.title_font = "bold.ttf"; }, "font"},
        {"backdrop", [](Theme& t) { t.backdrop_art = "back.png"; }, "art"},
        {"header picture", [](Theme& t) { t.header_art = "head.png"; }, "art"},
        {"corner size alone", [](Theme& t) { t.button_art_corner = 16; }, ""},
        {"click", [](Theme& t) { t.click_sound = "click.wav"; }, "sounds"},
        {"hover", [](Theme& t) { t.hover_sound = "hover.wav"; }, "sounds"},
        {"the veil's alpha", [](Theme& t) { t.veil.a = 0xFF; }, "colours"},
        {"the last colour", [](Theme& t) { t.box.b ^= 1; }, "colours"},
        {"the first colour", [](Theme& t) { t.background.r = 0; }, "colours"},
        {"everything",
         [](Theme& t) {
             t.title_font = "a.ttf";
             t.body_font = "b.ttf";
             t.logo = "logo.png";
             t.backdrop_art = "c.png";
             t.header_art = "d.png";
             t.button_art = "e.png";
             t.button_art_corner = 8;
             t.text_main = {1, 2, 3, 4};
             t.click_sound = "f.wav";
             t.hover_sound = "g.wav";
         },
         "font, art, sounds, colours"},
    };
    // A default Theme serves as the reference for the colours every result must carry back.
    const Theme kit;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Theme game;
        c.change(game);
        // The list starts out holding stale text, so an expected empty string shows that kit_theme
        // overwrites the list rather than appending to it.
        std::string list = "left from before";
        const Theme result = orvex::sdl::kit_theme(game, &list);
        EXPECT_EQ(list, c.list);
        EXPECT_EQ(result.title, game.title);
        EXPECT_EQ(result.logo, game.logo);
        for (const std::string* path : {&result.title_font, &result.body_font, &result.backdrop_art,
                                        &result.header_art, &result.button_art, &result.click_sound,
                                        &result.hover_sound}) {
            EXPECT_TRUE(path->empty()) << *path;
        }
        EXPECT_EQ(result.button_art_corner, 0);
        EXPECT_TRUE(same(result.accent, kit.accent));
        EXPECT_TRUE(same(result.veil, kit.veil));
        EXPECT_TRUE(same(result.box, kit.box));
        EXPECT_TRUE(same(result.text_main, kit.text_main));
        EXPECT_TRUE(same(result.background, kit.background));
        // Without a list, the same theme.
        const Theme unlisted = orvex::sdl::kit_theme(game, nullptr);
        EXPECT_EQ(unlisted.title, result.title);
        EXPECT_EQ(unlisted.logo, result.logo);
    }
}

TEST(KitTheme, ColoursAreTheKits)
{
    const Theme kit = orvex::sdl::kit_theme(Theme{}, nullptr);
    const SDL_Color want[] = {
        {0x0B, 0x0E, 0x13, 0xFF}, {0x11, 0x15, 0x1C, 0xFF}, {0x3C, 0x45, 0x52, 0xFF}, {0x14, 0x19, 0x20, 0xFF},
        {0xF4, 0xF5, 0xF7, 0xFF}, {0xC3, 0xC9, 0xD2, 0xFF}, {0xF2, 0xA5, 0x1F, 0xFF}, {0x20, 0x26, 0x2F, 0xFF},
        {0x18, 0x1C, 0x22, 0xFF}, {0x4A, 0x53, 0x5F, 0xFF}, {0xE9, 0xEC, 0xF0, 0xFF}, {0x14, 0x19, 0x20, 0xFF},
        {0xDF, 0xE3, 0xE8, 0xFF}, {0xFF, 0x96, 0x80, 0xFF}, {0x7F, 0xD6, 0x9A, 0xFF}, {0x05, 0x08, 0x0C, 0xB8},
        {0x26, 0x2D, 0x37, 0xFF}, {0x10, 0x15, 0x1B, 0xFF},
    };
    const SDL_Color got[] = {
        kit.background, kit.header, kit.line,       kit.panel,   kit.text_main, kit.text_dim,
        kit.accent,     kit.button, kit.button_off, kit.button_line, kit.button_text, kit.on_accent,
        kit.result,     kit.warning, kit.good,      kit.veil,    kit.selected,  kit.box,
    };
    // got and want both hold 18 entries. theme_colour indexes the colours in the same order as
    // got, so each index is checked both ways.
    for (int i = 0; i < 18; ++i) {
        EXPECT_TRUE(same(got[i], want[i])) << "colour " << i;
        // By its place in the list, as the kit's drawing names them.
        EXPECT_TRUE(same(orvex::sdl::theme_colour(kit, i), want[i])) << "colour " << i;
    }
    // The indices -1 and 18 lie just outside 0 to 17, and each gives transparent black.
    for (const int outside : {-1, 18}) {
        EXPECT_TRUE(same(orvex::sdl::theme_colour(kit, outside), SDL_Color{0, 0, 0, 0})) << outside;
    }
    // R in the lowest byte: the veil is 05 08 0C with alpha B8.
    EXPECT_EQ(orvex::sdl::colour_word(kit.veil), 0xB80C0805u);
}

TEST(KitTheme, NotingDifferencesJoinsNamesInOrder)
{
    std::string list;
    // A false flag leaves the list unchanged, the first true flag adds its name with no separator,
    // and each later true flag adds ", " before its name.
    orvex::sdl::note_difference(list, false, "font");
    EXPECT_EQ(list, "");
    orvex::sdl::note_difference(list, true, "art");
    EXPECT_EQ(list, "art");
    orvex::sdl::note_difference(list, false, "sounds");
    orvex::sdl::note_difference(list, true, "colours");
    EXPECT_EQ(list, "art, colours");
}

class ThemeFiles : public ::testing::Test {
protected:
    // The temporary folder gives each test its own files.
    kv3test::TempFolder folder;

    std::string file(const std::string& name, const std::string& content)
    {
        const auto path = folder.path() / name;
        // The binary mode keeps bytes such as the null byte of the first case unchanged. The
        // temporary stream closes at the end of the statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    }
};

TEST_F(ThemeFiles, AssetBytesFallBackUnlessTheFileGivesBytes)
{
    const std::vector<std::uint8_t> fallback = {'d', 'e', 'f'};
    struct Case {
        const char* name;
        std::string path;
        std::vector<std::uint8_t> want;
    };
    // A file gives its bytes only when it can be read and is not empty. An empty path, a missing
    // file, an empty file or a folder all yield the fallback.
    const std::vector<Case> cases = {
        {"a file", file("asset.bin", std::string("a\0b", 3)), {'a', 0, 'b'}},
        {"one byte", file("one.bin", "x"), {'x'}},
        {"empty path", "", fallback},
        {"missing file", (folder.path() / "missing.bin").string(), fallback},
        {"empty file", file("empty.bin", ""), fallback},
        {"a folder", folder.path().string(), fallback},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(orvex::sdl::asset_bytes(c.path, fallback.data(), fallback.size()), c.want);
    }
}

TEST_F(ThemeFiles, FacesAndSoundsComeFromTheThemeOrTheKit)
{
    // Copies an embedded span into a vector, so it can be compared with the vectors that
    // theme_font and theme_sound return.
    const auto embedded = [](std::span<const std::uint8_t> data) {
        return std::vector<std::uint8_t>(data.begin(), data.end());
    };
    const auto bytes = [](const std::string& text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    Theme theme;
    // The flag picks the weight: false reads the title face and falls back to the bold data, and
    // true reads the body face and falls back to the medium data. For sounds, false is the click
    // and true is the hover.
    EXPECT_EQ(orvex::sdl::theme_font(theme, false), embedded(orvex::sdl::bold_font_data()));
    EXPECT_EQ(orvex::sdl::theme_font(theme, true), embedded(orvex::sdl::medium_font_data()));
    EXPECT_EQ(orvex::sdl::theme_sound(theme, false), embedded(orvex::sdl::click_sound_data()));
    EXPECT_EQ(orvex::sdl::theme_sound(theme, true), embedded(orvex::sdl::hover_sound_data()));

    // One named face serves both weights.
    theme.title_font = file("title.ttf", "title face");
    // With no body face set, the title face also serves the body weight.
    EXPECT_EQ(orvex::sdl::theme_font(theme, false), bytes("title face"));
    EXPECT_EQ(orvex::sdl::theme_font(theme, true), bytes("title face"));
    theme.body_font = file("body.ttf", "body face");
    EXPECT_EQ(orvex::sdl::theme_font(theme, false), bytes("title face"));
    EXPECT_EQ(orvex::sdl::theme_font(theme, true), bytes("body face"));
    // A body face that gives nothing falls back to the kit's, not the title's.
    theme.body_font = file("empty.ttf", "");
    EXPECT_EQ(orvex::sdl::theme_font(theme, true), embedded(orvex::sdl::medium_font_data()));

    theme.click_sound = file("click.wav", "click");
    // Each sound falls back on its own, so a missing hover file does not affect the click that was
    // found.
    theme.hover_sound = (folder.path() / "missing.wav").string();
    EXPECT_EQ(orvex::sdl::theme_sound(theme, false), bytes("click"));
    EXPECT_EQ(orvex::sdl::theme_sound(theme, true), embedded(orvex::sdl::hover_sound_data()));
}

TEST(FitInto, PlacesThePictureWholeAndCentred)
{
    uitest::Canvas canvas(8, 8);
    struct Case {
        int width;
        int height;
        SDL_FRect box;
        SDL_FRect want;
    };
    // The expected boxes scale the picture by the smaller of the box-to-picture ratios and centre
    // it. For 200 by 100 in a 100 by 100 box, the ratio is 0.5, giving 100 by 50 at y = 25. For 20
    // by 10 in a 0 by 50 box, the ratio is 0, giving a point at y = 6 + 25.
    const std::vector<Case> cases = {
        {200, 100, {0, 0, 100, 100}, {0, 25, 100, 50}},
        {10, 10, {0, 0, 40, 20}, {10, 0, 20, 20}},
        {10, 10, {5, 7, 40, 20}, {15, 7, 20, 20}},
        {1, 3, {0, 0, 30, 30}, {10, 0, 10, 30}},
        {64, 32, {100, 200, 16, 8}, {100, 200, 16, 8}},
        // A box of no size shrinks the picture to a point at its middle.
        {20, 10, {4, 6, 0, 0}, {4, 6, 0, 0}},
        {20, 10, {4, 6, 0, 50}, {4, 31, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The texture is made only to give fit_into a width and a height; its pixels are never
        // set.
        SDL_Texture* texture =
            SDL_CreateTexture(canvas.renderer(), SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, c.width, c.height);
        ASSERT_TRUE(texture) << SDL_GetError();
        const SDL_FRect got = orvex::sdl::fit_into(texture, c.box);
        SDL_DestroyTexture(texture);
        EXPECT_FLOAT_EQ(got.x, c.want.x);
        EXPECT_FLOAT_EQ(got.y, c.want.y);
        EXPECT_FLOAT_EQ(got.w, c.want.w);
        EXPECT_FLOAT_EQ(got.h, c.want.h);
    }
    const SDL_FRect box = {3, 4, 50, 60};
    // Without a texture, the box comes back as it is.
    const SDL_FRect got = orvex::sdl::fit_into(nullptr, box);
    EXPECT_EQ(got.x, box.x);
    EXPECT_EQ(got.y, box.y);
    EXPECT_EQ(got.w, box.w);
    EXPECT_EQ(got.h, box.h);
}

// Debian's fonts-dejavu-core, which the build installs, comes first.
TEST(SystemFont, FindsAnInstalledFace)
{
    // The exact path is compared, so this test passes only on a machine that has that file
    // installed.
    EXPECT_EQ(orvex::sdl::system_font(), "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

} // namespace

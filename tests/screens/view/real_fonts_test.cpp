// The screen model measured by the document's own font engine with the
// system's DejaVu faces, as the launcher measures on screen.
#include "tests/screens/screen_fixture.h"

#include "ui/doc/freetype_font_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using sdlfe::Launcher;

// Reads the whole font file from the system DejaVu folder. A file that is missing or cannot be
// read gives an empty vector.
std::vector<unsigned char> read_font(const std::string& name)
{
    std::ifstream in("/usr/share/fonts/truetype/dejavu/" + name, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class EngineMeasurer : public sdlfe::TextMeasurer {
public:
    EngineMeasurer() : title_face(read_font("DejaVuSans-Bold.ttf")), body_face(read_font("DejaVuSans.ttf"))
    {
        // Loading stops at the first failure, so empty font data is never passed to the engine;
        // the test is skipped unless both faces load.
        loaded = !title_face.empty() && !body_face.empty() &&
                 engine.LoadFontFace(title_face, 0, "title", doc::Style::FontStyle::Normal,
                                     doc::Style::FontWeight::Normal, false) &&
                 engine.LoadFontFace(body_face, 0, "body", doc::Style::FontStyle::Normal,
                                     doc::Style::FontWeight::Normal, false);
    }

    int text_width(const std::string& text, int size, bool body) const override
    {
        // The width is measured with a default shaping context.
        return engine.GetStringWidth(face(size, body), text, doc::TextShapingContext{});
    }

    int line_height(int size, bool body) const override
    {
        // The engine's line spacing is rounded to the nearest whole pixel.
        return static_cast<int>(std::lround(engine.GetFontMetrics(face(size, body)).line_spacing));
    }

    bool loaded = false;

private:
    // Picks the face by family name at the given size: "body" for body text and "title" otherwise.
    doc::FontFaceHandle face(int size, bool body) const
    {
        return engine.GetFontFaceHandle(body ? "body" : "title", doc::Style::FontStyle::Normal,
                                        doc::Style::FontWeight::Normal, size);
    }

    std::vector<unsigned char> title_face;
    std::vector<unsigned char> body_face;
    // Mutable because the const measuring overrides still call into the engine.
    mutable doc::FreeTypeFontEngine engine;
};

int lines_at(const EngineMeasurer& measurer, const std::string& text, int size, int width)
{
    // Wraps at 24/25 of the given width with the body face. For example, 480 becomes 11520 / 25 =
    // 460 after integer division.
    return static_cast<int>(sdlfe::wrap_lines(text, width * 24 / 25, [&](const std::string& piece) {
                                return measurer.text_width(piece, size, false);
                            }).size());
}

TEST(ScreenModelWithFonts, TextsFitTheirPlacesAsDrawn)
{
    EngineMeasurer measurer;
    if (!measurer.loaded) {
        GTEST_SKIP() << "no DejaVu fonts on this machine";
    }
    screentest::publish_games();
    Launcher launcher{sdlfe::LauncherOptions{}};
    launcher.title_text.ui = &measurer;
    launcher.body_text.ui = &measurer;

    launcher.view.screen = Launcher::ScreenKind::find;
    launcher.actions.kept.files_game = 4;
    // Sixty words cannot fit, so the model has to cut each text to its line limit.
    launcher.view.find_text = screentest::words(60, "Wfonts");
    launcher.view.status = screentest::words(60, "iifont");
    testing::internal::CaptureStdout();
    sdlfe::UiModel model = launcher.model();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(lines_at(measurer, model.words, 13, 480), 3);
    EXPECT_EQ(lines_at(measurer, model.status, 13, 480), 2);
    const std::string ellipsis = "\u2026";
    // A cut text ends with an ellipsis.
    EXPECT_EQ(model.words.substr(model.words.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(model.status.substr(model.status.size() - ellipsis.size()), ellipsis);

    launcher.view.screen = Launcher::ScreenKind::confirm;
    launcher.view.confirm_kind = Launcher::ConfirmKind::found;
    launcher.found_folder = "/media/player/KORVATH3/" + std::string(200, 'd');
    launcher.view.confirm_text = screentest::words(100, "Wconfm");
    testing::internal::CaptureStdout();
    model = launcher.model();
    testing::internal::GetCapturedStdout();
    // substr(5) skips "Into ", so only the shortened path itself is measured against 440.
    EXPECT_LE(measurer.text_width(model.path.substr(5), 14, false), 440);
    EXPECT_EQ(model.path.substr(0, 8), "Into /me");
    // This question clears the status line; the words get 70 / 22 lines.
    EXPECT_EQ(model.status, "");
    EXPECT_EQ(lines_at(measurer, model.words, 14, 540), 3);

    sdlfe::UiPanel row;
    // A single unbroken line of 300 'm's must be cut to fit 386 pixels, yet still be kept wider
    // than 300.
    row.lines = {{std::string(300, 'm'), "", 0}};
    launcher.view.rows = {row};
    model = launcher.model();
    EXPECT_LE(measurer.text_width(model.rows[0].lines[0].text, 12, true), 386);
    EXPECT_GT(measurer.text_width(model.rows[0].lines[0].text, 12, true), 300);
}

} // namespace

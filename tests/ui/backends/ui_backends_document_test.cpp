/*
 * Runs the whole interface engine over the launcher's back-ends. A document, its style sheet and a
 * picture are written to a scratch folder, a DejaVu font is read from the system, and the result
 * is drawn into an 80x80 canvas. Each blending mode gets a fresh System, Files and Renderer, a
 * full Initialise and a full Shutdown, so no engine state carries from one mode to the next.
 */
#include "ui/backends/ui_files.h"
#include "ui/backends/ui_renderer.h"
#include "ui/backends/ui_system.h"

#include "tests/support/file_text.h"
#include "tests/support/ui_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using uitest::Rgba;

// The test needs this font installed; if the file is missing or empty, it fails and prints the
// path.
const char* const font_file = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The picture's query asks for a width of 8 pixels, which shrinks the 32x32 dot to 8x8.
const char* const document = R"(<rml><head><link type="text/rcss" href="style/screen.rcss"/></head>
<body><div id="box"></div><img id="dot" src="dot.png?8"/><div id="words">WWW</div></body></rml>)";

const char* const style = R"(
body { font-family: sans; font-size: 20px; margin: 0; padding: 0; }
#box { position: absolute; left: 0; top: 0; width: 10px; height: 10px; background-color: #ff0000; }
#dot { position: absolute; left: 20px; top: 0; }
#words { position: absolute; left: 0; top: 40px; width: 64px; height: 30px; color: #ffffff; }
)";

// The engine drawing a document that it reads through the launcher's file
// back-end and draws through its renderer, in both blending modes.
TEST(UiBackendsDocument, DrawsBoxesPicturesAndText)
{
    uitest::Scratch scratch;
    // Files looks for documents under the ui folder, while the renderer finds dot.png directly in
    // the folder it is given.
    kv3test::write_file(scratch.path() / "ui" / "launcher.rml", document);
    kv3test::write_file(scratch.path() / "ui" / "style" / "screen.rcss", style);
    uitest::write_png(scratch.path() / "dot.png", 32, 32, [](int, int) { return Rgba{0, 255, 0, 255}; });
    std::ifstream font_in(font_file, std::ios::binary);
    const std::vector<Rml::byte> font((std::istreambuf_iterator<char>(font_in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(font.empty()) << font_file;

    for (const bool straight : {true, false}) {
        const std::string mode = straight ? "straight" : "premultiplied";
        uitest::Canvas canvas(80, 80);
        sdlfe::System system;
        sdlfe::Files files;
        sdlfe::Renderer renderer;
        files.set_folder(scratch.path().string());
        renderer.set_folder(scratch.path().string());
        renderer.attach(canvas.renderer(), straight);

        Rml::SetSystemInterface(&system);
        Rml::SetFileInterface(&files);
        ASSERT_TRUE(Rml::Initialise());
        ASSERT_TRUE(Rml::LoadFontFace(font, "sans", Rml::Style::FontStyle::Normal, Rml::Style::FontWeight::Normal));
        Rml::Context* context = Rml::CreateContext("main", {80, 80}, &renderer);
        ASSERT_NE(context, nullptr);

        // The engine's warnings and errors reach standard error through System, so an empty
        // capture means the document loaded and drew without complaint.
        testing::internal::CaptureStderr();
        Rml::ElementDocument* shown = context->LoadDocument("launcher.rml");
        ASSERT_NE(shown, nullptr) << mode;
        shown->Show();
        canvas.clear({0, 0, 0, 255});
        context->Update();
        context->Render();
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << mode;

        // Compares only red, green and blue, each within 3; canvas alpha plays no part.
        const auto near = [](Rgba a, Rgba b) {
            return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
        };
        EXPECT_TRUE(near(canvas.at(5, 5), {255, 0, 0})) << mode << ": box";
        EXPECT_TRUE(near(canvas.at(12, 5), {0, 0, 0})) << mode << ": beside the box";
        EXPECT_TRUE(near(canvas.at(23, 4), {0, 255, 0})) << mode << ": picture";
        // The dot covers x 20 to 27, so x 29 lies past its shrunk edge.
        EXPECT_TRUE(near(canvas.at(29, 4), {0, 0, 0})) << mode << ": picture shrunk to 8 pixels";
        int lit = 0;
        // Scans the words' 64x30 box and counts near-white pixels; more than 20 shows that glyphs
        // were drawn.
        for (int y = 40; y < 70; ++y) {
            for (int x = 0; x < 64; ++x) {
                const Rgba c = canvas.at(x, y);
                lit += c.r > 200 && c.g > 200 && c.b > 200;
            }
        }
        EXPECT_GT(lit, 20) << mode << ": text";

        // The context goes first and the renderer's managers are released before Shutdown. The
        // interfaces are then cleared because the System and Files objects end with this pass of
        // the loop.
        Rml::RemoveContext("main");
        Rml::ReleaseRenderManagers(&renderer);
        Rml::Shutdown();
        Rml::SetFileInterface(nullptr);
        Rml::SetSystemInterface(nullptr);
    }
}

} // namespace

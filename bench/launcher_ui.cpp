// The launcher UI's frame cost on a document of the launcher's size, drawn
// by SDL's software renderer on the offscreen driver. Targets: a frame whose
// model did not change lays nothing out; a frame with a new model (copy,
// button markup, fitting, layout) stays under 5 ms.
#include <benchmark/benchmark.h>

#include "ui/doc/layout_engine.h"
#include "ui/doc/rml.h"
#include "ui/launcher_ui.h"

#include <SDL3/SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Handed to ui.init as the title and body fonts; the style's font-family names "title" and "body"
// pick between them.
const char* const title_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
const char* const body_font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Saved as ui/launcher.rml. Each data-for repeats its element once per entry in the model's
// panels, panel lines, items or notes. The buttons attributes name keys of the model's
// button_groups, here "top" and each panel's "cardN".
const char* const document = R"(<rml><head><link type="text/rcss" href="bench.rcss"/></head>
<body data-model="launcher">
<div id="top">
  <fit id="title" data-attr-text="title" least="12"></fit>
  <div id="status" data-class-bad="status_kind == 'bad'">{{status}}</div>
  <div id="bar" buttons="top"></div>
  <btn id="update" i="90" class="amber updates pulse">UPDATE ALL (2)</btn>
</div>
<div id="more_up"></div>
<div id="list">
  <div class="panel" data-for="panel : panels">
    <div class="name">{{panel.title}}</div>
    <p data-for="line : panel.lines"><fit data-attr-text="line.text" data-attr-keep="line.keep" least="10"></fit></p>
    <div class="group" data-attr-buttons="panel.buttons"></div>
  </div>
  <div class="row" data-for="item : items">{{item.name}} {{item.version}} {{item.state}}</div>
</div>
<div id="more_down"></div>
<div id="page_notes"><p data-for="note : notes">{{note}}</p></div>
<div id="page_more"></div>
</body></rml>)";

// Saved as ui/bench.rcss, the name the document's link points to, so the two file names must stay
// in step. The 854dp width of #top matches the 854-pixel surface.
const char* const style = R"(
body { font-family: body; font-size: 14dp; line-height: 18dp; color: #e0e0e0; margin: 0; }
#top { position: absolute; left: 0; top: 0; width: 854dp; height: 60dp; background-color: #202030; }
#title { position: absolute; left: 8dp; top: 4dp; width: 400dp;
         font-family: title; font-size: 24dp; white-space: nowrap; }
#status { position: absolute; left: 420dp; top: 8dp; width: 300dp; }
#bar { position: absolute; left: 8dp; top: 34dp; width: 600dp; height: 24dp; }
btn { display: inline-block; width: 90dp; height: 22dp; margin-right: 4dp; background-color: #303040; }
#update { position: absolute; left: 730dp; top: 8dp; width: 110dp; }
#list { position: absolute; left: 8dp; top: 70dp; width: 520dp; height: 380dp; overflow: auto; }
.panel { position: relative; margin: 4dp; padding: 6dp; background-color: #181820; }
.name { font-family: title; font-size: 16dp; }
fit { display: block; white-space: nowrap; }
.row { height: 18dp; }
#page_notes { position: absolute; left: 540dp; top: 70dp; width: 300dp; height: 380dp; overflow: auto; }
)";

// A 1 x 1 grey PNG standing in for the pictures the button markup names.
const unsigned char picture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00, 0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00,
    0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x38, 0x71, 0xe2, 0xc4, 0x7f, 0x00, 0x08, 0x0c, 0x03, 0x58,
    0x1f, 0xff, 0xb6, 0xf3, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Builds the model for one frame. The variant shows up in the title, in each first panel line, in
// the UPDATE button's version and, through its parity, in the status. So screen(1) and screen(2)
// differ in all of these: variant 1 gives "Everything is up to date." and variant 2 gives "2
// updates are waiting."
sdlfe::UiModel screen(int variant)
{
    sdlfe::UiModel model;
    model.screen = "main";
    model.title = "Korvath 3 and the games of its family, version " + std::to_string(variant);
    model.status = variant % 2 ? "Everything is up to date." : "2 updates are waiting.";
    // Eight panels, each with two lines and three buttons. Panel i uses button numbers i*3 to
    // i*3+2, so panel 7 ends at 23, below the top bar's 80 and 81.
    for (int i = 0; i < 8; ++i) {
        sdlfe::UiPanel panel;
        panel.title = "Game number " + std::to_string(i) + " with a long title";
        panel.buttons = "card" + std::to_string(i);
        panel.lines = {{"Installed in /home/player/games/game" + std::to_string(i) + ", version 1." +
                            std::to_string(variant),
                        "", 3},
                       {"Saves: 12. Played 3 hours.", "dim", 0}};
        model.panels.push_back(panel);
        const std::string version = "v1." + std::to_string(variant);
        // Keyed by panel.buttons, the same string the document reads through data-attr-buttons, so
        // each panel finds its own group.
        model.button_groups[panel.buttons] = {{i * 3, "PLAY", "", "plate", true, 0, ""},
                                              {i * 3 + 1, "UPDATE", version, "flat", true, 3, ""},
                                              {i * 3 + 2, "", "", "gear", true, 0, ""}};
    }
    // "top" is the key named by the buttons attribute on #bar.
    model.button_groups["top"] = {{80, "SETTINGS", "", "flat", true, 0, ""}, {81, "QUIT", "", "flat", true, 0, ""}};
    // Twenty rows and twelve notes fill #list and #page_notes, both of which scroll.
    for (int i = 0; i < 20; ++i)
        model.items.push_back({"Item " + std::to_string(i), "1." + std::to_string(i), "installed", ""});
    for (int i = 0; i < 12; ++i)
        model.notes.push_back("Release note " + std::to_string(i) +
                              ": fixed a crash when the window was resized while a download ran.");
    return model;
}

// Owns a temporary folder holding the document, style and pictures, an offscreen SDL video
// subsystem, and a software renderer drawing into an 854 x 480 surface. Each benchmark builds one,
// so loading and the first layout are never timed. The destructor tears these down in reverse
// order and deletes the folder.
struct Setup {
    Setup()
    {
        std::string pattern = (fs::temp_directory_path() / "kv3-bench-XXXXXX").string();
        // mkdtemp fills in the Xs of pattern in place, so on success pattern holds the created
        // folder's name.
        folder = mkdtemp(pattern.data()) ? pattern : std::string();
        fs::create_directories(fs::path(folder) / "ui");
        std::ofstream(fs::path(folder) / "ui" / "launcher.rml") << document;
        std::ofstream(fs::path(folder) / "ui" / "bench.rcss") << style;
        for (const char* name : {"cog.png", "check.png", "download.png"})
            std::ofstream(fs::path(folder) / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(picture), sizeof picture);

        // The hint only takes effect if it is set before the video subsystem starts.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "offscreen");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateSurface(854, 480, SDL_PIXELFORMAT_RGBA32);
        renderer = SDL_CreateSoftwareRenderer(surface);
        ui.init(folder, title_font, body_font);
        // Records whether the document attached; only UnchangedFrame checks it.
        ready = ui.attach_renderer(renderer);
        // Each benchmark starts from a document already laid out for screen(0).
        show(screen(0));
    }
    ~Setup()
    {
        ui.shutdown();
        SDL_DestroyRenderer(renderer);
        SDL_DestroySurface(surface);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // When update returns true, the same model is set and updated a second time, so such a frame
    // pays for two passes.
    void show(const sdlfe::UiModel& model)
    {
        ui.set_model(model, 0);
        if (ui.update()) {
            ui.set_model(model, 0);
            ui.update();
        }
    }
    // Reads the layout count of the first document in the "launcher" context, or 0 when that
    // document has no layout engine.
    int layouts() const
    {
        const doc::LayoutEngine* layout = doc::LayoutEngine::Of(*Rml::GetContext("launcher")->GetDocument(0));
        return layout ? layout->layout_count() : 0;
    }

    std::string folder;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    sdlfe::LauncherUi ui;
    bool ready = false;
};

void report_layouts(benchmark::State& state, const Setup& setup, int before)
{
    // kAvgIterations divides the rise by the iteration count. For example, a count that rises by
    // 200 over 100 iterations reports 2 layouts per frame.
    state.counters["layouts_per_frame"] =
        benchmark::Counter(static_cast<double>(setup.layouts() - before), benchmark::Counter::kAvgIterations);
}

// The model handed in again unchanged, the pulse held still.
void UnchangedFrame(benchmark::State& state)
{
    Setup setup;
    // With the pulse held still, repeated frames differ in nothing at all.
    setup.ui.hold_pulse_at("0");
    const sdlfe::UiModel model = screen(0);
    // Two shows before the baseline let any follow-up work from the model change finish, so the
    // loop measures only frames with no change.
    setup.show(model);
    setup.show(model);
    const int before = setup.layouts();
    for (auto _ : state)
        setup.show(model);
    report_layouts(state, setup, before);
    if (!setup.ready)
        state.SkipWithError("the document did not load");
}
BENCHMARK(UnchangedFrame)->Unit(benchmark::kMicrosecond);

// The same with the update button pulsing on the clock: only colours change.
void UnchangedFramePulsing(benchmark::State& state)
{
    Setup setup;
    const sdlfe::UiModel model = screen(0);
    setup.show(model);
    const int before = setup.layouts();
    for (auto _ : state) {
        // The pause lets the clock move, so the pulse's colour differs from one frame to the next.
        SDL_Delay(1);
        setup.show(model);
    }
    report_layouts(state, setup, before);
}
BENCHMARK(UnchangedFramePulsing)->Unit(benchmark::kMicrosecond);

// Two models taking turns: every frame copies, fills, fits and lays out.
void ChangedModel(benchmark::State& state)
{
    Setup setup;
    // Alternating between the two models means each show receives a model that differs from the
    // one before it.
    const sdlfe::UiModel models[] = {screen(1), screen(2)};
    int turn = 0;
    const int before = setup.layouts();
    for (auto _ : state) {
        setup.show(models[turn]);
        turn = 1 - turn;
    }
    report_layouts(state, setup, before);
}
BENCHMARK(ChangedModel)->Unit(benchmark::kMillisecond);

void ChangedModelAndRender(benchmark::State& state)
{
    Setup setup;
    const sdlfe::UiModel models[] = {screen(1), screen(2)};
    int turn = 0;
    for (auto _ : state) {
        setup.show(models[turn]);
        // Adds the software renderer's drawing into the surface to the cost of each changed frame.
        setup.ui.render();
        turn = 1 - turn;
    }
}
BENCHMARK(ChangedModelAndRender)->Unit(benchmark::kMillisecond);

} // namespace

// Supplies main, which parses the benchmark flags and runs every registered benchmark.
BENCHMARK_MAIN();

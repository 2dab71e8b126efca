// Layout cost of a document of the launcher's size: a few hundred elements
// and a few thousand characters. The target is a full layout under 2 ms and
// no layout at all for a frame in which nothing changed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/element_document.h"
#include "ui/doc/layout_engine.h"
#include "ui/doc/render_interface.h"

namespace {

// Draws nothing: geometry and textures get fixed handles, and the only state is vertices_, the
// running total of vertices handed in, which the Render benchmark reads after its loop.
class NullRender : public doc::RenderInterface {
 public:
  // Adds each batch's vertex count to vertices_ and returns handle 1 every time, since nothing is
  // ever drawn with it.
  doc::CompiledGeometryHandle CompileGeometry(doc::Span<const doc::Vertex> vertices, doc::Span<const int>) override {
    vertices_ += vertices.size();
    return 1;
  }
  void RenderGeometry(doc::CompiledGeometryHandle, doc::Vector2f, doc::TextureHandle) override {}
  void ReleaseGeometry(doc::CompiledGeometryHandle) override {}
  // Reports every image as 16 by 16 without reading any file, so img elements still get a size to
  // lay out.
  doc::TextureHandle LoadTexture(doc::Vector2i& size, const doc::String&) override {
    size = {16, 16};
    return 1;
  }
  doc::TextureHandle GenerateTexture(doc::Span<const doc::byte>, doc::Vector2i) override { return 2; }
  void ReleaseTexture(doc::TextureHandle) override {}
  void EnableScissorRegion(bool) override {}
  void SetScissorRegion(doc::Rectanglei) override {}
  std::size_t vertices_ = 0;
};

// When the font file cannot be opened, the stream yields no bytes and the returned vector is
// empty.
std::vector<doc::byte> ReadFont(const char* name) {
  std::ifstream in(std::string("/usr/share/fonts/truetype/dejavu/") + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A list of panels with buttons, notes and a scrolling list, roughly the
// launcher's main screen filled.
std::string LauncherSizedDocument() {
  // The markup has three parts: a top bar, a list of 24 panels, and 12 note lines.
  std::string body =
      "<div id='top'><div class='title'>Games and their versions</div>"
      "<div class='status'>Everything is up to date. Last checked a minute ago.</div></div>"
      "<div id='list'>";
  // The number n goes into every panel's text, image source and version, so no two panels are
  // alike.
  for (int i = 0; i < 24; ++i) {
    const std::string n = std::to_string(i);
    body += "<div class='panel'><div class='badge'><img src='badge_" + n +
            ".png?40'/></div>"
            "<div class='name'>Game number " +
            n +
            " with a long title</div>"
            "<div class='lines'><p>Installed in /home/player/games/game" +
            n + ", version 1." + n +
            ".4, needs an update of 120 MB.</p><p class='dim'>Mods: none. Saves: 12. Played 3 hours.</p></div>"
            "<div class='buttons'><btn class='plate'><span>PLAY</span></btn>"
            "<btn class='flat'><span>UPDATE</span></btn><btn class='gear'><img src='cog.png?21'/></btn></div>"
            "</div>";
  }
  body += "</div><div id='notes'>";
  for (int i = 0; i < 12; ++i) {
    body += "<p>Release note line " + std::to_string(i) +
            ": fixed a crash when the window was resized while a download ran.</p>";
  }
  body += "</div>";
  // The style sheet fixes the body at 854px, the width the context gets in Setup; #list has a
  // fixed height with overflow auto, so it scrolls.
  return "<rml><head><style>"
         "body { font-family: body; font-size: 14px; line-height: 18px; color: #e0e0e0; width: 854px; }"
         "#top { height: 60px; padding: 8px; background-color: #202030; }"
         ".title { font-family: title; font-size: 24px; line-height: 28px; }"
         "#list { height: 300px; overflow: auto; padding: 4px; }"
         ".panel { position: relative; margin: 4px; padding: 6px; border-left-width: 2px;"
         "  border-left-color: #806020; background-color: #181820; min-height: 60px; }"
         ".badge { position: absolute; right: 6px; top: 6px; width: 40px; height: 40px; }"
         ".name { font-family: title; font-size: 16px; line-height: 20px; }"
         ".dim { color: #909090; }"
         "btn { display: inline-block; padding: 4px; margin-right: 6px; background-color: #303040; }"
         "#notes { height: 100px; overflow: hidden; }"
         "</style></head><body>" +
         body + "</body></rml>";
}

// Each benchmark builds its own Setup: initialise the library, load both fonts, create an 854 by
// 480 context on NullRender, load and show the document, and run one Update. The destructor
// releases the render managers before shutting the library down.
struct Setup {
  Setup() {
    doc::Initialise();
    title = ReadFont("DejaVuSans-Bold.ttf");
    body = ReadFont("DejaVuSans.ttf");
    doc::LoadFontFace(title, "title", doc::Style::FontStyle::Normal, doc::Style::FontWeight::Normal);
    doc::LoadFontFace(body, "body", doc::Style::FontStyle::Normal, doc::Style::FontWeight::Normal);
    context = doc::CreateContext("bench", {854, 480}, &render);
    document = context->LoadDocumentFromMemory(LauncherSizedDocument());
    document->Show(doc::ModalFlag::None, doc::FocusFlag::None);
    // This first Update does the initial layout, so the timed loops measure only repeated work and
    // UnchangedFrame's baseline already counts it.
    context->Update();
  }
  ~Setup() {
    doc::ReleaseRenderManagers(&render);
    doc::Shutdown();
  }
  // Counts e and all of its descendants; for example, an element with two childless children gives
  // 3.
  int Elements(const doc::Element& e) const {
    int n = 1;
    for (int i = 0; i < e.GetNumChildren(); ++i) n += Elements(*e.GetChild(i));
    return n;
  }
  int Characters() const { return static_cast<int>(document->GetInnerRML().size()); }
  // UnchangedFrame subtracts this count before its loop from the count after it.
  int Layouts() const { return doc::LayoutEngine::Of(*document)->layout_count(); }

  NullRender render;
  std::vector<doc::byte> title, body;
  doc::Context* context = nullptr;
  doc::ElementDocument* document = nullptr;
};

// Only the layout is invalidated, so each Update lays out again without restyling; both counters
// are taken after the loop.
void FullLayout(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    doc::LayoutEngine::Invalidate(*s.document);
    s.context->Update();
  }
  state.counters["elements"] = s.Elements(*s.document);
  state.counters["markup_bytes"] = s.Characters();
}
BENCHMARK(FullLayout)->Unit(benchmark::kMillisecond);

// Same as FullLayout, but every style is dirtied as well, so the gap between the two is the cost
// of restyling.
void StyleAndLayout(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    s.document->DirtyAllStyle();
    doc::LayoutEngine::Invalidate(*s.document);
    s.context->Update();
  }
}
BENCHMARK(StyleAndLayout)->Unit(benchmark::kMillisecond);

// Nothing changes between Updates, so the layouts counter shows how many layouts ran over all
// iterations; the target is 0.
void UnchangedFrame(benchmark::State& state) {
  Setup s;
  const int before = s.Layouts();
  for (auto _ : state) s.context->Update();
  state.counters["layouts"] = s.Layouts() - before;
}
BENCHMARK(UnchangedFrame)->Unit(benchmark::kMicrosecond);

// vertices_ grows across every iteration; kAvgIterations divides it by the iteration count to give
// vertices per frame.
void Render(benchmark::State& state) {
  Setup s;
  for (auto _ : state) s.context->Render();
  state.counters["vertices_per_frame"] =
      benchmark::Counter(static_cast<double>(s.render.vertices_), benchmark::Counter::kAvgIterations);
}
BENCHMARK(Render)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// A bound document drawn through SDL's software renderer, checked by
// reading pixels before and after the model changes.
#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "tests/ui/doc/log_capture.h"
#include "tests/ui/doc/sdl_test_render.h"
#include "ui/doc/rml.h"

namespace {

// One row of the bound "bars" array: fraction times 200 gives the div's width in pixels through
// data-style-width, and on sets the class "on" that turns the bar from red to green.
struct Bar {
  float fraction = 0;
  bool on = false;
};

using sdltest::Rgb;

TEST(SdlBoundDemo, DrawsTheModelAndFollowsItsChanges) {
  LogCapture log;
  ASSERT_TRUE(Rml::Initialise());
  SDL_Surface* surface = SDL_CreateSurface(200, 100, SDL_PIXELFORMAT_RGBA32);
  ASSERT_NE(surface, nullptr);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    // render lives in the inner block so it outlasts Rml::Shutdown and is destroyed before the SDL
    // renderer it draws with.
    sdltest::SdlRender render(renderer);
    Rml::Context* context = Rml::CreateContext("demo", {200, 100}, &render);
    ASSERT_NE(context, nullptr);
    // Each bar is a 20 px row, so rows cover y 0–19, 20–39 and 40–59, with the 10 px footer at
    // 60–69; the widths come out as 100, 50 and 200 px.
    std::vector<Bar> bars{{0.5f, true}, {0.25f, false}, {1.0f, true}};
    bool footer = true;
    Rml::DataModelConstructor constructor = context->CreateDataModel("demo");
    ASSERT_TRUE(constructor);
    // The members are registered only when the struct handle tests true.
    if (auto bar = constructor.RegisterStruct<Bar>()) {
      bar.RegisterMember("fraction", &Bar::fraction);
      bar.RegisterMember("on", &Bar::on);
    }
    constructor.RegisterArray<std::vector<Bar>>();
    constructor.Bind("bars", &bars);
    constructor.Bind("footer", &footer);
    Rml::ElementDocument* document = context->LoadDocumentFromMemory(
        "<rml><head><style>"
        ".bar { height: 20px; background-color: #ff0000; } .bar.on { background-color: #00ff00; }"
        "#footer { height: 10px; background-color: #0000ff; }"
        "</style></head><body data-model='demo'>"
        "<div class='bar' data-for='bar : bars' data-style-width=\"bar.fraction * 200 + 'px'\""
        " data-class-on='bar.on'/>"
        "<div id='footer' data-if='footer'/>"
        "</body></rml>");
    ASSERT_NE(document, nullptr);
    document->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);

    // Update applies model changes before drawing. Clearing to opaque black makes any undrawn
    // pixel read 0,0,0, and the flush puts queued draws into the surface before it is read. An
    // ASSERT inside the lambda returns only from the lambda, so the next stage still runs.
    const auto draw_and_probe = [&](const char* stage, std::vector<std::pair<SDL_Point, Rgb>> probes) {
      context->Update();
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
      SDL_RenderClear(renderer);
      SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
      ASSERT_TRUE(context->Render());
      SDL_FlushRenderer(renderer);
      for (const auto& [at, colour] : probes) {
        Uint8 r = 0, g = 0, b = 0, a = 0;
        SDL_ReadSurfacePixel(surface, at.x, at.y, &r, &g, &b, &a);
        EXPECT_EQ((Rgb{r, g, b}), colour) << stage << " at " << at.x << "," << at.y;
      }
    };
    const Rgb black{0, 0, 0}, red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    draw_and_probe("first", {{{90, 10}, green}, {{110, 10}, black},   // half as wide
                             {{40, 30}, red}, {{60, 30}, black},      // a quarter, not on
                             {{190, 50}, green},                      // whole
                             {{100, 65}, blue}, {{100, 75}, black}});

    // Expected after these changes: the first bar grows to 0.75 × 200 = 150 px, the second turns
    // green, the third row goes away with pop_back, and data-if drops the footer.
    bars[1].on = true;
    bars[0].fraction = 0.75f;
    bars.pop_back();
    footer = false;
    // The vector and bool were changed directly, so every variable is marked dirty for the next
    // Update to re-evaluate its bindings.
    constructor.GetModelHandle().DirtyAllVariables();
    draw_and_probe("changed", {{{140, 10}, green}, {{160, 10}, black},
                               {{40, 30}, green},
                               {{190, 50}, black}, {{100, 65}, black}});
    EXPECT_EQ(log.problems, 0) << log.All();
    // Render resources made through render are released before shutdown, while render still
    // exists.
    Rml::ReleaseRenderManagers(&render);
    Rml::Shutdown();
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroySurface(surface);
}

}  // namespace

/*
 * Drives the launcher's RmlUi screen on an SDL renderer. init installs the interfaces and fonts;
 * attach_renderer then creates the context, registers the data model and loads launcher.rml. Each
 * frame the caller passes a model to set_model, calls update to apply it and lay out, then calls
 * render to draw. Impl::update turns the output size into a scale against 854x480, refills the
 * buttons after a model change, marks the selection, animates pulsing buttons and keeps the main
 * list's scroll across screens. shutdown must run before the SDL renderer is destroyed.
 */
#include "ui/launcher_ui.h"

#include "ui/private/launcher_ui_impl.h"

#include <SDL3/SDL_render.h>
#include <SDL3/SDL_stdinc.h>
#include <SDL3/SDL_timer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <set>
#include <vector>

namespace sdlfe {

namespace {

const char* const context_name = "launcher";

// The font file is mapped, not read whole: of its bytes only the tables and
// the glyphs the screens use become resident.
void load_font(const std::string& file, bool body)
{
    // With no file the family has no face, and text_width and line_height then give 0.
    if (file.empty())
        return;
    Rml::LoadFontFace(file, body ? "body" : "title", Rml::Style::FontStyle::Normal, Rml::Style::FontWeight::Normal,
                      false);
}

// The pulse's point in time: the held time when there is one (a text that is
// no number counts as 0), else the clock.
double pulse_ms(const std::optional<std::string>& held)
{
    if (!held)
        return static_cast<double>(SDL_GetTicks());
    // strtod reads a leading number and ignores the rest, so "1500ms" gives 1500; an infinity or
    // NaN becomes 0.
    const double ms = std::strtod(held->c_str(), nullptr);
    return std::isfinite(ms) ? ms : 0.0;
}

// The face of the family "body" (body true) or "title" at size pixels; 0
// when the family has none.
Rml::FontFaceHandle face_of(Rml::FontEngineInterface& fonts, int size, bool body)
{
    return fonts.GetFontFaceHandle(body ? "body" : "title", Rml::Style::FontStyle::Normal,
                                   Rml::Style::FontWeight::Normal, size);
}

const char* const frame_colours[] = {"background-color", "border-top-color", "border-right-color",
                                     "border-bottom-color", "border-left-color"};

} // namespace

bool LauncherUi::Impl::register_model()
{
    Rml::DataModelConstructor constructor = context->CreateDataModel("launcher");
    // An empty constructor means no model was made, and attach_renderer then fails.
    if (!constructor)
        return false;
    // The struct and array types are registered before Bind, so the members that hold them (lines,
    // items, panels) can be bound.
    if (auto line = constructor.RegisterStruct<UiLine>()) {
        line.RegisterMember("text", &UiLine::text);
        line.RegisterMember("kind", &UiLine::kind);
        line.RegisterMember("keep", &UiLine::keep);
    }
    constructor.RegisterArray<std::vector<UiLine>>();
    constructor.RegisterArray<UiLines>();
    if (auto item = constructor.RegisterStruct<UiItem>()) {
        item.RegisterMember("name", &UiItem::name);
        item.RegisterMember("version", &UiItem::version);
        item.RegisterMember("state", &UiItem::state);
        item.RegisterMember("kind", &UiItem::kind);
    }
    constructor.RegisterArray<std::vector<UiItem>>();
    constructor.RegisterArray<std::vector<std::string>>();
    if (auto panel = constructor.RegisterStruct<UiPanel>()) {
        panel.RegisterMember("badge", &UiPanel::badge);
        panel.RegisterMember("title", &UiPanel::title);
        panel.RegisterMember("on", &UiPanel::on);
        panel.RegisterMember("lines", &UiPanel::lines);
        panel.RegisterMember("buttons", &UiPanel::buttons);
        panel.RegisterMember("section", &UiPanel::section);
    }
    constructor.RegisterArray<std::vector<UiPanel>>();

    // Bind keeps the addresses of members of `model`, so set_model assigns into this same object
    // rather than replacing it.
    constructor.Bind("screen", &model.screen);
    constructor.Bind("head", &model.head);
    constructor.Bind("heading", &model.heading);
    constructor.Bind("heading_kind", &model.heading_kind);
    constructor.Bind("game", &model.game);
    constructor.Bind("badge", &model.badge);
    constructor.Bind("title", &model.title);
    constructor.Bind("words", &model.words);
    constructor.Bind("text", &model.text);
    constructor.Bind("path", &model.path);
    constructor.Bind("status", &model.status);
    constructor.Bind("status_kind", &model.status_kind);
    constructor.Bind("package", &model.package);
    constructor.Bind("stage", &model.stage);
    constructor.Bind("message", &model.message);
    constructor.Bind("percent", &model.percent);
    constructor.Bind("picker", &model.picker);
    constructor.Bind("variant", &model.variant);
    constructor.Bind("fraction", &model.fraction);
    constructor.Bind("notes_size", &model.notes_size);
    constructor.Bind("notes_width", &model.notes_width);
    constructor.Bind("notes_gap", &model.notes_gap);
    constructor.Bind("notes_line", &model.notes_line);
    constructor.Bind("lines", &model.lines);
    constructor.Bind("items", &model.items);
    constructor.Bind("notes", &model.notes);
    constructor.Bind("panels", &model.panels);
    constructor.Bind("rows", &model.rows);
    constructor.Bind("page_notes", &model.page_notes);
    constructor.Bind("empty", &model.empty);
    // The handle is kept so set_model can mark every variable dirty.
    model_handle = constructor.GetModelHandle();
    return true;
}

bool LauncherUi::Impl::load_document()
{
    // The old document is closed and the context updated, so it is gone before its replacement is
    // loaded.
    if (document) {
        document->Close();
        context->Update();
    }
    // Style sheets changed on disk are read again.
    Rml::Factory::ClearStyleSheetCache();
    document = context->LoadDocument("launcher.rml");
    // Everything tied to the old document is reset: the selection, the filled buttons and the
    // fitted sizes are all redone for the new one.
    selected = -2;
    filled = false;
    fitted.reset();
    if (!document)
        return false;
    document->Show(Rml::ModalFlag::None, Rml::FocusFlag::None, Rml::ScrollFlag::Auto);
    return true;
}

bool LauncherUi::Impl::update()
{
    if (!context)
        return false;

    int w = 0;
    int h = 0;
    if (target && SDL_GetCurrentRenderOutputSize(target, &w, &h) && w > 0 && h > 0) {
        // The ratio is the tighter of the two fits to 854x480. For example, a 1280x720 output
        // gives min(720/480, 1280/854) = min(1.5, 1.499) = 1.499.
        const float now = std::min(static_cast<float>(h) / 480.0f, static_cast<float>(w) / 854.0f);
        // Exact comparison: any resize that changes the ratio releases every texture.
        if (now != ratio) {
            ratio = now;
            render_iface.set_scale(now);
            // Pictures are sized by the ratio: every texture is made again.
            Rml::ReleaseTextures(&render_iface);
            // changed is returned by update and makes set_model take the next model even when it
            // equals the last one.
            changed = true;
        }
    }
    context->SetDensityIndependentPixelRatio(ratio);
    // Dimensions are set only when the output size was read and differs, so a failed size query
    // keeps the old ones.
    if (w > 0 && h > 0 && context->GetDimensions() != Rml::Vector2i(w, h))
        context->SetDimensions(Rml::Vector2i(w, h));

    bool back_to_main = false;
    if (document) {
        Rml::Element* list = document->GetElementById("list");
        // The list's scroll is saved while the main screen still shows, before Update applies the
        // model's new screen.
        if (list && last_screen == "main")
            list_scroll = list->GetScrollTop();
    }
    // Computed before last_screen is overwritten, so it is true only on the frame the screen turns
    // to main.
    back_to_main = model.screen == "main" && last_screen != "main";
    last_screen = model.screen;

    context->Update();
    if (!document)
        return false;

    // fill_buttons runs after Update has applied the model, and a second Update takes in what it
    // changed.
    if (!filled) {
        fill_buttons();
        filled = true;
        context->Update();
    }
    mark_selected();
    pulse();

    // fit can change the layout it depends on, so up to two more Update-and-fit passes run while
    // it asks for another: at most three fits in all.
    bool refit = fit();
    for (int pass = 1; refit && pass < 3; ++pass) {
        context->Update();
        refit = fit();
    }

    if (Rml::Element* list = document->GetElementById("list")) {
        // The scroll is restored only on the return to main and after layout, so the list reopens
        // where it was left; a scroll of 0 needs nothing.
        if (back_to_main && list_scroll > 0.0f) {
            list->SetScrollTop(list_scroll);
            context->Update();
        }
    }
    show_scroll_marks();
    // changed is returned without being cleared; only set_model clears it.
    return changed;
}

void LauncherUi::Impl::mark_selected()
{
    Rml::ElementList candidates;
    // Panels are queried along with buttons, so a panel loses its hot class once the selection
    // leaves it.
    document->QuerySelectorAll(candidates, "btn, .panel");
    std::set<const Rml::Element*> hot;
    if (selected >= 0) {
        for (Rml::Element* element : candidates) {
            // A button with class off is never marked, even when its i matches the selection; a
            // marked button's nearest .panel is marked too.
            if (element->GetTagName() != "btn" || element->IsClassSet("off"))
                continue;
            if (element->GetAttribute<int>("i", -1) != selected)
                continue;
            hot.insert(element);
            if (Rml::Element* panel = element->Closest(".panel"))
                hot.insert(panel);
        }
    }
    // Each element's class is set once to what it ends as, so an unchanged
    // selection leaves the document's style alone.
    for (Rml::Element* element : candidates)
        element->SetClass("hot", hot.count(element) > 0);
}

void LauncherUi::Impl::pulse()
{
    Rml::ElementList pulsing;
    document->QuerySelectorAll(pulsing, "btn.pulse");
    if (pulsing.empty())
        return;
    // The cycle is 2000 ms long: p rises as a raised cosine from 0 at t=0 to 1 at t=1000, then
    // falls back.
    const double t = std::fmod(pulse_ms(pulse_held_at), 2000.0);
    const double p = std::clamp(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * t / 2000.0), 0.0, 1.0);
    // At p=0 the frame is rgba(176, 116, 20, 255) and at p=1 it is rgba(255, 184, 77, 255). At
    // t=500, p=0.5 gives (216, 150, 49).
    const long r = std::lround(176.0 + 79.0 * p);
    const long g = std::lround(116.0 + 68.0 * p);
    const long b = std::lround(20.0 + 57.0 * p);
    const std::string colour =
        "rgba(" + std::to_string(r) + ", " + std::to_string(g) + ", " + std::to_string(b) + ", 255)";
    for (Rml::Element* element : pulsing) {
        // Hot or off buttons have the inline colours removed, so their style sheet colours show;
        // every other pulsing button gets the pulse on its background and all four borders.
        const bool own_colours = element->IsClassSet("hot") || element->IsClassSet("off");
        for (const char* property : frame_colours) {
            if (own_colours)
                element->RemoveProperty(property);
            else
                element->SetProperty(property, colour);
        }
    }
}

void LauncherUi::Impl::show_scroll_marks()
{
    if (Rml::Element* list = document->GetElementById("list")) {
        const float top = list->GetScrollTop();
        // The 0.5 pixel slack keeps the rounding of fractional scroll positions from leaving a
        // mark on when the list is at either end.
        const float bottom = list->GetScrollHeight() - list->GetClientHeight() - 0.5f;
        if (Rml::Element* up = document->GetElementById("more_up"))
            up->SetClass("on", top > 0.5f);
        if (Rml::Element* down = document->GetElementById("more_down"))
            down->SetClass("on", top < bottom);
    }
    // These text boxes only mark that more lies below; they have no upward mark.
    const char* const pairs[][2] = {{"update_notes", "update_more"}, {"page_notes", "page_more"}};
    for (const auto& pair : pairs) {
        Rml::Element* text = document->GetElementById(pair[0]);
        Rml::Element* more = document->GetElementById(pair[1]);
        if (text && more)
            more->SetClass("on", text->GetScrollHeight() - text->GetClientHeight() - 0.5f > text->GetScrollTop());
    }
}

void LauncherUi::Impl::shutdown()
{
    if (context)
        Rml::RemoveContext(context_name);
    // The destructor calls shutdown again after an explicit one; with context now null, the second
    // call removes no context.
    context = nullptr;
    document = nullptr;
    if (initialised)
        Rml::ReleaseRenderManagers(&render_iface);
    // The caller destroys the SDL renderer next; nothing may draw into it.
    target = nullptr;
    render_iface.attach(nullptr);
}

LauncherUi::LauncherUi() : impl(std::make_unique<Impl>()) {}

LauncherUi::~LauncherUi()
{
    impl->shutdown();
    // Rml::Shutdown is called only when Initialise succeeded in init.
    if (impl->initialised)
        Rml::Shutdown();
    // The engine keeps the interfaces it was given; these die with us.
    if (Rml::GetSystemInterface() == &impl->system_iface)
        Rml::SetSystemInterface(nullptr);
    if (Rml::GetFileInterface() == &impl->file_iface)
        Rml::SetFileInterface(nullptr);
}

bool LauncherUi::init(const std::string& folder, const std::string& title_font, const std::string& body_font)
{
    impl->file_iface.set_folder(folder);
    impl->render_iface.set_folder(folder);
    // Both interfaces are installed before Rml::Initialise; the destructor uninstalls them only if
    // they are still these.
    Rml::SetSystemInterface(&impl->system_iface);
    Rml::SetFileInterface(&impl->file_iface);
    impl->initialised = Rml::Initialise();
    if (impl->initialised) {
        load_font(title_font, false);
        load_font(body_font, true);
    }
    // Widths measured with earlier fonts are dropped.
    impl->widths.clear();
    return impl->initialised;
}

void LauncherUi::set_art_folder(const std::string& folder)
{
    impl->render_iface.set_art_folder(folder);
}

bool LauncherUi::attach_renderer(SDL_Renderer* renderer)
{
    if (!impl->initialised)
        return false;
    impl->target = renderer;
    impl->render_iface.attach(renderer);

    // 854x480 is used when there is no renderer or its output size cannot be read.
    Rml::Vector2i size(854, 480);
    int w = 0;
    int h = 0;
    if (renderer && SDL_GetCurrentRenderOutputSize(renderer, &w, &h))
        size = Rml::Vector2i(w, h);
    impl->context = Rml::CreateContext(context_name, size, &impl->render_iface);
    if (!impl->context)
        return false;
    // render clears the whole output to one colour before the document is
    // drawn, so a frame in which nothing changed can be drawn from a kept
    // picture.
    impl->context->SetKeptDrawing(true);
    if (!impl->register_model())
        return false;
    // This first update sets the ratio and dimensions while there is no document yet, so its false
    // result is ignored.
    impl->update();
    return impl->load_document();
}

void LauncherUi::set_model(const UiModel& incoming, int selected)
{
    if (!impl->document)
        return;
    // An equal model is skipped, so nothing is rebuilt while the launcher's state holds still; a
    // change of scale or unfilled buttons still force a rebuild.
    if (impl->changed || !impl->filled || !(incoming == impl->last_model)) {
        impl->changed = false;
        impl->model = incoming;
        impl->last_model = incoming;
        impl->prepare_texts();
        impl->model_handle.DirtyAllVariables();
        impl->filled = false;
    }
    // The selection is applied by mark_selected on the next update, whether or not the model
    // changed.
    impl->selected = selected;
}

bool LauncherUi::update()
{
    return impl->update();
}

void LauncherUi::render()
{
    SDL_Renderer* target = impl->target;
    if (!target)
        return;
    SDL_SetRenderDrawColor(target, 8, 8, 12, 255);
    // A frame drawn from the kept picture paints every pixel itself: a
    // clear under it would only be painted over, and a software GL
    // rasteriser would still spend a pass over the whole output on it.
    if (!impl->context || !impl->context->CoversOutput())
        SDL_RenderClear(target);
    // Premultiplied blending is used unless the render interface reports straight alpha.
    SDL_SetRenderDrawBlendMode(target, impl->render_iface.straight_mode() ? SDL_BLENDMODE_BLEND
                                                                          : SDL_BLENDMODE_BLEND_PREMULTIPLIED);
    if (impl->context)
        impl->context->Render();
    SDL_SetRenderClipRect(target, nullptr);
}

bool LauncherUi::unchanged()
{
    // Counts consecutive frames the context reports as unchanged; any change, or a missing target,
    // context or document, resets the count to 0.
    const bool same = impl->target && impl->context && impl->document && impl->context->RendersUnchanged();
    impl->still_frames = same ? impl->still_frames + 1 : 0;
    // Testing equality rather than >= drops the kept pictures once per still spell, not on every
    // frame after it.
    if (impl->still_frames == still_frames_kept) {
        // Kept for frames whose paint alone changes, the picture is memory
        // the size of the window while nothing does.
        impl->context->DropKeptPictures();
    }
    return same;
}

int LauncherUi::button_at_pointer() const
{
    if (!impl->context)
        return -1;
    // Walks up from the hovered element, so a pointer over a button's inner content still finds
    // the btn and its i attribute.
    for (const Rml::Element* element = impl->context->GetHoverElement(); element; element = element->GetParentNode()) {
        if (element->GetTagName() == "btn")
            return element->GetAttribute<int>("i", -1);
    }
    return -1;
}

void LauncherUi::scroll_to_button(int index)
{
    if (!impl->context || !impl->document)
        return;
    // An update first, so the button exists and the layout is current before scrolling.
    impl->update();
    if (!impl->document)
        return;
    Rml::Element* button = impl->document->QuerySelector("btn[i=\"" + std::to_string(index) + "\"]");
    if (!button)
        return;
    // The button's nearest .panel is scrolled, not the button, and only when it has one; Nearest
    // moves it the least distance needed to show it.
    if (Rml::Element* panel = button->Closest(".panel")) {
        Rml::ScrollIntoViewOptions options;
        options.vertical = Rml::ScrollAlignment::Nearest;
        options.horizontal = Rml::ScrollAlignment::Nearest;
        options.behavior = Rml::ScrollBehavior::Instant;
        options.parentage = Rml::ScrollParentage::Closest;
        panel->ScrollIntoView(options);
    }
}

bool LauncherUi::scroll_notes(float lines)
{
    if (!impl->context || !impl->document)
        return false;
    impl->update();
    if (Rml::Element* notes = impl->document->GetElementById("page_notes")) {
        const float limit = std::max(0.0f, notes->GetScrollHeight() - notes->GetClientHeight());
        // Each line is 18 design pixels times the ratio. At ratio 1.5, lines = 3 scrolls 81
        // pixels, clamped to 0..limit.
        notes->SetScrollTop(std::clamp(notes->GetScrollTop() + lines * 18.0f * impl->ratio, 0.0f, limit));
    }
    return impl->update();
}

bool LauncherUi::set_list_scroll(float position)
{
    if (!impl->context || !impl->document)
        return false;
    impl->update();
    if (Rml::Element* list = impl->document->GetElementById("list"))
        list->SetScrollTop(position * impl->ratio);
    return impl->update();
}

void LauncherUi::hold_pulse_at(std::optional<std::string> ms)
{
    // A held time freezes the pulse at that point on every frame until nullopt is passed.
    impl->pulse_held_at = std::move(ms);
}

void LauncherUi::mouse_move(float x, float y)
{
    // Coordinates are truncated toward zero, not rounded.
    if (impl->context)
        impl->context->ProcessMouseMove(static_cast<int>(x), static_cast<int>(y), 0);
}

void LauncherUi::mouse_button(bool down)
{
    if (!impl->context)
        return;
    if (down)
        impl->context->ProcessMouseButtonDown(0, 0);
    else
        impl->context->ProcessMouseButtonUp(0, 0);
}

void LauncherUi::mouse_wheel(float dy)
{
    // The sign is flipped between the caller's wheel value and the engine's.
    if (impl->context)
        impl->context->ProcessMouseWheel(Rml::Vector2f(0.0f, -dy), 0);
}

void LauncherUi::mouse_leave()
{
    if (impl->context)
        impl->context->ProcessMouseLeave();
}

int LauncherUi::text_width(const std::string& text, int size, bool body) const
{
    Rml::FontEngineInterface* fonts = impl->initialised ? Rml::GetFontEngineInterface() : nullptr;
    const Rml::FontFaceHandle face = fonts ? face_of(*fonts, size, body) : 0;
    if (!face)
        return 0;
    // The key holds the size and the family, so "18b|Play" and "18t|Play" are kept apart.
    std::string key = std::to_string(size) + (body ? "b|" : "t|") + text;
    if (const auto known = impl->widths.find(key); known != impl->widths.end())
        return known->second;
    const int width =
        fonts->GetStringWidth(face, impl->widen(face, text), Rml::TextShapingContext{}, Rml::Character::Null);
    // Texts that change all the time (a download's progress) would otherwise
    // pile up.
    if (impl->widths.size() >= 4096)
        impl->widths.clear();
    impl->widths.emplace(std::move(key), width);
    return width;
}

int LauncherUi::line_height(int size, bool body) const
{
    Rml::FontEngineInterface* fonts = impl->initialised ? Rml::GetFontEngineInterface() : nullptr;
    const Rml::FontFaceHandle face = fonts ? face_of(*fonts, size, body) : 0;
    if (!face)
        return 0;
    // The face's line spacing, rounded to whole pixels.
    return static_cast<int>(std::lround(fonts->GetFontMetrics(face).line_spacing));
}

bool LauncherUi::ready() const
{
    // Ready once a document is loaded, which is the last thing attach_renderer does.
    return impl->document != nullptr;
}

void LauncherUi::shutdown()
{
    impl->shutdown();
}

} // namespace sdlfe

#include "ui/text/fit_pass.h"

#include "ui/text/space_widening.h"
#include "ui/text/text_fit.h"

#include <algorithm>
#include <string>

namespace sdlfe {

namespace {

int whole(float value)
{
    return static_cast<int>(value + 0.5f);
}

// Fits one element; false when it was left as it was.
bool fit_element(Rml::Element& element, float ratio)
{
    const int room = whole(element.GetBox().GetSize(Rml::BoxArea::Content).x);
    const std::string text = element.GetAttribute<std::string>("text", "");
    if (!element.IsVisible(true) || (room < 1 && !text.empty())) {
        return false;
    }

    // The ratio is looked at before the width and text: an element whose
    // width is given in pixels keeps its width across a ratio change, and
    // would otherwise keep the size (and the remembered own size) of the old
    // ratio.
    const float fitted_at = element.GetAttribute<float>("dp", 0.0f);
    if (fitted_at != ratio) {
        element.SetAttribute("dp", ratio);
        if (fitted_at > 0.0f) {
            // Its size and width were for the old ratio: start again from the
            // style sheet's size once the document has been laid out anew.
            element.RemoveProperty("font-size");
            element.RemoveAttribute("base");
            element.RemoveAttribute("done");
            return true;
        }
    }

    const std::string key = std::to_string(room) + "|" + text;
    if (element.GetAttribute<std::string>("done", "") == key) {
        return false;
    }

    float base = element.GetAttribute<float>("base", 0.0f);
    if (!(base > 0.0f)) {
        base = element.GetComputedValues().font_size();
        element.SetAttribute("base", base);
    }
    const int top = whole(base);
    const float least = element.GetAttribute<float>("least", base / ratio);
    const int floor = std::min(top, whole(least * ratio));
    const std::string families = element.GetComputedValues().font_family();

    int size = top;
    while (size > floor && widened_width(font_face(families, size), text) > room) {
        --size;
    }
    const Rml::FontFaceHandle face = font_face(families, size);

    std::string shown = text;
    if (widened_width(face, shown) > room) {
        const int keep = std::max(element.GetAttribute<int>("keep", 0), 0);
        shown = cut_to_width(shown, static_cast<unsigned>(keep), room,
                             [face](const std::string& piece) { return widened_width(face, piece); });
    }

    if (size == top) {
        element.RemoveProperty("font-size");
    } else {
        element.SetProperty("font-size", std::to_string(size) + "px");
    }
    element.SetInnerRML(Rml::StringUtilities::EncodeRml(widen_spaces(face, shown)));
    element.SetAttribute("done", key);
    return true;
}

} // namespace

bool fit_pass(Rml::Element& root, float ratio)
{
    Rml::ElementList elements;
    root.QuerySelectorAll(elements, "fit");
    bool changed = false;
    // Latest in document order first: should a fit element sit inside
    // another, it is done before the outer one's new text replaces it, so no
    // element is touched after it was destroyed.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        changed = fit_element(**it, ratio) || changed;
    }
    return changed;
}

} // namespace sdlfe

/*
 * Builds the RML markup for the launcher's buttons from UiButton values and writes it into the
 * document elements that name a button group. button_markup picks a button's shape from its kind,
 * group_markup joins a group's buttons with the gears moved to the front, and fill_button_groups
 * compares each element's stored markup so that unchanged elements are left alone. Every text from
 * the model is encoded before it goes inside an attribute, while the kind and index are written as
 * they are.
 */
#include "ui/model/button_markup.h"

namespace sdlfe {

namespace {

std::string encoded(const std::string& text)
{
    // Texts sit inside double-quoted attributes, where a raw quote or angle bracket would end the
    // attribute or the tag early.
    return Rml::StringUtilities::EncodeRml(text);
}

std::string tick_markup(const UiButton& button)
{
    std::string out = "<btn i=\"" + std::to_string(button.index) + "\" class=\"" + button.kind;
    if (!button.on) {
        out += " off";
    }
    out += "\"><div class=\"mark\"><img src=\"check.png?13\"/></div>";
    // The sub and state texts are written even when empty, so a tick button always holds three
    // fitted texts.
    out += "<fit class=\"label\" least=\"11\" keep=\"3\" text=\"" + encoded(button.label);
    out += "\"/><fit class=\"ver\" least=\"11\" text=\"" + encoded(button.sub);
    out += "\"/><fit class=\"state\" least=\"10\" text=\"" + encoded(button.state);
    out += "\"/></btn>";
    return out;
}

} // namespace

std::string button_markup(const UiButton& button)
{
    // Tick kinds are checked first, so a kind like "tick..." never reaches the gear, seg or label
    // paths below.
    if (button.kind.starts_with("tick")) {
        return tick_markup(button);
    }
    std::string out = "<btn i=\"" + std::to_string(button.index) + "\" class=\"" + button.kind;
    if (!button.on) {
        out += " off";
    }
    if (!button.sub.empty()) {
        out += " two";
    }
    out += "\">";
    // Gear and seg buttons return before any text is written, so their label and sub never appear,
    // though " two" may already be in their class.
    if (button.kind == "gear") {
        return out + "<img src=\"cog.png?21\"/></btn>";
    }
    if (button.kind == "seg") {
        return out + "<div class=\"divider\"/><img src=\"download.png?17\"/><div class=\"word\">UPDATE</div></btn>";
    }
    out += "<fit class=\"label\" least=\"";
    out += button.kind == "plate" ? "13" : "11";
    out += "\" keep=\"3\" text=\"" + encoded(button.label) + "\"/>";
    if (!button.sub.empty()) {
        out += "<fit class=\"sub\" least=\"10\" keep=\"" + std::to_string(button.sub_keep) + "\" text=\"" +
               encoded(button.sub) + "\"/>";
    }
    out += "</btn>";
    return out;
}

std::string group_markup(const std::vector<UiButton>& buttons)
{
    std::string markup;
    for (const UiButton& button : buttons) {
        if (button.kind == "gear") {
            markup.insert(0, button_markup(button));
        } else {
            markup += button_markup(button);
        }
    }
    return markup;
}

void fill_button_groups(Rml::Element& root, const std::map<std::string, std::vector<UiButton>>& groups)
{
    Rml::ElementList elements;
    root.QuerySelectorAll(elements, "[buttons]");
    // Latest in document order first: should a group element sit inside
    // another, it is filled before the outer one's new markup replaces it, so
    // no element is touched after it was destroyed.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        Rml::Element& element = **it;
        const auto group = groups.find(element.GetAttribute<std::string>("buttons", ""));
        const std::string markup = group == groups.end() ? std::string() : group_markup(group->second);
        // An element whose markup matches but has no children is rewritten; with empty markup it
        // stays childless, so such an element is rewritten on every call.
        if (element.GetAttribute<std::string>("filled", "") == markup && element.HasChildNodes()) {
            continue;
        }
        element.SetInnerRML(markup);
        // Keeping the markup lets the next call compare against it without turning the element's
        // content back into text.
        element.SetAttribute("filled", markup);
        element.SetClass("empty", markup.empty());
    }
}

} // namespace sdlfe

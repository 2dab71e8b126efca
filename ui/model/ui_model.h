#ifndef UI_MODEL_UI_MODEL_H
#define UI_MODEL_UI_MODEL_H

#include "ui/model/ui_lines.h"

#include <map>
#include <string>
#include <vector>

namespace sdlfe {

// The records of the screen model. They are plain values; the UI copies the
// model it is handed and compares it field by field, in declared order, with
// the last one to decide whether the document must be updated. Keep the
// field order: it is the order of the copy and of the comparison.

// One row of the screen's list.
struct UiItem {
    std::string name;
    std::string version;
    std::string state;
    std::string kind;

    bool operator==(const UiItem&) const = default;
};

// One panel (a card or a row) with its own button group.
struct UiPanel {
    std::string badge;
    std::string title;
    // A key of UiModel::button_groups.
    std::string buttons;
    std::string section;
    bool on = false;
    std::vector<UiLine> lines;

    bool operator==(const UiPanel&) const = default;
};

// One button as the document draws it; written into the document as markup,
// never bound to the data model.
struct UiButton {
    // Index in the launcher's button list, written as the "i" attribute.
    int index = 0;
    std::string label;
    // The second text (the version column of a "tick" button).
    std::string sub;
    // Style words for the class attribute; "tick", "gear", "seg" and "plate"
    // also choose the markup.
    std::string kind;
    // false adds the class "off".
    bool on = false;
    int sub_keep = 0;
    // The third text, used by "tick" buttons only.
    std::string state;

    bool operator==(const UiButton&) const = default;
};

// The whole screen. Every field but button_groups is bound to the document
// under its own name.
struct UiModel {
    std::string screen;
    std::string head;
    std::string heading;
    std::string heading_kind;
    std::string game;
    std::string badge;
    std::string title;
    std::string words;
    std::string text;
    std::string path;
    std::string status;
    // "good" or "bad".
    std::string status_kind;
    std::string package;
    std::string stage;
    std::string message;
    std::string percent;
    std::string picker;
    std::string variant;
    // A job's progress, 0 to 1; compared exactly.
    float fraction = 0.0f;
    int notes_size = 14;
    int notes_width = 470;
    int notes_gap = 14;
    int notes_line = 20;
    std::vector<UiLine> lines;
    std::vector<UiItem> items;
    std::vector<std::string> notes;
    std::vector<UiPanel> panels;
    // Shown when panels has no entries.
    std::string empty;
    std::vector<UiPanel> rows;
    // A game's notes, shared between the model's copies (they may be long).
    UiLines page_notes;
    // Buttons by group name. Ordered by key, so the order in which groups
    // were created never makes two models differ.
    std::map<std::string, std::vector<UiButton>> button_groups;

    bool operator==(const UiModel&) const = default;
};

} // namespace sdlfe

#endif

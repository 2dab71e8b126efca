// The main screen: one panel per shown game, the update row, QUIT and the
// UPDATE ALL box.
#include "screens/view/screen_builder.h"

#include "screens/launcher.h"

#include "screens/view/screen_texts.h"
#include "ui/model/update_button.h"
#include "upgrades/run_games.h"
#include "upgrades/versions.h"

#include <cstdio>

namespace sdlfe {

namespace {

// Card lines are measured in the body face at 12 pixels into this width.
constexpr int card_line_size = 12;
// The same width decides whether the first two card lines join and how the description wraps.
constexpr int card_line_width = 392;

// The panel of each game the catalog shows, in its order.
void add_game_panels(Launcher& launcher, const std::vector<Card>& cards)
{
    // `p` counts only the panels actually shown and names each panel's button place.
    // `last_section` is the section of the previous shown panel.
    std::string last_section;
    int p = 0;
    // Walks the catalog in its order and maps each key to a game index. Keys not found, or beyond
    // the cards filled this run, are skipped.
    for (const upgrades::update::CatalogGame& entry : upgrades::update::this_run_catalog().games) {
        upgrades::update::Game found = 0;
        if (!upgrades::update::find_game(entry.key, found) || found < 0 ||
            static_cast<std::size_t>(found) >= cards.size()) {
            continue;
        }
        const int game = found;
        const auto i = static_cast<std::size_t>(game);
        const Card& card = cards[i];
        const bool has_program = !launcher.games[i].program.empty();
        const int check = launcher.games[i].check.state;
        // Games in catalog state 2, and every game while offline, show only when they have a
        // program.
        if ((entry.state == 2 || launcher.checks.offline) && !has_program) {
            continue;
        }
        // An unreleased entry (state 0) without `panel_before_release` is hidden when its card is
        // dim, or when it has no program and its check is neither 3 nor 4.
        if (entry.state == 0 && !entry.panel_before_release &&
            (card.dim || (check != 3 && check != 4 && !has_program))) {
            continue;
        }
        // `last_section` is updated only after the call, so `add_game_panel` compares against the
        // previous shown panel.
        launcher.builder.add_game_panel(entry, card, game, p, last_section);
        last_section = entry.section;
        ++p;
    }
}

// The UPDATE ALL box asking: a tick row per update, UPDATE ALL and CANCEL.
// The button to focus, -1 for none.
int add_update_all_ticks(Launcher& launcher)
{
    int chosen = -1;
    bool any_ticked = false;
    for (std::size_t k = 0; k < launcher.view.update_all.rows.size(); ++k) {
        const Launcher::UpdateAllRow& row = launcher.view.update_all.rows[k];
        const std::string sub = row.from.empty() ? row.to : row.from + " \u2192 " + row.to;
        // The tick's id encodes its row index `k`, and the tick is disabled while that row's game
        // is running.
        Launcher::Button& tick = launcher.view.add_button(Launcher::id_tick_base + static_cast<int>(k), "ticks",
                                                          row.name, sub, !launcher.queries.game_running(row.game));
        tick.style = row.ticked ? "tick ticked" : "tick";
        tick.name = (row.ticked ? "[x] " : "[ ] ") + row.name;
        tick.state = launcher.update_all_row_state(row);
        // Only rows that are ticked and not already running make UPDATE ALL usable.
        any_ticked = any_ticked || (row.ticked && !row.running);
    }
    launcher.view.add_button(Launcher::id_update_all, "box", "UPDATE ALL", "", any_ticked).style = "amber";
    if (any_ticked) {
        // UPDATE ALL, the button just added, takes the focus when it is enabled.
        chosen = static_cast<int>(launcher.view.buttons.size()) - 1;
    }
    launcher.view.add_button(Launcher::id_box_close_button, "box", "CANCEL", "", true).style = "flat";
    return chosen;
}

// The finished box's buttons: UPDATE LAUNCHER first while the launcher's own
// update waits, then CLOSE. The button to focus.
int add_update_all_end(Launcher& launcher)
{
    bool launcher_waits = false;
    for (const Launcher::UpdateAllRow& row : launcher.view.update_all.rows) {
        // A row with a negative game is the launcher's own update; state 1 means it still waits.
        launcher_waits = launcher_waits || (row.game < 0 && row.state == 1);
    }
    if (!launcher_waits) {
        launcher.view.add_button(Launcher::id_box_close, "box", "CLOSE", "", true).style = "amber";
        return static_cast<int>(launcher.view.buttons.size()) - 1;
    }
    launcher.view.add_button(Launcher::id_update_launcher, "box", "UPDATE LAUNCHER", "", true).style = "amber";
    const int chosen = static_cast<int>(launcher.view.buttons.size()) - 1;
    launcher.view.add_button(Launcher::id_box_close, "box", "CLOSE", "", true).style = "flat";
    return chosen;
}

// The open UPDATE ALL box's buttons, by its state; the button to focus, -1
// for none.
int add_update_all_box(Launcher& launcher)
{
    // State 1 asks with ticks, 2 is running and offers only CANCEL, which gets the focus, and 3 is
    // finished. Any other state adds nothing.
    switch (launcher.view.update_all.state) {
    case 1:
        return add_update_all_ticks(launcher);
    case 2:
        launcher.view.add_button(Launcher::id_box_close_button, "box", "CANCEL", "", true).style = "flat";
        return static_cast<int>(launcher.view.buttons.size()) - 1;
    case 3:
        return add_update_all_end(launcher);
    default:
        return -1;
    }
}

// The box's focus: the button it chose, else the first enabled one; the
// button of focus_id goes before both.
int update_all_focus(const Launcher& launcher, int chosen)
{
    const std::vector<Launcher::Button>& buttons = launcher.view.buttons;
    // Without a chosen button the first enabled one wins. All buttons built before the box are
    // disabled by then, so this finds a box button.
    if (chosen < 0) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].enabled) {
                chosen = static_cast<int>(i);
                break;
            }
        }
    }
    // A pending `focus_id` overrides both. With duplicate ids the last match wins.
    if (launcher.view.focus_id >= 0) {
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].id == launcher.view.focus_id) {
                chosen = static_cast<int>(i);
            }
        }
    }
    return chosen;
}

} // namespace

void ScreenBuilder::build_main_screen()
{
    launcher.view.panels.clear();
    // Set again below when the fetching game's panel is shown; a stale index
    // would put the job's progress on another game's card.
    launcher.jobs.set_job_card_panel(-1);
    // `fill_cards` logs the entry lines only on its first call.
    add_game_panels(launcher, cards.fill_cards());

    // The update row's button is busy while a job runs or the UPDATE ALL box is open.
    const bool busy = launcher.jobs.job_running() || launcher.view.update_all.state != 0;
    const UpdateButton update = update_button_label(launcher.checks.updates_asked(), update_all_count(launcher), busy);
    launcher.view.add_button(Launcher::id_bottom_row, "row", update.text, "", update.enabled).style = update.style;
    launcher.view.add_button(Launcher::id_quit, "row", "QUIT", "", true).style = "flat";

    if (launcher.view.update_all.state == 0) {
        // With the box closed the focus stays where the player leaves it.
        return;
    }
    // Every button built so far is disabled so that only the box's buttons, added next, can be
    // used while it is open.
    for (Button& button : launcher.view.buttons) {
        button.enabled = false;
    }
    const int chosen = update_all_focus(launcher, add_update_all_box(launcher));
    // The requested focus is used up; `build_focus` carries the chosen index instead.
    launcher.view.focus_id = -1;
    launcher.view.build_focus = chosen;
}

void ScreenBuilder::add_game_panel(const upgrades::update::CatalogGame& entry, const Card& card, int game, int p,
                                   const std::string& last_section)
{
    const auto i = static_cast<std::size_t>(game);
    UiPanel panel;
    // The panel's buttons are placed under this name, "panel0", "panel1" and so on in shown order.
    panel.buttons = "panel" + std::to_string(p);
    panel.title = entry.title;
    panel.badge = entry.badge + "?76";
    panel.on = !card.dim;
    // A section heading shows on the first shown panel and wherever the section changes from the
    // previous one.
    if (!entry.section.empty() && (p == 0 || entry.section != last_section)) {
        panel.section = entry.section;
        std::printf("kv3: launcher: section %s\n", panel.section.c_str());
    }

    // Lines without a keep value get 0.
    const auto keep_of = [&card](std::size_t k) { return k < card.keeps.size() ? card.keeps[k] : 0; };
    if (!card.lines.empty()) {
        std::string first = card.lines[0];
        std::size_t used = 1;
        // The first two lines share one row when the joined text fits 392 pixels at size 12. For
        // example, if "Installed" plus " · " plus "Version 1.2" measures 150 pixels, they join and
        // `used` becomes 2.
        if (card.lines.size() > 1) {
            const std::string joined = first + " \u00b7 " + card.lines[1];
            if (launcher.body_text.width(joined, card_line_size) <= card_line_width) {
                first = joined;
                used = 2;
            }
        }
        panel.lines.push_back(UiLine{first, panel.on ? "amber" : "soft", keep_of(0)});
        // State lines stop at three in all, counting the first row.
        for (std::size_t k = used; k < card.lines.size() && panel.lines.size() < 3; ++k) {
            panel.lines.push_back(UiLine{card.lines[k], "dim", keep_of(k)});
        }
    }
    if (!entry.description.empty()) {
        const std::vector<std::string> wrapped =
            launcher.body_text.wrap(entry.description, card_line_size, card_line_width);
        // The description is added only when all of its wrapped lines fit within the three-line
        // total; otherwise none of it shows.
        if (panel.lines.size() + wrapped.size() <= 3) {
            for (const std::string& line : wrapped) {
                panel.lines.push_back(UiLine{line, "soft", 0});
            }
        }
    }
    launcher.view.panels.push_back(panel);
    const std::string& place = panel.buttons;

    // While an original-files job for this catalog key is shown on a card, this panel's index
    // receives its progress. The first line is replaced, and the main button becomes CANCEL.
    if (launcher.jobs.job_card() && launcher.jobs.work() != nullptr &&
        launcher.jobs.work()->kind == Launcher::job_original_files &&
        launcher.jobs.work()->part == "original:" + entry.key) {
        launcher.jobs.set_job_card_panel(static_cast<int>(launcher.view.panels.size()) - 1);
        UiPanel& shown = launcher.view.panels.back();
        if (shown.lines.empty()) {
            shown.lines.push_back(UiLine{"", "amber", 0});
        }
        shown.lines[0] = UiLine{"Getting its game files...", "amber", 0};
        Button& cancel = launcher.view.add_button(Launcher::id_cancel, place, "CANCEL", "", true);
        cancel.style = "amber";
        cancel.name = card.title + " CANCEL";
    } else {
        // A game that offers an update gets a split pair: its main button plus an UPDATE TO
        // segment.
        const bool split = card.game >= 0 && launcher.games.offers_update(card.game);
        const bool running_now = launcher.queries.game_running(card.game);
        // A running game shows RUNNING, disabled, whatever the card says.
        Button& button = launcher.view.add_button(card.id, place, running_now ? "RUNNING" : card.label, "",
                                                  running_now ? false : card.enabled);
        button.style = split ? "amber split" : "amber";
        button.name = card.title;
        button.note = card.missing;
        const std::string text = button.label + (card.missing.empty() ? "" : " (" + card.missing + ")");
        // The card's button text is logged only when it differs from what was last logged for this
        // game.
        if (text != launcher.games[i].card_text) {
            launcher.games[i].card_text = text;
            std::printf("kv3: launcher: card %s: %s\n", card.title.c_str(), text.c_str());
        }
        if (split) {
            const auto at = static_cast<std::size_t>(card.game);
            Button& update = launcher.view.add_button(
                Launcher::id_update_base + card.game, place,
                "UPDATE TO " + upgrades::update::version_of_tag(launcher.games[at].check.release.tag), "",
                !launcher.jobs.job_running() && !launcher.games[at].update_started);
            update.style = "seg";
            update.name = card.title + " UPDATE";
        }
    }

    // The SETTINGS gear opens the game's page. It appears on panels that are on and that have a
    // program or a check result.
    if (!card.dim && (!launcher.games[i].program.empty() || launcher.games[i].check.state != 0)) {
        Button& gear =
            launcher.view.add_button(Launcher::id_page_base + game, place, "", "", !launcher.jobs.job_running());
        gear.style = "gear";
        gear.name = card.title + " SETTINGS";
    }
    // Flushes the printf log lines written above so they appear at once.
    std::fflush(stdout);
}

} // namespace sdlfe

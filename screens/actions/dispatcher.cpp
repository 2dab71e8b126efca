// The one place every press ends: a button, a key, a gamepad, a scripted
// press or a press an action makes for itself arrives here as an action id.
#include "screens/launcher.h"
#include "screens/log_line.h"

#include "games/games_folder.h"
#include "games/kv3_cfg.h"
#include "startup/vulkan_check.h"
#include "ui/menu_sounds.h"
#include "ui/pickers/picker_filters.h"
#include "upgrades/run_games.h"


#include <cstdio>

namespace sdlfe {

namespace {

// A file picker for the purpose with one of the fixed filter tables.
void want_file(Launcher& launcher, int purpose, PickerFilters table)
{
    launcher.want_picker(purpose, table.filters, table.count);
}

// The id lies in [base, base + count); its offset, else -1.
int offset_in(int id, int base, std::size_t count)
{
    if (id < base) {
        return -1;
    }
    const auto offset = static_cast<std::size_t>(id - base);
    return offset < count ? static_cast<int>(offset) : -1;
}

} // namespace

void Launcher::notice(const std::string& text)
{
    status = text;
    status_good = true;
}

void Launcher::problem(const std::string& text)
{
    status = text;
    status_good = false;
}

bool Launcher::job_refused(const char* what) const
{
    if (jobs.work() == nullptr) {
        return false;
    }
    // Replacing the running job would cancel it and lose its result, with
    // whatever it was to start next.
    log_line("kv3: launcher: job: %s not started: a job runs\n", what);
    return true;
}

void Launcher::activate(int id)
{
    const int n = static_cast<int>(upgrades::update::game_count());
    const bool silent = offset_in(id, id_install_base, static_cast<std::size_t>(n)) >= 0 ||
                        offset_in(id, id_update_base, static_cast<std::size_t>(n)) >= 0;
    if (!silent) {
        play_menu_sound(sounds, 1);
        ++select_sounds;
    }
    dispatch(id);
}

void Launcher::dispatch(int id)
{
    if (dispatch_game_ids(id)) {
        return;
    }
    if (screen == ScreenKind::game_page) {
        dispatch_page(id);
        return;
    }
    const std::size_t rows = copies.size() < pressable_copies ? copies.size() : pressable_copies;
    const int row = offset_in(id, id_copy_row_base, rows);
    if (row >= 0) {
        const CopyEntry& copy = copies[static_cast<std::size_t>(row)];
        // The copy in use is shown disabled.
        if (!copy.in_use) {
            look_at(copy.path);
        }
        return;
    }
    dispatch_fixed(id);
}

bool Launcher::dispatch_game_ids(int id)
{
    const auto n = upgrades::update::game_count();
    if (const int i = offset_in(id, id_get_base, n); i >= 0) {
        for (std::size_t j = 0; j < n; ++j) {
            if (files_card(static_cast<int>(j)).id == id) {
                check_needs(static_cast<int>(j), true);
                return true;
            }
        }
        install_or_update(i);
        return true;
    }
    if (const int i = offset_in(id, id_set_up_base, n); i >= 0) {
        open_game_files(i);
        return true;
    }
    if (const int i = offset_in(id, id_game_files_base, n); i >= 0) {
        const auto slot = static_cast<std::size_t>(i);
        const bool noted = slot < max_games && !games[slot].originals_problem.empty();
        if (noted || !has_original_sources(i)) {
            open_game_files(i);
            return true;
        }
        if (job_refused("GET GAME FILES")) {
            return true;
        }
        if (slot < max_games) {
            games[slot].original_tried = false;
            games[slot].originals_problem.clear();
        }
        originals_on_card = true;
        if (!get_original(i)) {
            originals_on_card = false;
            build_screen();
        }
        return true;
    }
    if (id == id_download_originals) {
        const int g = find_screen_game();
        if (g < 0 || job_refused("DOWNLOAD THE GAME FILES")) {
            return true;
        }
        if (static_cast<std::size_t>(g) < max_games) {
            games[static_cast<std::size_t>(g)].original_tried = false;
            games[static_cast<std::size_t>(g)].originals_problem.clear();
        }
        status.clear();
        originals_on_card = false;
        if (!get_original(g)) {
            screen = ScreenKind::main;
            build_screen();
        }
        return true;
    }
    if (update_all_state == 1) {
        if (const int r = offset_in(id, id_tick_base, update_all_rows.size()); r >= 0) {
            UpdateAllRow& row = update_all_rows[static_cast<std::size_t>(r)];
            if (row.running) {
                return true;
            }
            row.ticked = !row.ticked;
            focus_id = id;
            log_line("kv3: launcher: update all: %s %s\n", row.name, row.ticked ? "ticked" : "unticked");
            build_screen();
            return true;
        }
    }
    if (const int i = offset_in(id, id_install_base, n); i >= 0) {
        install_or_update(i);
        return true;
    }
    if (const int i = offset_in(id, id_update_base, n); i >= 0) {
        install_or_update(i);
        return true;
    }
    if (const int i = offset_in(id, id_play_catalog_base, n); i >= 0) {
        selected_game = 0;
        if (look_again_if_gone(i)) {
            build_screen();
        } else {
            start_catalog_game(i, false);
        }
        return true;
    }
    if (const int i = offset_in(id, id_page_base, n); i >= 0) {
        open_game_page(i);
        return true;
    }
    return false;
}

void Launcher::dispatch_page(int id)
{
    switch (id) {
    case id_back:
        if (page_uninstall) {
            page_uninstall = false;
        } else {
            screen = ScreenKind::main;
            status.clear();
        }
        build_screen();
        break;
    case id_install_from_file:
        dispatch_fixed(id);
        break;
    case id_link_copy:
        want_picker(id_link_copy, nullptr, 0);
        break;
    case id_unlink:
        unlink_page_game();
        break;
    case id_open_uninstall:
    case id_open_uninstall_linked:
        page_uninstall = true;
        page_knows_removal = id == id_open_uninstall_linked;
        status.clear();
        build_screen();
        break;
    case id_change_files:
        open_game_files(page_game);
        break;
    case id_page_settings:
    case id_page_whats_new:
        page_whats_new = id == id_page_whats_new;
        build_screen();
        break;
    case id_uninstall:
        uninstall_go(false);
        break;
    case id_uninstall_remove:
        uninstall_go(true);
        break;
    case id_close_panel:
        page_uninstall = false;
        build_screen();
        break;
    default:
        break;
    }
}

void Launcher::unlink_page_game()
{
    const int g = page_game;
    if (!game_of_run(g) || static_cast<std::size_t>(g) >= max_games) {
        return;
    }
    const std::string linked = games[static_cast<std::size_t>(g)].linked_program;
    if (linked.empty()) {
        return;
    }
    const std::string key = upgrades::update::game_row(upgrades::update::to_game(g)).key;
    // The unlinked key holds the program, as the link did: the search
    // compares programs, so a folder here would let it link the copy again.
    const bool cleared = set_cfg_key(options.write_dir, "link_" + key, "");
    if (!cleared || !set_cfg_key(options.write_dir, "unlinked_" + key, linked)) {
        problem("Could not unlink: " + options.write_dir + " cannot be written.");
        log_line("kv3: launcher: games: %s: not unlinked: %s cannot be written\n", key, options.write_dir);
        build_screen();
        return;
    }
    log_line("kv3: launcher: games: %s: unlinked %s\n", key, linked);
    find_game(g, true);
    notice("Unlinked. Nothing was deleted.");
    build_screen();
}

void Launcher::back_by_screen()
{
    switch (screen) {
    case ScreenKind::confirm:
        switch (confirm_kind) {
        case ConfirmKind::move_data:
            screen = ScreenKind::data;
            break;
        case ConfirmKind::old_copy:
            activate(id_keep_old_copy);
            return;
        case ConfirmKind::vulkan:
            screen = ScreenKind::main;
            break;
        case ConfirmKind::from_someone:
            confirm_kind = ConfirmKind::none;
            screen = ScreenKind::main;
            status.clear();
            break;
        case ConfirmKind::place:
            place_game = -1;
            screen = ScreenKind::main;
            break;
        case ConfirmKind::no_music:
            screen = confirm_from == 1 ? ScreenKind::find : ScreenKind::notes;
            break;
        case ConfirmKind::needs:
            needs_game = -1;
            needs.clear();
            screen = ScreenKind::main;
            break;
        default:
            screen = ScreenKind::find;
            break;
        }
        build_screen();
        return;
    case ScreenKind::notes:
        activate(id_notes_ok);
        return;
    case ScreenKind::find:
        if (return_page >= 0) {
            files_from_button = false;
            open_game_page(return_page);
            return;
        }
        break;
    case ScreenKind::data:
    case ScreenKind::copies:
        screen = ScreenKind::find;
        status.clear();
        build_screen();
        return;
    default:
        break;
    }
    files_from_button = false;
    screen = ScreenKind::main;
    status.clear();
    build_screen();
}

void Launcher::close_update_all()
{
    std::string done;
    std::string failed;
    for (const UpdateAllRow& row : update_all_rows) {
        if (row.state == 3) {
            done += (done.empty() ? "" : ", ") + row.name + " " + row.to;
        } else if (row.state == 5) {
            failed += (failed.empty() ? "" : ", ") + row.name;
        }
    }
    std::string line = done.empty() ? "" : "Updated: " + done + ".";
    if (!failed.empty()) {
        line += (done.empty() ? "" : " ") + std::string("Not updated: ") + failed + ".";
    }
    status = line;
    status_good = failed.empty();
    if (!status.empty()) {
        log_line("kv3: launcher: %s\n", status);
    }
    update_all_state = 0;
    update_all_rows.clear();
    build_screen();
}

void Launcher::dispatch_fixed(int id)
{
    const int n = static_cast<int>(upgrades::update::game_count());
    switch (id) {
    case id_play_main:
        selected_game = 0;
        if (look_again_if_gone(0)) {
            build_screen();
        } else if (games[0].program.empty()) {
            problem("Korvath 3 isn't installed yet: press INSTALL on its card.");
            build_screen();
        } else if (kv3_install.found) {
            if (!kv3_install.offer) {
                play();
            } else {
                if (options.script.go) {
                    script.found_accept = script.notes_accept = true;
                }
                files_from_button = false;
                status.clear();
                look_at(kv3_install.folder);
            }
        } else if (status_read(0) && games[0].status.setup > 0) {
            files_from_button = false;
            screen = ScreenKind::find;
            status.clear();
            build_screen();
        } else {
            not_served_here(0, id_play_main);
        }
        break;
    case id_play_expansion:
        if (look_again_if_gone(1)) {
            build_screen();
        } else if (games[1].program.empty()) {
        } else if (!expansion_folder.empty()) {
            play_expansion();
        } else if (!expansion_offered.empty()) {
            selected_game = 1;
            if (options.script.go) {
                script.found_accept = script.notes_accept = true;
            }
            files_from_button = false;
            status.clear();
            look_at(expansion_offered);
        } else if (status_read(1) && games[1].status.setup > 0) {
            selected_game = 1;
            files_from_button = false;
            status.clear();
            screen = ScreenKind::find;
            build_screen();
        } else {
            not_served_here(1, id_play_expansion);
        }
        break;
    case id_quit:
        quit = true;
        break;
    case id_play_kv1: {
        if (!kv1_program_known) {
            break;
        }
        const std::string needs_text = kv1_needs_text();
        if (!needs_text.empty()) {
            problem("Korvath 1 " + needs_text + ".");
            build_screen();
        } else if (status_read(2) && games[2].status.setup > 0) {
            if (games[2].status.files_state == 1 && games[2].status.note != "found by the search, not set up yet") {
                start_kv1();
            } else {
                open_kit_files(2, true);
            }
        } else if (kv1_game_folder.empty()) {
            if (status_read(2)) {
                kv1r_too_old();
            } else {
                check_program(2, id_play_kv1);
            }
        } else {
            start_kv1();
        }
        break;
    }
    case id_find_game:
        if (files_game >= 0) {
            if (!job_refused("FIND THE GAME")) {
                kit_look("");
            }
        } else {
            search();
        }
        break;
    case id_back:
        back_by_screen();
        break;
    case id_patch_picker:
        want_file(*this, id_patch_picker, patch_filters());
        break;
    case id_add_from_disc:
        notice("No disc in a drive. Pick its image (.cue .iso), a download (.zip) or any file of the disc.");
        build_screen();
        want_file(*this, id_add_from_disc, disc_filters());
        break;
    case id_install_found:
        if (!job_refused("INSTALL")) {
            if (files_game >= 0) {
                kit_install();
            } else {
                install_found();
            }
        }
        break;
    case id_cancel:
        if (jobs.work() != nullptr) {
            jobs.work()->cancel = true;
        }
        break;
    case id_notes_ok:
        status.clear();
        if (notes_then_play) {
            if (notes_for_expansion) {
                notes_then_play = notes_for_expansion = false;
                check_kv3_contents();
                screen = ScreenKind::main;
                build_screen();
                start_game(true);
            } else {
                notes_then_play = false;
                play();
            }
        } else {
            screen = ScreenKind::main;
            build_screen();
        }
        break;
    case id_pick_file_or_disc:
        if (confirm_kind == ConfirmKind::no_music) {
            want_file(*this, id_add_from_disc, disc_filters());
            break;
        }
        [[fallthrough]];
    case id_pick_file:
    case id_copies_pick_file: {
        const std::string words =
            files_game >= 0 ? find_pick_words : "a disc image, a download, or Korv3.exe";
        notice("Pick the copy to use: " + words + ".");
        screen = ScreenKind::find;
        build_screen();
        want_file(*this, id_game_files_picked, find_filters());
        break;
    }
    case id_pick_folder:
        want_folder_picker(screen == ScreenKind::confirm ? id_add_from_disc : id_game_files_picked);
        break;
    case id_play_without_music:
        status.clear();
        if (notes_then_play) {
            screen = ScreenKind::notes;
            activate(id_notes_ok);
        } else {
            screen = ScreenKind::main;
            build_screen();
            if (selected_game == 1) {
                play_expansion();
            } else {
                play();
            }
        }
        break;
    case id_place_picker:
        notice("Pick where the game goes. A folder that holds other files gets a folder of the game's own inside it.");
        want_folder_picker(id_place_picker);
        break;
    case id_download_here: {
        const int g = place_game;
        if (g < 0 || g >= n) {
            break;
        }
        if (!picked_place.empty()) {
            std::string error;
            if (!games::make_game_folder(picked_place, g, error)) {
                problem("Nothing was installed: " + error + ".");
                log_line("kv3: launcher: %s\n", status);
                build_screen();
                break;
            }
        }
        install_game_now(g);
        break;
    }
    case id_install_needs: {
        const int h = needs_game;
        if (h < 0 || jobs.work() != nullptr) {
            break;
        }
        if (needs.empty()) {
            needs_game = -1;
            confirm_kind = ConfirmKind::none;
            screen = ScreenKind::main;
            if (!needs_only) {
                ask_install_place(h);
            } else {
                build_screen();
            }
            break;
        }
        jobs.start_job_meter(upgrades::update::catalog_game(upgrades::update::to_game(h)).name, needs_plan(h));
        install_queue = needs;
        if (!needs_only) {
            install_queue.push_back(h);
        }
        needs_game = -1;
        needs.clear();
        confirm_kind = ConfirmKind::none;
        place_game = -1;
        install_next_queued();
        break;
    }
    case id_data_folder:
        status.clear();
        screen = ScreenKind::data;
        build_screen();
        break;
    case id_move_elsewhere:
        want_folder_picker(id_move_elsewhere);
        break;
    case id_move_back:
        ask_move_data(selected_usual_folder());
        break;
    case id_move:
        if (!job_refused("MOVE")) {
            start_move();
        }
        break;
    case id_remove_old_copy:
        if (!job_refused("REMOVE THE OLD COPY")) {
            remove_old_copy();
        }
        break;
    case id_keep_old_copy:
        notice("The old copy stays in " + old_data_folder + ".");
        files_from_button = false;
        screen = ScreenKind::main;
        build_screen();
        break;
    case id_bottom_row:
        if (jobs.work() != nullptr || update_all_state != 0) {
            break;
        }
        if (update_all_count() > 0) {
            open_update_all();
        } else if (!checks.updates_asked()) {
            check_for_updates();
        }
        break;
    case id_launcher_update_line:
        if (checks.launcher_update() && jobs.work() == nullptr) {
            chosen_update = checks.launcher_update();
            open_launcher_update();
        }
        break;
    case id_update_launcher:
        if (update_all_state != 3 || jobs.work() != nullptr || !checks.launcher_update()) {
            break;
        }
        launcher_anyway = true;
        update_all_state = 2;
        if (jobs.meter() == nullptr) {
            jobs.start_job_meter("The Hexfall launcher",
                            {{"launcher", "the launcher's update", checks.launcher_package_size()}});
        }
        update_all_next();
        break;
    case id_update_all:
        start_update_all();
        break;
    case id_update_go:
        if (!job_refused("UPDATE")) {
            update_job();
        }
        break;
    case id_update_back:
        status.clear();
        screen = ScreenKind::main;
        build_screen();
        break;
    case id_box_close_button:
        if (update_all_state == 2) {
            if (jobs.work() != nullptr) {
                jobs.work()->cancel = true;
            }
        } else {
            update_all_state = 0;
            update_all_rows.clear();
            build_screen();
        }
        break;
    case id_box_close:
        close_update_all();
        break;
    case id_vulkan_try_again:
        vulkan_result = check_vulkan();
        log_line("kv3: launcher: Vulkan checked again: %s\n", vulkan_result == 0 ? "found" : "still missing");
        if (vulkan_result != 0) {
            show_vulkan_problem();
        } else {
            notice("Vulkan found: Korvath 3 can start.");
            screen = ScreenKind::main;
            build_screen();
        }
        break;
    case id_install_from_file:
        notice("Pick a game's download: a .zip on Windows, a .dmg on the Mac, an .AppImage on Linux.");
        want_file(*this, id_install_from_file, download_filters());
        break;
    case id_add_anyway:
        install_file_go();
        break;
    default:
        break;
    }
}

void Launcher::kv1r_too_old()
{
    const std::string stamp = program_versions[2].empty() ? "(unknown)" : program_versions[2];
    const bool offered = games[2].check.state == 3;
    log_line("kv3: launcher: Korvath 1 Rewoven %s cannot be given its Korvath (1989): %s\n", stamp,
             offered ? "its update offered" : "said");
    if (offered && jobs.work() == nullptr) {
        install_or_update(2);
        return;
    }
    problem("This Korvath 1 Rewoven is older than the launcher: update it to set up your Korvath (1989).");
    build_screen();
}

void Launcher::open_launcher_update()
{
    update_notes();
    status.clear();
    screen = ScreenKind::update;
    build_screen();
    if (options.script.update_go) {
        activate(id_update_go);
    }
}

} // namespace sdlfe

// Putting a found or set-up install of the main game or its expansion in
// use: kv3.cfg names it, the launcher's earlier copy goes when nothing uses
// it any more, and the screens move on.
#include "screens/launcher.h"

#include "games/kv3_cfg.h"
#include "orvex/files/paths/path_inside.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace sdlfe {

namespace {

namespace fs = std::filesystem;

// The file that marks the launcher's own copy of the original files.
const char* const copy_marker = "kv3-install.txt";

} // namespace

void Actions::drop_earlier_copy(const std::string& write_folder, const std::string& previous,
                                 const std::string& folder, const char* line)
{
    if (write_folder.empty() || previous.empty()) {
        return;
    }
    const fs::path earlier = fs::path(write_folder) / "install";
    std::error_code ec;
    const bool was_earlier = fs::equivalent(previous, earlier, ec);
    if (ec || !was_earlier) {
        return;
    }
    // The new folder may be the earlier copy under another name, or lie
    // inside it, or hold it: removing the copy would then take the files
    // just put in use. A folder that cannot be resolved keeps the copy.
    const fs::path earlier_real = fs::canonical(earlier, ec);
    if (ec) {
        return;
    }
    const fs::path folder_real = fs::canonical(folder, ec);
    if (ec || folder_real == earlier_real || orvex::is_inside(earlier_real.string(), folder_real.string()) ||
        orvex::is_inside(folder_real.string(), earlier_real.string())) {
        return;
    }
    const bool marked = fs::exists(fs::symlink_status(earlier / copy_marker, ec));
    if (ec || !marked) {
        return;
    }
    std::printf(line, earlier.c_str());
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(earlier, ignored);
}

void Actions::use_install_copy(const std::string& folder, const std::string& version, const std::string& text)
{
    const std::string previous =
        launcher.installs.kv3_install.found ? launcher.installs.kv3_install.folder : std::string();
    launcher.installs.kv3_install = OriginalInstall{true, folder, version, text, false};
    // A failed write keeps the copy in use for this run; nothing is said.
    set_cfg_install(launcher.options.write_dir, folder);
    launcher.options.install = folder;
    launcher.view.status = text;
    launcher.view.status_good = true;
    drop_earlier_copy(launcher.options.write_dir, previous, folder,
                      "kv3: launcher: the earlier copy in %s is no longer used: removed\n");
    launcher.finder.check_kv3_contents();
    if (!kept.install_queue.empty()) {
        // INSTALL ALL goes on with its next game once the job is finished.
        launcher.view.screen = Launcher::ScreenKind::main;
        launcher.builder.build_screen();
        return;
    }
    if (kept.files_from_button) {
        kept.files_from_button = false;
        launcher.view.screen = Launcher::ScreenKind::main;
        launcher.builder.build_screen();
        return;
    }
    if (launcher.view.main_notes_once.empty()) {
        launcher.view.screen = Launcher::ScreenKind::main;
        launcher.builder.build_screen();
    } else {
        launcher.view.status.clear();
        launcher.play_flow.remember_notes();
        launcher.view.notes = launcher.view.main_notes_once;
        launcher.view.screen = Launcher::ScreenKind::notes;
        launcher.builder.build_screen();
        if (launcher.script.notes_accept) {
            launcher.script.notes_accept = false;
            activate(Launcher::id_notes_ok);
        }
    }
    if (launcher.script.play_expansion_when_ready) {
        launcher.script.play_expansion_when_ready = false;
        activate(Launcher::id_play_main);
    }
}

void Actions::use_expansion_copy(const std::string& folder, const std::string& text)
{
    const std::string previous = launcher.installs.expansion_folder;
    launcher.installs.expansion_folder = folder;
    launcher.options.qm_install = folder;
    launcher.installs.expansion_offered.clear();
    set_cfg_key(launcher.options.write_dir, "qm_install", folder);
    launcher.view.status = text;
    launcher.view.status_good = true;
    drop_earlier_copy(launcher.queries.expansion_write_folder(), previous, folder,
                      "kv3: launcher: the earlier Quillmoor copy in %s is no longer used: removed\n");
    launcher.finder.check_expansion_contents();
    kept.files_from_button = false;
    launcher.view.screen = Launcher::ScreenKind::main;
    launcher.builder.build_screen();
    if (launcher.script.play_expansion_when_ready) {
        launcher.script.play_expansion_when_ready = false;
        activate(Launcher::id_play_expansion);
    }
}

} // namespace sdlfe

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

void Launcher::drop_earlier_copy(const std::string& write_folder, const std::string& previous,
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

void Launcher::use_install_copy(const std::string& folder, const std::string& version, const std::string& text)
{
    const std::string previous = kv3_install.found ? kv3_install.folder : std::string();
    kv3_install = OriginalInstall{true, folder, version, text, false};
    // A failed write keeps the copy in use for this run; nothing is said.
    set_cfg_install(options.write_dir, folder);
    options.install = folder;
    status = text;
    status_good = true;
    drop_earlier_copy(options.write_dir, previous, folder,
                      "kv3: launcher: the earlier copy in %s is no longer used: removed\n");
    check_kv3_contents();
    if (!install_queue.empty()) {
        // INSTALL ALL goes on with its next game once the job is finished.
        screen = ScreenKind::main;
        build_screen();
        return;
    }
    if (files_from_button) {
        files_from_button = false;
        screen = ScreenKind::main;
        build_screen();
        return;
    }
    if (main_notes_once.empty()) {
        screen = ScreenKind::main;
        build_screen();
    } else {
        status.clear();
        remember_notes();
        notes = main_notes_once;
        screen = ScreenKind::notes;
        build_screen();
        if (script.notes_accept) {
            script.notes_accept = false;
            activate(id_notes_ok);
        }
    }
    if (script.play_expansion_when_ready) {
        script.play_expansion_when_ready = false;
        activate(id_play_main);
    }
}

void Launcher::use_expansion_copy(const std::string& folder, const std::string& text)
{
    const std::string previous = expansion_folder;
    expansion_folder = folder;
    options.qm_install = folder;
    expansion_offered.clear();
    set_cfg_key(options.write_dir, "qm_install", folder);
    status = text;
    status_good = true;
    drop_earlier_copy(expansion_write_folder(), previous, folder,
                      "kv3: launcher: the earlier Quillmoor copy in %s is no longer used: removed\n");
    check_expansion_contents();
    files_from_button = false;
    screen = ScreenKind::main;
    build_screen();
    if (script.play_expansion_when_ready) {
        script.play_expansion_when_ready = false;
        activate(id_play_expansion);
    }
}

} // namespace sdlfe

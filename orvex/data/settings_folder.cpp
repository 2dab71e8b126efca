/*
 * Chooses a writable folder for a game's settings and saves when the system gave none. Outside
 * portable use it tries the data home's Hexfall/<game_name> first and then the program folder's
 * user-data. make_writable_folder creates and probes each candidate and adds every failure to a
 * shared list. The optional note is built from that list.
 */
#include "orvex/data/settings_folder.h"

#include "orvex/data/family_root.h"
#include "orvex/data/portable.h"
#include "orvex/files/folders/write_probe.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace orvex {

namespace fs = std::filesystem;

namespace {

// Makes the folder and probes it; a folder that fails joins `tried`.
bool make_writable_folder(const fs::path& folder, std::vector<std::string>& tried)
{
    // The create error is not checked. write_probe alone decides, so an existing folder and one
    // that could not be made are judged the same way.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (write_probe(folder)) {
        return true;
    }
    tried.push_back(folder.string());
    return false;
}

void set_note(std::string* note, const std::string& text)
{
    if (note != nullptr) {
        *note = text;
    }
}

} // namespace

std::string settings_folder_for(const std::string& game_name, const std::string& program_folder, std::string* note)
{
    const PortableState& portable = portable_state();
    if (portable.on) {
        return portable.folder;
    }
    std::vector<std::string> tried;
    const std::string home = data_home();
    if (!home.empty()) {
        const fs::path candidate = fs::path(home) / "Hexfall" / game_name;
        if (make_writable_folder(candidate, tried)) {
            set_note(note, "the system named no folder for the game's settings and saves; using " + candidate.string());
            return candidate.string();
        }
    }
    if (!program_folder.empty()) {
        const fs::path candidate = fs::path(program_folder) / "user-data";
        if (make_writable_folder(candidate, tried)) {
            std::string text = "the system named no folder for the game's settings and saves";
            // Only the data-home candidate can be in tried at this point, because it is the only
            // earlier attempt.
            if (!home.empty()) {
                text += ", and " + tried.front() + " cannot be made or written";
            }
            set_note(note, text + "; using " + candidate.string() + " beside the program");
            return candidate.string();
        }
    }
    // An empty tried list means neither a data home nor a program folder was known, so nothing was
    // attempted.
    if (tried.empty()) {
        set_note(note, "the system names no folder for the game's settings and saves, and no other could be named");
        return {};
    }
    std::string text = "the system names no folder for the game's settings and saves, and ";
    for (std::size_t i = 0; i < tried.size(); ++i) {
        text += (i == 0 ? "" : ", and ") + tried[i];
    }
    set_note(note, text + " cannot be made or written");
    return {};
}

} // namespace orvex

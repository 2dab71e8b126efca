/*
 * Composes the setup window's words about which copy of a game it accepts. Each function uses the
 * Game's own words or describe hook outright when set. Otherwise the words are built from whether
 * any probe reads disc images and whether archives are supported.
 */
#include "orvex/setup/words/source_words.h"

#include "orvex/archive/archive_reader.h"

namespace orvex::sdl::detail {

// True as soon as any probe has `where` equal to 1; false for an empty probe list.
bool reads_disc_images(const FileProbes& probes)
{
    for (const FileProbe& probe : probes.probes) {
        if (probe.where == 1) {
            return true;
        }
    }
    return false;
}

std::string accepted_sources_text(const Game& game)
{
    const bool discs = reads_disc_images(game.probes);
    const bool archives = archives_supported();
    std::string kinds;
    // accepts_words replaces only the list of kinds, and the sentences around it stay.
    if (!game.accepts_words.empty()) {
        kinds = game.accepts_words;
    } else if (discs && archives) {
        kinds = "your disc, a disc image or download (.iso, .cue, .zip), or the folder where it is installed";
    } else if (discs) {
        kinds = "your disc, a disc image (.iso, .cue), or the folder where it is installed";
    } else if (archives) {
        kinds = "a download (.zip, .7z) or the folder where it is installed";
    } else {
        kinds = "the folder where it is installed";
    }
    return game.name + " needs your own copy of the game. Pick " + kinds +
           ". What the game needs is copied into your user folder; your own copy is left untouched.";
}

std::string pick_text(const Game& game)
{
    if (!game.pick_words.empty()) {
        return game.pick_words;
    }
    std::string words;
    if (reads_disc_images(game.probes)) {
        words += "a disc image, ";
    }
    if (archives_supported()) {
        words += "a download, ";
    }
    // With both disc images and archives and no program name this gives "a disc image, a download,
    // or its program"; with neither it gives "or its program".
    return words + "or " + (game.program_name.empty() ? "its program" : game.program_name);
}

std::string picker_text(const Game& game)
{
    if (!game.picker_words.empty()) {
        return game.picker_words;
    }
    const std::string program = game.program_name.empty() ? "the game's program" : game.program_name;
    if (reads_disc_images(game.probes)) {
        return "A disc image, a download (.zip .iso), or " + program + " in an installed copy";
    }
    if (archives_supported()) {
        return "A download (.zip), or " + program + " in an installed copy";
    }
    return program + " in an installed copy";
}

std::string installed_copy_text(const Game& game, const Found& found)
{
    // A describe hook replaces every built sentence.
    if (game.describe_hook) {
        return game.describe_hook(found);
    }
    // Kind 2 gets the disc sentence. Every other kind is an installed copy, with its version when
    // known: version "1.2" gives "An installed copy of <name>, version 1.2."
    if (found.kind == 2) {
        return "The " + game.name + " disc.";
    }
    std::string text = "An installed copy of " + game.name;
    if (!found.version.empty()) {
        text += ", version " + found.version;
    }
    return text + ".";
}

} // namespace orvex::sdl::detail

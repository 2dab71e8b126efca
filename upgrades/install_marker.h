// The install record "rewrought-game.txt" that marks a game folder as the
// launcher's own: which game, which release or file, and its checksum.
#ifndef UPGRADES_INSTALL_MARKER_H
#define UPGRADES_INSTALL_MARKER_H

#include <string>

namespace upgrades::update {

struct InstallMarker {
    std::string game;    // the game's catalog key
    std::string tag;     // the release tag, or the picked file's version text ("unknown")
    std::string file;    // the package's file name
    std::string sha256;  // the package's SHA-256 in hexadecimal
    std::string from;    // "github" for a release, "file" for a picked file
};

// The record's whole text: a header line and "game=", "tag=", "file=",
// "sha256=" and "from=" lines, values as they are, LF line ends. Empty when
// a value holds a line break or another control byte: such a value would
// break the record or, from a file name, forge a line of its own.
std::string install_marker_text(const InstallMarker& marker);

// Fills `marker` from a record's text (CR LF reads like LF; lines without
// "=" or starting "#" are skipped; values are not trimmed; of two lines with
// one key the later wins). True when it names a game.
bool read_install_marker(const std::string& text, InstallMarker& marker);

} // namespace upgrades::update

#endif

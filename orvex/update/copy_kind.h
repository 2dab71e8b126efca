// How the running copy of a game was installed, as the game declares it.
// The kind picks the catalog's package for an update and decides whether
// the copy may replace itself.
#ifndef ORVEX_UPDATE_COPY_KIND_H
#define ORVEX_UPDATE_COPY_KIND_H

#include <cstdint>

namespace orvex {

// A 32-bit int on the game's side; a value outside 0 to 6 (cast in from a
// game's declaration) stands for a kind the kit does not know.
enum class CopyKind : std::int32_t {
    unknown = 0,
    development = 1,
    windows_setup_user = 2,     // the Windows setup program, for one user
    windows_setup_machine = 3,  // the Windows setup program, for every user
    folder = 4,                 // a plain folder of files
    appimage = 5,               // a single AppImage file
    mac_app = 6,                // a macOS application bundle
};

// The kind's name for logs: "unknown", "development", "windows-setup-user",
// "windows-setup-machine", "folder", "appimage" or "mac-app"; "unknown" for
// any value outside 0 to 6. The text is static.
const char* copy_kind_name(int kind);
const char* copy_kind_name(CopyKind kind);

// The catalog key that names the kind's package: "windows_setup" for both
// Windows setup kinds, "linux" for a folder or an AppImage, "mac" for a macOS
// bundle; "" (no package) for unknown, development and any value outside 0
// to 6. The text is static.
const char* copy_kind_package_key(CopyKind kind);

} // namespace orvex

#endif

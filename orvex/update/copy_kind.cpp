/*
 * Maps a copy kind to its log name through a fixed table indexed by the kind's value, and to its
 * catalog package key through a switch; both return static text and fall back for kinds they do
 * not know.
 */
#include "orvex/update/copy_kind.h"

namespace orvex {

const char* copy_kind_name(int kind)
{
    static constexpr const char* kNames[] = {"unknown", "development", "windows-setup-user", "windows-setup-machine",
                                             "folder",  "appimage",    "mac-app"};
    constexpr int kCount = static_cast<int>(sizeof kNames / sizeof kNames[0]);
    // A value outside the table, such as -1 or 7, gives "unknown" instead of reading past the
    // array.
    return kind >= 0 && kind < kCount ? kNames[kind] : kNames[0];
}

const char* copy_kind_name(CopyKind kind)
{
    return copy_kind_name(static_cast<int>(kind));
}

const char* copy_kind_package_key(CopyKind kind)
{
    switch (kind) {
    case CopyKind::windows_setup_user:
    case CopyKind::windows_setup_machine:
        return "windows_setup";
    case CopyKind::folder:
    case CopyKind::appimage:
        return "linux";
    case CopyKind::mac_app:
        return "mac";
    case CopyKind::unknown:
    case CopyKind::development:
        break;
    }
    return "";
}

} // namespace orvex

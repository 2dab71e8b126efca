#ifndef ORVEX_FILES_BACKUP_H
#define ORVEX_FILES_BACKUP_H

#include <cstdint>
#include <string>
#include <vector>

namespace orvex {

struct BackupResult {
    bool ok = false;
    // The finished backup's full path; empty on failure.
    std::string folder;
    // Empty on success, else the failure text.
    std::string message;
};

// Copies `entries` (files or folders, absolute or relative to `folder`) into
// a new folder of `folder`/"Backups" named by the local time and `kind`
// ("2024-05-01 13.45.10 settings", then " (2)" and up when taken). It is
// filled under that name plus ".part" and renamed once complete, with the
// note file "rewrought-backup.txt" in it. An entry inside `folder` keeps its
// relative place, any other goes to the top under its own name; two entries
// meeting at one place both stay, the later one numbered ("options (2).ini").
// Missing entries and links are passed over. When `keep` is above 0, the
// oldest finished backups of the kind are then removed until `keep` remain.
BackupResult make_backup(const std::string& folder, const std::vector<std::string>& entries,
                         const std::string& kind, std::int32_t keep);

} // namespace orvex

#endif

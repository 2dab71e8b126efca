#ifndef ORVEX_FILES_COPIES_BACKUP_H
#define ORVEX_FILES_COPIES_BACKUP_H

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

// What a backup does with an entry that is a symbolic link.
enum class BackupLinks {
    pass_over,  // it is left out
    as_links,   // a link to the same target stands at its place in the backup
};

// Copies `entries` (files or folders, absolute or relative to `folder`) into
// a new folder of `folder`/"Backups" named by the local time and `kind`
// ("2024-05-01 13.45.10 settings", then " (2)" and up when taken). It is
// filled under that name plus ".part", flushed to the disk, and renamed once
// complete, with the note file "rewrought-backup.txt" in it; the rename is
// flushed too, so a finished backup survives a power cut. An entry inside
// `folder` keeps its relative place, any other goes to the top under its
// own name; two entries meeting at one place both stay, the later one
// numbered ("options (2).ini"). Missing entries, and entries that are
// neither files, folders nor (with `links` as_links) links, are passed
// over; a link that cannot be made fails the backup. When `keep` is above
// 0, the oldest finished backups of the kind are then removed until `keep`
// remain.
BackupResult make_backup(const std::string& folder, const std::vector<std::string>& entries,
                         const std::string& kind, std::int32_t keep,
                         BackupLinks links = BackupLinks::pass_over);

} // namespace orvex

#endif

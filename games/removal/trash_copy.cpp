/*
 * Moves a copy of a game that the launcher did not install, an AppImage or an app bundle, to the
 * trash after checking that it still matches what the player was shown. trash_copy runs
 * how_to_remove again and refuses on any change. It then renames the target into a given trash
 * folder, or uses the home trash in the freedesktop layout, with files/ and info/ folders and a
 * .trashinfo record for each entry, falling back to `gio trash`. Success is judged at the end by
 * the program no longer being at its path.
 */
#include "games/removal/trash_copy.h"

#include "games/games_folder.h"
#include "net/process/run_capture.h"
#include "orvex/files/io/fd_io.h"
#include "orvex/files/file_steps.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/text/percent_escape.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace sdlfe::games {

namespace {

// Enough names for any trash; past them the move goes to `gio`.
constexpr int most_names = 10000;

std::string deletion_date()
{
    // A failed clock or local time gives an empty string, and the record then has an empty
    // DeletionDate.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char text[32] = {};
    if (now == static_cast<std::time_t>(-1) || ::localtime_r(&now, &local) == nullptr) {
        return {};
    }
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local));
}

// Renames without ever replacing what is at `to`; errno says why not.
bool rename_new(const fs::path& from, const fs::path& to)
{
    // file_step may refuse the step; its code is passed on through errno, like a failed rename's.
    if (const int refused = orvex::file_step(orvex::FileStep::rename, from); refused != 0) {
        errno = refused;
        return false;
    }
    // With RENAME_NOREPLACE, the rename fails with EEXIST instead of overwriting, so a name taken
    // between the check and the move is not lost.
    return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Writes the record as a new file; errno says why not (EEXIST: the name is
// taken). A half-written record does not stay.
bool write_record(const fs::path& file, const std::string& text)
{
    if (const int refused = orvex::file_step(orvex::FileStep::write, file); refused != 0) {
        errno = refused;
        return false;
    }
    // With O_EXCL a taken name fails with EEXIST, and with O_NOFOLLOW a link at that name is
    // refused.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    const bool written = orvex::write_whole(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    if (::close(fd) != 0 || !written) {
        ::unlink(file.c_str());
        errno = EIO;
        return false;
    }
    return true;
}

// Moves the target into the home trash; false when it has to go another way.
bool move_to_trash(const fs::path& trash, const fs::path& target)
{
    const fs::path files = trash / "files";
    const fs::path info = trash / "info";
    std::error_code ec;
    fs::create_directories(files, ec);
    fs::create_directories(info, ec);
    const std::string base = target.filename().string();
    const std::string text =
        "[Trash Info]\nPath=" + orvex::percent_escaped(target.string(), "/-_.~") + "\nDeletionDate=" + deletion_date()
        + "\n";
    for (int number = 1; number <= most_names; ++number) {
        // Names run base, base.2, base.3 and so on: a second game.AppImage goes in as
        // game.AppImage.2.
        const std::string name = number == 1 ? base : base + "." + std::to_string(number);
        const fs::path record = info / (name + ".trashinfo");
        if (orvex::name_taken(files / name) || orvex::name_taken(record)) {
            continue;
        }
        // The record is written before the move, so a moved entry already has its info file; when
        // another writer takes the record name first, the next number is tried.
        if (!write_record(record, text)) {
            if (errno == EEXIST) {
                continue;
            }
            return false;
        }
        if (rename_new(target, files / name)) {
            return true;
        }
        // errno is saved before step_remove can change it; a failed move drops its record, and
        // only a taken name goes on to the next number.
        const int why = errno;
        std::error_code ignored;
        orvex::step_remove(record, ignored);
        if (why != EEXIST) {
            return false;
        }
    }
    return false;
}

bool gio_trash(const fs::path& target)
{
    std::string output;
    int status = capture_ended;
    // A gio that did not start, was stopped or exited with a non-zero code is logged with that
    // reason and counts as failure.
    const int code = run_capture({"gio", "trash", target.string()}, gio_trash_seconds, output, &status, true);
    if (status != capture_ended || code != 0) {
        std::printf("kv3: launcher: games: gio trash %s: %s\n", target.c_str(),
                    status == capture_not_started ? "did not start"
                    : status == capture_killed    ? "stopped"
                                                  : ("exit " + std::to_string(code)).c_str());
        return false;
    }
    return true;
}

} // namespace

bool trash_copy(const std::string& program, upgrades::update::Game game, const Removal& shown,
                const std::optional<std::string>& own_trash, std::string& error)
{
    const Removal now = how_to_remove(program, game);
    // Kind 0 now, or a kind or target other than the one shown, means the copy has changed since
    // the player saw it.
    if (now.kind == 0 || now.kind != shown.kind || now.target != shown.target) {
        error = "it is not where it was";
        return false;
    }
    if (now.kind == 1) {
        error = "its uninstaller is for Windows";
        return false;
    }
    const fs::path target = now.target;
    if (own_trash) {
        // A failed move shows below: the program is still there.
        rename_new(target, fs::path(*own_trash) / target.filename());
    } else {
        const std::string home = data_home();
        if (home.empty()) {
            error = "there is no home folder";
            return false;
        }
        // gio runs only when the move into the home trash fails.
        if (!move_to_trash(fs::path(home) / "Trash", target) && !gio_trash(target)) {
            error = "it could not be moved to the trash";
            return false;
        }
    }
    // The program's presence decides the outcome on every path, including the unchecked rename
    // into own_trash above.
    if (orvex::path_exists(program)) {
        error = "it is still there: close the game and try again";
        return false;
    }
    return true;
}

} // namespace sdlfe::games

/*
 * Carries out the getting of one game's original files for a job. It first asks the game's program
 * for a shared copy, then for the player's own copy (search, look, install), and only after that
 * downloads from the catalog's sources into a marked work folder. Each ask goes through kit_setup,
 * and the SetupMessage answer (ok, cancelled, summary, where, in_place) decides whether to return
 * a Done or fall through to the next step. fetch_sources tries the sources in list order, each
 * into a ".part" file that must match its size and SHA-256 before keep_download puts it in place.
 * set_up_download then has the game look at and install the file, and clear_originals_download
 * removes the file and, once nothing else is left, the marked folder. A false from progress at any
 * step returns the "canceled" Done.
 */
#include "games/originals/original_files.h"

#include "games/programs/program_asks.h"
#include "games/programs/program_files.h"
#include "games/originals/slow_rule.h"
#include "games/work_folders.h"
#include "net/transfers/download.h"
#include "net/process/player_words.h"
#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/path_inside.h"
#include "orvex/files/folders/private_temp.h"
#include "orvex/files/paths/relative_path.h"
#include "orvex/checks/sha256.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace sdlfe::games {

namespace {

namespace fs = std::filesystem;
using Source = upgrades::update::CatalogGame::Original;

// The marker's content is only words for whoever finds the folder; launchers_folder checks only
// that the marker is a regular file.
constexpr const char* marker_text = "the launcher's downloads of original game files, removed after each\n";

// Builds the Done every stop returns: canceled, not ok, message "canceled", files left empty.
Done stopped()
{
    Done done;
    done.canceled = true;
    done.message = "canceled";
    return done;
}

Done succeeded(const std::string& message, const std::string& files)
{
    Done done;
    done.ok = true;
    done.message = message;
    done.files = files;
    return done;
}

Done failed(const std::string& message)
{
    Done done;
    done.message = message;
    return done;
}

// `words` followed by "--folder" and the folder, when there is one.
std::vector<std::string> with_folder(std::vector<std::string> words, const std::string& folder)
{
    // ({"--install", "x"}, "/g") gives {"--install", "x", "--folder", "/g"}; with an empty folder
    // the words come back unchanged.
    if (!folder.empty()) {
        words.push_back("--folder");
        words.push_back(folder);
    }
    return words;
}

std::vector<std::string> followed_by(std::vector<std::string> words, const std::vector<std::string>& more)
{
    words.insert(words.end(), more.begin(), more.end());
    return words;
}

// "what" followed by ": " and the summary when there is one.
std::string with_summary(const std::string& what, const std::string& summary)
{
    return summary.empty() ? what : what + ": " + summary;
}

// A download's ".part" file gone; an earlier file under the download's
// name is left as it was.
void remove_part(const std::string& part)
{
    std::error_code ignored;
    fs::remove(part, ignored);
}

// The work folder may be used: nothing there yet, or a real folder that
// carries the marker or is empty.
bool launchers_folder(const std::string& folder)
{
    std::error_code ec;
    // symlink_status does not follow a link, so a link at the work path is not a directory here
    // and is refused. A path that is not there is usable because it gets created afterwards.
    const fs::file_status status = fs::symlink_status(folder, ec);
    if (!fs::exists(status)) {
        return true;
    }
    if (!fs::is_directory(status)) {
        return false;
    }
    // The marker is also checked without following a link. A folder that is neither marked nor
    // empty holds someone else's files and is not used.
    return fs::is_regular_file(fs::symlink_status(fs::path(folder) / originals_marker, ec)) ||
           fs::is_empty(folder, ec);
}

std::int64_t ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

void add_text(std::string& to, const std::string& text)
{
    // Appending "a" and then "b" gives "a; b"; the first text goes in without a separator.
    to += to.empty() ? text : "; " + text;
}

// The player's own copy, found by the game's search, looked at and set up
// by the game. Nothing when none was taken: the download comes next.
std::optional<Done> own_copy(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& folder, const StageProgress& progress, int search_seconds)
{
    if (progress && !progress(0, "Looking for your copy of the game")) {
        return stopped();
    }
    orvex::SetupMessage search;
    // A done line without ok is a failed search too: its summary says why.
    const bool searched =
        kit_setup(program, {"--search"}, search_seconds, search_progress(progress), search, {}) && search.ok;
    // Cancellation is checked before the failed search, so a stop is never logged as "no copy
    // found".
    if (search.cancelled) {
        return stopped();
    }
    // A failed search or one without a path is not an error: nullopt tells get_original to go on
    // to the download. The summary is printed only when the ask itself failed.
    if (!searched || search.path.empty()) {
        std::printf("kv3: launcher: original: no copy of yours found%s\n",
                    searched ? "" : (" (" + search.summary + ")").c_str());
        return std::nullopt;
    }
    const std::string found = search.path;
    orvex::SetupMessage look;
    // The found copy is looked at with the caller's arguments. An in_place answer means the game
    // will use the copy where it lies, so nothing is installed.
    const bool looked =
        kit_setup(program, followed_by({"--look", found}, arguments), 0, search_progress(progress), look, {});
    if (!looked || !look.ok) {
        if (look.cancelled) {
            return stopped();
        }
        std::printf("kv3: launcher: original: the copy found at %s was not taken (%s)\n", found.c_str(),
                    look.summary.c_str());
        return std::nullopt;
    }
    if (look.in_place) {
        std::printf("kv3: launcher: original: your own copy at %s, in use: nothing downloaded\n", look.where.c_str());
        return succeeded(look.words, look.where);
    }
    orvex::SetupMessage installed;
    // Otherwise the game installs from the found copy into folder. A failure here also falls back
    // to the download; only a cancel ends the job.
    const bool answered = kit_setup(program, with_folder({"--install", found}, folder), 0,
                                    own_install_progress(progress), installed, {});
    if (answered && installed.ok) {
        std::printf("kv3: launcher: original: your own copy at %s set up: nothing downloaded\n", found.c_str());
        return succeeded(installed.summary, installed.where);
    }
    if (installed.cancelled) {
        return stopped();
    }
    std::printf("kv3: launcher: original: your copy at %s could not be set up (%s): downloaded instead\n",
                found.c_str(), installed.summary.c_str());
    return std::nullopt;
}

// The game looks at the checked download and installs it; the
// download is cleared whatever the answer.
Done set_up_download(const std::string& program, const std::string& file, const std::string& work,
                     const std::vector<std::string>& arguments, const std::string& folder,
                     const StageProgress& progress, const Meter* meter)
{
    // The setup hook fires before the first ask, so the meter switches from download bytes to the
    // game's own setup.
    if (meter != nullptr && meter->setup) {
        meter->setup();
    }
    std::error_code ignored;
    orvex::SetupMessage look;
    const bool looked = kit_setup(program, followed_by({"--look", file}, arguments), 0,
                                  setup_share_progress(progress, 0.6, 0.1), look, {});
    if (!looked || !look.ok) {
        // The download is cleared on every way out of this function. canceled is copied from the
        // look, so a stop during it shows as canceled even though the message says the file was
        // not taken.
        clear_originals_download(file, work, ignored);
        Done done = failed(with_summary("its setup did not take the file", look.summary));
        done.canceled = look.cancelled;
        return done;
    }
    // Used where it lies, the download would leave the game pointed at a
    // file that is cleared right below (and the work folder is swept at
    // start): then the game installs it like any other.
    const bool where_is_work =
        !look.where.empty() && (look.where == work || orvex::is_inside(work, look.where));
    if (look.in_place && !where_is_work) {
        clear_originals_download(file, work, ignored);
        return succeeded(look.words, look.where);
    }
    if (look.in_place) {
        std::printf("kv3: launcher: original: the game would use the download where it lies, at %s: installed "
                    "instead\n",
                    look.where.c_str());
    }
    orvex::SetupMessage installed;
    const bool answered = kit_setup(program, followed_by(with_folder({"--install", file}, folder), arguments), 0,
                                    setup_share_progress(progress, 0.7, 0.3), installed, {});
    // The install's answer decides the Done; the download is cleared either way, before the result
    // is built.
    clear_originals_download(file, work, ignored);
    Done done = answered && installed.ok ? succeeded(installed.summary, installed.where)
                                         : failed(with_summary("its setup did not install the file", installed.summary));
    done.canceled = installed.cancelled;
    return done;
}

} // namespace

Done get_original(const std::string& program, const OriginalSources& sources, const std::vector<std::string>& arguments,
                  const std::string& folder, const StageProgress& progress, const Meter* meter, int search_seconds,
                  bool ask_shared)
{
    // The shared ask runs only when ask_shared is set. A failed or unanswered ask is logged and
    // falls through to the player's own copy.
    if (ask_shared) {
        if (progress && !progress(0, "Looking for these game files in your other games")) {
            return stopped();
        }
        orvex::SetupMessage shared;
        const bool answered =
            kit_setup(program, with_folder({"--shared"}, folder), 0, shared_progress(progress), shared, {});
        if (answered && shared.ok) {
            std::printf("kv3: launcher: original: copied from another game's install at %s, nothing downloaded\n",
                        shared.where.c_str());
            // An empty summary is replaced by a fixed sentence, so the player always sees a
            // message.
            return succeeded(shared.summary.empty() ? "Copied from your other game's files." : shared.summary,
                             shared.where);
        }
        if (shared.cancelled) {
            return stopped();
        }
        std::printf("kv3: launcher: original: not shared: %s\n",
                    shared.summary.empty() ? "no answer" : shared.summary.c_str());
    }

    if (std::optional<Done> done = own_copy(program, arguments, folder, progress, search_seconds)) {
        return *done;
    }

    // The work folder sits in this user's private temporary base, so no
    // other user can plant it, link out of it or swap the file the game
    // reads.
    std::string why;
    const std::string work = originals_temp_folder(&why);
    // An empty name means no work folder could be picked, and why holds the reason.
    if (work.empty()) {
        return failed(why + ", so nothing was downloaded");
    }
    // This check comes before make_private_folder and the marker write, so a folder holding other
    // files is never marked and later cleared as the launcher's.
    if (!launchers_folder(work)) {
        return failed(work + " is not the launcher's folder, so nothing was downloaded");
    }
    // The result is ignored; the marker write right after it is what decides whether the folder
    // can be used.
    orvex::make_private_folder(work, nullptr);
    if (!orvex::write_text_file((fs::path(work) / originals_marker).string(), marker_text)) {
        return failed("could not write in " + work);
    }

    std::string file;
    std::string left;
    bool canceled = false;
    const std::string error =
        fetch_sources(sources, work, slow_rule(), download_progress(progress, meter), file, canceled, left);
    if (canceled) {
        return stopped();
    }
    // Sources left for slowness are logged even when a later source then succeeds.
    if (!left.empty()) {
        std::printf("kv3: launcher: original: left on the way: %s\n", left.c_str());
    }
    if (file.empty()) {
        std::error_code ignored;
        // Called with an empty file, this removes only the marker and the folder, and only when
        // nothing else is in it.
        clear_originals_download("", work, ignored);
        return failed(failure_words(error));
    }
    return set_up_download(program, file, work, arguments, folder, progress, meter);
}

std::string fetch_sources(const OriginalSources& sources, const std::string& work_folder,
                          const orvex::SlowRule& rule, const FetchProgress& progress, std::string& file,
                          bool& canceled, std::string& left)
{
    file.clear();
    canceled = false;
    std::string errors;
    // Set only when KV3_GAMES_API is present in the environment; the flag goes to download_part
    // unchanged.
    const bool allow_file = std::getenv("KV3_GAMES_API") != nullptr;
    // No progress callback means carry on; otherwise its answer decides.
    const auto report = [&progress](double fraction, std::uint64_t bytes, std::optional<std::string_view> text) {
        return !progress || progress(fraction, bytes, text);
    };
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const Source& source = sources[i];
        std::string failure;
        // The name is joined onto the work folder: anything but one plain
        // file name could reach out of it.
        if (!orvex::is_plain_file_name(source.name)) {
            failure = "its file name is not a plain name";
            std::printf("kv3: launcher: original: %s: %s\n", source.url.c_str(), failure.c_str());
            add_text(errors, failure);
            continue;
        }
        const std::string target = (fs::path(work_folder) / source.name).string();
        // The file grows and is checked under this name: only a file that
        // passed takes the place of one already there.
        const std::string part = target + ".part";
        // The watch gets the expected size and whether this source is the last, so the last source
        // is never judged too slow.
        orvex::SlowWatch watch(rule, source.size, i + 1 == sources.size());
        const auto start = std::chrono::steady_clock::now();
        bool switched = false;
        // Either stop returns false to the download. switched is set only by the slowness judge,
        // which keeps a switch apart from a player's cancel.
        const DownloadProgress watched = [&](double fraction, std::uint64_t bytes, bool) {
            if (!report(fraction, bytes, "Getting the original game files")) {
                return false;
            }
            if (watch.judge(ms_since(start), bytes)) {
                switched = true;
                return false;
            }
            return true;
        };
        std::string error;
        bool stopped_download = false;
        const bool ok = download_part(source.url, part, source.size, watched, error, stopped_download, allow_file);
        report(0, 0, std::nullopt);
        if (switched) {
            // The next source exists because the last one is never switched. A switched source
            // adds only its sentence to left, not a failure to errors.
            const Source& next = sources[i + 1];
            const std::string sentence = source.name + " from " + url_host(source.url) + ": " + watch.words +
                                         ": trying " + next.name + " from " + url_host(next.url);
            std::printf("kv3: launcher: original: %s\n", sentence.c_str());
            add_text(left, sentence);
            remove_part(part);
            continue;
        }
        if (stopped_download) {
            remove_part(part);
            canceled = true;
            return "canceled";
        }
        if (ok) {
            std::error_code ec;
            const std::uintmax_t size = fs::file_size(part, ec);
            // The size must match exactly: 10 bytes received for a size of 12 gives "it is 10
            // bytes, not 12", and a size that cannot be read shows as 0.
            if (!ec && size == source.size) {
                // The player can still stop between the size check and the hash, which may take a
                // while on a large file.
                if (!report(1, 0, "Checking the original game files")) {
                    remove_part(part);
                    canceled = true;
                    return "canceled";
                }
                if (orvex::sha256_file(part) != source.sha256) {
                    failure = "it does not match its SHA-256";
                }
            } else {
                failure = "it is " + std::to_string(ec ? 0 : size) + " bytes, not " + std::to_string(source.size);
            }
        } else {
            failure = error.empty() ? "it could not be downloaded" : error;
        }
        // keep_download runs only after every check has passed. If it fails, its reason fills
        // failure and the loop goes on to the next source.
        if (failure.empty() && keep_download(part, target, failure)) {
            file = target;
            return {};
        }
        std::printf("kv3: launcher: original: %s: %s\n", source.url.c_str(), failure.c_str());
        add_text(errors, failure);
        remove_part(part);
    }
    // Since the last source is never switched, errors stays empty only when the list was empty.
    return errors.empty() ? "no source listed" : errors;
}

void clear_originals_download(const std::string& file, const std::string& work_folder, std::error_code& ec)
{
    if (!file.empty()) {
        fs::remove(file, ec);
    }
    // Any entry other than the marker ends the function and leaves the folder in place; a listing
    // error also stops here and stays in ec.
    for (fs::directory_iterator entry(work_folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        if (entry->path().filename() != originals_marker) {
            return;
        }
    }
    if (ec) {
        return;
    }
    // The marker is removed first because fs::remove deletes only an empty folder.
    fs::remove(fs::path(work_folder) / originals_marker, ec);
    fs::remove(work_folder, ec);
}

} // namespace sdlfe::games

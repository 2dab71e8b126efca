// The refresh of the kit's live settings: at most once a menu, when they are
// due, the signed catalog is fetched on a thread of its own and its values
// kept in the data folder's "setup-kit-live.json". The menu neither waits
// for it nor shows it; a failure leaves everything as it was.
#include "orvex/files/folders/private_temp.h"
#include "orvex/menu/menu_impl.h"
#include "orvex/update/download/download_helpers.h"
#include "orvex/update/settings/live_settings.h"
#include "orvex/update/catalog/signed_catalog.h"

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace orvex::sdl {

namespace {

// What the thread works from: copies, so that it reads nothing the game's
// thread may change.
struct LiveJob {
    std::vector<std::string> catalogs;
    std::vector<std::string> keys;
    std::string game_key;
    std::string data_folder;
    bool allow_file = false;
    int catalog_revision = 0;
};

constexpr const char* kLivePrefix = "orvex-live-";
// No refresh runs this long: its fetch gives up within minutes.
constexpr std::time_t kStaleSeconds = 3600;

// A refresh killed on its way (the game ended by force) leaves its folder
// behind. This user's refresh folders, of any game, that have not changed
// for an hour are such leftovers: they go. Links are never followed.
void clear_stale_folders()
{
    namespace fs = std::filesystem;
    const std::string base = orvex::private_temp_base(false, nullptr);
    if (base.empty()) {
        return;
    }
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> stale;
    std::error_code ec;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
        struct stat info {};
        if (it->path().filename().string().starts_with(kLivePrefix) && ::lstat(it->path().c_str(), &info) == 0
            && S_ISDIR(info.st_mode) && info.st_mtime <= now - kStaleSeconds) {
            stale.push_back(it->path());
        }
    }
    for (const fs::path& folder : stale) {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
}

// The catalog is fetched into a folder made new for this refresh inside the
// private base: a fixed name in the shared temp folder could be made first
// by another user, with a link inside for the download to follow.
void refresh(const LiveJob& job, const std::atomic<bool>& stop, std::atomic<bool>& done)
{
    clear_stale_folders();
    const std::string folder = orvex::make_fresh_private_folder(kLivePrefix + job.game_key + "-", nullptr);
    if (folder.empty()) {
        return;
    }
    const auto go_on = [&stop](double) { return !stop.load(); };
    std::string catalog;
    std::string why;  // not shown: the next game start tries again
    if (fetch_signed_catalog(job.catalogs, job.keys, folder, job.allow_file, go_on, &catalog, &why, nullptr,
                             CatalogFloor{job.catalog_revision, job.data_folder})
        && !stop.load()) {
        orvex::keep_catalog_values(catalog, job.game_key, job.data_folder, {});
        done.exchange(true);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

} // namespace

void GameMenu::Impl::start_live()
{
    if (live_tried) {
        return;
    }
    live_tried = true;
    const UpdateSource& source = hooks.update_source;
    if (kit_test_run() || source.catalogs.empty() || source.keys.empty() || source.key.empty()
        || hooks.data_folder.empty()) {
        return;
    }
    if (!orvex::live_refresh_due(hooks.data_folder, static_cast<std::int64_t>(std::time(nullptr)))) {
        return;
    }
    LiveJob job{source.catalogs, source.keys, source.key, hooks.data_folder, source.allow_file,
                source.catalog_revision};
    live_thread = std::thread([this, job = std::move(job)] { refresh(job, live_stop, live_done); });
}

} // namespace orvex::sdl

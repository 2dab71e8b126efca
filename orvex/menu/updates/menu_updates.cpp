// What the menu knows of a newer release and where it learns it: the
// start-up check, the launcher's news and the check jobs' answers; and the
// update prompt that offers it.
#include "orvex/menu/menu_impl.h"
#include "orvex/text/version_text.h"
#include "orvex/update/apply/can_update_itself.h"
#include "orvex/update/notes/update_choices.h"

#include <cstdlib>
#include <string_view>

namespace orvex::sdl {

namespace {

constexpr const char* kNewsVariable = "HEXFALL_UPDATE_AVAILABLE";
// How much of the launcher's value a log line repeats.
constexpr std::size_t kNewsShown = 40;

// The first `count` characters of a UTF-8 text, never ending inside one.
std::string first_characters(std::string_view text, std::size_t count)
{
    // Counts lead bytes, that is, bytes whose top two bits are not 10. It cuts just before the
    // lead byte that would be number count+1. For "héllo" with count 2, the cut falls at byte 3
    // and the result is "hé". A shorter text comes back whole.
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool continuation = (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
        if (!continuation && characters++ == count) {
            return std::string(text.substr(0, i));
        }
    }
    return std::string(text);
}

// Used to ask for a version with exactly two dots.
std::size_t count_of(std::string_view text, char c)
{
    std::size_t n = 0;
    for (const char k : text) {
        n += k == c ? 1 : 0;
    }
    return n;
}

} // namespace

std::string GameMenu::Impl::game_word() const
{
    return hooks.game_name.empty() ? "the game" : hooks.game_name;
}

// Uses the version found in the update source's tag. When the tag yields none, it falls back to
// the game's own version text.
std::string GameMenu::Impl::this_version() const
{
    const std::string version = orvex::version_in_tag(hooks.update_source.tag);
    return version.empty() ? hooks.version : version;
}

// All three are needed: repo, catalogs and keys. Without them the UPDATES page only points to the
// release page.
bool GameMenu::Impl::has_update_source() const
{
    const UpdateSource& source = hooks.update_source;
    return !source.repo.empty() && !source.catalogs.empty() && !source.keys.empty();
}

// Takes the launcher's news only when the variable is set, is not empty and the game was started
// by the launcher. A value that passes the checks becomes the known update and raises the notice.
void GameMenu::Impl::read_launcher_news()
{
    const char* value = std::getenv(kNewsVariable);
    if (value == nullptr || *value == '\0' || !started_by_launcher()) {
        return;
    }
    const std::string news = value;
    const std::string& prefix = hooks.update_source.tag_prefix;
    const std::string& own_tag = hooks.update_source.tag;
    // The prefix's length is cut off before the prefix itself is checked. The branches below
    // reject news that does not start with it. News no longer than the prefix gives an empty
    // version.
    const std::string version = news.size() > prefix.size() ? news.substr(prefix.size()) : std::string();

    std::string ignored;
    if (prefix.empty() || own_tag.empty()) {
        ignored = "this copy has no release tag";
    } else if (!news.starts_with(prefix)) {
        ignored = "not this game's tag (" + prefix + "X.Y.Z)";
    } else if (count_of(version, '.') == 2 && orvex::compare_version_texts(version, "0") != -2) {
        const std::string own = orvex::version_in_tag(own_tag);
        if (orvex::compare_version_texts(version, own) <= 0) {
            ignored = "not newer than this copy (" + own + ")";
        }
    } else {
        ignored = "not " + prefix + "X.Y.Z";
    }
    if (!ignored.empty()) {
        // The log repeats at most kNewsShown characters of the value, cut on a character boundary.
        log(std::string("menu: ") + kNewsVariable + "=" + first_characters(news, kNewsShown) + " ignored: " + ignored);
        return;
    }

    // This news carries no downloads. update_refusal is set so that the page shows the launcher
    // text instead of UPDATE NOW, and button 46 does nothing while news_from_launcher holds.
    orvex::UpdateCheck check;
    check.state = 2;
    check.tag = news;
    check.message = game_word() + " " + version + " is available. " + kUpdateFromLauncher;
    known_update = std::move(check);
    update_checked = true;
    news_from_launcher = true;
    update_refusal = kUpdateFromLauncher;
    dirty = true;
    log("menu: the launcher says " + news + " is out");
    update_notice();
}

// Takes a check's answer as the known update and clears the launcher flag. Only an answer in state
// 2 asks can_update_itself for a refusal; any other state leaves the refusal empty.
void GameMenu::Impl::hold_update(orvex::UpdateCheck check, std::string counts)
{
    known_update = std::move(check);
    counts_address = std::move(counts);
    update_checked = true;
    news_from_launcher = false;
    dirty = true;
    update_refusal = known_update.state == 2
                         ? can_update_itself(hooks.update_source, static_cast<int>(hooks.copy_kind))
                         : std::string();
}

void GameMenu::Impl::take_start_check()
{
    // This runs on each call, but the start-up check is taken only once it has stopped running. It
    // is then reset, so its answer is taken once.
    if (startup_check && !startup_check->running()) {
        orvex::UpdateCheck check;
        std::string counts;
        std::string unfinished;
        std::string finished;
        if (startup_check->take(check, counts, &unfinished, &finished)) {
            if (!finished.empty()) {
                log("menu: update: finished " + finished);
            }
            bool applied = false;
            // A CHECK NOW answer, or the launcher's news, came first: it stays.
            if ((check.state != 0 || !check.message.empty()) && !update_checked) {
                const std::string message = check.message;
                hold_update(std::move(check), std::move(counts));
                log("menu: start-up check: " + message);
                applied = true;
            }
            // The unfinished version and the notice are set only while the menu is closed. The
            // notice is raised for an unfinished update, or for a start-up answer in state 2 that
            // was applied.
            if (!shown) {
                unfinished_version = unfinished;
                if (!unfinished.empty() || (applied && known_update.state == 2)) {
                    update_notice();
                }
            }
        }
        startup_check.reset();
    }

    if (work_kind != Work::none) {
        // The worker is joined before take_work reads its results, so update_now never finds a
        // finished thread still joinable.
        if (work_done.load()) {
            if (work_thread.joinable()) {
                work_thread.join();
            }
            take_work();
        } else {
            const int progress = work_progress.load();
            // A redraw is asked only when the progress value has changed.
            if (progress != work_progress_seen) {
                work_progress_seen = progress;
                // A closed menu does not redraw for progress; a redraw due
                // for something else stays due.
                dirty = dirty || shown;
            }
        }
    }
}

void GameMenu::Impl::open_update_prompt()
{
    hotkey_opens_prompt = false;
    // open(1) may end the menu. Once the weak pointer has expired, nothing of this object is
    // touched.
    const std::weak_ptr<const bool> alive = life;
    open(1);
    if (alive.expired()) {
        return;
    }
    prompt_open = true;
    dirty = true;
    // With launcher news, focus goes to LATER. After an unfinished update it goes to UPDATE NOW
    // when an update is known, else to OK. Otherwise it goes to UPDATE NOW.
    if (news_from_launcher) {
        focus = 47;
    } else if (!unfinished_version.empty()) {
        focus = known_update.state == 2 ? 46 : 47;
    } else {
        focus = 46;
    }
    if (!unfinished_version.empty()) {
        log("menu: the update did not finish: " + unfinished_version + " (this is " + this_version() + ")");
    } else {
        log("menu: the update prompt: " + game_word() + " " + orvex::version_in_tag(known_update.tag));
    }
}

} // namespace orvex::sdl

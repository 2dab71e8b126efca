// The sample screens of ORVEX_SETUP_PREVIEW: each screen of the setup
// window filled with made-up values, without files, downloads or a
// catalog, so that it can be looked at and captured.
#include "orvex/setup/screen/screen.h"

#include "orvex/setup/jobs/need_job.h"
#include "orvex/setup/jobs/preview_job.h"
#include "orvex/setup/words/source_line.h"
#include "orvex/setup/words/upper_case.h"
#include "orvex/update/originals/source_detail.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>

namespace orvex::sdl {

namespace {

// The sample paths look like a Windows player's folders on every system.
const std::filesystem::path kSampleGames = "C:/Games";
const std::filesystem::path kSampleFamily = "C:/Games/Hexfall";

// The one download source the samples offer: a public web archive's copy,
// 625 MB, known by its note only.
orvex::OriginalSource sample_source(std::uint64_t size = 625'000'000)
{
    orvex::OriginalSource source;
    source.note = "archive.org";
    source.size = size;
    return source;
}

// What a needs row's sample source weighs.
constexpr std::uint64_t kSampleNeedSize = 323'000'000;

// The made-up speed line of the sample downloads.
const char* const kSampleSpeedLine = "263 of 625 MB  \xC2\xB7  4.1 MB/s";

// A sample job of `kind` that shows `sample` from its first frame on and
// runs until it is cancelled.
void start_sample_job(Screen& screen, JobKind kind, std::string title, std::string subtitle, const Progress& sample)
{
    auto next = std::make_unique<Work>();
    next->kind = kind;
    next->title = std::move(title);
    next->subtitle = std::move(subtitle);
    next->progress = sample;
    screen.start_work(std::move(next), [sample](const ProgressCallback& progress) {
        return preview_job(progress, sample);
    });
}

// "files": a copy found, a download offered, the full window.
void preview_files(Screen& screen)
{
    screen.found_place = (kSampleGames / screen.game->name).string();
    screen.searched = true;
    screen.offered.push_back(sample_source());
    screen.status = "No game files are set up yet. Use the copy found here, pick your own, or download them.";
    screen.status_good = true;
    screen.lay_out();
}

// A name beginning with "needs", for a game with needs: the needs screen
// ("needs"), the small question ("needs-ask"), or the first need's
// download (any other).
void preview_needs(Screen& screen, const std::string& name)
{
    const Game& game = *screen.game;
    screen.needs_phase = true;
    screen.rows.assign(game.needs.size(), NeedRow{});
    const std::string& own_name = game.short_name.empty() ? game.name : game.short_name;
    screen.result_place = (kSampleFamily / own_name / "install").string();
    for (NeedRow& row : screen.rows) {
        row.sources = {sample_source(kSampleNeedSize)};
    }
    if (name == "needs") {
        screen.rows.front().place = (kSampleFamily / game.needs.front().family_folder_name / "install").string();
        for (std::size_t i = 1; i < screen.rows.size(); ++i) {
            screen.rows[i].tried = true;
            screen.rows[i].note = "the download failed: the file arrived damaged";
        }
        screen.show_needs({});
        return;
    }
    screen.small_window = true;
    screen.set_window();
    screen.state = Screen::State::needs_ask;
    if (name == "needs-ask") {
        screen.lay_out();
        return;
    }
    screen.download_list = {0};
    screen.download_count = screen.rows.size();
    std::string subtitle =
        "1 of " + std::to_string(screen.rows.size()) + "  \xC2\xB7  " + source_detail(sample_source());
    start_sample_job(screen, JobKind::need_install, need_job_title(game.needs.front()), std::move(subtitle),
                     {"Downloading", 0.25, kSampleSpeedLine, {}});
}

} // namespace

void Screen::preview(const std::string& name)
{
    log("preview %s", name);
    if (name == "files") {
        preview_files(*this);
        return;
    }
    if (name.starts_with("needs") && !game->needs.empty()) {
        preview_needs(*this, name);
        return;
    }
    small_window = true;
    set_window();
    if (name == "asking") {
        state = State::asking;
        lay_out();
        return;
    }
    if (name == "copy") {
        const std::string from = (kSampleGames / game->name).string();
        start_sample_job(*this, JobKind::install, "INSTALLING " + upper_case(game->name), "From " + from,
                         {"Copying the game files", 0.42, "data/zbd/korvlib.zbd", {}});
        return;
    }
    offered.push_back(sample_source());
    start_sample_job(*this, JobKind::download, "GETTING THE ORIGINAL GAME FILES", source_line(*this),
                     {"Downloading", 0.42, kSampleSpeedLine, {}});
}

} // namespace orvex::sdl

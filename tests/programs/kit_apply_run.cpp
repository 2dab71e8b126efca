// Stands in for a game built on the kit that updates itself, so that the
// kit's update steps see this program, wherever a test copied it, as the
// running copy:
//   kit_apply_run can KIND [PLACE]
//       prints "answer=" and what can_update_itself answers
//   kit_apply_run apply KIND USER_FOLDER PACKAGE NEW_TAG [ARGUMENT...]
//       writes its process number into USER_FOLDER/apply.pid, applies the
//       package (the game "kv9" at "v1.2.0", carrying "saves", restarted
//       with the ARGUMENTs), prints "updated=", "backup=" and "message="
//       lines, and stays another 300 ms before it ends
//   kit_apply_run update KIND USER_FOLDER WORK_BASE KEY NEW_TAG PACKAGE_URL
//                 PACKAGE_SIZE SUMS_URL SIG_URL
//       the in-game menu's update job for one home's offer of NEW_TAG: the
//       update run started in WORK_BASE, the package downloaded (its
//       checksums signed by KEY) and applied; prints "why=" (the download's
//       failure) and the apply's lines. The game restarts itself, so no
//       restart command is started.
//   kit_apply_run start KIND USER_FOLDER WORK_BASE [FRESH]
//       the game's start: with FRESH, first makes the folder FRESH beside
//       the program holding "fresh.sav", as a game that makes its saves
//       folder before anything else; then the kit's start-up work, which
//       for a source without keys is the repair alone
// The copy's place and program are left for the kit to find. Environment:
//   KIT_RUN_BACKUP  a name in the user folder the update backs up
//   KIT_RUN_HOLD    a folder: the backup (after the download was checked)
//                   writes "held" there and waits until "go" is there
//   KIT_RUN_WAITING a file written once the update run waits for another
//                   run's lock
#include "orvex/update/apply_update.h"
#include "orvex/update/apply/can_update_itself.h"
#include "orvex/update/download_update.h"
#include "orvex/update/start_update_check.h"
#include "orvex/update/update_run.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

orvex::sdl::UpdateSource game_source(int kind)
{
    orvex::sdl::UpdateSource source;
    source.key = "kv9";
    source.tag_prefix = "v";
    source.tag = "v1.2.0";
    source.kind = static_cast<orvex::CopyKind>(kind);
    source.carried = {"saves"};
    source.agent = "test";
    if (const char* name = std::getenv("KIT_RUN_BACKUP"); name != nullptr && *name != '\0') {
        source.backup = {name};
    }
    return source;
}

bool present(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

void write_note(const std::string& path)
{
    if (std::FILE* note = std::fopen(path.c_str(), "wbe")) {
        std::fclose(note);
    }
}

// Writes "held" into the KIT_RUN_HOLD folder and waits (a minute at most)
// for "go" there.
void hold_when_asked()
{
    const char* folder = std::getenv("KIT_RUN_HOLD");
    if (folder == nullptr || *folder == '\0') {
        return;
    }
    write_note(std::string(folder) + "/held");
    for (int i = 0; i < 6000 && !present(std::string(folder) + "/go"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int update(const std::vector<std::string>& words)
{
    const int kind = std::atoi(words[1].c_str());
    orvex::sdl::UpdateSource source = game_source(kind);
    source.work_base = words[3];
    source.keys = {words[4]};
    source.restarts_itself = true;
    const std::vector<std::string> backup = source.backup;
    source.backup_hook = [backup] {
        hold_when_asked();
        return backup;
    };
    const auto asset = [](const std::string& url, std::uint64_t size) {
        return orvex::KitAsset{url.substr(url.rfind('/') + 1), url, size};
    };
    orvex::UpdateCheck check;
    check.state = 2;
    check.tag = words[5];
    check.downloads.push_back(
        {"mirror", asset(words[6], std::strtoull(words[7].c_str(), nullptr, 10)), asset(words[8], 0), asset(words[9], 0)});

    // As the in-game menu's update job runs it.
    const char* waiting = std::getenv("KIT_RUN_WAITING");
    bool noted = false;
    const auto keep_waiting = [&] {
        if (waiting != nullptr && !noted) {
            write_note(waiting);
            noted = true;
        }
        return true;
    };
    std::string why;
    bool cancelled = false;
    std::string package;
    bool github = false;
    orvex::sdl::ApplyResult result;
    orvex::sdl::UpdateRun run;
    const std::string folder = run.start(source, keep_waiting, &why, &cancelled);
    if (!folder.empty() && orvex::sdl::download_update(source, check, folder, {}, &package, &github, &why, &cancelled)) {
        why.clear();
        result = orvex::sdl::apply_update(source, kind, words[2], package, github, check.tag, "");
    }
    std::printf("why=%s\nupdated=%d\nbackup=%s\nmessage=%s\n", why.c_str(), result.updated ? 1 : 0,
                result.backup.c_str(), result.message.c_str());
    return 0;
}

int start(const std::vector<std::string>& words)
{
    orvex::sdl::UpdateSource source = game_source(std::atoi(words[1].c_str()));
    source.work_base = words[3];
    if (words.size() > 4) {
        const std::filesystem::path fresh =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / words[4];
        std::filesystem::create_directories(fresh);
        write_note((fresh / "fresh.sav").string());
    }
    const orvex::sdl::StartUpdateCheck check(source, words[2]);
    std::printf("started\n");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() >= 2 && words[0] == "can") {
        const int kind = std::atoi(words[1].c_str());
        orvex::sdl::UpdateSource source = game_source(kind);
        source.place = words.size() > 2 ? words[2] : "";
        std::printf("answer=%s\n", orvex::sdl::can_update_itself(source, kind).c_str());
        return 0;
    }
    if (words.size() >= 5 && words[0] == "apply") {
        const int kind = std::atoi(words[1].c_str());
        orvex::sdl::UpdateSource source = game_source(kind);
        source.arguments.assign(words.begin() + 5, words.end());
        if (std::FILE* pid = std::fopen((words[2] + "/apply.pid").c_str(), "wbe")) {
            std::fprintf(pid, "%d\n", static_cast<int>(::getpid()));
            std::fclose(pid);
        }
        const orvex::sdl::ApplyResult result =
            orvex::sdl::apply_update(source, kind, words[2], words[3], true, words[4], "https://counts.example.org/");
        std::printf("updated=%d\nbackup=%s\nmessage=%s\n", result.updated ? 1 : 0, result.backup.c_str(),
                    result.message.c_str());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return 0;
    }
    if (words.size() >= 10 && words[0] == "update") {
        return update(words);
    }
    if (words.size() >= 4 && words[0] == "start") {
        return start(words);
    }
    return 2;
}

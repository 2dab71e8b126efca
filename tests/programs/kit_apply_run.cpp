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
// The copy's place and program are left for the kit to find.
#include "orvex/update/apply_update.h"
#include "orvex/update/can_update_itself.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    return source;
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
    return 2;
}

// Whatever the launcher holds open, a program it starts gets standard input,
// output and error only.
#include "net/process/child_process.h"
#include "net/process/run_capture.h"
#include "orvex/process/process.h"
#include "startup/run_log.h"
#include "tests/support/build_paths.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <SDL3/SDL_process.h>

namespace {

namespace fs = std::filesystem;

// The helper program whose behaviour is chosen by its arguments, given as step names followed by
// their values.
const std::string stub = kv3test::binary_dir() + "/tests/child_stub";

// start_detached returns before the child has written its list, so this polls for up to ten
// seconds. It then reads the file whether or not it appeared.
std::string descriptors_listed_in(const fs::path& file)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(file) && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return kv3test::read_file(file);
}

TEST(ChildDescriptors, EveryWayOfStartingAProgramHandsOnOnlyTheStandardStreams)
{
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    // A descriptor some library opened without the close-on-exec mark.
    const int stray = open("/dev/null", O_RDONLY);
    // The stray descriptor must be above 2 so it is none of the standard streams and would show in
    // the listing if the child inherited it.
    ASSERT_GT(stray, 2);
    {
        // The run log's file and pipes are open for the whole run.
        sdlfe::RunLog log;
        ASSERT_TRUE(log.open(temp.path().string(), "probe"));

        using Start = std::function<bool(const std::vector<std::string>&)>;
        struct Way {
            const char* name;
            Start start;
        };
        // Every way gets the same three arguments: the stub, "fds" and the output file.
        // spawn_piped needs them as a null-terminated argv, which is why it reads exactly args[0]
        // to args[2].
        const Way ways[] = {
            {"run_capture",
             [](const std::vector<std::string>& args) {
                 std::string output;
                 return sdlfe::run_capture(args, 10, output, nullptr, false) == 0;
             }},
            {"run_capture_in_folder",
             [&temp](const std::vector<std::string>& args) {
                 std::string output;
                 return sdlfe::run_capture_in_folder(args, temp.path().string(), 10, output, nullptr, false) == 0;
             }},
            {"start_detached",
             [](const std::vector<std::string>& args) {
                 return sdlfe::start_detached(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
             }},
            {"spawn_piped",
             [](const std::vector<std::string>& args) {
                 const char* argv[] = {args[0].c_str(), args[1].c_str(), args[2].c_str(), nullptr};
                 SDL_Process* process = orvex::spawn_piped(argv);
                 if (process == nullptr) {
                     return false;
                 }
                 int code = -1;
                 SDL_WaitProcess(process, true, &code);
                 SDL_DestroyProcess(process);
                 return code == 0;
             }},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            const fs::path listed = temp.path() / (std::string(way.name) + ".fds");
            // The "fds" step writes the child's open descriptor numbers, one per line. Only 0, 1
            // and 2 may appear, even though stray and the run log's descriptors are open in this
            // process.
            ASSERT_TRUE(way.start({stub, "fds", listed.string()}));
            EXPECT_EQ(descriptors_listed_in(listed), "0\n1\n2\n");
        }
    }
    // stray is closed only after the log's scope ends, so it is open during every start.
    close(stray);
}

} // namespace

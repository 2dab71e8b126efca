// The files start-up opens are close-on-exec, so no program started while
// one is open inherits it: they still work where the kernel refuses every
// other opening.
#include "startup/ready_file.h"
#include "startup/settings.h"

#include "tests/support/cloexec_only.h"
#include "tests/support/file_text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using sdlfe::own::SettingId;

TEST(StartupFiles, AreOpenedCloseOnExec)
{
    kv3test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const fs::path folder = temp.path();
    // A value that differs from any default, so reading back 1600 proves the settings file was
    // opened under the filter.
    kv3test::write_file(folder / "launcher-settings.json", R"({"window_width": 1600})");

    struct Case {
        const char* name;
        std::function<bool()> body;
    };
    const Case cases[] = {
        {"the settings file",
         [&folder] {
             sdlfe::own::read_settings("", folder.string());
             // Settings are read through a separate accessor, so the check observes the state that
             // read_settings left behind.
             return sdlfe::own::setting(SettingId::window_width) == 1600;
         }},
        {"the ready file and its status line",
         [&folder] {
             const fs::path ready = folder / "ready";
             sdlfe::set_ready_file(ready.string());
             sdlfe::write_status("loading");
             std::error_code ec;
             // "loading" is seven bytes, so the size is 7 only if write_status put that text into
             // ready.status.
             const bool status_written = fs::file_size(folder / "ready.status", ec) == 7;
             // The ready file itself is checked only after first_frame_shown, and both checks must
             // pass.
             sdlfe::first_frame_shown();
             return status_written && fs::exists(ready, ec);
         }},
    };
    // Each case gets its own fresh child, so the filter never reaches this process or the next
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The body runs in the filtered child, and its boolean comes back through the exit code.
        const std::optional<bool> worked = kv3test::in_cloexec_only_child(c.body);
        // No value means no filtered child ran, so the case can't pass or fail.
        if (!worked.has_value()) {
            GTEST_SKIP() << "this kernel takes no system call filter";
        }
        EXPECT_TRUE(*worked);
    }
}

} // namespace

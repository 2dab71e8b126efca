// What the tests of the kit's note files share: a user folder per test with
// the kit settings not started on both ends, and a way to see that a step
// ends instead of waiting on a FIFO.
#ifndef TESTS_ORVEX_UPDATE_NOTES_FIXTURE_H
#define TESTS_ORVEX_UPDATE_NOTES_FIXTURE_H

#include "tests/orvex/update/settings_fixture.h"
#include "tests/support/folder_fixture.h"

#include <filesystem>
#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace notes_test {

class NotesTest : public settings_test::SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        user_ = path("user");
        std::filesystem::create_directories(user_);
    }

    std::string note(const std::string& name) const { return user_ + "/" + name; }

    bool is_fifo(const std::string& file) const
    {
        struct stat status {};
        return ::lstat(file.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    }

    std::string user_;
};

// Runs `step` in a child process that an alarm ends after 10 seconds: its
// exit code, or -1 when it stalled (or crashed).
inline int in_time(const std::function<int()>& step)
{
    return test_support::run_in_child([&] {
        ::alarm(10);
        return step();
    });
}

} // namespace notes_test

#endif

#include "screens/launcher_end.h"

#include "net/closing.h"

#include <SDL3/SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the threads and steps of a run saw, in the order they saw it.
struct Journal {
    std::mutex mutex;
    std::vector<std::string> lines;

    void note(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
};

// A thread that, like an ask, runs until the launcher closes.
std::thread until_closing(Journal& journal, std::string name)
{
    return std::thread([&journal, name] {
        while (!sdlfe::launcher_closing.load()) {
            std::this_thread::yield();
        }
        journal.note(name + " ended");
    });
}

// The shared record of a detached status ask.
struct LaterAsk {
    std::atomic<bool> done{false};
    std::atomic<bool> release{false};
};

class LauncherEndTest : public ::testing::Test {
protected:
    void SetUp() override { sdlfe::set_closing(false); }
};

TEST_F(LauncherEndTest, StepsRunInOrderAfterTheClosingFlag)
{
    Journal journal;
    std::thread catalog = until_closing(journal, "catalog fetch");
    std::vector<std::thread> status;
    status.push_back(until_closing(journal, "status 0"));
    std::vector<std::thread> counts;
    counts.push_back(until_closing(journal, "count 0"));

    // A software renderer on a surface: a real window would load display
    // drivers whose own allocations the leak checker reports.
    SDL_Surface* surface = SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr) << SDL_GetError();
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    sdlfe::MenuSounds sounds;

    sdlfe::LauncherEnd end;
    end.catalog_fetch = &catalog;
    end.asks_unfinished = [&] {
        journal.note("asks looked at");
        return false;
    };
    end.end_games_check = [&] { journal.note("games check"); };
    end.end_self_check = [&] { journal.note("self check"); };
    end.remove_event_watch = [&] { journal.note("event watch"); };
    end.shutdown_ui = [&] {
        EXPECT_NE(renderer, nullptr) << "the UI goes before its renderer";
        journal.note("ui");
    };
    end.renderer = &renderer;
    end.window = &window;
    end.status_threads = status;
    end.count_threads = &counts;
    end.sounds = &sounds;
    sdlfe::end_launcher(end);

    SDL_DestroySurface(surface);
    EXPECT_TRUE(sdlfe::launcher_closing.load());
    EXPECT_EQ(renderer, nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(catalog.joinable());
    EXPECT_FALSE(status[0].joinable());
    EXPECT_FALSE(counts[0].joinable());
    // The status and count threads may end any time after the flag; the
    // order of the steps the end itself takes is fixed.
    std::vector<std::string> steps;
    for (const std::string& line : journal.lines) {
        if (line != "status 0 ended" && line != "count 0 ended") {
            steps.push_back(line);
        }
    }
    EXPECT_EQ(steps, (std::vector<std::string>{"catalog fetch ended", "asks looked at", "games check", "self check",
                                               "event watch", "ui"}));
}

// A detached status ask that never answers holds the end up for its bounded
// number of looks, no more, and keeps its record after the end.
TEST_F(LauncherEndTest, HangingStatusAskIsGivenItsBoundOnly)
{
    auto hanging = std::make_shared<LaterAsk>();
    auto answered = std::make_shared<LaterAsk>();
    answered->done = true;
    std::thread([ask = hanging] {
        while (!ask->release.load()) {
            std::this_thread::yield();
        }
        ask->done = true;
    }).detach();

    std::vector<std::shared_ptr<LaterAsk>> slots = {answered, nullptr, hanging};
    int looks = 0;
    sdlfe::LauncherEnd end;
    end.step_ms = 0;
    end.asks_unfinished = [&] {
        ++looks;
        for (const auto& slot : slots) {
            if (slot && !slot->done.load()) {
                return true;
            }
        }
        return false;
    };
    sdlfe::end_launcher(end);
    EXPECT_EQ(looks, 100);
    EXPECT_FALSE(hanging->done.load());

    slots.clear();
    hanging->release = true;
    while (!hanging->done.load()) {
        std::this_thread::yield();
    }
}

TEST_F(LauncherEndTest, AsksThatFinishEndTheWaitEarly)
{
    struct Case {
        int finish_after;
        int waits;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {5, 5}, {100, 100}, {1000, 100}};
    for (const Case& c : cases) {
        int looks = 0;
        EXPECT_EQ(sdlfe::wait_for_asks([&] { return looks++ < c.finish_after; }, 100, 0), c.waits)
            << c.finish_after;
    }
    EXPECT_EQ(sdlfe::wait_for_asks({}, 100, 0), 0);
}

} // namespace

// A fixture for the files check's tests: game folders with records written
// by the kit's own manifest writer, a gate that holds the game's own check,
// and a wait for a check to end.
#ifndef TESTS_ORVEX_MENU_CHECK_CHECK_FIXTURE_H
#define TESTS_ORVEX_MENU_CHECK_CHECK_FIXTURE_H

#include "tests/orvex/menu/menu_fixture.h"
#include "orvex/checks/manifest.h"
#include "tests/support/file_text.h"
#include "tests/support/gate.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace menutest {

using Gate = kv3test::Gate;

class CheckTest : public MenuTest {
public:
    // A folder of the test's with these files (relative names, contents).
    std::string files(const std::string& name, const std::map<std::string, std::string>& contents)
    {
        const std::filesystem::path top = folder(name);
        std::filesystem::create_directories(top);
        for (const auto& [file, text] : contents) {
            kv3test::write_file(top / file, text);
        }
        return top.string();
    }

    // The folder's record, as an install writes it.
    static void record(const std::string& top)
    {
        std::string error;
        ASSERT_TRUE(orvex::write_manifest(top, {}, {}, &error, nullptr)) << error;
    }

    // The hooks of a game with these folders and nothing else to check by.
    orvex::sdl::MenuHooks check_hooks(const std::string& program, const std::string& game_files)
    {
        orvex::sdl::MenuHooks made = hooks();
        made.program_folder = program;
        made.files_folder = game_files;
        return made;
    }

    // The hooks of a game whose files carry no record and whose own check
    // waits at `gate`, then reports `problem`.
    orvex::sdl::MenuHooks gated_hooks(Gate& gate, const std::string& problem)
    {
        orvex::sdl::MenuHooks made = check_hooks("", files("game", {{"a.dat", "alpha"}}));
        made.own_check_hook = [&gate, problem] {
            gate.wait();
            return std::vector<std::string>{problem};
        };
        return made;
    }

    // Runs frames until the running check has ended and been logged; false
    // when it did not end in time.
    bool finish_check()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        orvex::sdl::GameMenu::Impl& s = state();
        while (s.files_check && s.files_check->thread.joinable()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            s.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return s.files_check != nullptr;
    }

    // Waits until the running check has reported at least `count` files.
    bool wait_for_count(int count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        orvex::sdl::CheckState& check = *state().files_check;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                const std::lock_guard<std::mutex> hold(check.lock);
                if (check.count_done >= count) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // The menu's lines about the check.
    std::vector<std::string> check_lines() const
    {
        std::vector<std::string> kept;
        for (const std::string& line : lines) {
            if (line.rfind("menu: check", 0) == 0) {
                kept.push_back(line);
            }
        }
        return kept;
    }

    // Ids of the page's buttons after a layout pass.
    std::vector<int> page_buttons()
    {
        state().lay_out();
        std::vector<int> ids;
        for (const orvex::sdl::MenuButton& b : state().buttons) {
            if (b.group == 1) {
                ids.push_back(b.id);
            }
        }
        return ids;
    }
};

} // namespace menutest

#endif

// A game's program for the tests: it answers the launcher's asks as a game
// built on the kit would, printing its messages through the kit's writers.
//
// It is steered by a script file: "<its own path>.script" when that exists,
// else the file KV3_TEST_GAME_SCRIPT names. Without one, every ask ends at
// once with exit code 0 and nothing printed.
//
// The script holds one section per ask. A line is a word, one space and the
// rest; empty lines and lines that begin with "#" are skipped.
//   ask KEY      begins the section of an ask. KEY is "status" (--status),
//                "setup WORD" for --setup --WORD ("setup look"), "update"
//                (--update) or "run" (any other command line). "ask KEY #N"
//                serves only the N-th such ask (counted in the record) and
//                wins over a plain "ask KEY".
// Steps, run in order:
//   line TEXT    print TEXT and a newline
//   text TEXT    print TEXT without a newline
//   bytes N C    print N times the character C, without a newline
//   status JSON  print the status the JSON gives, read and written back by
//                the kit ("kit" may be left out)
//   setup JSON   print a setup message, read and written back by the kit
//   update JSON  print an update message, the same
//   flood N      print N bytes (63 'x' and a newline, over and over);
//                0 prints without end
//   errors N     the same on standard error, with 'e'
//   error-line TEXT  print TEXT and a newline on standard error
//   sleep MS     pause
//   hang         pause until killed
//   close-input  close standard input
//   touch PATH   create an empty file; a relative PATH is taken from the
//                script's folder, as for remove
//   remove PATH  remove a file
//   ready        the first frame shown: the ready file named after
//                --ready-file is made, as a game built on the kit makes it
//   say TEXT     the kit's status line before the first frame: TEXT in that
//                ready file's ".status" companion
//   log TEXT     append TEXT and a newline to "kv3.log" in the folder
//                named after --write-dir
//   await PATH TEXT  pause until the file PATH (relative as for touch)
//                holds TEXT, a line the launcher wrote to its run log, say;
//                after a minute without it, end with exit code 124
//   exit N       end with exit code N
//   signal N     end by signal N
//   on-cancel    the section honours "cancel": when that line arrives on
//                standard input, the step under way stops and the steps
//                after on-cancel run instead. Without it, "cancel" is read
//                and ignored. The steps before on-cancel are the normal run.
// When the steps run out, the program ends with exit code 0.
//
// Every call appends its record to "<script>.calls":
//   ask KEY          the section key it served
//   arg WORD         each word of its command line, its own path first
//   env NAME=VALUE   each variable of its environment
//   input LINE       each line that arrived on its standard input
// A line end or backslash inside a recorded text is written as \n or \\.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "games/programs/game_messages.h"
#include "startup/ready_file.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Step {
    std::string word;
    std::string rest;
};

struct Section {
    std::vector<Step> steps;
    std::vector<Step> on_cancel;
    bool honours_cancel = false;
};

std::string script_path;
// The words of the command line that follow these options, if given.
std::string ready_file;
std::string write_dir;
std::mutex record_mutex;
std::atomic<bool> cancel_arrived{false};
std::atomic<bool> stop_reading{false};
std::thread reader;
std::atomic<bool> honours_cancel{false};

std::string escaped(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\\') {
            out += "\\\\";
        } else {
            out += c;
        }
    }
    return out;
}

void record(const std::string& lines)
{
    if (script_path.empty()) {
        return;
    }
    std::lock_guard<std::mutex> hold(record_mutex);
    const int fd = open((script_path + ".calls").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    const ssize_t wrote = write(fd, lines.data(), lines.size());
    (void)wrote;
    close(fd);
}

void put(const std::string& text, int fd = 1)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            _exit(120);
        }
        done += static_cast<std::size_t>(wrote);
    }
}

[[noreturn]] void broken_script(const std::string& why)
{
    std::fprintf(stderr, "test_game: %s\n", why.c_str());
    _exit(125);
}

// Reads standard input line by line on its own thread until it ends or
// close-input asks it to stop, so the main thread's steps never wait on it.
void read_input()
{
    std::string line;
    char buffer[512];
    while (!stop_reading.load()) {
        pollfd watch{0, POLLIN, 0};
        const int ready = poll(&watch, 1, 20);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;
        }
        const ssize_t got = read(0, buffer, sizeof buffer);
        if (got <= 0) {
            return;
        }
        for (ssize_t i = 0; i < got; ++i) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            record("input " + escaped(line) + "\n");
            if (line == "cancel" && honours_cancel) {
                cancel_arrived = true;
            }
            line.clear();
        }
    }
}

bool cut_short()
{
    return honours_cancel && cancel_arrived.load();
}

void pause_ms(long long ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!cut_short() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::string beside_script(const std::string& path)
{
    if (path.empty() || path.front() == '/') {
        return path;
    }
    return (fs::path(script_path).parent_path() / path).string();
}

std::string ask_key(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "--status") {
        return "status";
    }
    if (first == "--update") {
        return "update";
    }
    if (first == "--setup") {
        std::string word = argc > 2 ? argv[2] : "";
        while (!word.empty() && word.front() == '-') {
            word.erase(0, 1);
        }
        return "setup " + word;
    }
    return "run";
}

int calls_before(const std::string& key)
{
    std::ifstream calls(script_path + ".calls");
    int count = 0;
    for (std::string line; std::getline(calls, line);) {
        count += line == "ask " + key ? 1 : 0;
    }
    return count;
}

// The section for this ask: "KEY #N" for the N-th call, else "KEY".
Section read_section(const std::string& key, int nth)
{
    std::ifstream script(script_path);
    const std::string numbered = key + " #" + std::to_string(nth);
    Section plain;
    Section counted;
    bool have_counted = false;
    Section* into = nullptr;
    for (std::string line; std::getline(script, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        const std::size_t space = line.find(' ');
        Step step{line.substr(0, space), space == std::string::npos ? "" : line.substr(space + 1)};
        if (step.word == "ask") {
            into = step.rest == numbered ? &counted : step.rest == key ? &plain : nullptr;
            have_counted = have_counted || into == &counted;
            if (into != nullptr) {
                *into = Section();
            }
            continue;
        }
        if (into == nullptr) {
            continue;
        }
        if (step.word == "on-cancel") {
            into->honours_cancel = true;
        } else {
            (into->honours_cancel ? into->on_cancel : into->steps).push_back(step);
        }
    }
    return have_counted ? counted : plain;
}

void await_text(const std::string& rest)
{
    const std::size_t space = rest.find(' ');
    if (space == std::string::npos) {
        broken_script("await step: no text after the path");
    }
    const std::string path = beside_script(rest.substr(0, space));
    const std::string text = rest.substr(space + 1);
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream file(path, std::ios::binary);
        const std::string held((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        if (held.find(text) != std::string::npos) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    _exit(124);
}

// The value given after `option` on the command line, or empty.
std::string option_value(int argc, char** argv, const std::string& option)
{
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == option) {
            return argv[i + 1];
        }
    }
    return {};
}

void need_option(const std::string& value, const std::string& option, const std::string& step)
{
    if (value.empty()) {
        broken_script(step + " step: no " + option + " on the command line");
    }
}

long long number(const std::string& text)
{
    return std::strtoll(text.c_str(), nullptr, 10);
}

void flood(long long bytes, int fd = 1, char c = 'x')
{
    std::string block;
    for (int i = 0; i < 1024; ++i) {
        block += std::string(63, c) + "\n";
    }
    long long left = bytes;
    while (!cut_short() && (bytes == 0 || left > 0)) {
        const auto size = bytes == 0 || left >= static_cast<long long>(block.size()) ? block.size()
                                                                                     : static_cast<std::size_t>(left);
        put(block.substr(0, size), fd);
        left -= static_cast<long long>(size);
    }
}

void print_status(std::string json)
{
    orvex::GameStatus status;
    std::string why;
    if (!orvex::read_status(json, status, &why) && why == "no \"kit\"") {
        const std::size_t brace = json.find('{');
        const std::size_t inside = json.find_first_not_of(" \t", brace + 1);
        const bool empty = inside != std::string::npos && json[inside] == '}';
        json.insert(brace + 1, empty ? "\"kit\": 1" : "\"kit\": 1, ");
    }
    if (!orvex::read_status(json, status, &why)) {
        broken_script("status step: " + why);
    }
    put(orvex::write_status(status) + "\n");
}

void run_step(const Step& step)
{
    const std::string& word = step.word;
    if (word == "line") {
        put(step.rest + "\n");
    } else if (word == "text") {
        put(step.rest);
    } else if (word == "bytes") {
        std::istringstream words(step.rest);
        long long count = 0;
        char c = 'x';
        words >> count >> c;
        put(std::string(static_cast<std::size_t>(count > 0 ? count : 0), c));
    } else if (word == "status") {
        print_status(step.rest);
    } else if (word == "setup") {
        orvex::SetupMessage message;
        if (!orvex::read_setup_message(step.rest, message)) {
            broken_script("setup step: not a setup message");
        }
        put(orvex::write_setup_message(message) + "\n");
    } else if (word == "update") {
        orvex::UpdateMessage message;
        if (!orvex::read_update_message(step.rest, message)) {
            broken_script("update step: not an update message");
        }
        put(orvex::write_update_message(message) + "\n");
    } else if (word == "flood") {
        flood(number(step.rest));
    } else if (word == "errors") {
        flood(number(step.rest), 2, 'e');
    } else if (word == "error-line") {
        put(step.rest + "\n", 2);
    } else if (word == "sleep") {
        pause_ms(number(step.rest));
    } else if (word == "hang") {
        while (!cut_short()) {
            pause_ms(1000);
        }
    } else if (word == "close-input") {
        // The reader lets go of the pipe first, so closing it here really
        // leaves no reader on it.
        stop_reading = true;
        if (reader.joinable()) {
            reader.join();
        }
        close(0);
    } else if (word == "touch") {
        std::ofstream made(beside_script(step.rest), std::ios::binary | std::ios::app);
    } else if (word == "remove") {
        std::error_code ignored;
        fs::remove(beside_script(step.rest), ignored);
    } else if (word == "ready") {
        need_option(ready_file, "--ready-file", word);
        sdlfe::first_frame_shown();
    } else if (word == "say") {
        need_option(ready_file, "--ready-file", word);
        sdlfe::write_status(step.rest);
    } else if (word == "log") {
        need_option(write_dir, "--write-dir", word);
        std::ofstream(fs::path(write_dir) / "kv3.log", std::ios::binary | std::ios::app) << step.rest << '\n';
    } else if (word == "await") {
        await_text(step.rest);
    } else if (word == "exit") {
        _exit(static_cast<int>(number(step.rest)));
    } else if (word == "signal") {
        const int signal = static_cast<int>(number(step.rest));
        std::signal(signal, SIG_DFL);
        raise(signal);
    } else {
        broken_script("unknown step " + word);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_DFL);
    const std::string own = argv[0];
    std::error_code error;
    if (fs::exists(own + ".script", error)) {
        script_path = own + ".script";
    } else if (const char* named = std::getenv("KV3_TEST_GAME_SCRIPT"); named != nullptr && named[0] != '\0') {
        script_path = named;
    }
    if (script_path.empty()) {
        return 0;
    }
    const std::string key = ask_key(argc, argv);
    ready_file = option_value(argc, argv, "--ready-file");
    sdlfe::set_ready_file(ready_file);
    write_dir = option_value(argc, argv, "--write-dir");
    const Section section = read_section(key, calls_before(key) + 1);

    std::string call = "ask " + key + "\n";
    for (int i = 0; i < argc; ++i) {
        call += "arg " + escaped(argv[i]) + "\n";
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        call += "env " + escaped(*entry) + "\n";
    }
    record(call);

    honours_cancel = section.honours_cancel;
    reader = std::thread(read_input);
    for (const Step& step : section.steps) {
        if (cut_short()) {
            break;
        }
        run_step(step);
    }
    if (cut_short()) {
        // The steps that answer the cancel run whole.
        honours_cancel = false;
        for (const Step& step : section.on_cancel) {
            run_step(step);
        }
    }
    _exit(0);
}

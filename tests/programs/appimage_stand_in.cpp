// Stands in for an AppImage's runtime once a test has written "AI" and 2
// into bytes 8 to 10 of a copy of it. Run as "<copy> --appimage-extract" it
// follows the steps in the file "<copy>.steps" (argv[0] with ".steps"), one a
// line, top to bottom:
//   record PATH        write into PATH: "arg=" each argument, "env=" each
//                      environment entry, "cwd=" the working folder, and
//                      "fd N=" where each open descriptor leads
//   file NAME MODE     make squashfs-root/NAME (with its folders), holding
//                      NAME, with the octal MODE
//   exit N             end with exit code N
//   signal N           end by signal N
//   hang               wait forever
// Without an exit step it ends with 0; any other first argument ends it
// with 9.
#include "tests/support/open_descriptors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<std::string> read_steps(const std::string& path)
{
    std::vector<std::string> lines;
    std::FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr) {
        return lines;
    }
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
            text.pop_back();
        }
        lines.push_back(text);
    }
    std::fclose(file);
    return lines;
}

void record(const std::string& path, int argc, char** argv)
{
    std::string text;
    for (int i = 0; i < argc; ++i) {
        text += std::string("arg=") + argv[i] + "\n";
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        text += std::string("env=") + *entry + "\n";
    }
    char folder[4096] = {};
    text += std::string("cwd=") + (getcwd(folder, sizeof folder) != nullptr ? folder : "?") + "\n";
    for (int fd : kv3test::open_descriptors()) {
        char leads[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t got = readlink(link.c_str(), leads, sizeof leads - 1);
        text += "fd " + std::to_string(fd) + "=" + (got > 0 ? std::string(leads, got) : "?") + "\n";
    }
    if (std::FILE* file = std::fopen(path.c_str(), "wbe")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
}

void make_file(const std::string& name, const std::string& mode)
{
    const std::filesystem::path file = std::filesystem::path("squashfs-root") / name;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (std::FILE* out = std::fopen(file.c_str(), "wbe")) {
        std::fputs(name.c_str(), out);
        std::fclose(out);
    }
    chmod(file.c_str(), static_cast<mode_t>(std::strtol(mode.c_str(), nullptr, 8)));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--appimage-extract") != 0) {
        return 9;
    }
    for (const std::string& line : read_steps(std::string(argv[0]) + ".steps")) {
        const std::size_t blank = line.find(' ');
        const std::string step = line.substr(0, blank);
        const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (step == "record") {
            record(rest, argc, argv);
        } else if (step == "file") {
            const std::size_t last = rest.rfind(' ');
            make_file(rest.substr(0, last), last == std::string::npos ? "644" : rest.substr(last + 1));
        } else if (step == "exit") {
            return std::atoi(rest.c_str());
        } else if (step == "signal") {
            std::signal(std::atoi(rest.c_str()), SIG_DFL);
            std::raise(std::atoi(rest.c_str()));
        } else if (step == "hang") {
            for (;;) {
                pause();
            }
        }
    }
    return 0;
}

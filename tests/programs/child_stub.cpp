// A child program for the process tests. Its arguments are steps, run left
// to right:
//   out TEXT      print TEXT and a newline on standard output
//   err TEXT      print TEXT and a newline on standard error
//   flood BYTES   print BYTES bytes ('x', a newline every 64) on standard output
//   env NAME      print NAME=VALUE, or NAME unset
//   pwd           print the working folder
//   cat           copy standard input to standard output until it ends
//   touch PATH    create an empty file
//   fds PATH      write the numbers of its open descriptors into PATH, one a
//                 line, smallest first (PATH appears complete)
//   where PATH    write "cwd=" and its working folder, then "0=", "1=" and
//                 "2=" with where each standard stream leads, one a line,
//                 into PATH (PATH appears complete)
//   hang          wait forever
//   exit N        end with exit code N
//   signal N      end by signal N
// Without an exit step it ends with 0.
#include "tests/support/open_descriptors.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

// Writes the text under PATH plus ".part" and then moves it to PATH, so a
// reader polling for PATH finds it whole.
void write_complete(const char* path, const std::string& text)
{
    const std::string part = std::string(path) + ".part";
    if (std::FILE* file = std::fopen(part.c_str(), "wbe")) {
        std::fputs(text.c_str(), file);
        std::fclose(file);
        std::rename(part.c_str(), path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string step = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : "";
        if (step == "out") {
            std::printf("%s\n", value);
            ++i;
        } else if (step == "err") {
            std::fprintf(stderr, "%s\n", value);
            ++i;
        } else if (step == "flood") {
            long long bytes = std::atoll(value);
            for (long long n = 1; n <= bytes; ++n) {
                std::putchar(n % 64 == 0 ? '\n' : 'x');
            }
            ++i;
        } else if (step == "env") {
            const char* found = std::getenv(value);
            if (found != nullptr) {
                std::printf("%s=%s\n", value, found);
            } else {
                std::printf("%s unset\n", value);
            }
            ++i;
        } else if (step == "pwd") {
            char folder[4096];
            std::printf("%s\n", getcwd(folder, sizeof folder) != nullptr ? folder : "?");
        } else if (step == "cat") {
            int c = 0;
            while ((c = std::getchar()) != EOF) {
                std::putchar(c);
            }
        } else if (step == "touch") {
            if (std::FILE* file = std::fopen(value, "wb")) {
                std::fclose(file);
            }
            ++i;
        } else if (step == "fds") {
            write_complete(value, kv3test::open_descriptors_text());
            ++i;
        } else if (step == "where") {
            char folder[4096] = {};
            std::string text = std::string("cwd=") + (getcwd(folder, sizeof folder) != nullptr ? folder : "?") + "\n";
            for (int fd = 0; fd <= 2; ++fd) {
                char leads[4096] = {};
                const std::string link = "/proc/self/fd/" + std::to_string(fd);
                const ssize_t got = readlink(link.c_str(), leads, sizeof leads - 1);
                text += std::to_string(fd) + "=" + (got > 0 ? std::string(leads, got) : "?") + "\n";
            }
            write_complete(value, text);
            ++i;
        } else if (step == "hang") {
            std::fflush(stdout);
            std::fflush(stderr);
            for (;;) {
                pause();
            }
        } else if (step == "exit") {
            std::fflush(stdout);
            return std::atoi(value);
        } else if (step == "signal") {
            std::fflush(stdout);
            std::signal(std::atoi(value), SIG_DFL);
            raise(std::atoi(value));
            ++i;
        } else {
            std::fprintf(stderr, "child_stub: unknown step %s\n", step.c_str());
            return 125;
        }
        std::fflush(stdout);
    }
    return 0;
}

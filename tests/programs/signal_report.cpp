// A child program for the signal tests. Whatever its arguments, it writes
// what it was started with into "<its own path>.signals" (the file appears
// complete) and ends with 0:
//   pipe default|ignored|handled   what SIGPIPE does to it
//   blocked N N ...                the signals that came blocked, or "none"
#include <csignal>
#include <cstdio>
#include <string>

int main(int, char** argv)
{
    struct sigaction action {};
    sigaction(SIGPIPE, nullptr, &action);
    std::string text = "pipe ";
    if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL) {
        text += "default\n";
    } else if ((action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN) {
        text += "ignored\n";
    } else {
        text += "handled\n";
    }
    sigset_t mask;
    sigemptyset(&mask);
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    std::string blocked;
    for (int number = 1; number < SIGRTMAX; ++number) {
        if (sigismember(&mask, number) == 1) {
            blocked += " " + std::to_string(number);
        }
    }
    text += "blocked" + (blocked.empty() ? std::string(" none") : blocked) + "\n";

    const std::string report = std::string(argv[0]) + ".signals";
    const std::string part = report + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wbe");
    if (file == nullptr) {
        return 1;
    }
    const bool written = std::fputs(text.c_str(), file) >= 0;
    if (std::fclose(file) != 0 || !written) {
        return 1;
    }
    return std::rename(part.c_str(), report.c_str()) == 0 ? 0 : 1;
}

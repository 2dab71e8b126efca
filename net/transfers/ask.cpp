#include "net/transfers/ask.h"

#include "net/closing.h"
#include "net/transfers/curl_child.h"
#include "net/transfers/curl_program.h"
#include "net/transfers/curl_texts.h"
#include "net/transfers/user_agent.h"
#include "orvex/files/folders/private_temp.h"
#include "orvex/files/io/whole_file.h"
#include "orvex/process/curl_program.h"
#include "orvex/text/code_page.h"

#include <SDL3/SDL.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace sdlfe {

std::atomic<int> ask_counter{0};

namespace {

namespace fs = std::filesystem;

constexpr char const* answer_prefix = "kv3-update-";
constexpr char const* answer_suffix = ".json";

// Makes the temporary answer file: "kv3-update-CLOCK-N.json" in this user's
// private temporary folder, where no other user can plant a file or a link
// and where a kill during the ask leaves it for the next start to clear.
// curl writes through whatever it finds at that path, so the file is
// created here first, new and private.
bool make_answer_file(fs::path& path, std::string& error)
{
    std::string why;
    std::string const base = orvex::private_temp_base(true, &why);
    if (base.empty()) {
        error = why.empty() ? std::string("there is no temporary folder for the answer") : why;
        return false;
    }
    fs::path const folder = base;
    for (int attempt = 0; attempt < 16; ++attempt) {
        long long const clock = std::chrono::steady_clock::now().time_since_epoch().count();
        int const number = ask_counter.fetch_add(1) + 1;
        path = folder / (answer_prefix + std::to_string(clock) + "-" + std::to_string(number) + answer_suffix);
        int const fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        if (errno != EEXIST) {
            error = "no temporary file for the answer (" + std::string(std::strerror(errno)) + ")";
            return false;
        }
    }
    error = "no temporary file for the answer (" + std::string(std::strerror(EEXIST)) + ")";
    return false;
}

// "kv3-update-", digits with perhaps a "-" sign, "-", digits, ".json".
bool is_answer_name(std::string const& name)
{
    std::string_view rest(name);
    if (!rest.starts_with(answer_prefix) || !rest.ends_with(answer_suffix)) return false;
    rest.remove_prefix(std::string_view(answer_prefix).size());
    rest.remove_suffix(std::string_view(answer_suffix).size());
    if (rest.starts_with('-')) rest.remove_prefix(1);
    std::size_t const dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return false;
    return std::all_of(rest.begin(), rest.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; }) &&
           rest.find('-', dash + 1) == std::string_view::npos;
}

// Removes from `folder` this user's answer files (plain files, never
// links) last changed before `cut_off`; the number removed.
std::size_t remove_answers_in(std::string const& folder, std::time_t cut_off)
{
    std::size_t removed = 0;
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        std::string const name = entry->path().filename().string();
        struct stat info = {};
        if (!is_answer_name(name) || lstat(entry->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != geteuid() || info.st_mtime >= cut_off) {
            continue;
        }
        if (unlink(entry->path().c_str()) == 0) {
            ++removed;
        }
    }
    return removed;
}

std::uint64_t size_of(fs::path const& path)
{
    std::error_code ec;
    std::uintmax_t const size = fs::file_size(path, ec);
    return ec ? 0 : size;
}

std::string too_large_text()
{
    return "the answer is larger than " + std::to_string(ask_answer_limit) + " bytes";
}

}  // namespace

void remove_old_answers()
{
    // An hour is far past the longest ask: what is older was left by a
    // run that ended during its ask, never one of a launcher still running.
    std::time_t const cut_off = std::time(nullptr) - 3600;
    std::string const base = orvex::private_temp_base(false, nullptr);
    // Launchers before the private folder asked into the shared one.
    std::string const shared = orvex::temp_folder(nullptr);
    for (std::string const& folder : {base, shared}) {
        if (folder.empty()) continue;
        if (std::size_t const removed = remove_answers_in(folder, cut_off); removed > 0) {
            std::printf("kv3: launcher: answer files an earlier run left in %s: %zu removed\n", folder.c_str(),
                        removed);
        }
    }
}

bool ask_url(std::string const& address, int seconds, std::string& answer, std::string& error,
             bool allow_file, bool no_cache)
{
    answer.clear();
    if (launcher_closing.load()) {
        error = "not asked: the launcher is closing";
        return false;
    }
    fs::path const curl = find_curl();
    if (curl.empty()) {
        error = "this computer has no curl to ask for releases with";
        return false;
    }
    if (is_file_address(address) && !allow_file) {
        error = "not an https address";
        return false;
    }
    fs::path file;
    if (!make_answer_file(file, error)) return false;

    std::vector<std::string> args = orvex::curl_command(curl.string());
    args.insert(args.end(), {
        "--silent", "--show-error", "--fail", "--location",
        "--max-time", std::to_string(seconds),
        // curl refuses a body over the limit when the server names its size;
        // the poll below stops one that does not.
        "--max-filesize", std::to_string(ask_answer_limit),
        "--proto", curl_protocols(address), "--proto-redir", "=https",
        "--header", "Accept: application/vnd.github+json",
        "--user-agent", user_agent(),
    });
    if (no_cache) {
        args.insert(args.end(), {"--header", "Cache-Control: no-cache", "--header", "Pragma: no-cache"});
    }
    // "--url" keeps an address that starts with "-" from being read as an option.
    args.insert(args.end(), {"--output", file.string(), "--url", address});
    orvex::write_curl_arguments("KV3_CURL_ARGS_TO", args);

    std::error_code ec;
    SDL_Process* const process = start_curl(args);
    if (process == nullptr) {
        error = "curl could not be started (" + std::string(SDL_GetError()) + ")";
        fs::remove(file, ec);
        return false;
    }

    Uint64 const deadline = SDL_GetTicks() + (static_cast<Uint64>(seconds > 0 ? seconds : 0) + 5) * 1000;
    orvex::ChildOutput captured(curl_output_head_bytes, curl_output_tail_bytes);
    int code = -1;
    bool too_large = false;
    for (;;) {
        if (SDL_WaitProcess(process, false, &code)) {
            drain_curl_output(process, captured);
            break;
        }
        too_large = size_of(file) > ask_answer_limit;
        if (SDL_GetTicks() >= deadline || launcher_closing.load() || too_large) {
            kill_curl(process);
            fs::remove(file, ec);
            if (launcher_closing.load()) {
                error = "stopped: the launcher is closing";
            } else if (too_large) {
                error = too_large_text();
            } else {
                error = "the server did not answer in time";
            }
            return false;
        }
        if (read_curl_output(process, captured) == 0) {
            wait_curl_output(process, 20);
        }
    }
    SDL_DestroyProcess(process);

    if (code == 0 && size_of(file) > ask_answer_limit) {
        fs::remove(file, ec);
        error = too_large_text();
        return false;
    }
    if (code != 0) {
        fs::remove(file, ec);
        error = curl_error_text(captured.text(), code);
        return false;
    }
    // curl said it delivered; an answer file that cannot be read is a
    // failure, never an empty answer.
    bool const read = orvex::read_whole_file(file.string(), &answer);
    std::string const why = read ? std::string() : std::strerror(errno);
    fs::remove(file, ec);
    if (!read) {
        answer.clear();
        error = "the answer could not be read (" + why + ")";
        return false;
    }
    return true;
}

}  // namespace sdlfe

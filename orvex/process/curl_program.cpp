/*
 * Finds curl at fixed paths, builds the fixed start of every curl argument vector, trims curl's
 * error text for display, and appends arguments to a file that an environment variable names, for
 * tests. The functions share no state and need no order of calls.
 */
#include "orvex/process/curl_program.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace orvex {

std::string curl_path()
{
    static const char* const places[] = {"/usr/bin/curl", "/bin/curl", "/usr/local/bin/curl"};
    for (const char* place : places) {
        std::error_code ec;
        // The error_code overload makes a failed status read count as not found instead of
        // throwing, so the loop moves on to the next place.
        if (std::filesystem::is_regular_file(place, ec)) {
            return place;
        }
    }
    return {};
}

std::vector<std::string> curl_command(const std::string& curl)
{
    return {curl, "-q", "--globoff"};
}

std::string clean_curl_text(std::string_view output)
{
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
        output.remove_suffix(1);
    }
    if (output.starts_with("curl: ")) {
        // 6 is the length of "curl: ".
        output.remove_prefix(6);
    }
    if (output.starts_with('(')) {
        if (const std::size_t close = output.find(") "); close != std::string_view::npos) {
            // For "(22) Not found", ") " is found at 3, so 5 characters go and "Not found" is
            // left.
            output.remove_prefix(close + 2);
        }
    }
    return std::string(output);
}

void write_curl_arguments(const char* variable, const std::vector<std::string>& args)
{
    const char* to = std::getenv(variable);
    if (to == nullptr || to[0] == '\0') {
        return;
    }
    // "e": the file is not handed on to a child that starts meanwhile.
    std::FILE* file = std::fopen(to, "abe");
    if (file == nullptr) {
        return;
    }
    for (const std::string& arg : args) {
        // Each argument gets a line of its own.
        std::fwrite(arg.data(), 1, arg.size(), file);
        std::fputc('\n', file);
    }
    std::fclose(file);
}

} // namespace orvex

/*
 * Builds the list of release-list addresses to ask for one repository, either from the catalog's
 * homes or from an override text, and then asks each address in turn. catalog_release_homes fills
 * each home's template and marks the first entry and those addresses the current sources let serve
 * unsigned sums. release_homes chooses between that list and the override. ask_homes turns each
 * HomeUrl into an Answer that carries the same two marks forward with the fetched text or error.
 */
#include "net/homes/home_url.h"

#include "net/transfers/ask.h"
#include "net/homes/catalog_homes.h"
#include "net/keys/trusted_keys.h"

#include <cstdio>
#include <string_view>

namespace sdlfe {

namespace {

// Every "{repo}" and "{count}" of a template filled in one pass over the
// template, so a repository name that holds a mark is not filled again.
std::string fill_template(std::string_view text, std::string_view repo, std::string_view count)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        if (text.substr(i, 6) == "{repo}") {
            out.append(repo);
            i += 6;
        } else if (text.substr(i, 7) == "{count}") {
            out.append(count);
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

// Only the first occurrence of mark is replaced; a text without it comes back unchanged, so an
// override without "{repo}" is asked as written.
std::string replace_first(std::string text, std::string_view mark, std::string_view value)
{
    size_t const at = text.find(mark);
    if (at != std::string::npos) text.replace(at, mark.size(), value);
    return text;
}

}  // namespace

std::vector<HomeUrl> catalog_release_homes(std::vector<upgrades::update::Home> const& homes,
                                           std::string const& repo, int count)
{
    std::vector<HomeUrl> urls;
    for (upgrades::update::Home const& home : homes) {
        HomeUrl url;
        url.url = fill_template(home.releases, repo, std::to_string(count));
        // True only for the entry pushed first, whichever home it came from.
        url.first_home = urls.empty();
        // Decided on the filled address, so the repository name takes part in the prefix match.
        url.unsigned_sums = upgrades::update::unsigned_sums_allowed(url.url);
        urls.push_back(std::move(url));
    }
    return urls;
}

std::vector<HomeUrl> release_homes(char const* override_text, std::string const& repo, int count)
{
    if (override_text == nullptr) {
        return catalog_release_homes(catalog_homes(), repo, count);
    }
    std::string_view const text = override_text;
    // Only the first bar splits: "a|b|c" gives the homes "a" and "b|c".
    size_t const bar = text.find('|');
    if (bar == std::string_view::npos) {
        return {HomeUrl{replace_first(std::string(text), "{repo}", repo), true, true}};
    }
    return {
        HomeUrl{replace_first(std::string(text.substr(0, bar)), "{repo}", repo), false, false},
        HomeUrl{replace_first(std::string(text.substr(bar + 1)), "{repo}", repo), true, true},
    };
}

std::vector<upgrades::update::Answer> ask_homes(std::vector<HomeUrl> const& homes, int seconds,
                                                bool allow_file, std::string const& purpose)
{
    std::vector<upgrades::update::Answer> answers;
    for (HomeUrl const& home : homes) {
        std::string answer;
        std::string error;
        ask_url(home.url, seconds, answer, error, allow_file, false);
        // Logs "answered" whenever text came back; otherwise it logs the error text, which may
        // itself be empty.
        std::printf("kv3: launcher: %s at %s: %s\n", purpose.c_str(), home.url.c_str(),
                    answer.empty() ? error.c_str() : "answered");
        std::fflush(stdout);
        upgrades::update::Answer result;
        result.text = std::move(answer);
        result.error = std::move(error);
        result.first_home = home.first_home;
        result.unsigned_sums_allowed = home.unsigned_sums;
        answers.push_back(std::move(result));
    }
    return answers;
}

}  // namespace sdlfe

/*
 * Reads and checks a sources.json, and chooses between a file on disk and the copy built into the
 * program. read_sources parses the JSON, insists on format number 1, then fills catalog, keys and
 * unsigned_sums in that order through read_sources_list, which applies a test to each entry and
 * refuses duplicates. load_sources falls back to the built-in text whenever the file is missing,
 * unreadable or refused, and aborts only if that built-in text itself fails.
 */
#include "net/keys/sources.h"

#include "net/keys/key_and_address.h"
#include "orvex/files/io/whole_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace upgrades::update {

namespace {

// "sources" is read as a decimal whole number from its start: an optional
// minus sign and the digits up to the first other character, so 1.0 and 1e3
// both read as 1.
bool reads_as_one(const std::string& number)
{
    if (!number.empty() && number[0] == '-') {
        return false;
    }
    std::size_t digits_end = 0;
    while (digits_end < number.size() && number[digits_end] >= '0' && number[digits_end] <= '9') {
        ++digits_end;
    }
    std::size_t first = 0;
    // Leading zeros are skipped but the last digit is kept: "001" reads as one, "0" and "10" do
    // not, and an empty text has no digits and fails without being indexed.
    while (first + 1 < digits_end && number[first] == '0') {
        ++first;
    }
    return digits_end - first == 1 && number[first] == '1';
}

std::function<bool(std::string*)> address_test(bool allow_file_addresses)
{
    return [allow_file_addresses](std::string* address) {
        if (allow_file_addresses && address->rfind("file:///", 0) == 0) {
            return address->find("..") == std::string::npos;
        }
        return is_https_address(*address, true);
    };
}

} // namespace

bool read_sources_list(const JsonValue& top, const char* name, bool needed, std::size_t most,
                       const std::function<bool(std::string*)>& test, std::vector<std::string>* list,
                       std::string* error)
{
    const JsonValue* member = top.member(name);
    if (member == nullptr) {
        if (needed) {
            *error = std::string("no ") + name;
            return false;
        }
        return true;
    }
    if (member->kind != JsonValue::array) {
        *error = std::string(name) + " is not a list";
        return false;
    }
    if (member->items.size() > most) {
        *error = std::string(name) + " lists more than " + std::to_string(most);
        return false;
    }
    for (const JsonValue& item : member->items) {
        if (item.kind != JsonValue::string) {
            *error = std::string(name) + ": not a text is not one";
            return false;
        }
        std::string entry = item.text;
        // The test may rewrite entry, so duplicates are found after rewriting: two keys that
        // differ only in case count as the same key. The error quotes the text as written.
        if (!test(&entry)) {
            *error = std::string(name) + ": " + item.text + " is not one";
            return false;
        }
        if (std::find(list->begin(), list->end(), entry) != list->end()) {
            *error = std::string(name) + ": " + entry + " twice";
            return false;
        }
        // Entries are appended, so the caller must clear the list first, as read_sources does.
        list->push_back(std::move(entry));
    }
    return true;
}

bool read_sources(const std::string& text, bool allow_file_addresses, Sources* sources,
                  std::string* error)
{
    // Clearing first means a failed read leaves only what this call filled, never content from an
    // earlier call.
    sources->catalog.clear();
    sources->keys.clear();
    sources->unsigned_sums.clear();
    error->clear();

    JsonValue top;
    if (!read_json(text, top, *error)) {
        return false;
    }
    if (top.kind != JsonValue::object) {
        *error = "not an object";
        return false;
    }
    const JsonValue* format = top.member("sources");
    if (format == nullptr || format->kind != JsonValue::number) {
        *error = "no sources number";
        return false;
    }
    if (!reads_as_one(format->text)) {
        *error = "a sources format (" + format->text + ") this launcher does not read";
        return false;
    }
    const auto addresses = address_test(allow_file_addresses);
    if (!read_sources_list(top, "catalog", true, 6, addresses, &sources->catalog, error)) {
        return false;
    }
    // An empty catalog list is refused, while an empty keys list passes.
    if (sources->catalog.empty()) {
        *error = "catalog lists no address";
        return false;
    }
    if (!read_sources_list(top, "keys", true, 8, is_key, &sources->keys, error)) {
        return false;
    }
    return read_sources_list(top, "unsigned_sums", false, 6, addresses, &sources->unsigned_sums, error);
}

Sources load_sources(const std::string& path, bool allow_file_addresses, std::string* log_line)
{
    // Kept for an empty path and for a file that would not open; a file that opened but could not
    // be read gets its own reason.
    std::string reason = "it is not there";
    Sources sources;
    if (!path.empty()) {
        std::string text;
        bool opened = false;
        if (orvex::read_whole_file(path, &text, &opened)) {
            std::string error;
            if (read_sources(text, allow_file_addresses, &sources, &error)) {
                *log_line = "sources: " + path;
                return sources;
            }
            reason = error;
        } else if (opened) {
            reason = "it cannot be read";
        }
    }
    std::string error;
    // read_sources clears sources first, so nothing from a refused file survives into the built-in
    // result; file addresses are never allowed here.
    if (!read_sources(builtin_sources_text(), false, &sources, &error)) {
        // A fault of the build, never of input.
        std::fprintf(stderr, "the built-in sources.json cannot be read: %s\n", error.c_str());
        std::abort();
    }
    *log_line = "sources: the built-in copy (" + path + ": " + reason + ")";
    return sources;
}

} // namespace upgrades::update

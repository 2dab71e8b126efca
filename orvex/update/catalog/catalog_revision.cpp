#include "orvex/update/catalog/catalog_revision.h"

#include "orvex/files/io/file_text.h"
#include "orvex/files/paths/path_kind.h"
#include "orvex/originals/shared_original.h"
#include "orvex/text/json.h"
#include "orvex/text/saturating.h"
#include "orvex/text/text_lines.h"
#include "orvex/update/private/note_file.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <string_view>

namespace orvex {

namespace {

constexpr std::string_view kRevisionKey = "revision=";

// The check, the live settings' refresh and the in-game menu's own check
// may take a catalog at once: each raise reads and writes under this lock,
// so a newer record is never written over by an older one.
std::mutex record_mutex;

int leading_whole_number(std::string_view text)
{
    long long value = 0;
    if (!read_saturated(text, value)) {
        return 0;
    }
    return static_cast<int>(
        std::clamp<long long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The record's revision; false when it stands but cannot be read.
bool read_record(const std::string& path, int& revision)
{
    revision = 0;
    std::string text;
    if (path.empty()) {
        return true;
    }
    if (!read_file_text(path, text)) {
        return !name_taken(path);
    }
    TextLines lines(text);
    for (std::string_view line; lines.next(&line);) {
        if (line.starts_with(kRevisionKey)) {
            revision = leading_whole_number(line.substr(kRevisionKey.size()));
        }
    }
    return true;
}

} // namespace

bool catalog_revision(const std::string& catalog, int& revision)
{
    JsonReader reader{&catalog, 0};
    reader.skip_space();
    JsonValue found;
    bool seen = false;
    // Only the first "revision" is built; every other member is passed over.
    const bool object = reader.pos < catalog.size() && catalog[reader.pos] == '{' &&
                        reader.object(0, [&](const std::string& key, int depth) {
                            const bool wanted = key == "revision" && !seen;
                            seen = seen || wanted;
                            return wanted ? reader.value(&found, depth) : reader.skip(depth);
                        });
    reader.skip_space();
    if (!object || reader.pos != catalog.size() || !seen) {
        revision = 0;
        return true;
    }
    if (found.kind != 2) {
        return false;
    }
    revision = leading_whole_number(found.text);
    return true;
}

int taken_catalog_revision(const std::string& user_folder)
{
    int revision = 0;
    const std::lock_guard<std::mutex> lock(record_mutex);
    read_record(note_path(user_folder, kCatalogRevisionName), revision);
    return revision;
}

bool keep_catalog_revision(const std::string& user_folder, int revision)
{
    const std::string path = note_path(user_folder, kCatalogRevisionName);
    if (path.empty()) {
        return false;
    }
    const std::lock_guard<std::mutex> lock(record_mutex);
    int recorded = 0;
    if (!read_record(path, recorded) || revision <= recorded) {
        return false;
    }
    make_note_folder(user_folder);
    return replace_file_text(path,
                             "# The newest games catalog this folder took (orvex-setup-kit): an older one is "
                             "refused.\nrevision=" +
                                 std::to_string(revision) + "\n");
}

} // namespace orvex

#include "upgrades/releases/release_list.h"

#include "startup/json_reader.h"

#include <charconv>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace upgrades::update {

namespace {

// Longer keys are none of those read here.
constexpr std::size_t longest_key = 64;

// The leading digits of a JSON number's text ("12.7" -> 12, "1e3" -> 1); a
// count past 64 bits is the largest one. The number comes from a server,
// so nothing here may throw or wrap.
std::uint64_t leading_count(const std::string& text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    std::uint64_t size = 0;
    const auto [end, error] = std::from_chars(first, last, size);
    if (error == std::errc::result_out_of_range) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    // from_chars takes no sign, so "-5" is no number here and gives 0.
    return error == std::errc() ? size : 0;
}

// The first member of each name counts; later ones are passed over.
bool first_seen(bool& seen) { return !std::exchange(seen, true); }

// Holds a body to its bounds: its first most_body_lines lines and, when
// bytes past most_body_bytes were left out, whole lines only (whole
// characters when one line is that long), so no line is shown half cut.
void bound_body(std::string& body, bool cut)
{
    std::size_t lines = 0;
    for (std::size_t at = body.find('\n'); at != std::string::npos; at = body.find('\n', at + 1)) {
        if (++lines == most_body_lines) {
            body.resize(at);
            return;
        }
    }
    if (!cut) {
        return;
    }
    const std::size_t last_line_end = body.rfind('\n');
    if (last_line_end != std::string::npos) {
        body.resize(last_line_end);
        return;
    }
    std::size_t end = body.size();
    while (end > 0 && (static_cast<unsigned char>(body[end - 1]) & 0xC0) == 0x80) {
        --end;
    }
    body.resize(end > 0 ? end - 1 : 0);
}

// A release list read member by member with the launcher's JSON reader:
// what judging and the notes use is kept, everything else is checked and
// passed over. Each walk below takes the steps of the reader's own array
// and object reads, so a fault reads the same, at the same byte, as it
// would in a whole tree.
class ListReader {
public:
    explicit ListReader(std::string_view text) { json_.text = text; }

    bool read(std::vector<Release>& releases, std::string& error)
    {
        bool list = false;
        bool ok = true;
        if (peek() == '[') {
            list = true;
            ok = walk_array(0, [&](int depth) { return read_element(releases, depth); });
        } else {
            ok = json_.skip_value(0);
        }
        if (ok) {
            json_.skip_space();
            if (json_.pos != json_.text.size()) {
                ok = json_.fail("text after the value");
            }
        }
        if (!ok) {
            error = json_.error;
            return false;
        }
        if (!list) {
            error = "not a list of releases";
            return false;
        }
        return true;
    }

private:
    // The byte a value starts with, after white space; 0 at the end, where
    // the value's own read fails.
    char peek()
    {
        json_.skip_space();
        return json_.pos < json_.text.size() ? json_.text[json_.pos] : '\0';
    }

    template <typename Item>
    bool walk_array(int depth, Item&& item)
    {
        ++json_.pos;
        if (peek() == ']') {
            ++json_.pos;
            return true;
        }
        for (;;) {
            if (!item(depth + 1)) {
                return false;
            }
            const char next = peek();
            if (next == ']') {
                ++json_.pos;
                return true;
            }
            if (next != ',') {
                return json_.fail("',' or ']' expected");
            }
            ++json_.pos;
        }
    }

    template <typename Member>
    bool walk_object(int depth, Member&& member)
    {
        ++json_.pos;
        if (peek() == '}') {
            ++json_.pos;
            return true;
        }
        std::string key;
        for (;;) {
            if (peek() != '"') {
                return json_.fail("a key expected");
            }
            if (!json_.read_string_part(&key, longest_key)) {
                return json_.fail("a key expected");  // the key's own message stays
            }
            if (peek() != ':') {
                return json_.fail("':' expected");
            }
            ++json_.pos;
            if (!member(key, depth + 1)) {
                return false;
            }
            const char next = peek();
            if (next == '}') {
                ++json_.pos;
                return true;
            }
            if (next != ',') {
                return json_.fail("',' or '}' expected");
            }
            ++json_.pos;
        }
    }

    // A string value into `out`, at most `most` bytes of it; any other
    // value is passed over and leaves `out` empty. `cut` tells whether the
    // string was longer.
    bool read_text(int depth, std::string& out, std::size_t most, bool& cut)
    {
        cut = false;
        out.clear();
        if (peek() == '"') {
            return json_.read_string_part(&out, most, &cut);
        }
        return json_.skip_value(depth);
    }

    // A field's text: one longer than longest_field is none.
    bool read_field(int depth, std::string& out)
    {
        bool cut = false;
        const bool ok = read_text(depth, out, longest_field, cut);
        if (cut) {
            out.clear();
        }
        return ok;
    }

    // A value that is no string or container, read whole; the others are
    // passed over and leave `out` null.
    bool read_scalar(int depth, JsonValue& out)
    {
        const char first = peek();
        if (first == '"' || first == '[' || first == '{') {
            return json_.skip_value(depth);
        }
        return json_.read_value(out, depth);
    }

    bool read_flag(int depth, unsigned char& flag)
    {
        JsonValue value;
        const bool ok = read_scalar(depth, value);
        flag = value.kind == JsonValue::boolean && value.flag ? 1 : 0;
        return ok;
    }

    bool read_element(std::vector<Release>& releases, int depth)
    {
        if (peek() != '{' || releases.size() >= most_releases) {
            return json_.skip_value(depth);
        }
        Release release;
        bool tag = false;
        bool body = false;
        bool draft = false;
        bool prerelease = false;
        bool assets = false;
        const bool ok = walk_object(depth, [&](const std::string& key, int inner) {
            if (key == "tag_name" && first_seen(tag)) {
                return read_field(inner, release.tag);
            }
            if (key == "body" && first_seen(body)) {
                bool cut = false;
                const bool read = read_text(inner, release.body, most_body_bytes, cut);
                bound_body(release.body, cut);
                return read;
            }
            if (key == "draft" && first_seen(draft)) {
                return read_flag(inner, release.draft);
            }
            if (key == "prerelease" && first_seen(prerelease)) {
                return read_flag(inner, release.prerelease);
            }
            if (key == "assets" && first_seen(assets) && peek() == '[') {
                return walk_array(inner, [&](int item) { return read_asset(release.assets, item); });
            }
            return json_.skip_value(inner);
        });
        if (ok && !release.tag.empty()) {
            releases.push_back(std::move(release));
        }
        return ok;
    }

    bool read_asset(std::vector<Asset>& assets, int depth)
    {
        if (peek() != '{' || assets.size() >= most_assets) {
            return json_.skip_value(depth);
        }
        Asset asset;
        bool name = false;
        bool url = false;
        bool size = false;
        const bool ok = walk_object(depth, [&](const std::string& key, int inner) {
            if (key == "name" && first_seen(name)) {
                return read_field(inner, asset.name);
            }
            if (key == "browser_download_url" && first_seen(url)) {
                return read_field(inner, asset.url);
            }
            if (key == "size" && first_seen(size)) {
                JsonValue value;
                const bool read = read_scalar(inner, value);
                asset.size = value.kind == JsonValue::number ? leading_count(value.text) : 0;
                return read;
            }
            return json_.skip_value(inner);
        });
        if (ok) {
            assets.push_back(std::move(asset));
        }
        return ok;
    }

    JsonReader json_;
};

} // namespace

bool read_release_list(const std::string& text, std::vector<Release>* releases, std::string* error)
{
    releases->clear();
    ListReader reader(text);
    if (!reader.read(*releases, *error)) {
        releases->clear();
        return false;
    }
    return true;
}

Releases merge_answers(const std::vector<Answer>& answers)
{
    Releases all;
    for (const Answer& answer : answers) {
        if (answer.text.empty()) {
            if (all.first_failed == nullptr) {
                all.first_failed = &answer;
            }
            continue;
        }
        std::vector<Release> read;
        std::string error;
        if (!read_release_list(answer.text, &read, &error)) {
            if (all.first_failed == nullptr) {
                all.first_failed = &answer;
                all.first_error = std::move(error);
            }
            continue;
        }
        ++all.answers_read;
        for (Release& release : read) {
            release.unsigned_sums_allowed = answer.unsigned_sums_allowed;
            all.releases.push_back(std::move(release));
            all.first_home.push_back(answer.first_home != 0);
        }
    }
    return all;
}

Release pick_release(const Releases& all, const std::string& tag,
                     const std::function<bool(const Release&)>& accept)
{
    std::vector<std::size_t> candidates;
    for (bool first_pass : {true, false}) {
        for (std::size_t i = 0; i < all.releases.size(); ++i) {
            const Release& release = all.releases[i];
            const bool first_home = i < all.first_home.size() && all.first_home[i];
            if (first_home == first_pass && release.tag == tag && release.draft == 0 && release.prerelease == 0) {
                candidates.push_back(i);
            }
        }
    }
    std::size_t chosen = all.releases.size();
    for (std::size_t i : candidates) {
        if (accept(all.releases[i])) {
            chosen = i;
            break;
        }
    }
    if (chosen == all.releases.size()) {
        return Release{};
    }
    const Release& source = all.releases[chosen];
    Release picked;
    picked.tag = source.tag;
    picked.body = source.body;
    picked.draft = source.draft;
    picked.prerelease = source.prerelease;
    picked.assets = source.assets;
    picked.unsigned_sums_allowed = source.unsigned_sums_allowed;
    picked.from_first_home = chosen < all.first_home.size() && all.first_home[chosen] ? 1 : 0;
    for (std::size_t i : candidates) {
        if (i != chosen && !all.releases[i].assets.empty()) {
            picked.other_assets.push_back(all.releases[i].assets);
            picked.other_unsigned_sums_allowed.push_back(all.releases[i].unsigned_sums_allowed != 0);
        }
    }
    return picked;
}

} // namespace upgrades::update

#include "orvex/update/catalog/kit_releases.h"

#include "orvex/text/json.h"
#include "orvex/text/saturating.h"

#include <utility>

namespace orvex {

namespace {

// Grows a list by a quarter at a time, so that while it grows it never holds
// much more than twice what it keeps: a list of bare releases is close to
// the text's size many times over already.
template <typename Item>
void append(std::vector<Item>& items, Item&& item)
{
    if (items.size() == items.capacity()) {
        items.reserve(items.size() + items.size() / 4 + 1);
    }
    items.push_back(std::move(item));
}

// A release list read member by member with the kit's JSON reader: the
// members a release or an asset is made of are kept, everything else is
// read, checked and passed over. The walks are the reader's own, so a text
// reads as JSON, or not, as it would read whole; only its memory follows
// what is kept, not the text.
class ListReader {
public:
    explicit ListReader(const std::string& text) : json_{&text, 0} {}

    // 0 read, 1 not JSON, 2 JSON but no list.
    int read(std::vector<KitRelease>& releases)
    {
        const bool list = peek() == '[';
        bool ok = list ? json_.array(0, [&](int depth) { return read_release(releases, depth); }) : json_.skip(0);
        if (ok) {
            json_.skip_space();
            ok = json_.pos == json_.text->size();
        }
        return !ok ? 1 : list ? 0 : 2;
    }

private:
    // The byte a value starts with, after white space; 0 at the end, where
    // the value's own read fails.
    char peek()
    {
        json_.skip_space();
        return json_.pos < json_.text->size() ? (*json_.text)[json_.pos] : '\0';
    }

    // The first member of a name counts; later ones are passed over.
    static bool first_seen(bool& seen) { return !std::exchange(seen, true); }

    // A string value into `out`; any other value is passed over and leaves
    // `out` empty, as a member of the wrong kind reads as no text.
    bool read_text(int depth, std::string& out)
    {
        return peek() == '"' ? json_.string(&out) : json_.skip(depth);
    }

    // A bare token (true, a number) read whole; a string or a container is
    // passed over and leaves `out` null.
    bool read_token(int depth, JsonValue& out)
    {
        const char first = peek();
        return first == '"' || first == '[' || first == '{' ? json_.skip(depth) : json_.value(&out, depth);
    }

    bool read_flag(int depth, bool& flag)
    {
        JsonValue token;
        const bool ok = read_token(depth, token);
        flag = token.kind == 1 && token.text == "true";
        return ok;
    }

    bool read_release(std::vector<KitRelease>& releases, int depth)
    {
        if (peek() != '{') {
            return json_.skip(depth);
        }
        KitRelease release;
        bool tag = false;
        bool body = false;
        bool page = false;
        bool draft = false;
        bool prerelease = false;
        bool assets = false;
        const bool ok = json_.object(depth, [&](const std::string& key, int inner) {
            if (key == "tag_name" && first_seen(tag)) {
                return read_text(inner, release.tag_name);
            }
            if (key == "body" && first_seen(body)) {
                return read_text(inner, release.body);
            }
            if (key == "html_url" && first_seen(page)) {
                return read_text(inner, release.html_url);
            }
            if (key == "draft" && first_seen(draft)) {
                return read_flag(inner, release.draft);
            }
            if (key == "prerelease" && first_seen(prerelease)) {
                return read_flag(inner, release.prerelease);
            }
            if (key == "assets" && first_seen(assets) && peek() == '[') {
                return json_.array(inner, [&](int item) { return read_asset(release.assets, item); });
            }
            return json_.skip(inner);
        });
        if (ok && !release.tag_name.empty()) {
            append(releases, std::move(release));
        }
        return ok;
    }

    // "1e3", "-1", "1.0" and "1000" as a string all read as 0: the size is
    // only a hint for the download, never a reason to refuse a release.
    bool read_asset(std::vector<KitAsset>& assets, int depth)
    {
        if (peek() != '{') {
            return json_.skip(depth);
        }
        KitAsset asset;
        bool name = false;
        bool url = false;
        bool size = false;
        const bool ok = json_.object(depth, [&](const std::string& key, int inner) {
            if (key == "name" && first_seen(name)) {
                return read_text(inner, asset.name);
            }
            if (key == "browser_download_url" && first_seen(url)) {
                return read_text(inner, asset.browser_download_url);
            }
            if (key == "size" && first_seen(size)) {
                JsonValue token;
                const bool read = read_token(inner, token);
                if (token.kind != 2 || !read_digits_saturated(token.text, asset.size)) {
                    asset.size = 0;
                }
                return read;
            }
            return json_.skip(inner);
        });
        if (ok && !asset.name.empty() && !asset.browser_download_url.empty()) {
            append(assets, std::move(asset));
        }
        return ok;
    }

    JsonReader json_;
};

} // namespace

bool read_releases(const std::string& text, std::vector<KitRelease>& releases, std::string& error)
{
    releases.clear();
    error.clear();
    if (text.size() > kit_release_list_limit) {
        error = "the releases list is too large";
        return false;
    }
    const int read = ListReader(text).read(releases);
    if (read != 0) {
        releases.clear();
        error = read == 1 ? "the releases list is not JSON" : "the releases list is not a list";
        return false;
    }
    return true;
}

const KitAsset* find_asset(const KitRelease& release, const std::string& name)
{
    for (const KitAsset& asset : release.assets) {
        if (asset.name == name) {
            return &asset;
        }
    }
    return nullptr;
}

} // namespace orvex

#include "orvex/update/catalog/catalog_homes.h"

#include "orvex/files/paths/relative_path.h"
#include "orvex/text/json.h"
#include "orvex/text/replace_all.h"
#include "orvex/text/saturating.h"
#include "orvex/update/update_names.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>

namespace orvex {

namespace {

constexpr std::size_t kMostHomes = 4;

// Only a bare run of digits counts; "1.0", "-1", "1e2" and "1" as a string
// all sort as 0. A run too long for an int sorts last instead of wrapping.
int order_of(const JsonValue* order)
{
    std::uint64_t value = 0;
    if (order == nullptr || order->kind != 2 || !read_digits_saturated(order->text, value)) {
        return 0;
    }
    return value > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(value);
}

} // namespace

bool read_catalog_homes(const std::string& catalog, bool allow_file, CatalogHomes& out, std::string& error)
{
    out = CatalogHomes{};
    error.clear();
    JsonValue top;
    if (!read_json_object(catalog, &top)) {
        error = "not a catalog (not JSON)";
        return false;
    }
    const JsonValue* homes = first_member(top, "homes");
    if (homes == nullptr || homes->kind != 4) {
        error = "the catalog lists no homes";
        return false;
    }
    for (const JsonValue& item : homes->items) {
        if (out.homes.size() >= kMostHomes) {
            break;
        }
        CatalogHome home;
        home.key = json_text(first_member(item, "key"));
        home.releases = json_text(first_member(item, "releases"));
        home.order = order_of(first_member(item, "order"));
        // The key names a work file of the update check, so it must be one
        // plain name: "../x" or "a/b" would put that file elsewhere.
        if (!is_plain_file_name(home.key) || home.releases.find("{repo}") == std::string::npos ||
            !good_address(releases_address(home, "repo", 10), allow_file)) {
            continue;
        }
        out.homes.push_back(std::move(home));
    }
    std::stable_sort(out.homes.begin(), out.homes.end(),
                     [](const CatalogHome& a, const CatalogHome& b) { return a.order < b.order; });
    std::string counts = json_text(first_member(top, "counts"));
    if (good_address(counts, allow_file)) {
        out.counts = std::move(counts);
    }
    if (out.homes.empty()) {
        error = "the catalog lists no usable home";
        return false;
    }
    return true;
}

std::string releases_address(const CatalogHome& home, const std::string& repo, int count)
{
    std::string address = home.releases;
    replace_all(address, "{repo}", repo);
    replace_all(address, "{count}", std::to_string(count));
    return address;
}

} // namespace orvex

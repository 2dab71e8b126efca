#include "orvex/update/catalog/catalog_package.h"

#include "orvex/text/json.h"
#include "orvex/update/update_names.h"

#include <cstddef>

namespace orvex {

namespace {

constexpr std::size_t kLongestTemplate = 160;

bool is_template_byte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '{' || c == '}' ||
           c == '+' || c == '-' || c == '.' || c == '_';
}

// The name becomes a file in the update work folder and an asset to look
// for, so it stays one short plain name whatever the tag fills in.
bool acceptable_template(const std::string& name)
{
    if (name.empty() || name.size() > kLongestTemplate) {
        return false;
    }
    if (!names_its_release(name)) {
        return false;
    }
    for (const char c : name) {
        if (!is_template_byte(c)) {
            return false;
        }
    }
    return name.find("..") == std::string::npos;
}

// The text of the package key's member of a "files" or "assets" object; ""
// when there is no such object or member, or the member is no string.
std::string package_in(const JsonValue* names, const std::string& package_key)
{
    return names == nullptr ? std::string() : json_text(first_member(*names, package_key));
}

const JsonValue* first_game(const JsonValue& top, const std::string& key)
{
    const JsonValue* games = first_member(top, "games");
    if (games == nullptr || games->kind != 4) {
        return nullptr;
    }
    for (const JsonValue& game : games->items) {
        if (game.kind == 5 && json_text(first_member(game, "key")) == key) {
            return &game;
        }
    }
    return nullptr;
}

} // namespace

std::string asset_name_for_kind(const std::string& catalog, const std::string& key, CopyKind kind)
{
    const std::string package_key = copy_kind_package_key(kind);
    if (package_key.empty() || catalog.empty()) {
        return {};
    }
    JsonValue top;
    if (!read_json_object(catalog, &top)) {
        return {};
    }
    const JsonValue* game = first_game(top, key);
    if (game == nullptr) {
        return {};
    }
    std::string name = package_in(first_member(*game, "files"), package_key);
    if (name.empty()) {
        name = package_in(first_member(*game, "assets"), package_key);
    }
    return acceptable_template(name) ? name : std::string();
}

} // namespace orvex

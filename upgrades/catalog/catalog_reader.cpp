#include "upgrades/catalog/catalog_reader.h"

#include "net/keys/key_and_address.h"
#include "orvex/text/ascii_digit.h"
#include "upgrades/catalog/catalog_names.h"
#include "upgrades/catalog/field_reader.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <utility>

namespace upgrades::update {

namespace {

std::string indexed(std::string_view name, std::size_t i)
{
    std::string text(name);
    text += '[';
    text += std::to_string(i);
    text += ']';
    return text;
}

template <typename T>
void sort_by_order(std::vector<T>& list)
{
    const auto before = [](const T& a, const T& b) { return a.order < b.order; };
    // Catalogs come sorted as a rule; a sort would still move every entry.
    if (!std::is_sorted(list.begin(), list.end(), before)) {
        std::stable_sort(list.begin(), list.end(), before);
    }
}

bool holds_once(std::string_view text, std::string_view mark)
{
    const std::size_t at = text.find(mark);
    return at != std::string_view::npos && text.find(mark, at + mark.size()) == std::string_view::npos;
}

// Sources of original files are downloads, not catalog addresses: only the
// games' own test variable (`local_files`) lets them be local files.
bool is_source_address(std::string& url, bool local_files)
{
    if (local_files && url.starts_with("file:///")) {
        return url.find("..") == std::string::npos;
    }
    // With a path allowed the address is only looked at, never changed.
    return is_https_address(url, true);
}

// A file name template: it becomes a file name in a folder of ours, so no
// separator, drive mark, ".." or control byte; bytes of 0x80 and above are
// left to the name's own encoding. One walk over the text: a catalog holds
// four of these a game.
bool is_file_template(const JsonValue& value)
{
    const std::string& text = value.text;
    if (value.kind != JsonValue::string || text.empty() || text.size() > 128) {
        return false;
    }
    bool marked = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (static_cast<unsigned char>(c) < 0x20 || c == '/' || c == ':' || c == '\\' ||
            (c == '.' && i + 1 < text.size() && text[i + 1] == '.')) {
            return false;
        }
        if (c == '{') {
            const std::string_view rest = std::string_view(text).substr(i);
            marked = marked || rest.starts_with("{version}") || rest.starts_with("{tag}");
        }
    }
    return marked;
}

bool is_source_name(std::string_view name)
{
    if (name.empty() || name.size() > 120 || name.front() == ' ' || name.front() == '.' ||
        name.find("..") != std::string_view::npos) {
        return false;
    }
    return only_plain_characters(name, " -_.()',");
}

bool is_game_min(std::string_view text)
{
    return !text.empty() && text.size() <= 24 && text.front() != '.' && text.back() != '.' &&
           text.find("..") == std::string_view::npos &&
           std::all_of(text.begin(), text.end(), [](char c) { return orvex::is_ascii_digit(c) || c == '.'; });
}

// A size is plain digits, so that no sign, fraction or exponent is taken
// for part of a byte count; twelve digits keep it far inside 64 bits.
bool read_size(const JsonValue* value, std::uint64_t& size)
{
    if (value == nullptr || value->kind != JsonValue::number || value->text.empty() || value->text.size() > 12 ||
        !std::all_of(value->text.begin(), value->text.end(), orvex::is_ascii_digit)) {
        return false;
    }
    std::uint64_t bytes = 0;
    for (const char c : value->text) {
        bytes = bytes * 10 + static_cast<std::uint64_t>(c - '0');
    }
    size = bytes;
    return bytes > 0;
}

// One source, its faults worded without their place (": <message>").
bool read_original(JsonValue& item, bool compact, bool local_files, std::string& problem,
                   CatalogGame::Original& source)
{
    FieldReader entry{&item, {}, &problem};
    if (item.kind != JsonValue::object) {
        return entry.fail("not an entry");
    }
    if (!entry.read_text("url", source.url, true) || !entry.read_text("sha256", source.sha256, true) ||
        !entry.read_text("name", source.name, true) || !entry.read_text("note", source.note, false)) {
        return false;
    }
    if (compact) {
        JsonValue* game_min = member_of(item, "game_min");
        if (!entry.read_text("game_min", source.game_min, false)) {
            return false;
        }
        if (game_min != nullptr && !is_game_min(source.game_min)) {
            return entry.fail("its game_min " + source.game_min + " is not a dotted version (\"1.7.0\")");
        }
    }
    if (!read_size(entry.find("size"), source.size)) {
        return entry.fail("no size in bytes");
    }
    if (!is_source_address(source.url, local_files)) {
        return entry.fail(source.url + " is not an https:// address");
    }
    if (!is_key(&source.sha256)) {
        return entry.fail("its sha256 is not 64 hex digits");
    }
    if (!is_source_name(source.name)) {
        return entry.fail("its name " + source.name + " is not a plain file name");
    }
    return true;
}

// read_originals, with the test variable already looked up: a catalog reads
// it once, not once a list.
bool read_source_list(JsonValue& value, std::string_view list_name, bool local_files,
                      std::vector<CatalogGame::Original>& out, std::string& problem)
{
    const std::string name(list_name);
    if (value.kind != JsonValue::array || value.items.empty()) {
        problem = "its " + name + " is not a list of sources";
        return false;
    }
    if (value.items.size() > 4) {
        problem = "its " + name + " lists more than 4";
        return false;
    }
    std::vector<CatalogGame::Original> sources(value.items.size());
    for (std::size_t i = 0; i < value.items.size(); ++i) {
        // As with games: the place goes in front of a fault once there is one.
        if (!read_original(value.items[i], list_name == "compact", local_files, problem, sources[i])) {
            problem.insert(0, indexed("its " + name, i));
            return false;
        }
    }
    out = std::move(sources);
    return true;
}

// The keys of the games kept so far, so that a catalog of many games is
// checked for a key twice without comparing every pair: an open table of
// places in the catalog's games, made once for the whole read rather than a
// node a game.
class GameKeys {
public:
    // Room for `most` games of `games`, which keeps its room while in use.
    void reserve(const std::vector<CatalogGame>& games, std::size_t most)
    {
        games_ = &games;
        std::size_t size = 16;
        while (size < 2 * most) {
            size *= 2;
        }
        places_.assign(size, 0);
    }

    bool contains(std::string_view key) const
    {
        for (std::size_t at = first_place(key);; at = (at + 1) & (places_.size() - 1)) {
            if (places_[at] == 0) {
                return false;
            }
            if ((*games_)[places_[at] - 1].key == key) {
                return true;
            }
        }
    }

    // The game at `game` in the games, not there yet; one of the `most`.
    void insert(std::size_t game)
    {
        std::size_t at = first_place((*games_)[game].key);
        while (places_[at] != 0) {
            at = (at + 1) & (places_.size() - 1);
        }
        places_[at] = game + 1;
    }

private:
    std::size_t first_place(std::string_view key) const
    {
        return std::hash<std::string_view>{}(key) & (places_.size() - 1);
    }

    const std::vector<CatalogGame>* games_ = nullptr;
    std::vector<std::size_t> places_ = std::vector<std::size_t>(16, 0);  // game index + 1, 0 empty
};

// One read of a document: where its result and faults go.
struct Reading {
    Catalog* catalog = nullptr;
    std::string* error = nullptr;
    std::vector<std::string>* warnings = nullptr;  // null: strict
    bool local_files = false;  // sources may be file:/// addresses (a test)
    // The keys of the games kept so far. The catalog's games have their room
    // reserved before the first game: no game moves while these are in use.
    GameKeys keys = {};

    // A piece's fault: the tolerant read leaves the piece out and warns with
    // the problem and `suffix`; the strict one refuses the document with the
    // bare problem. True while the read goes on.
    bool leave_out(std::string problem, std::string_view suffix)
    {
        if (warnings == nullptr) {
            *error = std::move(problem);
            return false;
        }
        problem += suffix;
        warnings->push_back(std::move(problem));
        return true;
    }

    // A family's or a game's fault, already in `error`: moved into the
    // warnings as it stands, or left there to refuse the document.
    bool drop_entry()
    {
        if (warnings == nullptr) {
            return false;
        }
        warnings->push_back(std::move(*error));
        error->clear();
        return true;
    }
};

bool read_homes(JsonValue& document, Reading& reading)
{
    JsonValue* list = member_of(document, "homes");
    if (list == nullptr) {
        return true;
    }
    std::string problem;
    std::vector<Home> homes;
    if (list->kind != JsonValue::array) {
        problem = "homes is not a list";
    } else if (list->items.size() > 4) {
        problem = "homes lists more than 4";
    } else if (list->items.empty()) {
        problem = "homes lists none (nothing could be asked)";
    }
    for (std::size_t i = 0; problem.empty() && i < list->items.size(); ++i) {
        JsonValue& item = list->items[i];
        FieldReader entry{&item, indexed("homes", i), &problem};
        Home home;
        if (item.kind != JsonValue::object) {
            entry.fail("not an entry");
        } else if (entry.read_text("key", home.key, true) && entry.read_text("releases", home.releases, true) &&
                   entry.read_number("order", home.order)) {
            if (!holds_once(home.releases, "{repo}") || !is_catalog_address(home.releases)) {
                entry.fail(home.releases + " is not https:// and a plain host with {repo} once");
            } else if (std::any_of(homes.begin(), homes.end(), [&home](const Home& kept) {
                           return kept.key == home.key || kept.releases == home.releases;
                       })) {
                entry.fail("the home " + home.releases + " twice");
            } else {
                homes.push_back(std::move(home));
            }
        }
    }
    if (!problem.empty()) {
        return reading.leave_out(std::move(problem), " (the built-in homes kept)");
    }
    sort_by_order(homes);
    reading.catalog->homes = std::move(homes);
    reading.catalog->homes_given = true;
    return true;
}

// One list of texts: at most `limit`, each a string that passes `test` (which
// may rewrite it, as is_key lower-cases) and is not there already.
bool read_text_list(JsonValue& document, std::string_view name, std::size_t limit,
                    bool (*test)(std::string&), std::string_view not_one, std::vector<std::string>& out,
                    Reading& reading)
{
    JsonValue* list = member_of(document, name);
    if (list == nullptr) {
        return true;
    }
    std::string problem;
    std::vector<std::string> kept;
    if (list->kind != JsonValue::array || list->items.size() > limit) {
        problem = std::string(name) + " is not a list of at most " + std::to_string(limit);
    }
    for (std::size_t j = 0; problem.empty() && j < list->items.size(); ++j) {
        JsonValue& item = list->items[j];
        std::string entry = item.text;
        if (item.kind != JsonValue::string || !test(entry) || std::find(kept.begin(), kept.end(), entry) != kept.end()) {
            problem = indexed(name, j) + ": " + item.text + std::string(not_one);
        } else {
            kept.push_back(std::move(entry));
        }
    }
    if (!problem.empty()) {
        return reading.leave_out(std::move(problem), " (left out)");
    }
    out = std::move(kept);
    return true;
}

bool address_entry(std::string& text) { return is_catalog_address(text); }
bool key_entry(std::string& text) { return is_key(&text); }

bool read_family(JsonValue& item, std::size_t i, const std::vector<Family>& kept, std::string& error,
                 Family& family)
{
    FieldReader entry{&item, indexed("families", i), &error};
    if (item.kind != JsonValue::object) {
        return entry.fail("not an entry");
    }
    if (!entry.read_text("key", family.key, true) || !entry.read_text("name", family.name, true) ||
        !entry.read_number("order", family.order)) {
        return false;
    }
    if (std::any_of(kept.begin(), kept.end(), [&family](const Family& f) { return f.key == family.key; })) {
        return entry.fail("the family " + family.key + " twice");
    }
    return true;
}

// The texts of a game, in the order they are read; the first fault wins.
bool read_game_texts(FieldReader& entry, CatalogGame& game, std::string& state)
{
    return entry.read_text("family", game.family, true) && entry.read_number("order", game.order) &&
           entry.read_text("state", state, true) && entry.read_text("name", game.name, true) &&
           entry.read_text("title", game.title, true) && entry.read_text("heading", game.heading, true) &&
           entry.read_text("button", game.button, true) && entry.read_text("description", game.description, true) &&
           entry.read_text("repo", game.repo, true) && entry.read_text("tag_prefix", game.tag_prefix, true) &&
           entry.read_text("program", game.program, true) && entry.read_text("badge", game.badge, true) &&
           entry.read_text("heading_badge", game.heading_badge, false) && entry.read_text("card", game.card, false) &&
           entry.read_text("min_launcher", game.min_launcher, true) &&
           entry.read_text("badge_sha256", game.badge_sha256, false) &&
           entry.read_text("heading_badge_sha256", game.heading_badge_sha256, false) &&
           entry.read_text("card_sha256", game.card_sha256, false) && entry.read_text("section", game.section, false);
}

bool read_state(FieldReader& entry, const std::string& state, CatalogGame& game)
{
    static constexpr std::string_view states[] = {"coming_soon", "released", "removed"};
    for (int i = 0; i < 3; ++i) {
        if (state == states[i]) {
            game.state = i;
            return true;
        }
    }
    return entry.fail("state " + state + " is none of coming_soon, released, removed");
}

constexpr std::string_view platform_names[] = {"windows", "mac", "linux"};

bool read_assets(FieldReader& game_entry, CatalogGame& game)
{
    JsonValue* assets = game_entry.find("assets");
    if (assets == nullptr || assets->kind != JsonValue::object) {
        return game_entry.fail("no assets");
    }
    FieldReader entry{assets, game_entry.prefix + " assets", game_entry.error};
    for (std::size_t p = 0; p < 3; ++p) {
        if (!entry.read_text(platform_names[p], game.assets[p], true)) {
            return false;
        }
        if (game.assets[p].find("{tag}") == std::string::npos) {
            return entry.fail(std::string(platform_names[p]) + " has no {tag}");
        }
    }
    return true;
}

// The "files" of a game into `game` when every name passes; else the problem.
std::string read_files(JsonValue& files, CatalogGame& game)
{
    if (files.kind != JsonValue::object) {
        return "files is not an object";
    }
    static constexpr std::string_view names[] = {"windows", "mac", "linux", "windows_setup"};
    JsonValue* values[4] = {};
    for (std::size_t n = 0; n < 4; ++n) {
        values[n] = member_of(files, names[n]);
        if (values[n] == nullptr && n < 3) {
            return "files has no " + std::string(names[n]);
        }
        if (values[n] != nullptr && !is_file_template(*values[n])) {
            return "files " + std::string(names[n]) + " is not a file name with {version} or {tag}";
        }
    }
    for (std::size_t p = 0; p < 3; ++p) {
        game.files[p] = std::move(values[p]->text);
    }
    if (values[3] != nullptr) {
        game.windows_setup = std::move(values[3]->text);
    }
    return {};
}

bool read_needs(JsonValue& needs, FieldReader& entry, CatalogGame& game)
{
    if (needs.kind != JsonValue::array) {
        return entry.fail("needs is not a list");
    }
    for (JsonValue& need : needs.items) {
        if (need.kind != JsonValue::string || need.text.empty()) {
            return entry.fail("needs holds a non-key");
        }
        game.needs.push_back(std::move(need.text));
    }
    return true;
}

// "games[<i>] (<key>)", or "games[<i>]" before the key is known.
std::string game_place(std::size_t i, const std::string& key)
{
    std::string place = indexed("games", i);
    if (!key.empty()) {
        place += " (";
        place += key;
        place += ')';
    }
    return place;
}

// The members of one game; see read_game.
bool read_game_members(JsonValue& item, std::size_t i, Reading& reading, CatalogGame& game)
{
    const Catalog& catalog = *reading.catalog;
    FieldReader entry{&item, {}, reading.error};
    if (item.kind != JsonValue::object) {
        return entry.fail("not an entry");
    }
    std::string state;
    if (!entry.read_text("key", game.key, true) || !read_game_texts(entry, game, state) ||
        !read_state(entry, state, game)) {
        return false;
    }
    if (reading.warnings == nullptr &&
        std::none_of(catalog.families.begin(), catalog.families.end(),
                     [&game](const Family& family) { return family.key == game.family; })) {
        return entry.fail("its family " + game.family + " is not listed");
    }
    if (reading.keys.contains(game.key)) {
        return entry.fail("the key twice");
    }
    if (!read_assets(entry, game)) {
        return false;
    }
    if (JsonValue* files = entry.find("files")) {
        std::string problem = read_files(*files, game);
        if (!problem.empty() &&
            !reading.leave_out(game_place(i, game.key) + ": " + problem, " (left out, the game kept)")) {
            return false;
        }
    }
    if (JsonValue* needs = entry.find("needs"); needs != nullptr && !read_needs(*needs, entry, game)) {
        return false;
    }
    if (JsonValue* panel = entry.find("panel_before_release")) {
        if (panel->kind != JsonValue::boolean) {
            return entry.fail("panel_before_release is not true or false");
        }
        game.panel_before_release = panel->flag;
    }
    for (const bool compact : {false, true}) {
        const std::string_view name = compact ? "compact" : "original";
        JsonValue* list = entry.find(name);
        std::string problem;
        if (list != nullptr &&
            !read_source_list(*list, name, reading.local_files, compact ? game.compact : game.original, problem) &&
            !reading.leave_out(game_place(i, game.key) + ": " + problem, " (left out, the game kept)")) {
            return false;
        }
    }
    return true;
}

// One game into `game`; false with the game's fault in the reading's error.
// The game's members are read with no place in their messages, and the place
// is put in front of a fault once there is one: most games have none, and a
// catalog of many games would build the texts for nothing. A fault without
// its place begins ": " (or " assets: "); a part's fault that refuses a
// strict read was worded whole already.
bool read_game(JsonValue& item, std::size_t i, Reading& reading, CatalogGame& game)
{
    if (read_game_members(item, i, reading, game)) {
        return true;
    }
    if (reading.error->starts_with(": ") || reading.error->starts_with(" assets: ")) {
        reading.error->insert(0, game_place(i, game.key));
    }
    return false;
}

} // namespace

void sort_catalog(Catalog& catalog)
{
    sort_by_order(catalog.games);
    sort_by_order(catalog.families);
}

bool read_originals(JsonValue& value, std::string_view list_name, std::vector<CatalogGame::Original>& out,
                    std::string& problem)
{
    return read_source_list(value, list_name, std::getenv("KV3_GAMES_API") != nullptr, out, problem);
}

bool read_catalog(std::string_view text, Catalog& catalog, std::string& error, std::vector<std::string>* warnings)
{
    catalog = Catalog{};
    error.clear();
    JsonValue document;
    if (!read_json(text, document, error)) {
        return false;
    }
    if (document.kind != JsonValue::object) {
        error = "not a catalog (an object)";
        return false;
    }
    FieldReader top{&document, "the catalog", &error};
    if (!top.read_number("catalog", catalog.format)) {
        return false;
    }
    if (catalog.format < 1) {
        return top.fail("catalog is not a version");
    }
    if (catalog.format > 1) {
        return top.fail("a newer catalog format (" + std::to_string(catalog.format) + ") than this launcher reads (1)");
    }
    if (JsonValue* revision = member_of(document, "revision")) {
        if (revision->kind != JsonValue::number) {
            return top.fail("revision is not a number");
        }
        catalog.revision = leading_whole_number(revision->text);
    }
    JsonValue* families = member_of(document, "families");
    if (families == nullptr || families->kind != JsonValue::array) {
        return top.fail("no families list");
    }
    JsonValue* games = member_of(document, "games");
    if (games == nullptr || games->kind != JsonValue::array) {
        return top.fail("no games list");
    }

    Reading reading{&catalog, &error, warnings, std::getenv("KV3_GAMES_API") != nullptr};
    if (!read_homes(document, reading) ||
        !read_text_list(document, "catalog_sources", 6, address_entry, " is not an https:// address or is there twice",
                        catalog.catalog_sources, reading) ||
        !read_text_list(document, "next_keys", 4, key_entry, " is not a key (64 hex digits) or is there twice",
                        catalog.next_keys, reading) ||
        !read_text_list(document, "revoked_keys", 8, key_entry, " is not a key (64 hex digits) or is there twice",
                        catalog.revoked_keys, reading)) {
        return false;
    }
    if (JsonValue* counts = member_of(document, "counts")) {
        if (counts->kind == JsonValue::string && is_catalog_address(counts->text)) {
            catalog.counts = counts->text;
        } else if (!reading.leave_out("counts: " + counts->text + " is not an https:// address", " (left out)")) {
            return false;
        }
    }
    for (std::size_t i = 0; i < families->items.size(); ++i) {
        Family family;
        if (read_family(families->items[i], i, catalog.families, error, family)) {
            catalog.families.push_back(std::move(family));
        } else if (!reading.drop_entry()) {
            return false;
        }
    }
    catalog.games.reserve(games->items.size());
    reading.keys.reserve(catalog.games, games->items.size());
    for (std::size_t i = 0; i < games->items.size(); ++i) {
        // Read in place: a game is a few dozen texts, not worth a move each.
        const bool kept = read_game(games->items[i], i, reading, catalog.games.emplace_back());
        // Its part of the document is done with: freed now, while it is
        // still in the cache, rather than in a walk over the whole document
        // at the end.
        games->items[i] = JsonValue{};
        if (kept) {
            reading.keys.insert(catalog.games.size() - 1);
            continue;
        }
        catalog.games.pop_back();
        if (!reading.drop_entry()) {
            return false;
        }
    }
    if (warnings == nullptr) {
        for (const CatalogGame& game : catalog.games) {
            for (const std::string& need : game.needs) {
                if (!reading.keys.contains(need)) {
                    error = "games (" + game.key + "): it needs " + need + ", which is not listed";
                    return false;
                }
            }
        }
    }
    sort_catalog(catalog);
    return true;
}

bool read_catalog(std::string_view text, Catalog& catalog, std::string& error)
{
    return read_catalog(text, catalog, error, nullptr);
}

} // namespace upgrades::update

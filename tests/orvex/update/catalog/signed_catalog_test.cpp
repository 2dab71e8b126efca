/*
 * Tests how a signed catalog is fetched and how the game's original sources are read from one. The
 * fixture serves files from served() through a test server that logs each request path, and it
 * publishes every catalog beside a ".sig" file signed by one of two test keys. Each call gets
 * addresses, public keys, a work folder and a progress callback. The tests check the return value,
 * the catalog text, the error (each failed address and its reason joined by "; "), the cancel
 * flag, the paths the server saw, and that the work folder is left empty.
 */
#include "orvex/update/catalog/signed_catalog.h"

#include "tests/orvex/update/download_fixture.h"
#include "tests/support/test_key.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using kit_download_test::KitDownloadTest;
using kv3test::request_field;
using kv3test::write_file;

// The reason a fetch gives when no line of the signature file checks against any key given; rows
// and tests put it after the address.
const char* const kBadSignature = "its signature does not check against the game's keys";

class SignedCatalog : public KitDownloadTest {
protected:
    void SetUp() override
    {
        KitDownloadTest::SetUp();
        // Stops if the base fixture's setup failed fatally, before a work folder is made inside a
        // folder that may not exist.
        if (HasFatalFailure()) {
            return;
        }
        // The fetch writes its ".part" downloads here, and left_in_work() iterates this folder,
        // which throws if it is missing.
        fs::create_directories(work());
    }

    fs::path work() const { return folder() / "work"; }

    // A catalog with its signature file under `path` of the served folder.
    void publish(const std::string& path, const std::string& catalog, const std::string& signature) const
    {
        // The fetch asks for the signature at the catalog's address plus ".sig", as every row's
        // expected request list shows.
        write_file(served() / path, catalog);
        write_file(served() / (path + ".sig"), signature);
    }

    // A token of a table row as an address: "/x" the test server's path,
    // "file:/x" the served file as a "file:///" address, "closed" a port
    // nothing listens on; anything else as it is.
    std::string address(const std::string& token) const
    {
        if (token.starts_with("/")) {
            return server().url(token);
        }
        if (token.starts_with("file:/")) {
            return "file://" + (served() / token.substr(6)).string();
        }
        if (token == "closed") {
            return "http://127.0.0.1:" + std::to_string(kv3test::closed_port()) + "/catalog.json";
        }
        // Tokens left as they are let the refused-addresses row name them verbatim in the expected
        // error.
        return token;
    }

    std::vector<std::string> paths_asked() const
    {
        std::vector<std::string> paths;
        for (const std::string& line : server().requests()) {
            // These are the requests of the whole test, in order; the table loop drops those made
            // before the current row.
            paths.push_back(request_field(line, "path"));
        }
        return paths;
    }

    // What is left in the work folder: nothing, after any call.
    std::vector<std::string> left_in_work() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(work())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // `right` signs what should check, and a row's keys pick which public keys the fetch trusts.
    kv3test::TestKey right;
    kv3test::TestKey wrong;
};

// One call and all it must give back.
struct CatalogCase {
    const char* name;
    std::vector<std::string> addresses;  // tokens, see address()
    std::vector<int> keys;               // 0 the wrong key, 1 the right one
    bool allow_file;
    bool cancel_once_asked;  // the progress cancels once the server saw a request
    bool ok;
    const char* text;  // the catalog handed back
    // Each failed address as (its token, its reason), joined into the error.
    std::vector<std::pair<std::string, std::string>> reasons;
    const char* error_start;  // instead of `reasons`: how the error starts
    // Expected value of the fetch's cancel flag.
    bool cancelled;
    std::vector<std::string> asked;  // the server's request paths, in order
};

TEST_F(SignedCatalog, AddressesAreAskedInTurnUntilOneChecks)
{
    // Different revisions let the returned text show which address answered.
    const std::string good = R"({"revision":7,"games":[]})";
    const std::string other = R"({"revision":8,"games":[]})";
    publish("good/catalog.json", good, right.sign(good) + "\n");
    // A wrong line before a right one still checks, as the "file:/other" row expects.
    publish("other/catalog.json", other, wrong.sign(other) + "\n" + right.sign(other) + "\n");
    publish("bad1/catalog.json", good, wrong.sign(good));
    // An unreadable line gives no error of its own: this address fails only with kBadSignature.
    publish("bad2/catalog.json", other, "not a signature\n" + wrong.sign(other) + "\n");
    // No ".sig" file, so the signature request answers 404.
    write_file(served() / "nosig/catalog.json", good);
    // The right signature first, then blanks to 4,097 and to 4,096 bytes.
    const std::string signed_line = right.sign(good) + "\n";
    // Padding makes the signature files 4,097 and 4,096 bytes long; only the 4,096-byte one
    // checks, though both start with the right signature.
    publish("huge/catalog.json", good, signed_line + std::string(4097 - signed_line.size(), ' '));
    publish("edge/catalog.json", good, signed_line + std::string(4096 - signed_line.size(), ' '));
    publish("stall/catalog.json", good, right.sign(good));
    // The stalled catalog keeps its request open, so only the progress callback's cancel can end
    // that row promptly.
    server().set_control(R"({"/stall/catalog.json": {"stall_after": 0, "stall_seconds": 30}})");

    const std::string http_refused = "not an https:// address";
    // Rows with only file addresses ask the server nothing, and a closed port adds no request
    // either; a canceled row asks nothing of the address after it.
    const CatalogCase cases[] = {
        {"the first unreachable, the second good", {"closed", "/good/catalog.json"}, {1}, false, false, true,
         good.c_str(), {}, nullptr, false, {"/good/catalog.json", "/good/catalog.json.sig"}},
        {"a missing file:/// first, a good file:/// second", {"file:/missing/catalog.json", "file:/good/catalog.json"},
         {1}, true, false, true, good.c_str(), {}, nullptr, false, {}},
        {"a file:/// catalog beside an http one", {"file:/other/catalog.json"}, {1}, true, false, true, other.c_str(),
         {}, nullptr, false, {}},
        {"two bad signatures", {"/bad1/catalog.json", "/bad2/catalog.json"}, {1}, false, false, false, "",
         {{"/bad1/catalog.json", kBadSignature}, {"/bad2/catalog.json", kBadSignature}}, nullptr, false,
         {"/bad1/catalog.json", "/bad1/catalog.json.sig", "/bad2/catalog.json", "/bad2/catalog.json.sig"}},
        {"a signature that answers 404, then the next address", {"/nosig/catalog.json", "/bad1/catalog.json"}, {1},
         false, false, false, "",
         {{"/nosig/catalog.json", "no signature (The requested URL returned error: 404)"},
          {"/bad1/catalog.json", kBadSignature}},
         nullptr, false,
         {"/nosig/catalog.json", "/nosig/catalog.json.sig", "/bad1/catalog.json", "/bad1/catalog.json.sig"}},
        {"a cancel during the first address", {"/stall/catalog.json", "/good/catalog.json"}, {1}, false, true, false,
         "", {{"/stall/catalog.json", "canceled"}}, nullptr, true, {"/stall/catalog.json"}},
        {"a signature of 4,097 bytes", {"/huge/catalog.json"}, {1}, false, false, false, "",
         {{"/huge/catalog.json", kBadSignature}}, nullptr, false,
         {"/huge/catalog.json", "/huge/catalog.json.sig"}},
        {"a signature of 4,096 bytes", {"/edge/catalog.json"}, {1}, false, false, true, good.c_str(), {}, nullptr,
         false, {"/edge/catalog.json", "/edge/catalog.json.sig"}},
        {"a wrong key and a right one", {"/good/catalog.json"}, {0, 1}, false, false, true, good.c_str(), {}, nullptr,
         false, {"/good/catalog.json", "/good/catalog.json.sig"}},
        {"signed by another key only", {"/good/catalog.json"}, {0}, false, false, false, "",
         {{"/good/catalog.json", kBadSignature}}, nullptr, false, {"/good/catalog.json", "/good/catalog.json.sig"}},
        {"no addresses", {}, {1}, false, false, false, "", {}, "no catalog to ask", false, {}},
        // The kit settings' catalog list is checked loosely when read; the
        // download's own address rule is what keeps these off the wire.
        {"addresses the download refuses",
         {"file:/good/catalog.json", "http://localhost/good/catalog.json", "HTTPS://127.0.0.1/catalog.json",
          "https:/127.0.0.1/catalog.json"},
         {1}, false, false, false, "",
         {{"file:/good/catalog.json", http_refused},
          {"http://localhost/good/catalog.json", http_refused},
          {"HTTPS://127.0.0.1/catalog.json", http_refused},
          {"https:/127.0.0.1/catalog.json", http_refused}},
         nullptr, false, {}},
        {"an unreachable address only", {"closed"}, {1}, false, false, false, "", {}, "http://127.0.0.1:", false,
         {}},
    };
    for (const CatalogCase& c : cases) {
        SCOPED_TRACE(c.name);
        // One server for every row: only the requests a row adds are its own.
        std::vector<std::string> addresses;
        for (const std::string& token : c.addresses) {
            addresses.push_back(address(token));
        }
        std::vector<std::string> keys;
        for (const int k : c.keys) {
            // Key 1 is the right public key; any other value is the wrong one.
            keys.push_back(k == 1 ? right.public_hex() : wrong.public_hex());
        }
        const std::size_t asked_before = server().requests().size();
        double largest_fraction = 0;
        // Cancels only in the cancelling row, and only once the server has logged a request made
        // since the row began.
        const auto progress = [&](double fraction) {
            largest_fraction = std::max(largest_fraction, fraction);
            return !(c.cancel_once_asked && server().requests().size() > asked_before);
        };
        // Filled with leftovers and the opposite cancel flag, so each row passes only if the fetch
        // writes all three, including "" text on failure and "" error on success.
        std::string text = "left from before";
        std::string error = "left from before";
        bool cancelled = !c.cancelled;
        const bool ok = orvex::sdl::fetch_signed_catalog(addresses, keys, work().string(), c.allow_file, progress,
                                                         &text, &error, &cancelled);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(text, c.text);
        if (c.error_start != nullptr) {
            EXPECT_TRUE(error.starts_with(c.error_start)) << error;
        } else {
            std::string expected;
            for (const auto& [token, reason] : c.reasons) {
                // For example, two bad addresses give "<first>: its signature ...; <second>: its
                // signature ...".
                expected += (expected.empty() ? "" : "; ") + address(token) + ": " + reason;
            }
            EXPECT_EQ(error, expected);
        }
        EXPECT_EQ(cancelled, c.cancelled);
        // Every row expects the fetch never to report a fraction above zero.
        EXPECT_EQ(largest_fraction, 0.0);
        std::vector<std::string> asked = paths_asked();
        asked.erase(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(asked_before));
        EXPECT_EQ(asked, c.asked);
        // The message, and so front(), is evaluated only when the expectation fails, that is when
        // the list is not empty.
        EXPECT_TRUE(left_in_work().empty()) << left_in_work().front();
    }
}

TEST_F(SignedCatalog, EachDownloadHasTheCatalogTimeLimitAndNoCacheHeaders)
{
    const std::string good = R"({"games":[]})";
    publish("good/catalog.json", good, right.sign(good));
    // The settings' catalog_seconds becomes the download's --max-time value for both the catalog
    // and its signature.
    orvex::KitSettings settings;
    settings.catalog_seconds = 7;
    orvex::set_kit_settings(settings);

    std::string text;
    std::string error;
    // An empty progress function and a null cancel flag are accepted.
    ASSERT_TRUE(orvex::sdl::fetch_signed_catalog({server().url("/good/catalog.json")}, {right.public_hex()},
                                                 work().string(), false, {}, &text, &error, nullptr))
        << error;
    EXPECT_EQ(text, good);
    // args() holds the download program's arguments one per line, so each run is matched as one
    // block.
    const std::string catalog_run =
        "--max-time\n7\n--header\nCache-Control: no-cache\n--header\nPragma: no-cache\n" +
        server().url("/good/catalog.json") + "\n";
    const std::string signature_run =
        "--max-time\n7\n--header\nCache-Control: no-cache\n--header\nPragma: no-cache\n" +
        server().url("/good/catalog.json.sig") + "\n";
    const std::string runs = args();
    const std::size_t first = runs.find(catalog_run);
    ASSERT_NE(first, std::string::npos) << runs;
    // Searching from the catalog run's position requires the signature download to come after it.
    EXPECT_NE(runs.find(signature_run, first), std::string::npos) << runs;
    // The downloads go to ".part" files in the work folder, which is still empty once the call
    // returns.
    EXPECT_NE(runs.find("--output\n" + (work() / "catalog.json.part").string() + "\n"), std::string::npos);
    EXPECT_NE(runs.find("--output\n" + (work() / "catalog.json.sig.part").string() + "\n"), std::string::npos);
}

TEST_F(SignedCatalog, WorkFilesLeftByAnEarlierCallAreReplacedAndRemoved)
{
    const std::string good = R"({"games":[]})";
    publish("good/catalog.json", good, right.sign(good));
    // A signature file that would check for the planted catalog, and the
    // planted catalog: neither may take part.
    const std::string planted = R"({"games":["planted"]})";
    // Planted under the names the finished downloads would take; a fetch that read them would
    // pass, so the expected kBadSignature shows it read only what it downloaded.
    write_file(work() / "catalog.json", planted);
    write_file(work() / "catalog.json.sig", right.sign(planted));
    publish("bad/catalog.json", good, wrong.sign(good));

    std::string text;
    std::string error;
    EXPECT_FALSE(orvex::sdl::fetch_signed_catalog({server().url("/bad/catalog.json")}, {right.public_hex()},
                                                  work().string(), false, {}, &text, &error, nullptr));
    EXPECT_EQ(text, "");
    EXPECT_EQ(error, server().url("/bad/catalog.json") + ": " + kBadSignature);
    // The planted files are removed too.
    EXPECT_TRUE(left_in_work().empty());
}

// One catalog text and what the game's sources read from it come to.
struct SourcesCase {
    const char* name;
    std::string catalog;
    // The game version handed to the fetch; a source with game_min "2.0" is kept for "v2.1" and
    // dropped for "v1.9".
    const char* version;
    bool as_file;  // fetched as a "file:///" address with file sources allowed
    bool ok;
    std::vector<std::string> names;  // the sources' names
    std::string error;
};

// Only url and name vary; the hash is 64 'a' characters and the size is 1234.
std::string source_json(const std::string& url, const std::string& name)
{
    return R"({"url":")" + url + R"(","sha256":")" + std::string(64, 'a') + R"(","size":1234,"name":")" + name +
           R"("})";
}

TEST_F(SignedCatalog, OriginalSourcesComeFromTheVerifiedCatalogAndTheReaderSpeaksForItself)
{
    const std::string disc = source_json("https://files.example.org/disc.zip", "disc.zip");
    const std::string local = source_json("file:///srv/originals/disc.zip", "disc.zip");
    const std::string repack = R"({"url":"https://files.example.org/small.7z","sha256":")" + std::string(64, 'b') +
                               R"(","size":99,"name":"small.7z","game_min":"2.0"})";
    const auto game = [](const std::string& members) {
        // A first game "osr" with empty sources means lookup must go by key; `members` starts with
        // a comma or is empty.
        return R"({"revision":2,"games":[{"key":"osr","original":[]},{"key":"kv1")" + members + "}]}";
    };
    const SourcesCase cases[] = {
        {"the game's sources", game(R"(,"original":[)" + disc + "]," + R"("compact":[)" + repack + "]"), "v2.1",
         false, true, {"disc.zip", "small.7z"}, ""},
        {"a repack for a newer game left out", game(R"(,"original":[)" + disc + "]," + R"("compact":[)" + repack + "]"),
         "v1.9", false, true, {"disc.zip"}, ""},
        {"only a repack for a newer game", game(R"(,"compact":[)" + repack + "]"), "v1.9", false, false, {},
         "the catalog lists no source this version of the game reads"},
        {"not JSON", "{\"games\":[", "v1.0", false, false, {}, "the catalog is not JSON"},
        {"no games list", R"({"revision":2})", "v1.0", false, false, {}, "the catalog has no games list"},
        {"no entry of the game", R"({"games":[{"key":"osr"}]})", "v1.0", false, false, {},
         "the catalog has no entry kv1"},
        {"an entry without sources", game(""), "v1.0", false, false, {},
         "the catalog lists no source of the game's files"},
        {"a bad source", game(R"(,"original":[)" + source_json("http://files.example.org/d.zip", "d.zip") + "]"),
         "v1.0", false, false, {}, "its original[0]: http://files.example.org/d.zip is not an https:// address"},
        {"a file:/// source where file addresses are not allowed", game(R"(,"original":[)" + local + "]"), "v1.0",
         false, false, {}, "its original[0]: file:///srv/originals/disc.zip is not an https:// address"},
        {"a file:/// source where they are", game(R"(,"original":[)" + local + "]"), "v1.0", true, true,
         {"disc.zip"}, ""},
    };
    int number = 0;
    for (const SourcesCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row publishes under its own folder, s0, s1 and so on, so no row reads another's
        // catalog.
        const std::string path = "s" + std::to_string(number++) + "/catalog.json";
        publish(path, c.catalog, right.sign(c.catalog));
        const std::string url = c.as_file ? address("file:/" + path) : server().url("/" + path);
        // One element before the call: rows expecting no names check that the fetch empties the
        // vector.
        std::vector<orvex::OriginalSource> sources(1);
        std::string error = "left from before";
        const bool ok = orvex::sdl::fetch_original_sources({url}, {right.public_hex()}, "kv1", work().string(),
                                                           c.as_file, {}, &sources, &error, c.version);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(error, c.error);
        std::vector<std::string> names;
        for (const orvex::OriginalSource& source : sources) {
            names.push_back(source.name);
        }
        EXPECT_EQ(names, c.names);
        EXPECT_TRUE(left_in_work().empty());
    }
}

TEST_F(SignedCatalog, OriginalSourcesOfAnUncheckedOrCanceledCatalogAreNone)
{
    const std::string catalog =
        R"({"games":[{"key":"kv1","original":[)" + source_json("https://files.example.org/disc.zip", "disc.zip") +
        "]}]}";
    publish("bad/catalog.json", catalog, wrong.sign(catalog));
    publish("good/catalog.json", catalog, right.sign(catalog));

    std::vector<orvex::OriginalSource> sources(1);
    std::string error;
    EXPECT_FALSE(orvex::sdl::fetch_original_sources({server().url("/bad/catalog.json")}, {right.public_hex()}, "kv1",
                                                    work().string(), false, {}, &sources, &error, "v1.0"));
    // A catalog that does not check yields no sources, not the ones it lists.
    EXPECT_TRUE(sources.empty());
    EXPECT_EQ(error, server().url("/bad/catalog.json") + ": " + kBadSignature);

    // Refilled so the canceled call must empty it again.
    sources.resize(1);
    EXPECT_FALSE(orvex::sdl::fetch_original_sources(
        {server().url("/good/catalog.json"), server().url("/bad/catalog.json")}, {right.public_hex()}, "kv1",
        work().string(), false, [](double) { return false; }, &sources, &error, "v1.0"));
    EXPECT_TRUE(sources.empty());
    EXPECT_EQ(error, server().url("/good/catalog.json") + ": canceled");
    EXPECT_TRUE(left_in_work().empty());
}

}  // namespace

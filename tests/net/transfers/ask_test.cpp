/*
 * Tests ask_url, which fetches one address through curl into a temporary file under a per-user
 * folder, then hands back the whole body as a string. It also tests remove_old_answers, which
 * clears answer files a killed run left behind. Each test serves files from the fixture's local
 * server, then checks the answer, the error text and the requests the server saw. Most tests also
 * check that no answer file is left in the temporary folders. The fifth argument of ask_url allows
 * file addresses, and the sixth adds the no-cache headers.
 */
#include "net/transfers/ask.h"

#include "net/closing.h"
#include "net/transfers/curl_program.h"
#include "net/transfers/user_agent.h"
#include "tests/net/net_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using kv3test::request_field;
using testing::HasSubstr;
using testing::StartsWith;

// Adds two things to the shared network fixture: the path of the per-user folder, and a check that
// no answer file is left behind.
class AskTest : public kv3test::NetTest {
protected:
    // This user's private temporary folder, where the answers are written.
    std::filesystem::path base() const { return tmp() / ("kv3launcher-" + std::to_string(geteuid())); }

    // No answer file is left, neither in the shared temporary folder nor in
    // the private one.
    bool tmp_is_empty() const
    {
        // Any entry other than the private folder fails the check, and the private folder passes
        // only while it is empty. A temporary folder with nothing in it at all passes, even before
        // the private folder exists.
        for (auto const& entry : std::filesystem::directory_iterator(tmp())) {
            if (entry.path() != base() || !std::filesystem::is_empty(base())) return false;
        }
        return true;
    }
};

// The answer and error are preset so the test shows that a success replaces the old answer and
// leaves the error alone. Cache-Control is expected empty because the sixth argument is false.
TEST_F(AskTest, AnswerIsHeldWholeAndTheTemporaryFileIsGone)
{
    std::string const body = serve("list.json", 300000);
    std::string answer = "old";
    std::string error = "untouched";
    ASSERT_TRUE(sdlfe::ask_url(server().url("/list.json"), 10, answer, error, false, false)) << error;
    EXPECT_EQ(answer, body);
    EXPECT_EQ(error, "untouched");
    EXPECT_TRUE(tmp_is_empty());

    std::vector<std::string> const seen = server().requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(request_field(seen[0], "user-agent"), sdlfe::user_agent());
    EXPECT_EQ(request_field(seen[0], "accept"), "application/vnd.github+json");
    EXPECT_EQ(request_field(seen[0], "cache-control"), "");
}

TEST_F(AskTest, NoCacheAddsTheHeaders)
{
    write_file(served() / "catalog.json", "{}");
    std::string answer;
    std::string error;
    ASSERT_TRUE(sdlfe::ask_url(server().url("/catalog.json"), 10, answer, error, false, true)) << error;
    std::vector<std::string> const seen = server().requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(request_field(seen[0], "cache-control"), "no-cache");
    EXPECT_EQ(request_field(seen[0], "pragma"), "no-cache");
}

// A zero-length body still counts as a success, and it clears the preset answer.
TEST_F(AskTest, EmptyAnswerIsAnAnswer)
{
    write_file(served() / "empty.json", "");
    std::string answer = "old";
    std::string error;
    EXPECT_TRUE(sdlfe::ask_url(server().url("/empty.json"), 10, answer, error, false, false));
    EXPECT_EQ(answer, "");
}

// control is the JSON the server takes for how to misbehave. seconds is the limit passed to
// ask_url, and error_start is the expected prefix of curl's message.
struct FailureCase {
    char const* name;
    char const* control;  // behaviour of "/x.json"
    int seconds;
    char const* error_start;
};

// x.json is 1000 bytes, so a drop after 10 bytes leaves curl reporting 990 remaining. The stall
// case gets a 1-second limit so curl's timeout trips quickly. In every case the preset answer must
// come back empty, and the temporary file must be gone.
TEST_F(AskTest, FailuresGiveCurlsCleanedMessageAndNoAnswer)
{
    serve("x.json", 1000);
    FailureCase const cases[] = {
        {"not found", R"({"/x.json": {"status": 404}})", 10, "The requested URL returned error: 404"},
        {"server error", R"({"/x.json": {"status": 500}})", 10, "The requested URL returned error: 500"},
        {"dropped", R"({"/x.json": {"drop_after": 10}})", 10, "transfer closed with 990 bytes remaining"},
        {"stalled past curl's limit", R"({"/x.json": {"stall_after": 10}})", 1, "Operation timed out after"},
    };
    for (FailureCase const& c : cases) {
        server().set_control(c.control);
        std::string answer = "old";
        std::string error;
        EXPECT_FALSE(sdlfe::ask_url(server().url("/x.json"), c.seconds, answer, error, false, false)) << c.name;
        EXPECT_EQ(answer, "") << c.name;
        EXPECT_THAT(error, StartsWith(c.error_start)) << c.name;
        EXPECT_TRUE(tmp_is_empty()) << c.name;
    }
}

// The trickle slows delivery enough for the remover thread to unlink the file mid-transfer. On
// POSIX curl's open descriptor stays valid, so curl finishes, but reading the file back by name
// fails with ENOENT.
TEST_F(AskTest, AnswerThatCannotBeReadIsAFailure)
{
    // curl delivers the whole answer, but its file is gone by then: taken
    // away while curl still wrote into it.
    serve("list.json", 40000);
    server().set_control(R"({"/list.json": {"trickle": 20000}})");
    std::atomic<bool> removed{false};
    // Every 5 ms, for up to 10 seconds, this removes any file in the private folder that already
    // holds bytes. That way the file is taken only after curl has begun writing.
    std::thread remover([&] {
        auto const until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!removed && std::chrono::steady_clock::now() < until) {
            std::error_code ec;
            for (auto const& entry : std::filesystem::directory_iterator(base(), ec)) {
                std::error_code size_ec;
                if (std::filesystem::file_size(entry.path(), size_ec) > 0 && !size_ec) {
                    removed = std::filesystem::remove(entry.path(), size_ec);
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    std::string answer = "old";
    std::string error;
    EXPECT_FALSE(sdlfe::ask_url(server().url("/list.json"), 10, answer, error, false, false));
    remover.join();
    // Without a successful removal the race never happened, and the expected error would not
    // apply.
    ASSERT_TRUE(removed);
    EXPECT_EQ(answer, "");
    EXPECT_EQ(error, "the answer could not be read (No such file or directory)");
    EXPECT_TRUE(tmp_is_empty());
}

// Nothing listens on closed_port, so the error is curl's own connect failure.
TEST_F(AskTest, ClosedPortIsCurlsConnectFailure)
{
    std::string answer;
    std::string error;
    std::string const url = "http://127.0.0.1:" + std::to_string(kv3test::closed_port()) + "/x.json";
    EXPECT_FALSE(sdlfe::ask_url(url, 10, answer, error, false, false));
    EXPECT_THAT(error, StartsWith("Failed to connect to 127.0.0.1 port"));
}

// With KV3_DOWNLOAD_LOCAL_HTTP unset, a plain http address is refused. The empty request list
// shows the refusal comes before curl reaches the server.
TEST_F(AskTest, PlainHttpNeedsTheLocalTestMark)
{
    write_file(served() / "a.json", "[]");
    unsetenv("KV3_DOWNLOAD_LOCAL_HTTP");
    std::string answer;
    std::string error;
    EXPECT_FALSE(sdlfe::ask_url(server().url("/a.json"), 10, answer, error, false, false));
    EXPECT_THAT(error, HasSubstr("http"));
    EXPECT_TRUE(server().requests().empty());
}

// The same file address is refused with the fifth argument false and read with it true.
TEST_F(AskTest, FileAddressesOnlyWhenAllowed)
{
    write_file(folder() / "local.json", "{\"a\":1}");
    std::string const url = "file://" + (folder() / "local.json").string();
    std::string answer;
    std::string error;
    EXPECT_FALSE(sdlfe::ask_url(url, 10, answer, error, false, false));
    EXPECT_EQ(error, "not an https address");
    EXPECT_TRUE(sdlfe::ask_url(url, 10, answer, error, true, false)) << error;
    EXPECT_EQ(answer, "{\"a\":1}");
}

// The arguments file test shows the address is passed after --url, which keeps a leading "--" from
// being taken as a curl option.
TEST_F(AskTest, AnAddressIsNeverReadAsAnOption)
{
    std::string answer;
    std::string error;
    // Read as an option, this would print curl's version and succeed.
    EXPECT_FALSE(sdlfe::ask_url("--version", 10, answer, error, false, false));
    EXPECT_EQ(answer, "");
}

// There are three sizes. One byte over the limit, with a length header, gets curl's own
// max-filesize error. A larger body sent without a length gets ask_url's byte-count error instead.
// A body of exactly ask_answer_limit bytes succeeds, so the bound is inclusive.
TEST_F(AskTest, OversizedAnswersAreRefused)
{
    serve("big.json", sdlfe::ask_answer_limit + 1);
    serve("big-unsized.json", sdlfe::ask_answer_limit + 100000);
    server().set_control(R"({"/big-unsized.json": {"no_length": true}})");
    std::string answer;
    std::string error;
    EXPECT_FALSE(sdlfe::ask_url(server().url("/big.json"), 10, answer, error, false, false));
    EXPECT_EQ(answer, "");
    EXPECT_THAT(error, HasSubstr("Maximum file size exceeded"));

    error.clear();
    EXPECT_FALSE(sdlfe::ask_url(server().url("/big-unsized.json"), 10, answer, error, false, false));
    EXPECT_EQ(answer, "");
    EXPECT_EQ(error, "the answer is larger than 8388608 bytes");
    EXPECT_TRUE(tmp_is_empty());

    serve("limit.json", sdlfe::ask_answer_limit);
    EXPECT_TRUE(sdlfe::ask_url(server().url("/limit.json"), 10, answer, error, false, false)) << error;
    EXPECT_EQ(answer.size(), sdlfe::ask_answer_limit);
}

// The first half sets closing before asking, and no request reaches the server. The second half
// clears it, then a thread sets it only after the server logged the request. The transfer stalls
// after 10 bytes under a 30-second limit, so only the closing flag can end it early, and it must
// still leave no file.
TEST_F(AskTest, ClosingRefusesNewAsksAndStopsARunningOne)
{
    serve("slow.json", 1000);
    server().set_control(R"({"/slow.json": {"stall_after": 10}})");

    sdlfe::set_closing(true);
    std::string answer;
    std::string error;
    EXPECT_FALSE(sdlfe::ask_url(server().url("/slow.json"), 30, answer, error, false, false));
    EXPECT_EQ(error, "not asked: the launcher is closing");
    EXPECT_TRUE(server().requests().empty());
    sdlfe::set_closing(false);

    // Close once the server has seen the ask.
    std::thread closer([this] {
        while (server().requests().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        sdlfe::set_closing(true);
    });
    EXPECT_FALSE(sdlfe::ask_url(server().url("/slow.json"), 30, answer, error, false, false));
    closer.join();
    EXPECT_EQ(error, "stopped: the launcher is closing");
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(tmp_is_empty());
}

// With KV3_CURL_ARGS_TO set, each ask appends its curl command line, one argument per line, after
// the existing "before" text. The first ask uses 15 seconds and no-cache; the second uses 7
// seconds and sends no cache headers. The expected order is: curl's path, fixed flags, the time
// limit, the size, protocol and header settings, the optional no-cache headers, then --output and
// finally --url.
TEST_F(AskTest, ArgumentsAreWrittenToTheArgumentsFile)
{
    write_file(served() / "a.json", "[]");
    std::filesystem::path const args_file = folder() / "args.txt";
    write_file(args_file, "before\n");
    setenv("KV3_CURL_ARGS_TO", args_file.c_str(), 1);
    std::string answer;
    std::string error;
    std::string const url = server().url("/a.json");
    ASSERT_TRUE(sdlfe::ask_url(url, 15, answer, error, false, true)) << error;
    ASSERT_TRUE(sdlfe::ask_url(url, 7, answer, error, false, false)) << error;

    std::string const text = read_file(args_file);
    // The temporary file's name holds a clock count; take it from the text.
    std::vector<std::string> outputs;
    // The value 9 is the length of "--output\n", so start points at the path on the following
    // line.
    for (size_t at = text.find("--output\n"); at != std::string::npos; at = text.find("--output\n", at + 1)) {
        size_t const start = at + 9;
        outputs.push_back(text.substr(start, text.find('\n', start) - start));
    }
    ASSERT_EQ(outputs.size(), 2u);
    for (std::string const& output : outputs) {
        EXPECT_EQ(std::filesystem::path(output).parent_path(), base());
        EXPECT_THAT(std::filesystem::path(output).filename().string(), StartsWith("kv3-update-"));
    }
    std::string const curl = sdlfe::find_curl().string();
    std::string const common = "-q\n--globoff\n--silent\n--show-error\n--fail\n--location\n--max-time\n";
    std::string const tail = "--max-filesize\n8388608\n--proto\n=http\n--proto-redir\n=https\n"
                             "--header\nAccept: application/vnd.github+json\n"
                             "--user-agent\n" + sdlfe::user_agent() + "\n";
    std::string const expected =
        "before\n" +
        curl + "\n" + common + "15\n" + tail +
        "--header\nCache-Control: no-cache\n--header\nPragma: no-cache\n"
        "--output\n" + outputs[0] + "\n--url\n" + url + "\n" +
        curl + "\n" + common + "7\n" + tail +
        "--output\n" + outputs[1] + "\n--url\n" + url + "\n";
    EXPECT_EQ(text, expected);
}

// A path under a folder that does not exist cannot be opened for the argument log, yet the ask
// still succeeds.
TEST_F(AskTest, ArgumentsFileThatCannotBeOpenedDoesNotStopTheAsk)
{
    write_file(served() / "a.json", "[]");
    setenv("KV3_CURL_ARGS_TO", (folder() / "no-such-folder" / "args.txt").c_str(), 1);
    std::string answer;
    std::string error;
    EXPECT_TRUE(sdlfe::ask_url(server().url("/a.json"), 10, answer, error, false, false)) << error;
    EXPECT_EQ(answer, "[]");
}

// The bodies are 5000 to 5003 bytes, so a swapped answer would show. ok is a vector of int rather
// than bool because vector<bool> packs bits, and concurrent writes to neighbouring slots would
// race.
TEST_F(AskTest, ConcurrentAsksKeepTheirAnswersApart)
{
    std::vector<std::string> bodies;
    for (int i = 0; i < 4; ++i) bodies.push_back(serve("a" + std::to_string(i) + ".json", 5000 + i));
    std::vector<std::string> answers(4);
    std::vector<int> ok(4, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&, i] {
            std::string error;
            ok[i] = sdlfe::ask_url(server().url("/a" + std::to_string(i) + ".json"), 10, answers[i], error, false,
                                   false);
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(ok[i]);
        EXPECT_EQ(answers[i], bodies[i]);
    }
    EXPECT_TRUE(tmp_is_empty());
}

// Without its private folder an ask asks nothing and names the folder.
TEST_F(AskTest, ALinkAtThePrivateFoldersPlaceAsksNothing)
{
    // A directory symlink stands where the private folder goes. The ask must refuse and name that
    // path, send nothing, and write nothing into the link's target.
    write_file(served() / "a.json", "[]");
    std::filesystem::create_directories(folder() / "elsewhere");
    std::filesystem::create_directory_symlink(folder() / "elsewhere", base());
    std::string answer = "old";
    std::string error;
    EXPECT_FALSE(sdlfe::ask_url(server().url("/a.json"), 10, answer, error, false, false));
    EXPECT_EQ(answer, "");
    EXPECT_EQ(error, "a link or a file stands at " + base().string() + ", where this program keeps its downloads");
    EXPECT_TRUE(server().requests().empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder() / "elsewhere"));
}

// A kill during an ask leaves its answer file: the next start clears what
// is an hour old, in the private folder and in the shared one where older
// launchers asked, and nothing else.
TEST_F(AskTest, AnswersAnEarlierRunLeftAreClearedAtStart)
{
    namespace fs = std::filesystem;
    // The private folder must exist before the cases below can place files in it.
    std::string answer;
    std::string error;
    write_file(served() / "a.json", "[]");
    // Makes the private folder, as the first ask of a run does.
    ASSERT_TRUE(sdlfe::ask_url(server().url("/a.json"), 10, answer, error, false, false)) << error;
    // minutes_old backdates the file's modification time. removed says whether remove_old_answers
    // should delete the file.
    struct Case {
        char const* name;
        fs::path file;
        int minutes_old;
        bool removed;
    };
    // Only names of the form kv3-update-<number>-<number>.json older than an hour go, and the
    // negative number still counts. That removes two files in the private folder (61 and 300
    // minutes) and one in the shared folder, which the log lines below check. The notes name, the
    // .part suffix and the three-number name stay, as does the 59-minute file.
    Case const cases[] = {
        {"a private answer an hour old", base() / "kv3-update-123456789-7.json", 61, true},
        {"one with a negative clock", base() / "kv3-update--5-1.json", 300, true},
        {"an answer of a run still asking", base() / "kv3-update-123456789-8.json", 59, false},
        {"one an older launcher left in the shared folder", tmp() / "kv3-update-99-1.json", 600, true},
        {"another name", base() / "kv3-update-notes.json", 600, false},
        {"a name that only begins alike", tmp() / "kv3-update-1-2.json.part", 600, false},
        {"three numbers", tmp() / "kv3-update-1-2-3.json", 600, false},
    };
    for (Case const& c : cases) {
        write_file(c.file, "{}");
        fs::last_write_time(c.file, fs::file_time_type::clock::now() - std::chrono::minutes(c.minutes_old));
    }
    // Another user's file in the shared folder is theirs.
    fs::path const theirs = tmp() / "kv3-update-5-5.json";
    // Only root can chown a file to another user. When not root, the file is never made and is
    // expected absent.
    if (geteuid() == 0) {
        write_file(theirs, "{}");
        fs::last_write_time(theirs, fs::file_time_type::clock::now() - std::chrono::hours(5));
        ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    }
    // A link in the answers' name is not the run's file: it stays, and so
    // does what it points at.
    write_file(folder() / "kept.json", "mine");
    // The symlink sits in the shared folder with an answer-style name. Both the link and kept.json
    // must survive.
    fs::create_symlink(folder() / "kept.json", tmp() / "kv3-update-1-9.json");

    // remove_old_answers reports its counts on stdout, so stdout is captured to check one line per
    // folder.
    testing::internal::CaptureStdout();
    sdlfe::remove_old_answers();
    std::string const log = testing::internal::GetCapturedStdout();
    for (Case const& c : cases) {
        EXPECT_EQ(fs::exists(c.file), !c.removed) << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(tmp() / "kv3-update-1-9.json"));
    EXPECT_EQ(fs::exists(theirs), geteuid() == 0);
    EXPECT_EQ(read_file(folder() / "kept.json"), "mine");
    EXPECT_THAT(log, HasSubstr("kv3: launcher: answer files an earlier run left in " + base().string() +
                               ": 2 removed\n"));
    EXPECT_THAT(log, HasSubstr("kv3: launcher: answer files an earlier run left in " + tmp().string() +
                               ": 1 removed\n"));
}

}  // namespace

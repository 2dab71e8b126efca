// Every prefix and single-byte change of sample notes, through their
// readers. Run in the sanitizer build, a read past a line or a bad cut of a
// value shows; each reading must also keep the notes' own rules.
#include "orvex/update/notes/update_choices.h"
#include "orvex/update/notes/update_log.h"
#include "orvex/update/notes/update_report.h"

#include "tests/support/byte_variants.h"
#include "tests/orvex/update/notes_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Keys repeat: a later src and an http counts address follow the first ones, so both the
// later-line rule and the refusal of non-https addresses come into play.
const std::string kReport = "# An update this game installed, reported once by its next start (orvex-setup-kit)\r\n"
                            "from=1.2.0\nto=1.3.0\nsrc=github\ncounts=https://counts.example/hit\nagent=launcher\n"
                            "src=mirror\ncounts=http://x\n";

// CR LF line ends, a signed time and a repeated last_check give the choices reader sign, range and
// later-line cases.
const std::string kChoices = "# Update choices (orvex-setup-kit): the start-up check, and when it last asked.\n"
                             "ask_at_start=0\r\nlast_check=-1700000000\nlast_version=1.3.0\nlast_check=+42\n";

// The last line has no line feed, so each variant tests appending after an unterminated line.
const std::string kLog = "2024-05-06 07:08:09 == Checking\n2024-05-06 07:08:10 Found 1.3.0\r\n"
                         "2024-05-06 07:08:11 == Updating\n2024-05-06 07:08:12 done == ok";

using fuzz_test::every_prefix_and_byte;

bool holds_line_feed(const std::string& text)
{
    return text.find('\n') != std::string::npos;
}

class NoteReadersFuzz : public notes_test::NotesTest {};

TEST_F(NoteReadersFuzz, ReportPrefixesAndChangedBytes)
{
    every_prefix_and_byte(kReport, 20250401u, [&](const std::string& text) {
        write("user/orvex-updated.txt", text);
        orvex::UpdateReport report;
        const bool read = orvex::read_update_report(user_, &report);
        // A read counts as done exactly when a to value came out.
        EXPECT_EQ(read, !report.to.empty());
        // The note is gone after every read, even one that found nothing to use.
        EXPECT_FALSE(fs::exists(note("orvex-updated.txt")));
        for (const std::string* value : {&report.from, &report.to, &report.counts}) {
            EXPECT_FALSE(holds_line_feed(*value)) << *value;
        }
        // A counts address survives only when it is https, so the sample's trailing http line can
        // never win.
        EXPECT_TRUE(report.counts.empty() || report.counts.starts_with("https://")) << report.counts;
        EXPECT_TRUE(report.agent.empty() || report.agent == "launcher") << report.agent;
    });
}

TEST_F(NoteReadersFuzz, ChoicesPrefixesAndChangedBytes)
{
    every_prefix_and_byte(kChoices, 20250402u, [&](const std::string& text) {
        write("user/orvex-updates.txt", text);
        const orvex::UpdateChoices choices = orvex::read_update_choices(user_);
        EXPECT_FALSE(holds_line_feed(choices.last_version));
        // check_due runs on whatever time was read, including the clamped int64 limits.
        choices.check_due(0);
        // What was read writes back and reads the same, unless its version
        // holds a byte no line may hold.
        if (orvex::write_update_choices(user_, choices)) {
            const orvex::UpdateChoices again = orvex::read_update_choices(user_);
            EXPECT_EQ(again.ask_at_start, choices.ask_at_start);
            EXPECT_EQ(again.last_check, choices.last_check);
            EXPECT_EQ(again.last_version, choices.last_version);
        }
    });
}

TEST_F(NoteReadersFuzz, LogPrefixesAndChangedBytes)
{
    every_prefix_and_byte(kLog, 20250403u, [&](const std::string& text) {
        write("user/update.log", text);
        ASSERT_TRUE(orvex::append_update_log(user_, "entry", false));
        const std::string log = read(note("update.log"));
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), '\n');
        EXPECT_TRUE(log.ends_with(" entry\n")) << log;
        // At most 27 bytes are added, room for a stamp of the sample's 19-character form, "
        // entry\n" and one line feed closing an unterminated last line.
        EXPECT_LE(log.size(), text.size() + 27);
    });
}

} // namespace

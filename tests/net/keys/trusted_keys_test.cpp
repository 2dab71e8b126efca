/*
 * Tests the process-wide key state, which is made of three parts. The first is the Sources record
 * given to set_sources. The other two are the added and revoked lists that add_keys and
 * revoke_keys change and that trusted_keys combines with the record's keys. The fixture sets a
 * known record with two keys and clears both lists before and after each test, because the state
 * outlives a single test. The cases pin how keys are checked, deduplicated and capped, how
 * revoking overrides adding, how unsigned_sums_allowed matches address prefixes, and that
 * concurrent readers and writers see consistent lists.
 */
#include "net/keys/trusted_keys.h"

#include "tests/support/run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using upgrades::update::Sources;
using Keys = std::vector<std::string>;

// Builds 62 'b' characters followed by n as two lower-case hex digits, giving a 64-digit key. For
// example, hex_key(100) ends in "64" and hex_key(1) ends in "01".
std::string hex_key(int n)
{
    char tail[3];
    std::snprintf(tail, sizeof tail, "%02x", n);
    return std::string(62, 'b') + tail;
}

// Upper-cases only a to f, the only letters hex_key produces, so the tests can check that keys are
// compared without regard to case.
std::string capitals(std::string text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'f') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// The key state is per process; each test starts from a known record and no
// key changes.
class TrustedKeys : public testing::Test {
protected:
    void SetUp() override
    {
        // Keys 100 and 101 belong to the record. They are listed first in trusted_keys and can
        // still be revoked.
        sources.catalog = {"https://hexfall.games/games.json"};
        sources.keys = {hex_key(100), hex_key(101)};
        sources.unsigned_sums = {"https://api.example.org/repos/hexfall/"};
        upgrades::update::set_sources(sources);
        // Clearing after set_sources leaves trusted_keys equal to the record's two keys.
        upgrades::update::clear_key_changes();
    }
    void TearDown() override { upgrades::update::clear_key_changes(); }

    Sources sources;
};

TEST_F(TrustedKeys, SourcesKeysThenAddedKeysEachOnce)
{
    // This list holds a duplicate of key 1, one of the record's keys, and key 2 in capitals. The
    // added list keeps each key once, in lower case and in first-seen order: {1, 101, 2}.
    // trusted_keys gives the record keys first and drops the second 101: {100, 101, 1, 2}.
    upgrades::update::add_keys({hex_key(1), hex_key(101), capitals(hex_key(2)), hex_key(1)});
    EXPECT_EQ(upgrades::update::copy_added_keys(), (Keys{hex_key(1), hex_key(101), hex_key(2)}));
    EXPECT_EQ(upgrades::update::trusted_keys(), (Keys{hex_key(100), hex_key(101), hex_key(1), hex_key(2)}));
}

TEST_F(TrustedKeys, AddedListHoldsEightAndRevokingMakesRoom)
{
    Keys ten;
    for (int i = 1; i <= 10; ++i) {
        ten.push_back(hex_key(i));
    }
    // Only the first eight of ten keys are kept, so keys 9 and 10 are refused.
    upgrades::update::add_keys(ten);
    EXPECT_EQ(upgrades::update::copy_added_keys(), Keys(ten.begin(), ten.begin() + 8));

    // Revoking key 3 frees a place. Adding all ten again then skips the keys already present,
    // refuses the revoked key 3, puts key 9 in the freed place and finds no room for key 10.
    upgrades::update::revoke_keys({hex_key(3)});
    upgrades::update::add_keys(ten);
    EXPECT_EQ(upgrades::update::copy_added_keys(),
              (Keys{hex_key(1), hex_key(2), hex_key(4), hex_key(5), hex_key(6), hex_key(7), hex_key(8), hex_key(9)}));
}

TEST_F(TrustedKeys, RevokedKeyStaysOutWhenAddedAgain)
{
    upgrades::update::add_keys({hex_key(1), hex_key(2)});
    // Key 1 in capitals and key 1 are the same key, so the revoked list holds it once. Key 100
    // belongs to the record and can still be revoked.
    upgrades::update::revoke_keys({capitals(hex_key(1)), hex_key(100), hex_key(1)});
    // Adding a revoked key again leaves it out.
    upgrades::update::add_keys({hex_key(1)});

    EXPECT_EQ(upgrades::update::copy_added_keys(), Keys{hex_key(2)});
    EXPECT_EQ(upgrades::update::copy_revoked_keys(), (Keys{hex_key(1), hex_key(100)}));
    // A revoked key of sources.json is not trusted either.
    EXPECT_EQ(upgrades::update::trusted_keys(), (Keys{hex_key(101), hex_key(2)}));
}

TEST_F(TrustedKeys, TextsThatAreNotKeysAreSkipped)
{
    // not_hex has the right length but starts with 'g'. Besides it, the list holds 63 digits, an
    // empty text and 65 digits, so only hex_key(5) is a key.
    const std::string not_hex = "g" + hex_key(1).substr(1);
    upgrades::update::add_keys({not_hex, hex_key(1).substr(1), "", hex_key(1) + "0", hex_key(5)});
    // The revoked list refuses texts that are not keys in the same way, so it stays empty.
    upgrades::update::revoke_keys({not_hex, "revoked"});
    EXPECT_EQ(upgrades::update::copy_added_keys(), Keys{hex_key(5)});
    EXPECT_EQ(upgrades::update::copy_revoked_keys(), Keys{});
}

TEST_F(TrustedKeys, ClearEmptiesBothLists)
{
    upgrades::update::add_keys({hex_key(1)});
    upgrades::update::revoke_keys({hex_key(2)});
    upgrades::update::clear_key_changes();
    EXPECT_TRUE(upgrades::update::copy_added_keys().empty());
    EXPECT_TRUE(upgrades::update::copy_revoked_keys().empty());
    // After clearing, trusted_keys falls back to the record's keys alone.
    EXPECT_EQ(upgrades::update::trusted_keys(), (Keys{hex_key(100), hex_key(101)}));
}

TEST_F(TrustedKeys, UnsignedSumsPrefixesMatchByteForByteAndWholePathElements)
{
    const char* const slash = "https://api.example.org/repos/hexfall/";
    const char* const bare = "https://api.example.org/repos/hexfall";
    struct Case {
        const char* prefix;
        const char* address;
        bool allowed;
    };
    // The cases pin these rules. The address must start with the prefix byte for byte, and the
    // prefix must end where a path element ends, at '/', '?' or the address end. Any "." or ".."
    // element, a percent-encoded dot, slash or backslash, a plain backslash, or user info before
    // the host makes the address refused. Dots inside an element or in the query are allowed.
    const Case cases[] = {
        {slash, "https://api.example.org/repos/hexfall/kv3/releases?per_page=30", true},
        {slash, "https://api.example.org/repos/hexfall/", true},
        {slash, "https://api.example.org/repos/Hexfall/kv3/releases", false},
        {slash, "https://api.example.org/repos/hexfal", false},
        {slash, "https://evil.example.org/https://api.example.org/repos/hexfall/", false},
        // Read as another path by curl or the server than the bytes say.
        {slash, "https://api.example.org/repos/hexfall/../x/y", false},
        {slash, "https://api.example.org/repos/hexfall/..", false},
        {slash, "https://api.example.org/repos/hexfall/./kv3/releases", false},
        {slash, "https://api.example.org/repos/hexfall/%2e%2e/x/y", false},
        {slash, "https://api.example.org/repos/hexfall/%2E%2E/x/y", false},
        {slash, "https://api.example.org/repos/hexfall/..%2fx%2Fy", false},
        {slash, "https://api.example.org/repos/hexfall/..%5Cx", false},
        {slash, "https://api.example.org/repos/hexfall\\..\\x", false},
        {slash, "https://api.example.org/repos/hexfall/kv3\\releases", false},
        {slash, "https://user@api.example.org/repos/hexfall/kv3", false},
        // Dots inside an element, or in the query, are only text.
        {slash, "https://api.example.org/repos/hexfall/kv3.next/releases", true},
        {slash, "https://api.example.org/repos/hexfall/kv3/releases?page=../2", true},
        // A prefix without a closing slash still ends where an element ends.
        {bare, "https://api.example.org/repos/hexfall", true},
        {bare, "https://api.example.org/repos/hexfall/kv3", true},
        {bare, "https://api.example.org/repos/hexfall?per_page=30", true},
        {bare, "https://api.example.org/repos/hexfallen/kv3", false},
        {bare, "https://api.example.org/repos/hexfall.evil/kv3", false},
    };
    for (const Case& c : cases) {
        // Each case replaces the record with one holding a single prefix.
        sources.unsigned_sums = {c.prefix};
        upgrades::update::set_sources(sources);
        EXPECT_EQ(upgrades::update::unsigned_sums_allowed(c.address), c.allowed) << c.address;
    }

    // With no prefixes at all, even the first case's address is refused.
    sources.unsigned_sums.clear();
    upgrades::update::set_sources(sources);
    EXPECT_FALSE(upgrades::update::unsigned_sums_allowed(cases[0].address));
}

TEST_F(TrustedKeys, CurrentRecordIsTheOneSet)
{
    EXPECT_EQ(upgrades::update::current_sources().keys, sources.keys);
    EXPECT_EQ(upgrades::update::current_sources().catalog, sources.catalog);
}

// Signature checks ask for the trusted keys on their own threads while a
// catalog fetch changes the lists; every answer must be a consistent list.
TEST_F(TrustedKeys, ReadersAndWritersOnSeveralThreads)
{
    std::vector<std::thread> threads;
    // Four threads each add and revoke keys from their own ten (t*10 to t*10+9). Key i%10 is added
    // and key (i+5)%10 is revoked on each turn, so the same keys are added and revoked over and
    // over.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i) {
                upgrades::update::add_keys({hex_key(t * 10 + i % 10)});
                upgrades::update::revoke_keys({hex_key(t * 10 + (i + 5) % 10)});
                Keys trusted = upgrades::update::trusted_keys();
                EXPECT_GE(trusted.size(), 1u);
                // Ten is the record's two keys plus the eight-key cap on the added list.
                EXPECT_LE(trusted.size(), 10u);
                upgrades::update::unsigned_sums_allowed("https://api.example.org/repos/hexfall/x");
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // The eight-key cap must hold whatever the interleaving of the threads.
    EXPECT_LE(upgrades::update::copy_added_keys().size(), 8u);
}

} // namespace

// Before anything is set, the built-in copy is the current record. Under
// ctest the test is its suite's only one, so it has a process of its own; in
// a run where another test set the sources first, it runs again alone.
TEST(CurrentSourcesAtStart, IsTheBuiltInCopy)
{
    Sources builtin;
    std::string error;
    // The expected record is parsed from the built-in text, and the parse must succeed.
    ASSERT_TRUE(upgrades::update::read_sources(upgrades::update::builtin_sources_text(), false, &builtin, &error));
    // A different catalog means another test in this process set the sources first. In that case
    // run_this_test_alone runs this test again in a fresh process, and its exit code must be 0.
    if (upgrades::update::current_sources().catalog != builtin.catalog) {
        EXPECT_EQ(kv3test::run_this_test_alone(), 0);
        return;
    }
    EXPECT_EQ(upgrades::update::current_sources().keys, builtin.keys);
    // With no added or revoked keys, trusted_keys is exactly the built-in record's keys.
    EXPECT_EQ(upgrades::update::trusted_keys(), builtin.keys);
}

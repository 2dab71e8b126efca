#ifndef TESTS_NET_SIGNED_RELEASE_H
#define TESTS_NET_SIGNED_RELEASE_H

#include "net/homes/release_records.h"
#include "net/keys/trusted_keys.h"
#include "orvex/checks/sha256.h"
#include "tests/net/net_fixture.h"
#include "tests/support/test_key.h"

#include <string>

namespace kv3test {

// A NetTest whose releases list their package in a SHA256SUMS signed by a
// key made for the test, trusted while it runs.
class SignedReleaseTest : public NetTest {
protected:
    void SetUp() override
    {
        NetTest::SetUp();
        upgrades::update::clear_key_changes();
        upgrades::update::add_keys({key_.public_hex()});
    }

    void TearDown() override
    {
        upgrades::update::clear_key_changes();
        NetTest::TearDown();
    }

    // Release `tag` from the first home: the package `name` holding
    // `package`, served in the folder `base` ("" for the top), and a signed
    // SHA256SUMS that lists it with the digest of `listed`.
    upgrades::update::Release signed_release(const std::string& tag, const std::string& name,
                                             const std::string& package, const std::string& listed,
                                             const std::string& base = "")
    {
        const std::string at = base.empty() ? "/" : "/" + base + "/";
        write_file(served() / base / name, package);
        const std::string sums = orvex::sha256_hex(listed.data(), listed.size()) + "  " + name + "\n";
        const std::string signature = key_.sign(sums) + "\n";
        write_file(served() / base / "SHA256SUMS", sums);
        write_file(served() / base / "SHA256SUMS.sig", signature);
        upgrades::update::Release release;
        release.tag = tag;
        release.from_first_home = 1;
        release.assets = {{name, server().url(at + name), package.size()},
                          {"SHA256SUMS", server().url(at + "SHA256SUMS"), sums.size()},
                          {"SHA256SUMS.sig", server().url(at + "SHA256SUMS.sig"), signature.size()}};
        return release;
    }

    TestKey key_;
};

}  // namespace kv3test

#endif

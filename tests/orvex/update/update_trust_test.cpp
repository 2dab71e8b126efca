// Whole update runs against a hostile release home: a check, then the
// download of what it offered. A release list is not signed: a release is
// offered only once the game's own keys back it, and a package name must
// name its release, so that no home can hide a release or bring back an
// older one.
#include "orvex/update/check_update.h"
#include "orvex/update/download_update.h"
#include "orvex/update/update_names.h"

#include "tests/orvex/update/update_flow_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using update_flow_test::Asset;
using update_flow_test::Release;
using update_flow_test::release_list;
using update_flow_test::UpdateFlowTest;

constexpr std::size_t kPackageSize = 32 * 1024;

class UpdateTrust : public UpdateFlowTest {
protected:
    // Served under /<folder>/: a package of `size` random bytes under `name`,
    // and SHA256SUMS listing it as `listed` (its own name unless given),
    // signed by the game's key or by a stranger's. Returns the package.
    std::string serve_release(const std::string& folder, const std::string& name, bool trusted = true,
                              std::string listed = {}, std::size_t size = kPackageSize)
    {
        const std::string package = serve(folder + "/" + name, size);
        const std::string sums =
            orvex::sha256_hex(package.data(), package.size()) + "  " + (listed.empty() ? name : listed) + "\n";
        kv3test::write_file(served() / folder / "SHA256SUMS", sums);
        kv3test::write_file(served() / folder / "SHA256SUMS.sig", (trusted ? right : wrong).sign(sums) + "\n");
        return package;
    }

    // A release's assets as served under /<folder>/: the package, then the
    // checksums unless `with_sums` is false.
    std::vector<Asset> assets(const std::string& folder, const std::string& package, bool with_sums = true,
                              std::uint64_t size = kPackageSize) const
    {
        std::vector<Asset> list = {{package, server().url("/" + folder + "/" + package), size}};
        if (with_sums) {
            list.push_back({"SHA256SUMS", server().url("/" + folder + "/SHA256SUMS"), 100});
            list.push_back({"SHA256SUMS.sig", server().url("/" + folder + "/SHA256SUMS.sig"), 129});
        }
        return list;
    }

    // The catalog: the homes in this order, their lists on disk under
    // homes/<key>/, and the game's entry `game`.
    void publish_catalog(const std::vector<std::string>& homes, const std::string& game)
    {
        std::string text = R"({"revision":3,"homes":[)";
        for (std::size_t i = 0; i < homes.size(); ++i) {
            text += (i == 0 ? "" : ",") + std::string(R"({"key":")") + homes[i] + R"(","releases":")" +
                    file_address("homes/" + homes[i]) + R"(/{repo}/{count}.json","order":)" + std::to_string(i + 1) +
                    "}";
        }
        publish_signed("catalog.json", text + R"(],"games":[)" + game + "]}");
    }

    void serve_list(const std::string& home, const std::vector<Release>& releases) const
    {
        kv3test::write_file(served() / "homes" / home / kRepo / "20.json", release_list(releases));
    }

    // The game at v1.2.0 checking the published catalog.
    orvex::sdl::UpdateSource game(const std::string& package = "kv9-{tag}.zip") const
    {
        orvex::sdl::UpdateSource s = source(folder() / "base");
        s.catalogs = {server().url("/catalog.json")};
        s.package = package;
        return s;
    }

    // How often the server was asked for `path`.
    std::size_t times_asked(const std::string& path) const
    {
        const std::vector<std::string> asked = asked_since(0);
        return static_cast<std::size_t>(std::count(asked.begin(), asked.end(), path));
    }

    struct Run {
        orvex::UpdateCheck check;
        bool downloaded = false;
        std::string package;
        std::string failure;
    };

    // A check, then the download of what it offered into the work folder.
    Run check_and_download(const orvex::sdl::UpdateSource& s) const
    {
        Run run;
        run.check = orvex::sdl::check_update(s, "", nullptr, {});
        const std::string work = work_in(folder() / "base").string();
        std::string path;
        run.downloaded =
            orvex::sdl::download_update(s, run.check, work, {}, &path, nullptr, &run.failure, nullptr);
        if (run.downloaded) {
            run.package = kv3test::read_file(path);
        }
        return run;
    }
};

enum class Fake { stranger_signed, no_checksums, checksums_of_another, many_stranger_signed };

struct FakeCase {
    const char* what;
    Fake fake;
};

TEST_F(UpdateTrust, AStrangersNewerTagHidesNoRelease)
{
    // "x" answers first and lists what it cannot back; "gh" lists the real
    // release, its checksums signed by the game's key.
    const char* const real_name = "kv9-v1.3.0.zip";
    const std::string real = serve_release("gh/v1.3.0", real_name);
    publish_catalog({"x", "gh"}, R"({"key":"kv9"})");
    serve_list("gh", {{"v1.3.0", assets("gh/v1.3.0", real_name), "the real one"}});
    const FakeCase cases[] = {
        {"checksums signed by a stranger", Fake::stranger_signed},
        {"no checksums at all", Fake::no_checksums},
        {"the signed checksums of another release", Fake::checksums_of_another},
        {"tag after tag signed by a stranger", Fake::many_stranger_signed},
    };
    for (const FakeCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder() / "base");
        fs::remove_all(served() / "x");
        std::vector<Release> fakes;
        for (int major = 99; major >= (c.fake == Fake::many_stranger_signed ? 80 : 99); --major) {
            const std::string tag = "v" + std::to_string(major) + ".0.0";
            const std::string name = "kv9-" + tag + ".zip";
            if (c.fake == Fake::checksums_of_another) {
                serve("x/" + tag + "/" + name, kPackageSize);
                std::vector<Asset> list = assets("x/" + tag, name, false);
                list.push_back({"SHA256SUMS", server().url("/gh/v1.3.0/SHA256SUMS"), 100});
                list.push_back({"SHA256SUMS.sig", server().url("/gh/v1.3.0/SHA256SUMS.sig"), 129});
                fakes.push_back({tag, list, "fake"});
                continue;
            }
            serve_release("x/" + tag, name, false);
            fakes.push_back({tag, assets("x/" + tag, name, c.fake != Fake::no_checksums), "fake"});
        }
        serve_list("x", fakes);
        const std::size_t x_sums_before = times_asked("/x/v99.0.0/SHA256SUMS");

        const Run run = check_and_download(game());

        EXPECT_EQ(run.check.state, 2);
        EXPECT_EQ(run.check.message, "Version 1.3.0 is available (this copy is 1.2.0).");
        ASSERT_EQ(run.check.downloads.size(), 1u);
        EXPECT_EQ(run.check.downloads[0].home, "gh");
        ASSERT_EQ(run.check.notes.size(), 1u) << "no note of a release not offered";
        EXPECT_EQ(run.check.notes[0].body, "the real one");
        EXPECT_TRUE(run.downloaded) << run.failure;
        EXPECT_EQ(run.package, real);
        // One look at a home that cannot back what it lists is enough.
        EXPECT_LE(times_asked("/x/v99.0.0/SHA256SUMS") - x_sums_before, 1u);
        EXPECT_EQ(times_asked("/x/v98.0.0/SHA256SUMS"), 0u);
    }
}

struct NameCase {
    const char* what;
    std::string package;      // the game's own package name
    std::string listed_as;    // the old package's name under the newer tag
    std::string message;
};

TEST_F(UpdateTrust, AGamesPackageNameMustNameItsRelease)
{
    // v1.1.0's genuine package and signed checksums, served again under the
    // tag v9.9.9. The catalog names no package, so the game's own counts.
    publish_catalog({"gh"}, R"({"key":"kv9"})");
    const NameCase cases[] = {
        {"a name without its release", "kv9.zip", "kv9.zip", "No release of this game was found."},
        {"a name with its tag", "kv9-{tag}.zip", "kv9-v9.9.9.zip",
         "Version 9.9.9 is out, but it carries no signed checksums, so it cannot be installed from here."},
        {"a name with its version", "kv9-{version}.zip", "kv9-9.9.9.zip",
         "Version 9.9.9 is out, but it carries no signed checksums, so it cannot be installed from here."},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder() / "base");
        fs::remove_all(served() / "gh");
        // Its checksums list it by the name it had in v1.1.0.
        const std::string old_name = orvex::fill_tag(c.package, "v1.1.0");
        serve_release("gh/v9.9.9", c.listed_as, true, old_name);
        serve_list("gh", {{"v9.9.9", assets("gh/v9.9.9", c.listed_as), "an older copy"}});

        const Run run = check_and_download(game(c.package));

        EXPECT_EQ(run.check.message, c.message);
        EXPECT_TRUE(run.check.downloads.empty());
        EXPECT_FALSE(run.downloaded);
        EXPECT_EQ(run.failure, "no signed copy of the update to download");
        EXPECT_EQ(times_asked("/gh/v9.9.9/" + c.listed_as), 0u);
    }
}

}  // namespace

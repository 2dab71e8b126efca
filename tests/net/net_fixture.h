#ifndef TESTS_NET_NET_FIXTURE_H
#define TESTS_NET_NET_FIXTURE_H

#include "net/closing.h"
#include "tests/support/env_var.h"
#include "tests/support/file_text.h"
#include "tests/support/http_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>

namespace kv3test {

// A test with its own temporary folder (also TMPDIR), a served folder in it
// and the test HTTP server on 127.0.0.1, with plain http to it allowed.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(temp_.path().empty());
        folder_ = temp_.path();
        std::filesystem::create_directories(folder_ / "tmp");
        tmpdir_.emplace("TMPDIR", (folder_ / "tmp").string());
        setenv("KV3_DOWNLOAD_LOCAL_HTTP", "1", 1);
        std::filesystem::create_directories(served());
        server_ = std::make_unique<HttpServer>(served());
        ASSERT_TRUE(server_->running()) << server_->error();
        sdlfe::set_closing(false);
    }

    void TearDown() override
    {
        sdlfe::set_closing(false);
        server_.reset();
        unsetenv("KV3_DOWNLOAD_LOCAL_HTTP");
        unsetenv("KV3_CURL_ARGS_TO");
        tmpdir_.reset();
    }

    std::filesystem::path served() const { return folder_ / "www"; }
    std::filesystem::path tmp() const { return folder_ / "tmp"; }
    std::filesystem::path folder() const { return folder_; }
    HttpServer& server() const { return *server_; }

    // Puts a file of `size` random bytes at `name` in the served folder and
    // returns its content.
    std::string serve(std::string const& name, size_t size)
    {
        std::mt19937 random(static_cast<unsigned>(size) ^ 0x5eedu);
        std::string data(size, '\0');
        for (char& c : data) c = static_cast<char>(random() & 0xff);
        write_file(served() / name, data);
        return data;
    }

    // The shared file helpers, reachable unqualified from the tests.
    static void write_file(std::filesystem::path const& path, std::string const& data)
    {
        kv3test::write_file(path, data);
    }
    static std::string read_file(std::filesystem::path const& path) { return kv3test::read_file(path); }

private:
    TempFolder temp_;
    std::filesystem::path folder_;
    std::optional<EnvVar> tmpdir_;
    std::unique_ptr<HttpServer> server_;
};

}  // namespace kv3test

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
#ifndef TESTS_NET_NET_FIXTURE_H
#define TESTS_NET_NET_FIXTURE_H

#include "net/closing.h"
#include "tests/support/http_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace kv3test {

// A test with its own temporary folder (also TMPDIR), a served folder in it
// and the test HTTP server on 127.0.0.1, with plain http to it allowed.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string base = (std::filesystem::temp_directory_path() / "kv3-net-XXXXXX").string();
        ASSERT_NE(mkdtemp(base.data()), nullptr);
        folder_ = base;
        saved_tmpdir_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        had_tmpdir_ = std::getenv("TMPDIR") != nullptr;
        std::filesystem::create_directories(folder_ / "tmp");
        setenv("TMPDIR", (folder_ / "tmp").c_str(), 1);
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
        if (had_tmpdir_) {
            setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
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

    static void write_file(std::filesystem::path const& path, std::string const& data)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << data;
    }

    static std::string read_file(std::filesystem::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path folder_;
    std::string saved_tmpdir_;
    bool had_tmpdir_ = false;
    std::unique_ptr<HttpServer> server_;
};

}  // namespace kv3test

#endif

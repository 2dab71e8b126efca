/*
 * Tests check_vulkan and vulkan_advice. The codes are 0 for usable, 1 for no loader and 2 for no
 * driver. KV3_VULKAN_CHECK can force a code, and the fixture unsets it after each test so the next
 * one probes for real. Advice text is checked word for word. A final test compares the real probe
 * with an independent attempt to load libvulkan.so.1.
 */
#include "startup/vulkan_check.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SDL3/SDL_loadso.h>

namespace {

using ::testing::HasSubstr;

class VulkanCheck : public ::testing::Test {
protected:
    // Unset here rather than in each test, so a failed expectation can't leave a forced value
    // behind.
    void TearDown() override { unsetenv("KV3_VULKAN_CHECK"); }
};

TEST_F(VulkanCheck, VariableDecidesAlone)
{
    // Only the exact lowercase words force a failure. Empty, "ok", upper case or a trailing blank
    // all give 0 on any machine, so a set variable decides without probing.
    const std::vector<std::pair<std::string, int>> cases = {
        {"noloader", 1}, {"nodriver", 2}, {"", 0}, {"ok", 0}, {"NOLOADER", 0}, {"noloader ", 0},
    };
    for (const auto& [value, result] : cases) {
        setenv("KV3_VULKAN_CHECK", value.c_str(), 1);
        // The quotes make a trailing blank visible in a failure message.
        EXPECT_EQ(sdlfe::check_vulkan(), result) << "'" << value << "'";
    }
}

TEST_F(VulkanCheck, Advice)
{
    // No problem means no advice, not a generic message.
    EXPECT_EQ(sdlfe::vulkan_advice(0), "");
    const std::string tail =
        ". Install your system's 64-bit Vulkan packages (not the lib32 ones), then start again:\n"
        "Arch: vulkan-icd-loader and vulkan-intel, vulkan-radeon or nvidia-utils\n"
        "Debian or Ubuntu: libvulkan1 and mesa-vulkan-drivers\n"
        "Fedora: vulkan-loader and mesa-vulkan-drivers\n"
        "(NVIDIA's own driver brings its Vulkan with it.)";
    const std::string start = "Korvath 3 needs Vulkan graphics, and this computer has ";
    EXPECT_EQ(sdlfe::vulkan_advice(1), start + "no Vulkan library (libvulkan)" + tail);
    EXPECT_EQ(sdlfe::vulkan_advice(2), start + "no Vulkan driver for its graphics card" + tail);
    // A code other than 0 or 1, here 7, gets the same no-driver text as 2.
    EXPECT_EQ(sdlfe::vulkan_advice(7), sdlfe::vulkan_advice(2));
}

// This computer as it is: with Debian's loader installed the check gets past
// the loader probe, and its answer is one of the two that then remain.
TEST_F(VulkanCheck, ThisComputer)
{
    // Clears any forced value so the real probe runs.
    unsetenv("KV3_VULKAN_CHECK");
    // An independent load, made only to know which answer this computer should give.
    SDL_SharedObject* loader = SDL_LoadObject("libvulkan.so.1");
    const int result = sdlfe::check_vulkan();
    if (loader == nullptr) {
        EXPECT_EQ(result, 1);
        EXPECT_THAT(sdlfe::vulkan_advice(result), HasSubstr("no Vulkan library"));
        return;
    }
    // Released, so the test doesn't keep an extra reference to the loader alive.
    SDL_UnloadObject(loader);
    // With a loader present, only the driver question remains, so 1 is impossible.
    EXPECT_TRUE(result == 0 || result == 2) << result;
    if (result == 2) {
        EXPECT_THAT(sdlfe::vulkan_advice(result), HasSubstr("no Vulkan driver"));
    }
}

} // namespace

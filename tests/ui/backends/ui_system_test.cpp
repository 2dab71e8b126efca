/*
 * Tests System, the engine's system back-end, for how it logs messages, joins paths and keeps
 * time.
 */
#include "ui/backends/ui_system.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UiSystem, LogsProblemsOnStandardErrorAndDropsTheRest)
{
    struct Case {
        Rml::Log::Type type;
        const char* expected;
    };
    const Case cases[] = {
        {Rml::Log::LT_ALWAYS, "kv3: launcher: ui: the message\n"},
        {Rml::Log::LT_ERROR, "kv3: launcher: ui: the message\n"},
        {Rml::Log::LT_ASSERT, "kv3: launcher: ui: the message\n"},
        {Rml::Log::LT_WARNING, "kv3: launcher: ui: the message\n"},
        {Rml::Log::LT_INFO, ""},
        {Rml::Log::LT_DEBUG, ""},
    };
    sdlfe::System system;
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        // Warnings and anything more serious go to standard error with the launcher's prefix and a
        // newline, while info and debug messages are dropped. Each call returns true, so the
        // engine carries on.
        const bool go_on = system.LogMessage(c.type, "the message");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected) << c.type;
        EXPECT_TRUE(go_on) << c.type;
    }
}

TEST(UiSystem, MessageWithPercentSignsIsWrittenAsGiven)
{
    sdlfe::System system;
    testing::internal::CaptureStderr();
    system.LogMessage(Rml::Log::LT_ERROR, "width 100%s %d");
    // The message is written as text, not used as a format string, so %s and %d appear unchanged.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "kv3: launcher: ui: width 100%s %d\n");
}

TEST(UiSystem, PathsAreTakenAsWritten)
{
    sdlfe::System system;
    Rml::String joined = "old";
    // The result is exactly the second path; the document's path and the old contents play no
    // part.
    system.JoinPath(joined, "ui/screens/launcher.rml", "style/cards.rcss");
    EXPECT_EQ(joined, "style/cards.rcss");
}

TEST(UiSystem, ClockStartsNearZero)
{
    sdlfe::System system;
    // The first reading is under a minute and non-negative, and later readings never go back.
    const double first = system.GetElapsedTime();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 60.0);
    EXPECT_GE(system.GetElapsedTime(), first);
}

} // namespace

/*
 * Checks which log lines pass the mask, how their prefix reads and where long text is cut. Stream
 * and mask are global, so the tests point them at a local stream and put them back at the end.
 */
#include "Log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

struct LogCase {
    uint32_t mask;
    uint32_t flags;
    const char *expected; // "" when filtered
};

} // namespace

TEST(Log, FilterAndPrefixTable)
{
    // The number in the mask is the level: 0 lets errors through, 1 adds warnings, 2 adds notes.
    // The category bit must match as well, and a line without a category counts as core.
    const LogCase cases[] = {
        {2 | LOG_SYS, LOG_ERROR, ""},                        // what the IDE passes: no core lines
        {2 | LOG_SYS, LOG_HAL | LOG_NOTE, ""},
        {0 | LOG_CORE, LOG_ERROR, "asm error: text\n"},
        {0 | LOG_CORE, LOG_WARNING, ""},
        {2 | LOG_HAL, LOG_HAL | LOG_NOTE, ""},               // hal lines need the core bit
        {2 | LOG_HAL | LOG_CORE, LOG_HAL | LOG_NOTE, "asm hal note: text\n"},
        {1 | LOG_EMU, LOG_EMU | LOG_WARNING, "asm emu warning: text\n"},
        {1 | LOG_EMU, LOG_EMU | LOG_NOTE, ""},
        {2 | LOG_NET, LOG_NET | LOG_ERROR, "asm net error: text\n"},
        {0 | LOG_SYS, LOG_SYS, "asm sys warning: text\n"},
        {2 | LOG_CORE, LOG_HAL | LOG_NOTE, ""},               // category not enabled
    };
    for (const LogCase &c : cases) {
        std::ostringstream out;
        log_set_stream(&out);
        log_set_mask(c.mask);
        log_printf(c.flags, "%s", "text");
        EXPECT_EQ(out.str(), c.expected) << "mask " << c.mask << " flags " << c.flags;
        std::ostringstream direct;
        log_set_stream(&direct);
        // log_begin() must apply the same filter as log_printf(), so its stream has to stay empty
        // in exactly the same cases.
        log_begin(c.flags) << "x";
        EXPECT_EQ(direct.str().empty(), std::string(c.expected).empty());
    }
    // The local streams are gone by now; a later log line must not reach them.
    log_set_stream(nullptr);
    log_set_mask(0);
}

TEST(Log, LongTextIsCut)
{
    std::ostringstream out;
    log_set_stream(&out);
    log_set_mask(LOG_CORE);
    log_printf(LOG_ERROR, "%s", std::string(600, 'a').c_str());
    // The limit of 510 characters applies to the text alone: the prefix and the newline come on
    // top.
    EXPECT_EQ(out.str(), "asm error: " + std::string(510, 'a') + "\n");
    log_set_stream(nullptr);
    log_set_mask(0);
}

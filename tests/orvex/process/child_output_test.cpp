/*
 * Checks ChildOutput, which keeps the first head bytes and the last tail bytes of a child's output
 * however it is split into add calls. It counts the bytes between them in left_out, and text joins
 * the two parts with a line giving that count. drain pulls bytes from a read function until the
 * function returns 0 or the limit is reached.
 */
#include "orvex/process/child_output.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds "0,1,2,..." cut to size, so a byte taken from the wrong offset changes the text.
std::string counting_text(std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) {
        text += std::to_string(i) + ",";
    }
    text.resize(size);
    return text;
}

TEST(ChildOutput, KeepsTheHeadAndTheTailWhateverThePieces)
{
    struct Case {
        const char* name;
        std::size_t head;
        std::size_t tail;
        std::size_t total;
        std::vector<std::size_t> pieces;  // sizes, used in turn
    };
    const Case cases[] = {
        {"nothing", 10, 10, 0, {1}},
        {"fits in the head", 10, 10, 7, {3}},
        {"fits in both", 10, 10, 20, {3}},
        {"one byte too many", 10, 10, 21, {3}},
        {"a single large piece", 10, 10, 1000, {1000}},
        {"many small pieces", 100, 50, 5000, {1, 7, 13}},
        {"pieces larger than the tail", 16, 8, 400, {9, 33}},
        {"no head", 0, 10, 100, {4}},
        {"no tail", 10, 0, 100, {4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = counting_text(c.total);
        orvex::ChildOutput output(c.head, c.tail);
        for (std::size_t at = 0, n = 0; at < text.size(); ++n) {
            // Piece sizes cycle through the list, and the last piece is cut to what remains.
            const std::size_t size = std::min(c.pieces[n % c.pieces.size()], text.size() - at);
            output.add(text.data() + at, size);
            at += size;
        }
        if (c.total <= c.head + c.tail) {
            EXPECT_EQ(output.text(), text);
            EXPECT_EQ(output.left_out(), 0u);
            continue;
        }
        // For example, 21 bytes with head 10 and tail 10 leave 1 out: text is bytes 0 to 9, the
        // marker line for 1 byte, then bytes 11 to 20.
        const std::size_t cut = c.total - c.head - c.tail;
        EXPECT_EQ(output.left_out(), cut);
        EXPECT_EQ(output.text(), text.substr(0, c.head) + "\n[" + std::to_string(cut) +
                                     " bytes of output left out]\n" + text.substr(c.total - c.tail));
    }
}

TEST(ChildOutput, DrainEndsAtTheEndOfTheStreamOrAtItsLimit)
{
    orvex::ChildOutput ended(100, 100);
    int pieces = 3;
    ended.drain([&pieces](char* buffer, std::size_t) -> std::size_t {
        // Three one-byte reads, then 0 marks the end of the stream.
        if (pieces-- == 0) {
            return 0;
        }
        buffer[0] = 'a';
        return 1;
    }, 10000);
    EXPECT_EQ(ended.text(), "aaa");

    // A stream that never runs dry, as when a grandchild keeps writing.
    orvex::ChildOutput endless(4, 4);
    endless.drain([](char* buffer, std::size_t size) {
        std::fill(buffer, buffer + size, 'b');
        return size;
    }, 50);
    EXPECT_GT(endless.left_out(), 0u);
    // Only the limit stops this drain; text is the 4 head and 4 tail bytes plus the marker holding
    // the digits of left_out.
    EXPECT_EQ(endless.text().size(), 8 + std::string("\n[ bytes of output left out]\n").size() +
                                         std::to_string(endless.left_out()).size());
}

} // namespace

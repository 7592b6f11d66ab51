// Text from outside on one line: what the escaping keeps, what it escapes, and that nothing it
// returns can end a line or reach a terminal as a control, whatever the bytes.

#include "platform/Say.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace Zelvane {
namespace {

struct TEscapeCase {
    char const* Name;
    // A std::string and not a char pointer, because NulAndDel contains a zero byte that would end
    // a C string; that case passes its length of 4 for the same reason.
    std::string Text;
    std::string Shown;
};

class PrintableTextCases : public ::testing::TestWithParam<TEscapeCase> { };

TEST_P(PrintableTextCases, ShowsTheTextAsExpected)
{
    EXPECT_EQ(PrintableText(GetParam().Text), GetParam().Shown);
}

INSTANTIATE_TEST_SUITE_P(Say, PrintableTextCases,
    ::testing::Values(TEscapeCase { "Plain", "HD Webcam C270", "HD Webcam C270" },
        TEscapeCase { "Path", "/home/you/Pictures/Zelvane (2).png", "/home/you/Pictures/Zelvane (2).png" },
        TEscapeCase { "OtherScripts", "Caméra “avant” 摄像头 🐍", "Caméra “avant” 摄像头 🐍" },
        TEscapeCase { "Newlines", "one\ntwo\r\nthree", "one\\ntwo\\r\\nthree" },
        TEscapeCase { "Tab", "a\tb", "a\\tb" }, TEscapeCase { "Backslash", "C:\\cam\\n", "C:\\\\cam\\\\n" },
        TEscapeCase { "EscapeSequence", "\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J" },
        TEscapeCase { "NulAndDel", std::string("a\0b\x7f", 4), "a\\x00b\\x7f" },
        TEscapeCase { "C1Controls",
            "\xc2\x9b"
            "2J\xc2\x9d"
            "0;x\xc2\x9c\xc2\x85",
            "\\u009b2J\\u009d0;x\\u009c\\u0085" },
        TEscapeCase { "LoneHighBytes",
            "\x9b"
            "2J\xff",
            "\\x9b2J\\xff" },
        TEscapeCase { "Overlong", "\xc0\x8a\xe0\x80\x8a", "\\xc0\\x8a\\xe0\\x80\\x8a" },
        TEscapeCase { "Surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80" },
        TEscapeCase { "CutShort", "caf\xc3", "caf\\xc3" },
        TEscapeCase { "FirstPrintableAfterC1", "\xc2\xa0", "\xc2\xa0" }),
    [](::testing::TestParamInfo<TEscapeCase> const& Info) { return std::string(Info.param.Name); });

// True when Text is valid UTF-8 without a control character (C0, DEL, C1).
bool IsOneQuietLine(std::string const& Text)
{
    std::size_t Index = 0;
    while (Index < Text.size()) {
        auto const Byte = static_cast<unsigned char>(Text[Index]);
        if (Byte < 0x20 || Byte == 0x7f)
            return false;
        if (Byte < 0x80) {
            ++Index;
            continue;
        }
        // The lead byte gives the sequence's length. 0 marks bytes that cannot start one: the
        // continuations 0x80 to 0xbf, and 0xc0 and 0xc1, which would only begin overlong forms.
        std::size_t const Length = Byte >= 0xf0 ? 4 : Byte >= 0xe0 ? 3 : Byte >= 0xc2 ? 2 : 0;
        // Leads above 0xf4 would pass U+10FFFF. The length check also keeps the loop below from
        // reading past the end of a sequence cut short.
        if (Length == 0 || Byte > 0xf4 || Index + Length > Text.size())
            return false;
        for (std::size_t Next = 1; Next < Length; ++Next)
            if ((static_cast<unsigned char>(Text[Index + Next]) & 0xc0) != 0x80)
                return false;
        // c2 80 to c2 9f encode the C1 controls U+0080 to U+009F; c2 a0 is the first pair after
        // them and passes.
        if (Byte == 0xc2 && static_cast<unsigned char>(Text[Index + 1]) < 0xa0)
            return false;
        Index += Length;
    }
    return true;
}

// Random bytes, weighted toward the ones that matter (controls, UTF-8 leads and continuations).
TEST(Say, NoBytesGiveAControlOrASecondLine)
{
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 Random(31);
    unsigned char const Interesting[] = { 0x00, 0x07, 0x0a, 0x0d, 0x1b, 0x7f, 0x80, 0x9b, 0x9d, 0xbf, 0xc2,
        0xc3, 0xe0, 0xe2, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff, '\\', '[', ']', 'a' };
    for (int Round = 0; Round < 20000; ++Round) {
        std::string Text;
        // 0 to 11 bytes, so the empty text and sequences cut off at the end both occur.
        std::size_t const Length = Random() % 12;
        for (std::size_t Index = 0; Index < Length; ++Index)
            Text += static_cast<char>(
                Random() % 2 ? Interesting[Random() % sizeof Interesting] : Random() % 256);
        std::string const Shown = PrintableText(Text);
        ASSERT_TRUE(IsOneQuietLine(Shown))
            << "from " << ::testing::PrintToString(Text) << " came " << ::testing::PrintToString(Shown);
    }
}

TEST(Say, SayLineWritesExactlyOneLine)
{
    std::FILE* File = std::tmpfile();
    ASSERT_NE(File, nullptr);
    // The newline inside the text is followed by the program's own prefix, so written as it stands
    // it would look like a second, genuine message.
    SayLine(File, "the camera \"a\nzelvane: b\" stopped");
    // Going from writing to reading on one stream needs a reposition in between; this also returns
    // to the start.
    std::rewind(File);
    std::string Written;
    // Char is an int so that EOF stays distinct from a byte of 0xff.
    for (int Char = std::fgetc(File); Char != EOF; Char = std::fgetc(File))
        Written += static_cast<char>(Char);
    std::fclose(File);
    EXPECT_EQ(Written, "zelvane: the camera \"a\\nzelvane: b\" stopped\n");
}

} // namespace
} // namespace Zelvane

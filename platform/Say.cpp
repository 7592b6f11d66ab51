/*
 * Turns arbitrary bytes into text for one line and writes it with the program's prefix.
 * PrintableText handles ASCII bytes itself and passes the rest to Utf8Length, whose answer decides
 * between copying the sequence and escaping it. Each step consumes at least one byte, so malformed
 * input cannot stall the walk.
 */
#include "platform/Say.h"

#include <cstdint>

namespace Zelvane {

namespace {

char HexDigit(unsigned Value)
{
    return "0123456789abcdef"[Value & 0xf];
}

void AppendByteEscape(std::string& Out, unsigned char Byte)
{
    Out += "\\x";
    Out += HexDigit(Byte >> 4);
    Out += HexDigit(Byte);
}

// The length of the valid UTF-8 sequence that starts Text (1 to 4), or 0 when it is not one:
// overlong forms, surrogates and code points above U+10FFFF count as invalid, as a terminal may
// read them otherwise than a validating reader would.
std::size_t Utf8Length(std::string_view Text, char32_t& CodePoint)
{
    auto const Byte = [&](std::size_t Index) { return static_cast<unsigned char>(Text[Index]); };
    unsigned char const Lead = Byte(0);
    std::size_t Length = 0;
    char32_t Min = 0;
    // 0xc0 and 0xc1 could start only overlong forms, and leads above 0xf4 only code points past
    // U+10FFFF, so they end in the last branch with stray continuation bytes.
    if (Lead >= 0xc2 && Lead <= 0xdf) {
        Length = 2;
        CodePoint = Lead & 0x1f;
        Min = 0x80;
    } else if (Lead >= 0xe0 && Lead <= 0xef) {
        Length = 3;
        CodePoint = Lead & 0x0f;
        Min = 0x800;
    } else if (Lead >= 0xf0 && Lead <= 0xf4) {
        Length = 4;
        CodePoint = Lead & 0x07;
        Min = 0x10000;
    } else {
        return 0;
    }
    if (Text.size() < Length)
        return 0;
    for (std::size_t Index = 1; Index < Length; ++Index) {
        if ((Byte(Index) & 0xc0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: c2 9b gives (0x02 << 6) | 0x1b = 0x9b.
        CodePoint = (CodePoint << 6) | (Byte(Index) & 0x3f);
    }
    // Min catches the overlong forms the lead byte does not reveal: e0 80 80 decodes to 0, below
    // 0x800.
    if (CodePoint < Min || CodePoint > 0x10ffff || (CodePoint >= 0xd800 && CodePoint <= 0xdfff))
        return 0;
    return Length;
}

} // namespace

std::string PrintableText(std::string_view Text)
{
    std::string Out;
    Out.reserve(Text.size());
    std::size_t Index = 0;
    while (Index < Text.size()) {
        auto const Byte = static_cast<unsigned char>(Text[Index]);
        if (Byte < 0x80) {
            switch (Byte) {
            case '\n':
                Out += "\\n";
                break;
            case '\r':
                Out += "\\r";
                break;
            case '\t':
                Out += "\\t";
                break;
            // Doubled so that a backslash and n in the input stay distinct from an escaped
            // newline.
            case '\\':
                Out += "\\\\";
                break;
            default:
                if (Byte < 0x20 || Byte == 0x7f)
                    AppendByteEscape(Out, Byte);
                else
                    Out += static_cast<char>(Byte);
            }
            ++Index;
            continue;
        }
        char32_t CodePoint = 0;
        std::size_t const Length = Utf8Length(Text.substr(Index), CodePoint);
        // Only one byte is given up, so valid text after it survives: c3 41 becomes \xc3A.
        if (Length == 0) {
            AppendByteEscape(Out, Byte);
            ++Index;
        } else if (CodePoint <= 0x9f) {
            // The C1 controls (CSI, OSC, ST among them) as their code points.
            Out += "\\u00";
            Out += HexDigit(static_cast<unsigned>(CodePoint) >> 4);
            Out += HexDigit(static_cast<unsigned>(CodePoint));
            Index += Length;
        } else {
            Out.append(Text.substr(Index, Length));
            Index += Length;
        }
    }
    return Out;
}

void SayLine(std::FILE* Stream, std::string_view Message)
{
    // The newline is added after the escaping, which would otherwise turn it into \n.
    std::string const Line = "zelvane: " + PrintableText(Message) + "\n";
    std::fputs(Line.c_str(), Stream);
    std::fflush(Stream);
}

} // namespace Zelvane

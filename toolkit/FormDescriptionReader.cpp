/*
 * Turns description text into a tree of objects, properties and values in one pass, by recursive
 * descent. TTokenizer cuts the text into tokens on demand; TReader holds the next token not yet
 * consumed and picks each grammar branch from it. Objects recurse through ReadBody and lists
 * through ReadValue, so nesting in the text becomes nesting in the tree. Whether a class, property
 * or handler exists is not checked here. The first error throws with the source name and a line,
 * so no partial tree is returned.
 */
#include "toolkit/FormDescriptionReader.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace Zelvane {

void FailInDescription(std::string const& Source, int Line, std::string const& Message)
{
    throw std::runtime_error(Source + ", line " + std::to_string(Line) + ": " + Message);
}

namespace {

// ---------------------------------------------------------------- tokens

enum class TTokenKind { End, Identifier, Number, String, Symbol };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text; // identifier, decoded string, number as written, or the symbol
    double Number = 0;
    // Line the token starts on; a string joined with '+' can end on a later one.
    int Line = 1;
};

// Cuts FText into tokens, moving FPos and FLine forward together. FText is a view, so the caller's
// text must outlive the tokenizer; the tokens hold copies.
class TTokenizer {
public:
    TTokenizer(std::string_view Text, std::string Source)
        : FText(Text)
        , FSource(std::move(Source))
    {
    }

    [[noreturn]] void Fail(int Line, std::string const& Message) const
    {
        FailInDescription(FSource, Line, Message);
    }

    TToken Next()
    {
        SkipBlanks();
        TToken Token;
        Token.Line = FLine;
        // The End token has empty Text. FPos stays at the end, so further calls give End again.
        if (FPos >= FText.size())
            return Token;
        char const C = FText[FPos];
        if (IsIdentStart(C)) {
            Token.Kind = TTokenKind::Identifier;
            Token.Text = ReadIdentifier();
        } else if (std::isdigit(static_cast<unsigned char>(C))
            || ((C == '-' || C == '+') && FPos + 1 < FText.size()
                && (std::isdigit(static_cast<unsigned char>(FText[FPos + 1])) || FText[FPos + 1] == '.'))) {
            // A sign starts a number only when a digit or '.' follows: -5 and -.5 are numbers,
            // while a bare .5 fails as an unexpected character.
            Token.Kind = TTokenKind::Number;
            ReadNumber(Token);
        } else if (C == '\'' || C == '#') {
            Token.Kind = TTokenKind::String;
            Token.Text = ReadString();
        } else if (std::string_view("=:(),[]").find(C) != std::string_view::npos) {
            Token.Kind = TTokenKind::Symbol;
            Token.Text = std::string(1, C);
            ++FPos;
        } else {
            Fail(FLine, std::string("unexpected character '") + C + "'");
        }
        return Token;
    }

private:
    // The cast keeps bytes above 0x7F from reaching isalpha as negative values, which would be
    // undefined behaviour.
    static bool IsIdentStart(char C) { return std::isalpha(static_cast<unsigned char>(C)) || C == '_'; }
    static bool IsIdentPart(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

    void SkipBlanks()
    {
        while (FPos < FText.size()) {
            char const C = FText[FPos];
            if (C == '\n') {
                ++FLine;
                ++FPos;
            } else if (std::isspace(static_cast<unsigned char>(C))) {
                ++FPos;
            } else if (C == '/' && FPos + 1 < FText.size() && FText[FPos + 1] == '/') {
                while (FPos < FText.size() && FText[FPos] != '\n')
                    ++FPos;
            } else {
                break;
            }
        }
    }

    // A name, with dotted parts for nested settings ("Position.X").
    std::string ReadIdentifier()
    {
        std::size_t const Start = FPos;
        while (FPos < FText.size() && IsIdentPart(FText[FPos])) {
            ++FPos;
            // A dot is consumed only when the start of a name follows it: Position.X is one token,
            // but in Position.5 the token ends before the dot.
            if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsIdentStart(FText[FPos + 1]))
                ++FPos;
        }
        return std::string(FText.substr(Start, FPos - Start));
    }

    // Takes the whole run of letters, digits and dots before converting it, so 640px is one
    // malformed number rather than 640 followed by a name. A sign inside the run is accepted only
    // right after e or E, as in 1e-3.
    void ReadNumber(TToken& Token)
    {
        std::size_t const Start = FPos;
        if (FText[FPos] == '-' || FText[FPos] == '+')
            ++FPos;
        while (FPos < FText.size()
            && (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '.'
                || ((FText[FPos] == '-' || FText[FPos] == '+')
                    && (FText[FPos - 1] == 'e' || FText[FPos - 1] == 'E'))))
            ++FPos;
        Token.Text = std::string(FText.substr(Start, FPos - Start));
        char* Stop = nullptr;
        Token.Number = std::strtod(Token.Text.c_str(), &Stop);
        // strtod must use up the whole run, which rejects 1.2.3, and the result must be finite,
        // which rejects 1e999.
        if (Stop != Token.Text.c_str() + Token.Text.size() || !std::isfinite(Token.Number))
            Fail(FLine, "malformed number '" + Token.Text + "'");
    }

    // 'text' with '' for a quote, joined with #code characters and with '+' across lines:
    // 'It''s'#10'two lines' + 'and more'.
    std::string ReadString()
    {
        std::string Result;
        for (;;) {
            if (FPos < FText.size() && FText[FPos] == '\'') {
                ++FPos;
                for (;;) {
                    // A quoted piece cannot cross a line end; a line break in the value is written
                    // as #10, and long text goes on with '+'.
                    if (FPos >= FText.size() || FText[FPos] == '\n')
                        Fail(FLine, "unterminated string");
                    char const C = FText[FPos++];
                    if (C != '\'') {
                        Result += C;
                    } else if (FPos < FText.size() && FText[FPos] == '\'') {
                        Result += '\'';
                        ++FPos;
                    } else {
                        break;
                    }
                }
            } else if (FPos < FText.size() && FText[FPos] == '#') {
                ++FPos;
                std::size_t const Start = FPos;
                while (FPos < FText.size() && std::isdigit(static_cast<unsigned char>(FText[FPos])))
                    ++FPos;
                if (Start == FPos)
                    Fail(FLine, "'#' must be followed by a character code");
                AppendUtf8(Result,
                    static_cast<char32_t>(
                        std::strtoul(std::string(FText.substr(Start, FPos - Start)).c_str(), nullptr, 10)));
            } else {
                // Looks past blanks, newlines and comments for a '+'. Without one, the position
                // goes back to the end of the last piece. FLine must go back with it, or the
                // skipped newlines would be counted twice when Next passes them again.
                std::size_t const Save = FPos;
                int const SaveLine = FLine;
                SkipBlanks();
                if (FPos < FText.size() && FText[FPos] == '+') {
                    ++FPos;
                    SkipBlanks();
                    if (FPos < FText.size() && (FText[FPos] == '\'' || FText[FPos] == '#'))
                        continue;
                    Fail(FLine, "a string must follow '+'");
                }
                FPos = Save;
                FLine = SaveLine;
                return Result;
            }
        }
    }

    // Appends Code as UTF-8, in one to four bytes depending on its size. #233 is 0xE9, below
    // 0x800, so 0xC0 | 3 and 0x80 | 0x29 give C3 A9. #8364 is 0x20AC and gives E2 82 AC.
    static void AppendUtf8(std::string& Out, char32_t Code)
    {
        if (Code < 0x80) {
            Out += static_cast<char>(Code);
        } else if (Code < 0x800) {
            Out += static_cast<char>(0xC0 | (Code >> 6));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        } else if (Code < 0x10000) {
            Out += static_cast<char>(0xE0 | (Code >> 12));
            Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        } else {
            Out += static_cast<char>(0xF0 | ((Code >> 18) & 0x07));
            Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
            Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
            Out += static_cast<char>(0x80 | (Code & 0x3F));
        }
    }

    std::string_view FText;
    std::string FSource;
    std::size_t FPos = 0;
    int FLine = 1;
};

// Parser with a single token of lookahead, FToken. Each read method starts with FToken on the
// first token of its construct and leaves it on the first token after it; a new method must do the
// same.
class TReader {
public:
    TReader(std::string_view Text, std::string const& Source)
        : FTokens(Text, Source)
    {
        Advance();
    }

    TDescriptionObject Read()
    {
        ExpectKeyword("object");
        TDescriptionObject Form = ReadObjectHead("the form's name", "the form's class name");
        ReadBody(Form);
        if (FToken.Kind != TTokenKind::End)
            Fail("text after the form's 'end'");
        return Form;
    }

private:
    [[noreturn]] void Fail(std::string const& Message) const { FTokens.Fail(FToken.Line, Message); }
    [[noreturn]] void Fail(int Line, std::string const& Message) const { FTokens.Fail(Line, Message); }

    void Advance() { FToken = FTokens.Next(); }

    static std::string Describe(TToken const& Token)
    {
        switch (Token.Kind) {
        case TTokenKind::End:
            return "the end of the text";
        case TTokenKind::String:
            return "a string";
        default:
            return "'" + Token.Text + "'";
        }
    }

    // Returns a copy of the token, because Advance overwrites FToken.
    TToken Expect(TTokenKind Kind, std::string const& What)
    {
        if (FToken.Kind != Kind)
            Fail("expected " + What + ", found " + Describe(FToken));
        TToken Taken = FToken;
        Advance();
        return Taken;
    }

    void ExpectSymbol(char const* Symbol)
    {
        if (FToken.Kind != TTokenKind::Symbol || FToken.Text != Symbol)
            Fail(std::string("expected '") + Symbol + "', found " + Describe(FToken));
        Advance();
    }

    void ExpectKeyword(char const* Word)
    {
        if (!IsKeyword(Word))
            Fail(std::string("expected '") + Word + "', found " + Describe(FToken));
        Advance();
    }

    // Keywords are ordinary identifiers matched by exact, case-sensitive text, so a property
    // cannot be called object or end. A quoted 'end' is a String token and does not match.
    bool IsKeyword(char const* Word) const
    {
        return FToken.Kind == TTokenKind::Identifier && FToken.Text == Word;
    }
    bool IsSymbol(char const* Symbol) const
    {
        return FToken.Kind == TTokenKind::Symbol && FToken.Text == Symbol;
    }

    // "Name: Class" after 'object'.
    TDescriptionObject ReadObjectHead(char const* NameWhat, char const* ClassWhat)
    {
        TDescriptionObject Object;
        TToken const Name = Expect(TTokenKind::Identifier, NameWhat);
        ExpectSymbol(":");
        TToken const Class = Expect(TTokenKind::Identifier, ClassWhat);
        Object.Name = Name.Text;
        Object.ClassName = Class.Text;
        Object.Line = Name.Line;
        return Object;
    }

    // Properties and nested objects up to the object's 'end'.
    void ReadBody(TDescriptionObject& Object)
    {
        // A nested ReadBody consumes its own 'end', so one seen here closes Object.
        while (!IsKeyword("end")) {
            // The innermost object still open is the one named, since its ReadBody is the call
            // running when the text ends.
            if (FToken.Kind == TTokenKind::End)
                Fail("missing 'end' of " + Object.Name);
            TDescriptionMember Member;
            Member.Line = FToken.Line;
            if (IsKeyword("object")) {
                Advance();
                Member.Object = std::make_unique<TDescriptionObject>(
                    ReadObjectHead("a component name", "a class name"));
                ReadBody(*Member.Object);
            } else {
                Member.Property = Expect(TTokenKind::Identifier, "a property name, 'object' or 'end'").Text;
                ExpectSymbol("=");
                Member.Value = ReadValue();
            }
            Object.Members.push_back(std::move(Member));
        }
        Advance();
    }

    // Reads one value, calling itself for the items of a list. Kind starts as List, so the list
    // branch returns without setting it. (1, (2, 3)) gives two Items, the second a list with two
    // Items of its own.
    TDescriptionValue ReadValue()
    {
        TDescriptionValue Value;
        Value.Line = FToken.Line;
        if (IsSymbol("(") || IsSymbol("[")) {
            // The closing bracket must match the opening one: in (1] the ']' is read as the start
            // of another value and fails.
            std::string const Close = IsSymbol("(") ? ")" : "]";
            Advance();
            while (!IsSymbol(Close.c_str())) {
                // Reported at the line where the list opens, which is easier to find than the end
                // of the text.
                if (FToken.Kind == TTokenKind::End)
                    Fail(Value.Line, "unterminated list");
                Value.Items.push_back(ReadValue());
                // The comma is optional: ('a' 'b') and ('a', 'b',) both give two items.
                if (IsSymbol(","))
                    Advance();
            }
            Advance();
            return Value;
        }
        switch (FToken.Kind) {
        case TTokenKind::Identifier:
            Value.Kind = TDescriptionValueKind::Identifier;
            break;
        case TTokenKind::Number:
            Value.Kind = TDescriptionValueKind::Number;
            break;
        case TTokenKind::String:
            Value.Kind = TDescriptionValueKind::String;
            break;
        default:
            Fail("expected a value, found " + Describe(FToken));
        }
        Value.Text = FToken.Text;
        Value.Number = FToken.Number;
        Advance();
        return Value;
    }

    TTokenizer FTokens;
    TToken FToken;
};

} // namespace

// The tree owns copies of its strings, so it may outlive Text.
TDescriptionObject ReadFormDescription(std::string_view Text, std::string const& Source)
{
    return TReader(Text, Source).Read();
}

} // namespace Zelvane

#include "toolkit/FormDescription.h"

#include "toolkit/CameraComponent.h"
#include "toolkit/Form.h"
#include "toolkit/ImageBook.h"
#include "toolkit/Memo.h"
#include "platform/Platform.h"
#include "toolkit/Rectangle.h"
#include "toolkit/TextControls.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace Zelvane {

namespace {

// ---------------------------------------------------------------- tokens

enum class TTokenKind { End, Identifier, Number, String, Symbol };

struct TToken {
    TTokenKind Kind = TTokenKind::End;
    std::string Text; // identifier, decoded string, number as written, or the symbol
    double Number = 0;
    int Line = 1;
};

class TTokenizer {
public:
    TTokenizer(std::string_view Text, std::string Source)
        : FText(Text)
        , FSource(std::move(Source))
    {
    }

    [[noreturn]] void Fail(int Line, std::string const& Message) const
    {
        throw std::runtime_error(FSource + ", line " + std::to_string(Line) + ": " + Message);
    }

    TToken Next()
    {
        SkipBlanks();
        TToken Token;
        Token.Line = FLine;
        if (FPos >= FText.size())
            return Token;
        char const C = FText[FPos];
        if (IsIdentStart(C)) {
            Token.Kind = TTokenKind::Identifier;
            Token.Text = ReadIdentifier();
        } else if (std::isdigit(static_cast<unsigned char>(C)) || ((C == '-' || C == '+') && FPos + 1 < FText.size() && (std::isdigit(static_cast<unsigned char>(FText[FPos + 1])) || FText[FPos + 1] == '.'))) {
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
            if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsIdentStart(FText[FPos + 1]))
                ++FPos;
        }
        return std::string(FText.substr(Start, FPos - Start));
    }

    void ReadNumber(TToken& Token)
    {
        std::size_t const Start = FPos;
        if (FText[FPos] == '-' || FText[FPos] == '+')
            ++FPos;
        while (FPos < FText.size() && (std::isalnum(static_cast<unsigned char>(FText[FPos])) || FText[FPos] == '.'
                   || ((FText[FPos] == '-' || FText[FPos] == '+') && (FText[FPos - 1] == 'e' || FText[FPos - 1] == 'E'))))
            ++FPos;
        Token.Text = std::string(FText.substr(Start, FPos - Start));
        char* Stop = nullptr;
        Token.Number = std::strtod(Token.Text.c_str(), &Stop);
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
                AppendUtf8(Result, static_cast<char32_t>(std::strtoul(std::string(FText.substr(Start, FPos - Start)).c_str(), nullptr, 10)));
            } else {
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

// ---------------------------------------------------------------- values

struct TValue {
    TTokenKind Kind = TTokenKind::End; // Identifier, Number, String; End for a list
    std::string Text;
    double Number = 0;
    std::vector<TValue> Items;
    int Line = 0;
};

// ---------------------------------------------------------------- the builder

class TBuilder {
public:
    TBuilder(TForm& Form, std::string_view Text, std::string const& Source, THandlerTable const& Handlers)
        : FForm(Form)
        , FTokens(Text, Source)
        , FHandlers(Handlers)
    {
        Advance();
    }

    void Build()
    {
        ExpectKeyword("object");
        TToken const Name = Expect(TTokenKind::Identifier, "the form's name");
        ExpectSymbol(":");
        Expect(TTokenKind::Identifier, "the form's class name");
        FForm.Name = Name.Text;
        ParseBody(FForm, nullptr);
        if (FToken.Kind != TTokenKind::End)
            Fail("text after the form's 'end'");
    }

private:
    [[noreturn]] void Fail(std::string const& Message) const { FTokens.Fail(FToken.Line, Message); }
    [[noreturn]] void Fail(int Line, std::string const& Message) const { FTokens.Fail(Line, Message); }

    void Advance() { FToken = FTokens.Next(); }

    static std::string Describe(TToken const& Token)
    {
        switch (Token.Kind) {
        case TTokenKind::End: return "the end of the text";
        case TTokenKind::String: return "a string";
        default: return "'" + Token.Text + "'";
        }
    }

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

    bool IsKeyword(char const* Word) const { return FToken.Kind == TTokenKind::Identifier && FToken.Text == Word; }
    bool IsSymbol(char const* Symbol) const { return FToken.Kind == TTokenKind::Symbol && FToken.Text == Symbol; }

    // Properties and nested objects of Component up to its 'end'. Parent is the control nested
    // objects become children of (nullptr: the form).
    void ParseBody(TComponent& Component, TControl* Parent)
    {
        while (!IsKeyword("end")) {
            if (FToken.Kind == TTokenKind::End)
                Fail("missing 'end' of " + Component.Name);
            if (IsKeyword("object")) {
                Advance();
                ParseObject(Parent);
                continue;
            }
            TToken const Property = Expect(TTokenKind::Identifier, "a property name, 'object' or 'end'");
            ExpectSymbol("=");
            TValue const Value = ParseValue();
            if (&Component == &FForm)
                ApplyFormProperty(Property.Text, Value);
            else
                ApplyProperty(Component, Property.Text, Value);
        }
        Advance();
    }

    void ParseObject(TControl* Parent)
    {
        TToken const Name = Expect(TTokenKind::Identifier, "a component name");
        ExpectSymbol(":");
        TToken const Class = Expect(TTokenKind::Identifier, "a class name");
        if (FForm.FindComponent(Name.Text))
            Fail(Name.Line, "a component named " + Name.Text + " already exists");
        TComponent& Component = Create(Class);
        Component.Name = Name.Text;
        auto* Control = dynamic_cast<TControl*>(&Component);
        if (Control) {
            if (Parent)
                Control->SetParent(Parent);
            else
                Control->SetParentForm(&FForm);
        }
        ParseBody(Component, Control ? Control : Parent);
    }

    TComponent& Create(TToken const& Class)
    {
        std::string const& C = Class.Text;
        if (C == "TRectangle") return *FForm.Adopt(std::make_unique<TRectangle>(&FForm));
        if (C == "TCalloutRectangle") return *FForm.Adopt(std::make_unique<TCalloutRectangle>(&FForm));
        if (C == "TText") return *FForm.Adopt(std::make_unique<TText>(&FForm));
        if (C == "TLabel") return *FForm.Adopt(std::make_unique<TLabel>(&FForm));
        if (C == "TButton") return *FForm.Adopt(std::make_unique<TButton>(&FForm));
        if (C == "TTrackBar") return *FForm.Adopt(std::make_unique<TTrackBar>(&FForm));
        if (C == "TMemo") return *FForm.Adopt(std::make_unique<TMemo>(&FForm));
        if (C == "TTimer") return *FForm.Adopt(std::make_unique<TTimer>(&FForm));
        if (C == "TCameraComponent") return *FForm.Adopt(std::make_unique<TCameraComponent>(&FForm));
        if (C == "TStyleBook") return *FForm.Adopt(std::make_unique<TImageBook>(&FForm));
        Fail(Class.Line, "unknown class " + C);
    }

    TValue ParseValue()
    {
        TValue Value;
        Value.Line = FToken.Line;
        if (IsSymbol("(") || IsSymbol("[")) {
            std::string const Close = IsSymbol("(") ? ")" : "]";
            Advance();
            while (!IsSymbol(Close.c_str())) {
                if (FToken.Kind == TTokenKind::End)
                    Fail(Value.Line, "unterminated list");
                Value.Items.push_back(ParseValue());
                if (IsSymbol(","))
                    Advance();
            }
            Advance();
            return Value;
        }
        if (FToken.Kind != TTokenKind::Identifier && FToken.Kind != TTokenKind::Number && FToken.Kind != TTokenKind::String)
            Fail("expected a value, found " + Describe(FToken));
        Value.Kind = FToken.Kind;
        Value.Text = FToken.Text;
        Value.Number = FToken.Number;
        Advance();
        return Value;
    }

    // ------------------------------------------------------------ value conversions

    [[noreturn]] void WrongValue(std::string const& Property, TValue const& Value, std::string const& Wanted) const
    {
        Fail(Value.Line, Property + " needs " + Wanted);
    }

    float AsFloat(std::string const& Property, TValue const& Value) const
    {
        if (Value.Kind != TTokenKind::Number)
            WrongValue(Property, Value, "a number");
        return static_cast<float>(Value.Number);
    }

    std::int32_t AsInt(std::string const& Property, TValue const& Value) const
    {
        if (Value.Kind != TTokenKind::Number || Value.Number != std::trunc(Value.Number) || std::abs(Value.Number) > 2147483647.0)
            WrongValue(Property, Value, "a whole number");
        return static_cast<std::int32_t>(Value.Number);
    }

    bool AsBool(std::string const& Property, TValue const& Value) const
    {
        if (Value.Kind == TTokenKind::Identifier && (Value.Text == "True" || Value.Text == "False"))
            return Value.Text == "True";
        WrongValue(Property, Value, "True or False");
    }

    std::string AsString(std::string const& Property, TValue const& Value) const
    {
        if (Value.Kind != TTokenKind::String)
            WrongValue(Property, Value, "a 'string'");
        return Value.Text;
    }

    // One of Names (identifiers); returns its index.
    std::size_t AsChoice(std::string const& Property, TValue const& Value, std::vector<char const*> const& Names) const
    {
        if (Value.Kind == TTokenKind::Identifier)
            for (std::size_t I = 0; I < Names.size(); ++I)
                if (Value.Text == Names[I])
                    return I;
        std::string Wanted = "one of";
        for (char const* Name : Names)
            Wanted += std::string(" ") + Name;
        WrongValue(Property, Value, Wanted);
    }

    template<typename TEvent> TEvent Handler(std::string const& Property, TValue const& Value, char const* Kind) const
    {
        if (Value.Kind != TTokenKind::Identifier)
            WrongValue(Property, Value, "a handler name");
        auto Found = FHandlers.find(Value.Text);
        if (Found == FHandlers.end())
            Fail(Value.Line, "unknown handler " + Value.Text + " for " + Property);
        if (auto const* Event = std::get_if<TEvent>(&Found->second))
            return *Event;
        Fail(Value.Line, "handler " + Value.Text + " is not " + Kind + " as " + Property + " needs");
    }

    // ------------------------------------------------------------ properties

    void ApplyFormProperty(std::string const& P, TValue const& V)
    {
        if (P == "Caption") FForm.SetCaption(AsString(P, V));
        else if (P == "ClientWidth") FForm.SetClientSize(AsInt(P, V), FForm.ClientHeight());
        else if (P == "ClientHeight") FForm.SetClientSize(FForm.ClientWidth(), AsInt(P, V));
        else if (P == "Left") FForm.SetLeft(AsInt(P, V));
        else if (P == "Top") FForm.SetTop(AsInt(P, V));
        else if (P == "Width") FForm.SetWidth(AsInt(P, V));
        else if (P == "Height") FForm.SetHeight(AsInt(P, V));
        else if (P == "Position")
            FForm.Position = AsChoice(P, V, { "Designed", "DesktopCenter" }) == 0 ? TFormPosition::Designed : TFormPosition::DesktopCenter;
        else if (P == "BorderStyle")
            FForm.SetBorderStyle(static_cast<TBorderStyle>(AsChoice(P, V, { "None", "Single", "Sizeable", "ToolWindow", "SizeToolWin" })));
        else if (P == "WindowState")
            FForm.SetWindowState(static_cast<TWindowState>(AsChoice(P, V, { "wsNormal", "wsMinimized", "wsMaximized" })));
        else if (P == "OnCloseQuery") FForm.OnCloseQuery = Handler<TCloseQueryEvent>(P, V, "a close-query handler");
        else if (P == "OnKeyDown") FForm.OnKeyDown = Handler<TKeyEvent>(P, V, "a key handler");
        else if (P == "OnResize") FForm.OnResize = Handler<TNotifyEvent>(P, V, "a notify handler");
        else Fail(V.Line, "unknown property " + P + " of the form " + FForm.Name);
    }

    void ApplyProperty(TComponent& Component, std::string const& P, TValue const& V)
    {
        if (auto* Control = dynamic_cast<TControl*>(&Component); Control && ApplyControlProperty(*Control, P, V))
            return;
        if (auto* Timer = dynamic_cast<TTimer*>(&Component)) {
            if (P == "Enabled") return Timer->SetEnabled(AsBool(P, V));
            if (P == "Interval") return Timer->SetInterval(AsInt(P, V));
            if (P == "OnTimer") { Timer->OnTimer = Handler<TNotifyEvent>(P, V, "a notify handler"); return; }
        }
        if (auto* Camera = dynamic_cast<TCameraComponent*>(&Component)) {
            if (P == "Active") return Camera->SetActive(AsBool(P, V));
            if (P == "Kind") return Camera->SetKind(static_cast<TCameraKind>(AsChoice(P, V, { "Default", "FrontCamera", "BackCamera" })));
            if (P == "OnSampleBufferReady") {
                Camera->OnSampleBufferReady = Handler<TSampleBufferReadyEvent>(P, V, "a sample-buffer handler");
                return;
            }
            if (P == "OnStopped") {
                Camera->OnStopped = Handler<TNotifyEvent>(P, V, "a notify handler");
                return;
            }
        }
        if (auto* Book = dynamic_cast<TImageBook*>(&Component); Book && P == "Images") {
            Book->ImageNames.clear();
            for (TValue const& Item : V.Items)
                Book->ImageNames.push_back(AsString(P, Item));
            if (V.Kind != TTokenKind::End)
                WrongValue(P, V, "a list of names ('a', 'b')");
            return;
        }
        Fail(V.Line, "unknown property " + P + " of " + Component.Name);
    }

    bool ApplyControlProperty(TControl& Control, std::string const& P, TValue const& V)
    {
        if (P == "Align") Control.SetAlign(static_cast<TAlignLayout>(AsChoice(P, V, { "None", "Client", "Center" })));
        else if (P == "Position.X") Control.SetX(AsFloat(P, V));
        else if (P == "Position.Y") Control.SetY(AsFloat(P, V));
        else if (P == "Size.Width" || P == "Width") Control.SetWidth(AsFloat(P, V));
        else if (P == "Size.Height" || P == "Height") Control.SetHeight(AsFloat(P, V));
        else if (P == "Scale.X") Control.SetScale(AsFloat(P, V), Control.ScaleY());
        else if (P == "Scale.Y") Control.SetScale(Control.ScaleX(), AsFloat(P, V));
        else if (P == "Opacity") Control.SetOpacity(AsFloat(P, V));
        else if (P == "Visible") Control.SetVisible(AsBool(P, V));
        else if (P == "HitTest") Control.SetHitTest(AsBool(P, V));
        else if (P == "Enabled") Control.SetEnabled(AsBool(P, V));
        else if (P == "Cursor") Control.SetCursor(AsChoice(P, V, { "crDefault", "crHandPoint" }) == 0 ? TCursor::Default : TCursor::HandPoint);
        else if (P == "TabOrder") AsInt(P, V);
        else if (P == "CanParentFocus") AsBool(P, V);
        else if (P == "OnClick") Control.OnClick = Handler<TNotifyEvent>(P, V, "a notify handler");
        else if (P == "OnMouseDown") Control.OnMouseDown = Handler<TMouseEvent>(P, V, "a mouse handler");
        else if (P == "OnMouseMove") Control.OnMouseMove = Handler<TMouseEvent>(P, V, "a mouse handler");
        else if (P == "OnMouseUp") Control.OnMouseUp = Handler<TMouseEvent>(P, V, "a mouse handler");
        else if (P == "OnMouseLeave") Control.OnMouseLeave = Handler<TNotifyEvent>(P, V, "a notify handler");
        else return ApplyClassProperty(Control, P, V);
        return true;
    }

    bool ApplyClassProperty(TControl& Control, std::string const& P, TValue const& V)
    {
        if (auto* Text = dynamic_cast<TText*>(&Control); Text && P == "Text") {
            Text->SetText(AsString(P, V));
            return true;
        }
        if (auto* Presented = dynamic_cast<TPresentedTextControl*>(&Control); Presented && P == "Text") {
            Presented->SetText(AsString(P, V));
            return true;
        }
        if (auto* Memo = dynamic_cast<TMemo*>(&Control)) {
            if (P == "ReadOnly") { Memo->ReadOnly = AsBool(P, V); return true; }
            if (P == "WordWrap") { Memo->SetWordWrap(AsBool(P, V)); return true; }
        }
        if (auto* Callout = dynamic_cast<TCalloutRectangle*>(&Control)) {
            if (P == "CalloutWidth") { Callout->CalloutWidth = AsFloat(P, V); return true; }
            if (P == "CalloutLength") { Callout->CalloutLength = AsFloat(P, V); return true; }
        }
        if (auto* Track = dynamic_cast<TTrackBar*>(&Control)) {
            if (P == "Orientation") {
                Track->Orientation = AsChoice(P, V, { "Horizontal", "Vertical" }) == 0 ? TOrientation::Horizontal : TOrientation::Vertical;
                return true;
            }
            if (P == "Tracking") { Track->Tracking = AsBool(P, V); return true; }
            if (P == "Min") { Track->SetMin(AsFloat(P, V)); return true; }
            if (P == "Max") { Track->SetMax(AsFloat(P, V)); return true; }
            if (P == "Value") { Track->SetValue(AsFloat(P, V)); return true; }
            if (P == "OnChange") { Track->OnChange = Handler<TNotifyEvent>(P, V, "a notify handler"); return true; }
            if (P == "OnTracking") { Track->OnTracking = Handler<TNotifyEvent>(P, V, "a notify handler"); return true; }
        }
        return false;
    }

    TForm& FForm;
    TTokenizer FTokens;
    THandlerTable const& FHandlers;
    TToken FToken;
};

} // namespace

void LoadFormDescription(TForm& Form, std::string const& Path, THandlerTable const& Handlers)
{
    auto Data = Platform().ReadResource(Path);
    if (!Data)
        throw std::runtime_error("form description " + Path + " is not among the embedded resources");
    std::string_view const Text(reinterpret_cast<char const*>(Data->data()), Data->size());
    TBuilder(Form, Text, Path, Handlers).Build();
}

void LoadFormDescriptionText(TForm& Form, std::string_view Text, THandlerTable const& Handlers)
{
    TBuilder(Form, Text, "form description", Handlers).Build();
}

} // namespace Zelvane

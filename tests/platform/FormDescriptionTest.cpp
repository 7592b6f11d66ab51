// Building a form's components from a description text.

#include "PlatformFixture.h"

#include "toolkit/FormDescription.h"
#include "toolkit/ImageBook.h"
#include "toolkit/Rectangle.h"
#include "toolkit/TextControls.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

// Sample form with one value of each kind the first test checks: a doubled quote, whole and
// fractional numbers, an enum word, False, a list in parentheses and a string joined from quoted
// parts and a character code. The label is named Caption like the form's property, so the loader
// has to tell an object's name from a property's.
char const* const Description = R"(
object DemoForm: TDemoForm
  Caption = 'It''s a demo'
  ClientWidth = 320
  ClientHeight = 200
  Position = DesktopCenter
  OnResize = FormResize
  object Panel: TRectangle
    Position.X = 8
    Position.Y = 16.5
    Size.Width = 100
    Size.Height = 50
    OnClick = PanelClick
    OnMouseDown = PanelMouseDown
    object Caption: TLabel
      Align = Client
      Text = 'Line'#10'two'
    end
  end
  object Ticker: TTimer
    Enabled = False
    Interval = 20
    OnTimer = Tick
  end
  object Images: TStyleBook
    Images = ('eye', 'settings')
  end
  object Slider: TTrackBar
    Tracking = False
    Visible = False
    TabOrder = 1
    OnChange = SliderChange
  end
end
)";

TEST_F(PlatformFixture, DescriptionBuildsComponentsInOrderWithParentsValuesAndHandlers)
{
    std::vector<std::string> Calls;
    // Name is captured by value because the parameter is gone once Notify returns; Calls is
    // captured by reference so that the handlers share one log.
    auto Notify
        = [&](std::string Name) { return TNotifyEvent([&Calls, Name](TObject*) { Calls.push_back(Name); }); };
    // PanelMouseDown has to be a TMouseEvent: a plain TNotifyEvent bound to OnMouseDown is an
    // error, as the second test shows. No line of the text refers to Unused, and loading must
    // accept such an entry.
    THandlerTable const Handlers {
        { "FormResize", Notify("FormResize") },
        { "PanelClick", Notify("PanelClick") },
        { "PanelMouseDown", TMouseEvent([&](TObject*, TMouseButton, TShiftState, float X, float Y) {
             Calls.push_back("PanelMouseDown " + std::to_string(int(X)) + "," + std::to_string(int(Y)));
         }) },
        { "Tick", Notify("Tick") },
        { "SliderChange", Notify("SliderChange") },
        { "Unused", Notify("Unused") },
    };
    LoadFormDescriptionText(Form, Description, Handlers);

    EXPECT_EQ(Form.Name, "DemoForm");
    EXPECT_EQ(Form.Caption(), "It's a demo");
    EXPECT_EQ(Form.ClientWidth(), 320);
    EXPECT_EQ(Form.ClientHeight(), 200);
    EXPECT_EQ(Form.Position, TFormPosition::DesktopCenter);

    std::vector<std::string> Names;
    // Components are listed flat, in the order of their object lines, so the nested Caption stands
    // between Panel and Ticker.
    for (int I = 0; I < Form.ComponentCount(); ++I)
        Names.push_back(Form.Component(I)->Name);
    EXPECT_EQ(Names, (std::vector<std::string> { "Panel", "Caption", "Ticker", "Images", "Slider" }));

    // dynamic_cast gives null for a missing name as well as for a wrong class, so the ASSERT below
    // covers both before the pointers are used. The text's TStyleBook has to arrive as a
    // TImageBook.
    auto* Panel = dynamic_cast<TRectangle*>(Form.FindComponent("Panel"));
    auto* Label = dynamic_cast<TLabel*>(Form.FindComponent("Caption"));
    auto* Ticker = dynamic_cast<TTimer*>(Form.FindComponent("Ticker"));
    auto* Images = dynamic_cast<TImageBook*>(Form.FindComponent("Images"));
    auto* Slider = dynamic_cast<TTrackBar*>(Form.FindComponent("Slider"));
    ASSERT_TRUE(Panel && Label && Ticker && Images && Slider);

    // Just the direct child controls are expected here: Caption belongs to Panel, and the timer
    // and the image book take no place among the controls.
    EXPECT_EQ(Form.Controls(), (std::vector<TControl*> { Panel, Slider }));
    EXPECT_EQ(Label->ParentControl(), Panel);
    // Right and bottom are position plus size: 8 + 100 = 108 and 16.5 + 50 = 66.5.
    EXPECT_EQ(Panel->AbsoluteRect(), (TRectF { 8, 16.5f, 108, 66.5f }));
    EXPECT_EQ(Label->AbsoluteRect(), Panel->AbsoluteRect()) << "client-aligned in its parent";
    EXPECT_EQ(Label->Text(), "Line\ntwo");
    EXPECT_FALSE(Ticker->Enabled());
    EXPECT_EQ(Ticker->Interval(), 20);
    EXPECT_EQ(Images->ImageNames, (std::vector<std::string> { "eye", "settings" }));
    EXPECT_FALSE(Slider->Tracking);
    EXPECT_FALSE(Slider->Visible());

    // The bindings reach the named handlers.
    Form.HostMouseDown(18, 26.5f, TMouseButton::Left, {});
    Form.HostMouseUp(18, 26.5f, TMouseButton::Left, {});
    // The width has to differ from the loaded 320 to count as a resize. The log holds a single
    // FormResize, so setting the client size while loading must not have called the handler.
    Form.SetClientSize(330, 200);
    // Called directly, since the timer was loaded with Enabled = False and this checks the
    // binding, not the timing.
    Ticker->OnTimer(Ticker);
    Slider->SetValue(3);
    // The press arrives in the panel's own coordinates: 18 - 8 = 10 and 26.5 - 16.5 = 10. The
    // click comes from the release at the same point.
    EXPECT_EQ(Calls,
        (std::vector<std::string> {
            "PanelMouseDown 10,10", "PanelClick", "FormResize", "Tick", "SliderChange" }));
}

TEST_F(PlatformFixture, DescriptionErrorsNameTheCulprit)
{
    struct TCase {
        char const* Text;
        char const* Message; // part of the error's message
    };
    TCase const Cases[] = {
        { "object F: TF\n  object B: TRectangle\n    OnClick = Missing\n  end\nend",
            "line 3: unknown handler Missing for OnClick" },
        { "object F: TF\n  object B: TRectangle\n    OnMouseDown = Click\n  end\nend",
            "handler Click is not a mouse handler" },
        { "object F: TF\n  OnKeyDown = Click\nend", "handler Click is not a key handler" },
        { "object F: TF\n  object B: TWidget\n  end\nend", "line 2: unknown class TWidget" },
        { "object F: TF\n  object B: TRectangle\n    Colour = 3\n  end\nend",
            "unknown property Colour of B" },
        { "object F: TF\n  object T: TTimer\n    Interval = 2.5\n  end\nend",
            "Interval needs a whole number" },
        { "object F: TF\n  Caption = 'open\nend", "line 2: unterminated string" },
        { "object F: TF\n  object B: TRectangle\n  end\n", "missing 'end' of F" },
        { "object F: TF\n  object B: TRectangle\n  end\n  object B: TText\n  end\nend", "B already exists" },
    };
    // Click exists but is a TNotifyEvent, which makes the mouse and key cases fail on the
    // handler's type and not on its name.
    THandlerTable const Handlers { { "Click", TNotifyEvent([](TObject*) {}) } };
    for (TCase const& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        // A new form for each case: a B left over from an earlier text could otherwise bring up
        // "already exists" in place of the expected message.
        TForm Fresh(nullptr);
        try {
            LoadFormDescriptionText(Fresh, Case.Text, Handlers);
            // Reached only when loading did not throw. The failure is not fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "no error";
        } catch (std::runtime_error const& Error) {
            EXPECT_NE(std::string(Error.what()).find(Case.Message), std::string::npos) << Error.what();
        }
    }
}

} // namespace
} // namespace Zelvane

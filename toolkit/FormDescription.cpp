/*
 * Turns a form description, read from an embedded resource or given as text, into live components
 * on a form. The whole text is first parsed into a tree of objects and members, and a builder then
 * walks that tree depth first, creating components and applying values in written order. Each
 * property name is tried against the form, or against what controls share and then against the
 * component's class, and its value is converted and checked before it reaches a setter. Event
 * values are names looked up in the handler table the caller supplies. A name, class or value that
 * fits nowhere ends the build with a message tied to its line.
 */
#include "toolkit/FormDescription.h"

#include "platform/Platform.h"
#include "toolkit/CameraComponent.h"
#include "toolkit/Form.h"
#include "toolkit/FormDescriptionReader.h"
#include "toolkit/ImageBook.h"
#include "toolkit/Memo.h"
#include "toolkit/Rectangle.h"
#include "toolkit/TextControls.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Zelvane {

namespace {

// ---------------------------------------------------------------- the builder

using TValue = TDescriptionValue;
using TValueKind = TDescriptionValueKind;

// Creates the components of a read description on the form, in order, and applies their
// properties and event bindings.
class TBuilder {
public:
    // Form and Handlers are kept by reference and must outlive the builder; Source is copied and
    // serves only to report failures.
    TBuilder(TForm& Form, std::string Source, THandlerTable const& Handlers)
        : FForm(Form)
        , FSource(std::move(Source))
        , FHandlers(Handlers)
    {
    }

    // The outermost object stands for the form itself, so its class name is not looked at and no
    // component is created for it. A failure partway undoes nothing: properties and components
    // applied before it stay on the form.
    void Build(TDescriptionObject const& Description)
    {
        // Set before the members, because the message for an unknown form property quotes this
        // name.
        FForm.Name = Description.Name;
        BuildMembers(Description, FForm, nullptr);
    }

private:
    [[noreturn]] void Fail(int Line, std::string const& Message) const
    {
        FailInDescription(FSource, Line, Message);
    }

    // Object's properties and nested objects, in order, onto Component. Parent is the control
    // nested objects become children of (nullptr: the form).
    void BuildMembers(TDescriptionObject const& Object, TComponent& Component, TControl* Parent)
    {
        // Written order counts: a setter sees the state earlier members left, and sibling objects
        // are attached in the order they appear.
        for (TDescriptionMember const& Member : Object.Members) {
            if (Member.Object)
                BuildObject(*Member.Object, Parent);
            else if (&Component == &FForm)
                ApplyFormProperty(Member.Property, Member.Value);
            else
                ApplyProperty(Component, Member.Property, Member.Value);
        }
    }

    // Creates one nested object, attaches it, then fills it in. The recursion through BuildMembers
    // finishes all of its descendants before the next sibling starts.
    void BuildObject(TDescriptionObject const& Object, TControl* Parent)
    {
        // Names must be unique across the whole form, not just within one parent, since each
        // component is owned by the form whatever its nesting. The test comes before Create so
        // that a duplicate adds nothing.
        if (FForm.FindComponent(Object.Name))
            Fail(Object.Line, "a component named " + Object.Name + " already exists");
        // The reference stays usable after Create returns because the form has taken ownership of
        // the component.
        TComponent& Component = Create(Object);
        Component.Name = Object.Name;
        auto* Control = dynamic_cast<TControl*>(&Component);
        // Attached before its properties are applied, so setters run on a control that already has
        // its place in the scene. Components that are not controls have no visual parent and are
        // only owned.
        if (Control) {
            if (Parent)
                Control->SetParent(Parent);
            else
                Control->SetParentForm(&FForm);
        }
        // An object that is not a control hands on the parent it was given. A button nested in a
        // timer that sits in a rectangle thus becomes a child of the rectangle, or of the form
        // when there is no rectangle.
        BuildMembers(Object, Component, Control ? Control : Parent);
    }

    // Maps the class name, matched exactly, to a new component owned by the form. A new class
    // needs a branch here, and branches in the property methods for whatever it adds to TControl.
    TComponent& Create(TDescriptionObject const& Object)
    {
        std::string const& C = Object.ClassName;
        if (C == "TRectangle")
            return *FForm.Adopt(std::make_unique<TRectangle>(&FForm));
        if (C == "TCalloutRectangle")
            return *FForm.Adopt(std::make_unique<TCalloutRectangle>(&FForm));
        if (C == "TText")
            return *FForm.Adopt(std::make_unique<TText>(&FForm));
        if (C == "TLabel")
            return *FForm.Adopt(std::make_unique<TLabel>(&FForm));
        if (C == "TButton")
            return *FForm.Adopt(std::make_unique<TButton>(&FForm));
        if (C == "TTrackBar")
            return *FForm.Adopt(std::make_unique<TTrackBar>(&FForm));
        if (C == "TMemo")
            return *FForm.Adopt(std::make_unique<TMemo>(&FForm));
        if (C == "TTimer")
            return *FForm.Adopt(std::make_unique<TTimer>(&FForm));
        if (C == "TCameraComponent")
            return *FForm.Adopt(std::make_unique<TCameraComponent>(&FForm));
        // The description's class name differs from the C++ type here: a TStyleBook becomes a
        // TImageBook, which takes just the Images property.
        if (C == "TStyleBook")
            return *FForm.Adopt(std::make_unique<TImageBook>(&FForm));
        Fail(Object.Line, "unknown class " + C);
    }

    // ------------------------------------------------------------ value conversions

    [[noreturn]] void WrongValue(
        std::string const& Property, TValue const& Value, std::string const& Wanted) const
    {
        // The line reported is the value's own. With Interval set to 2.5 the message reads
        // "Interval needs a whole number".
        Fail(Value.Line, Property + " needs " + Wanted);
    }

    // Narrowing to float rounds large whole numbers: 16777217 arrives as 16777216.
    float AsFloat(std::string const& Property, TValue const& Value) const
    {
        if (Value.Kind != TValueKind::Number)
            WrongValue(Property, Value, "a number");
        return static_cast<float>(Value.Number);
    }

    std::int32_t AsInt(std::string const& Property, TValue const& Value) const
    {
        // The range is tested before the cast, which would be undefined for a number that does not
        // fit. The bound is symmetric, so -2147483648 is refused too; 3.0 passes and 3.5 does not.
        if (Value.Kind != TValueKind::Number || Value.Number != std::trunc(Value.Number)
            || std::abs(Value.Number) > 2147483647.0)
            WrongValue(Property, Value, "a whole number");
        return static_cast<std::int32_t>(Value.Number);
    }

    // Accepts just the bare identifiers True and False, with this capitalisation; a quoted 'True'
    // or the number 1 is refused.
    bool AsBool(std::string const& Property, TValue const& Value) const
    {
        if (Value.Kind == TValueKind::Identifier && (Value.Text == "True" || Value.Text == "False"))
            return Value.Text == "True";
        WrongValue(Property, Value, "True or False");
    }

    // Text has to be quoted in the description; a bare identifier or a number is not converted.
    std::string AsString(std::string const& Property, TValue const& Value) const
    {
        if (Value.Kind != TValueKind::String)
            WrongValue(Property, Value, "a 'string'");
        return Value.Text;
    }

    // One of Names (identifiers); returns its index.
    std::size_t AsChoice(
        std::string const& Property, TValue const& Value, std::vector<char const*> const& Names) const
    {
        // Callers cast the index straight to an enum or compare it with 0, so the order of Names
        // must match the enumerators. For BorderStyle, "Sizeable" gives 2.
        if (Value.Kind == TValueKind::Identifier)
            for (std::size_t I = 0; I < Names.size(); ++I)
                if (Value.Text == Names[I])
                    return I;
        // Reached for a value of another kind as well as for an unknown identifier; the message
        // lists the accepted names.
        std::string Wanted = "one of";
        for (char const* Name : Names)
            Wanted += std::string(" ") + Name;
        WrongValue(Property, Value, Wanted);
    }

    // Looks up a handler by name and returns a copy of the one stored. TEvent is the signature the
    // property needs, and Kind is its wording for the error message.
    template <typename TEvent>
    TEvent Handler(std::string const& Property, TValue const& Value, char const* Kind) const
    {
        if (Value.Kind != TValueKind::Identifier)
            WrongValue(Property, Value, "a handler name");
        auto Found = FHandlers.find(Value.Text);
        if (Found == FHandlers.end())
            Fail(Value.Line, "unknown handler " + Value.Text + " for " + Property);
        // The table entry must hold exactly TEvent; nothing is adapted. Binding OnClick to an
        // entry that holds a mouse handler fails with "is not a notify handler as OnClick needs".
        if (auto const* Event = std::get_if<TEvent>(&Found->second))
            return *Event;
        Fail(Value.Line, "handler " + Value.Text + " is not " + Kind + " as " + Property + " needs");
    }

    // ------------------------------------------------------------ properties

    void ApplyFormProperty(std::string const& P, TValue const& V)
    {
        // ClientWidth and ClientHeight each pass the other's current value along, because the form
        // sets both together: a width of 400 followed by a height of 300 ends at 400 by 300. The
        // name lists for BorderStyle and WindowState are cast by index and must follow the order
        // of their enums.
        if (P == "Caption")
            FForm.SetCaption(AsString(P, V));
        else if (P == "ClientWidth")
            FForm.SetClientSize(AsInt(P, V), FForm.ClientHeight());
        else if (P == "ClientHeight")
            FForm.SetClientSize(FForm.ClientWidth(), AsInt(P, V));
        else if (P == "Left")
            FForm.SetLeft(AsInt(P, V));
        else if (P == "Top")
            FForm.SetTop(AsInt(P, V));
        else if (P == "Width")
            FForm.SetWidth(AsInt(P, V));
        else if (P == "Height")
            FForm.SetHeight(AsInt(P, V));
        else if (P == "Position")
            FForm.Position = AsChoice(P, V, { "Designed", "DesktopCenter" }) == 0
                ? TFormPosition::Designed
                : TFormPosition::DesktopCenter;
        else if (P == "BorderStyle")
            FForm.SetBorderStyle(static_cast<TBorderStyle>(
                AsChoice(P, V, { "None", "Single", "Sizeable", "ToolWindow", "SizeToolWin" })));
        else if (P == "WindowState")
            FForm.SetWindowState(
                static_cast<TWindowState>(AsChoice(P, V, { "wsNormal", "wsMinimized", "wsMaximized" })));
        else if (P == "OnCloseQuery")
            FForm.OnCloseQuery = Handler<TCloseQueryEvent>(P, V, "a close-query handler");
        else if (P == "OnKeyDown")
            FForm.OnKeyDown = Handler<TKeyEvent>(P, V, "a key handler");
        else if (P == "OnResize")
            FForm.OnResize = Handler<TNotifyEvent>(P, V, "a notify handler");
        else
            Fail(V.Line, "unknown property " + P + " of the form " + FForm.Name);
    }

    // Tries the property against the component's type and returns at the first match, so reaching
    // the end means that nobody knew the name.
    void ApplyProperty(TComponent& Component, std::string const& P, TValue const& V)
    {
        // What controls share comes first. A false result means an unknown name, not a bad value,
        // which would already have failed inside.
        if (auto* Control = dynamic_cast<TControl*>(&Component);
            Control && ApplyControlProperty(*Control, P, V))
            return;
        if (auto* Timer = dynamic_cast<TTimer*>(&Component)) {
            if (P == "Enabled")
                return Timer->SetEnabled(AsBool(P, V));
            if (P == "Interval")
                return Timer->SetInterval(AsInt(P, V));
            if (P == "OnTimer") {
                Timer->OnTimer = Handler<TNotifyEvent>(P, V, "a notify handler");
                return;
            }
        }
        if (auto* Camera = dynamic_cast<TCameraComponent*>(&Component)) {
            if (P == "Active")
                return Camera->SetActive(AsBool(P, V));
            if (P == "Kind")
                return Camera->SetKind(
                    static_cast<TCameraKind>(AsChoice(P, V, { "Default", "FrontCamera", "BackCamera" })));
            if (P == "OnSampleBufferReady") {
                Camera->OnSampleBufferReady
                    = Handler<TSampleBufferReadyEvent>(P, V, "a sample-buffer handler");
                return;
            }
            if (P == "OnStopped") {
                Camera->OnStopped = Handler<TNotifyEvent>(P, V, "a notify handler");
                return;
            }
        }
        if (auto* Book = dynamic_cast<TImageBook*>(&Component); Book && P == "Images") {
            // A later Images line replaces the earlier list instead of adding to it. Items have to
            // be strings, and a wrong one is reported at its own line.
            Book->ImageNames.clear();
            for (TValue const& Item : V.Items)
                Book->ImageNames.push_back(AsString(P, Item));
            if (V.Kind != TValueKind::List)
                WrongValue(P, V, "a list of names ('a', 'b')");
            return;
        }
        Fail(V.Line, "unknown property " + P + " of " + Component.Name);
    }

    // Returns whether the name was recognised, here or by the control's class. Scale.X and Scale.Y
    // each keep the other axis as it stands, and Size.Width and Width are two spellings of one
    // property.
    bool ApplyControlProperty(TControl& Control, std::string const& P, TValue const& V)
    {
        if (P == "Align")
            Control.SetAlign(static_cast<TAlignLayout>(AsChoice(P, V, { "None", "Client", "Center" })));
        else if (P == "Position.X")
            Control.SetX(AsFloat(P, V));
        else if (P == "Position.Y")
            Control.SetY(AsFloat(P, V));
        else if (P == "Size.Width" || P == "Width")
            Control.SetWidth(AsFloat(P, V));
        else if (P == "Size.Height" || P == "Height")
            Control.SetHeight(AsFloat(P, V));
        else if (P == "Scale.X")
            Control.SetScale(AsFloat(P, V), Control.ScaleY());
        else if (P == "Scale.Y")
            Control.SetScale(Control.ScaleX(), AsFloat(P, V));
        else if (P == "Opacity")
            Control.SetOpacity(AsFloat(P, V));
        else if (P == "Visible")
            Control.SetVisible(AsBool(P, V));
        else if (P == "HitTest")
            Control.SetHitTest(AsBool(P, V));
        else if (P == "Enabled")
            Control.SetEnabled(AsBool(P, V));
        else if (P == "Cursor")
            Control.SetCursor(
                AsChoice(P, V, { "crDefault", "crHandPoint" }) == 0 ? TCursor::Default : TCursor::HandPoint);
        else if (P == "TabOrder")
            AsInt(P, V);
        else if (P == "CanParentFocus")
            AsBool(P, V);
        else if (P == "OnClick")
            Control.OnClick = Handler<TNotifyEvent>(P, V, "a notify handler");
        else if (P == "OnMouseDown")
            Control.OnMouseDown = Handler<TMouseEvent>(P, V, "a mouse handler");
        else if (P == "OnMouseMove")
            Control.OnMouseMove = Handler<TMouseEvent>(P, V, "a mouse handler");
        else if (P == "OnMouseUp")
            Control.OnMouseUp = Handler<TMouseEvent>(P, V, "a mouse handler");
        else if (P == "OnMouseLeave")
            Control.OnMouseLeave = Handler<TNotifyEvent>(P, V, "a notify handler");
        else
            return ApplyClassProperty(Control, P, V);
        return true;
    }

    // Handles what single control classes add. A class that matches but does not know the name
    // falls through to the later checks, so a derived control can use the properties of its base.
    bool ApplyClassProperty(TControl& Control, std::string const& P, TValue const& V)
    {
        if (auto* Text = dynamic_cast<TText*>(&Control); Text && P == "Text") {
            Text->SetText(AsString(P, V));
            return true;
        }
        // Text is offered by two separate types, TText and TPresentedTextControl, so each gets its
        // own cast.
        if (auto* Presented = dynamic_cast<TPresentedTextControl*>(&Control); Presented && P == "Text") {
            Presented->SetText(AsString(P, V));
            return true;
        }
        if (auto* Memo = dynamic_cast<TMemo*>(&Control)) {
            if (P == "ReadOnly") {
                Memo->ReadOnly = AsBool(P, V);
                return true;
            }
            if (P == "WordWrap") {
                Memo->SetWordWrap(AsBool(P, V));
                return true;
            }
        }
        if (auto* Callout = dynamic_cast<TCalloutRectangle*>(&Control)) {
            if (P == "CalloutWidth") {
                Callout->CalloutWidth = AsFloat(P, V);
                return true;
            }
            if (P == "CalloutLength") {
                Callout->CalloutLength = AsFloat(P, V);
                return true;
            }
        }
        if (auto* Track = dynamic_cast<TTrackBar*>(&Control)) {
            if (P == "Orientation") {
                Track->Orientation = AsChoice(P, V, { "Horizontal", "Vertical" }) == 0
                    ? TOrientation::Horizontal
                    : TOrientation::Vertical;
                return true;
            }
            if (P == "Tracking") {
                Track->Tracking = AsBool(P, V);
                return true;
            }
            // Min, Max and Value go to their setters one by one as they are written, not gathered
            // and applied together.
            if (P == "Min") {
                Track->SetMin(AsFloat(P, V));
                return true;
            }
            if (P == "Max") {
                Track->SetMax(AsFloat(P, V));
                return true;
            }
            if (P == "Value") {
                Track->SetValue(AsFloat(P, V));
                return true;
            }
            // A handler bound here is already in place when the properties written after it are
            // set.
            if (P == "OnChange") {
                Track->OnChange = Handler<TNotifyEvent>(P, V, "a notify handler");
                return true;
            }
            if (P == "OnTracking") {
                Track->OnTracking = Handler<TNotifyEvent>(P, V, "a notify handler");
                return true;
            }
        }
        // Sends the caller on to its remaining checks, which end in the unknown property failure.
        return false;
    }

    TForm& FForm;
    std::string FSource;
    THandlerTable const& FHandlers;
};

} // namespace

void LoadFormDescription(TForm& Form, std::string const& Path, THandlerTable const& Handlers)
{
    // An empty result means there is no such resource, which is reported as a runtime_error before
    // the form is touched.
    auto Data = Platform().ReadResource(Path);
    if (!Data)
        throw std::runtime_error("form description " + Path + " is not among the embedded resources");
    // The view does not copy the bytes, so Data has to stay alive while the text is read.
    std::string_view const Text(reinterpret_cast<char const*>(Data->data()), Data->size());
    // Reading finishes before Build starts, so a description that cannot be parsed leaves the form
    // unchanged.
    TBuilder(Form, Path, Handlers).Build(ReadFormDescription(Text, Path));
}

// Same path for text already in memory; with no resource path to name, failures carry a fixed
// label as their source.
void LoadFormDescriptionText(TForm& Form, std::string_view Text, THandlerTable const& Handlers)
{
    TBuilder(Form, "form description", Handlers).Build(ReadFormDescription(Text, "form description"));
}

} // namespace Zelvane

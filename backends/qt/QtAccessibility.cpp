#include "backends/qt/QtAccessibility.h"

#include "backends/qt/QtPlatform.h"
#include "backends/qt/QtScenePainter.h"
#include "backends/qt/QtWindowHost.h"
#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/Memo.h"
#include "toolkit/TrackBar.h"

#include <QAccessibleWidget>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace Zelvane {

namespace {

QAccessible::Role QtRoleOf(TControl const& Control)
{
    switch (Control.AccessibleRole) {
    case TAccessibleRole::Image:
        return QAccessible::Graphic;
    case TAccessibleRole::Button:
        // A button that stays on or off is a check box, as Qt's own checkable button is: screen
        // readers say a check box's state, and a push button's not at all (Qt has no toggle-button
        // role).
        return Control.Checkable ? QAccessible::CheckBox : QAccessible::PushButton;
    case TAccessibleRole::Slider:
        // A slider whose value a label names reads as a spin box: screen readers say a spin box's
        // text as its value, on the focus and at each step (Orca 43 says a slider's value only as
        // a number, and Qt 6.4 has no value text).
        if (auto const* Bar = dynamic_cast<TTrackBar const*>(&Control); Bar && Bar->ValueLabel != nullptr)
            return QAccessible::SpinBox;
        return QAccessible::Slider;
    case TAccessibleRole::Label:
        return QAccessible::StaticText;
    case TAccessibleRole::Text:
        // Read-only and multi-line (see the state): screen readers read it as a document.
        return QAccessible::EditableText;
    case TAccessibleRole::None:
        break;
    }
    return QAccessible::NoRole;
}

// A memo's text laid out as the painter draws it (QPainter::drawText wraps it with a QTextLayout
// in the same way), for where its characters and lines are.
class TLaidOutMemo {
public:
    TLaidOutMemo(TMemo const& Memo, QWidget const& Widget)
    {
        TRectF const Area = Memo.AbsoluteRect();
        FPlace = PlaceMemoText(Memo, QRectF(Area.Left, Area.Top, Area.Width(), Area.Height()), Widget);
        QString Text = FPlace.Text;
        Text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        FLayout.setText(Text);
        FLayout.setFont(FPlace.Font);
        QTextOption Option(Qt::AlignLeft);
        Option.setWrapMode(
            (FPlace.Flags & Qt::TextWordWrap) != 0 ? QTextOption::WordWrap : QTextOption::ManualWrap);
        FLayout.setTextOption(Option);
        qreal const Leading = QFontMetricsF(FPlace.Font).leading();
        qreal Top = -Leading;
        FLayout.beginLayout();
        for (QTextLine Line = FLayout.createLine(); Line.isValid(); Line = FLayout.createLine()) {
            Line.setLineWidth(FPlace.Box.width());
            Top += Leading;
            Line.setPosition(QPointF(0, Top));
            Top += Line.height();
        }
        FLayout.endLayout();
    }

    // The line holding the character at Offset (the last line for the end of the text).
    int LineAt(int Offset) const
    {
        int const Count = FLayout.lineCount();
        for (int Index = 0; Index < Count; ++Index) {
            QTextLine const Line = FLayout.lineAt(Index);
            if (Offset < Line.textStart() + Line.textLength())
                return Index;
        }
        return Count - 1;
    }
    // Line Index's text, with the line break that ends it; empty past either end.
    QString LineText(int Index, int* StartOffset, int* EndOffset) const
    {
        if (Index < 0 || Index >= FLayout.lineCount()) {
            *StartOffset = *EndOffset = -1;
            return {};
        }
        QTextLine const Line = FLayout.lineAt(Index);
        *StartOffset = Line.textStart();
        *EndOffset = Line.textStart() + Line.textLength();
        return FPlace.Text.mid(*StartOffset, Line.textLength());
    }
    // The box of the character at Offset in client coordinates; none past the text.
    std::optional<QRectF> CharacterBox(int Offset) const
    {
        if (Offset < 0 || Offset >= FPlace.Text.size())
            return std::nullopt;
        QTextLine const Line = FLayout.lineAt(LineAt(Offset));
        qreal const Left = Line.cursorToX(Offset);
        qreal const Right = Line.cursorToX(Offset + 1);
        return QRectF(FPlace.Box.left() + std::min(Left, Right), FPlace.Box.top() + Line.y(),
            std::abs(Right - Left), Line.height());
    }
    // The character under Point (client coordinates); -1 outside the text's lines.
    int OffsetAt(QPointF const& Point) const
    {
        QPointF const Local = Point - FPlace.Box.topLeft();
        for (int Index = 0; Index < FLayout.lineCount(); ++Index) {
            QTextLine const Line = FLayout.lineAt(Index);
            if (Local.y() >= Line.y() && Local.y() < Line.y() + Line.height())
                return Line.xToCursor(Local.x());
        }
        return -1;
    }

private:
    TQtMemoText FPlace;
    QTextLayout FLayout;
};

// One control of the scene. It has no QObject of its own; Qt knows it by its registered id.
class TQtControlAccessible final : public QAccessibleInterface,
                                   public QAccessibleActionInterface,
                                   public QAccessibleValueInterface,
                                   public QAccessibleTextInterface {
public:
    TQtControlAccessible(TQtAccessibleScene& Scene, TControl& Control)
        : FScene(Scene)
        , FControl(Control)
    {
    }

    bool isValid() const override { return FControl.ParentForm() == &FScene.Form(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return FScene.Host().windowHandle(); }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return FScene.WindowInterface(); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(QAccessibleInterface const*) const override { return -1; }

    QString text(QAccessible::Text Kind) const override
    {
        switch (Kind) {
        case QAccessible::Name:
            // A label is named by the text it shows.
            return QString::fromStdString(
                FControl.AccessibleName().empty() && FControl.AccessibleRole == TAccessibleRole::Label
                    ? FControl.AccessibleText()
                    : FControl.AccessibleName());
        case QAccessible::Description:
            return QString::fromStdString(FControl.AccessibleDescription());
        case QAccessible::Value:
            return QString::fromStdString(FControl.AccessibleText());
        case QAccessible::Help:
            return QString::fromStdString(FControl.Hint);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, QString const&) override { }

    QRect rect() const override
    {
        TRectF const Area = FControl.AbsoluteRect();
        QPoint const TopLeft = FScene.Host().mapToGlobal(
            QPoint(static_cast<int>(std::floor(Area.Left)), static_cast<int>(std::floor(Area.Top))));
        return { TopLeft,
            QSize(static_cast<int>(std::ceil(Area.Width())), static_cast<int>(std::ceil(Area.Height()))) };
    }

    QAccessible::Role role() const override { return QtRoleOf(FControl); }

    QAccessible::State state() const override
    {
        QAccessible::State State;
        State.invisible = !FControl.IsShown();
        State.disabled = !FControl.Enabled();
        State.focusable = FControl.TabStop;
        State.focused = FScene.Form().Focused() == &FControl && FScene.Host().hasFocus();
        State.checkable = FControl.Checkable;
        State.checked = FControl.Checkable && FControl.Checked();
        if (FControl.AccessibleRole == TAccessibleRole::Text) {
            State.readOnly = true;
            State.multiLine = true;
        }
        return State;
    }

    void* interface_cast(QAccessible::InterfaceType Type) override
    {
        TAccessibleRole const Role = FControl.AccessibleRole;
        switch (Type) {
        case QAccessible::ActionInterface:
            if (Role == TAccessibleRole::Button || Role == TAccessibleRole::Image
                || Role == TAccessibleRole::Slider)
                return static_cast<QAccessibleActionInterface*>(this);
            break;
        case QAccessible::ValueInterface:
            if (Role == TAccessibleRole::Slider)
                return static_cast<QAccessibleValueInterface*>(this);
            break;
        case QAccessible::TextInterface:
            // The label's and the about text's words, and the slider's value in words.
            if (Role == TAccessibleRole::Label || Role == TAccessibleRole::Text
                || Role == TAccessibleRole::Slider)
                return static_cast<QAccessibleTextInterface*>(this);
            break;
        default:
            break;
        }
        return nullptr;
    }

    // --- actions ---
    QStringList actionNames() const override
    {
        if (FControl.AccessibleRole == TAccessibleRole::Slider)
            return { increaseAction(), decreaseAction() };
        return { pressAction() };
    }
    void doAction(QString const& Name) override
    {
        TForm& Form = FScene.Form();
        TControl* const Control = &FControl;
        if (Name == pressAction() && FControl.AccessibleRole != TAccessibleRole::Slider)
            FScene.Platform().Guard([&Form, Control] { Form.HostControlPressed(Control); });
        else if (auto* TrackBar = dynamic_cast<TTrackBar*>(Control); TrackBar && Name == increaseAction())
            FScene.Platform().Guard([&Form, TrackBar] {
                Form.HostSetControlValue(TrackBar, TrackBar->Value() + TrackBar->LineSize);
            });
        else if (TrackBar && Name == decreaseAction())
            FScene.Platform().Guard([&Form, TrackBar] {
                Form.HostSetControlValue(TrackBar, TrackBar->Value() - TrackBar->LineSize);
            });
    }
    QStringList keyBindingsForAction(QString const& Name) const override
    {
        if (Name == pressAction())
            return { QStringLiteral("Space") };
        return {};
    }

    // --- value (sliders) ---
    TTrackBar* TrackBar() const { return dynamic_cast<TTrackBar*>(&FControl); }
    QVariant currentValue() const override { return TrackBar() ? QVariant(TrackBar()->Value()) : QVariant(); }
    void setCurrentValue(QVariant const& Value) override
    {
        TForm& Form = FScene.Form();
        TControl* const Control = &FControl;
        float const NewValue = Value.toFloat();
        FScene.Platform().Guard([&Form, Control, NewValue] { Form.HostSetControlValue(Control, NewValue); });
    }
    QVariant maximumValue() const override { return TrackBar() ? QVariant(TrackBar()->Max()) : QVariant(); }
    QVariant minimumValue() const override { return TrackBar() ? QVariant(TrackBar()->Min()) : QVariant(); }
    QVariant minimumStepSize() const override
    {
        return TrackBar() ? QVariant(TrackBar()->LineSize) : QVariant();
    }

    // --- text (read only, no selection; a caret that screen readers move while they read) ---
    QString Whole() const { return QString::fromStdString(FControl.AccessibleText()); }
    void selection(int, int* StartOffset, int* EndOffset) const override { *StartOffset = *EndOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return std::clamp(FCaret, 0, characterCount()); }
    void setCursorPosition(int Position) override { FCaret = std::clamp(Position, 0, characterCount()); }
    QString text(int StartOffset, int EndOffset) const override
    {
        QString const All = Whole();
        if (EndOffset < 0 || EndOffset > All.size())
            EndOffset = static_cast<int>(All.size());
        if (StartOffset < 0 || StartOffset >= EndOffset)
            return {};
        return All.mid(StartOffset, EndOffset - StartOffset);
    }
    int characterCount() const override { return static_cast<int>(Whole().size()); }
    // A memo's characters where the painter draws them, in screen coordinates; other controls' text
    // is not drawn as such (a slider's, a label's) and has the control's rectangle.
    QRect characterRect(int Offset) const override
    {
        auto const* Memo = dynamic_cast<TMemo const*>(&FControl);
        if (Memo == nullptr)
            return Offset >= 0 && Offset < characterCount() ? rect() : QRect();
        TLaidOutMemo const Laid(*Memo, FScene.Host());
        std::optional<QRectF> const Box = Laid.CharacterBox(Offset);
        if (!Box)
            return {};
        return QRect(FScene.Host().mapToGlobal(Box->topLeft().toPoint()), Box->size().toSize());
    }
    int offsetAtPoint(QPoint const& Point) const override
    {
        auto const* Memo = dynamic_cast<TMemo const*>(&FControl);
        if (Memo == nullptr)
            return -1;
        return TLaidOutMemo(*Memo, FScene.Host()).OffsetAt(QPointF(FScene.Host().mapFromGlobal(Point)));
    }
    // Lines as the memo shows them, wrapped at its width; words and sentences as Qt finds them.
    QString textAtOffset(
        int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset, int* EndOffset) const override
    {
        auto const* Memo = dynamic_cast<TMemo const*>(&FControl);
        if (Memo == nullptr || Boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(Offset, Boundary, StartOffset, EndOffset);
        TLaidOutMemo const Laid(*Memo, FScene.Host());
        return Laid.LineText(Laid.LineAt(Offset), StartOffset, EndOffset);
    }
    QString textBeforeOffset(
        int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset, int* EndOffset) const override
    {
        auto const* Memo = dynamic_cast<TMemo const*>(&FControl);
        if (Memo == nullptr || Boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(Offset, Boundary, StartOffset, EndOffset);
        TLaidOutMemo const Laid(*Memo, FScene.Host());
        return Laid.LineText(Laid.LineAt(Offset) - 1, StartOffset, EndOffset);
    }
    QString textAfterOffset(
        int Offset, QAccessible::TextBoundaryType Boundary, int* StartOffset, int* EndOffset) const override
    {
        auto const* Memo = dynamic_cast<TMemo const*>(&FControl);
        if (Memo == nullptr || Boundary != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(Offset, Boundary, StartOffset, EndOffset);
        TLaidOutMemo const Laid(*Memo, FScene.Host());
        return Laid.LineText(Laid.LineAt(Offset) + 1, StartOffset, EndOffset);
    }
    void scrollToSubstring(int, int) override { }
    // No attributes: one run over the whole text (screen readers read a text run by run).
    QString attributes(int Offset, int* StartOffset, int* EndOffset) const override
    {
        int const Count = characterCount();
        if (Offset < 0 || Offset > Count) {
            *StartOffset = *EndOffset = -1;
            return {};
        }
        *StartOffset = 0;
        *EndOffset = Count;
        return {};
    }

private:
    TQtAccessibleScene& FScene;
    TControl& FControl;
    int FCaret = 0;
};

// The form's window: a top-level window whose children are the scene's accessible controls.
class TQtWindowAccessible final : public QAccessibleWidget {
public:
    explicit TQtWindowAccessible(TQtWindowHost& Host)
        : QAccessibleWidget(&Host, QAccessible::Window)
        , FHost(Host)
    {
    }

    std::vector<TControl*> Children() const
    {
        TQtAccessibleScene const* Scene = FHost.AccessibleScene();
        return Scene ? Scene->Form().AccessibleControls() : std::vector<TControl*> {};
    }
    int childCount() const override { return static_cast<int>(Children().size()); }
    QAccessibleInterface* child(int Index) const override
    {
        std::vector<TControl*> const All = Children();
        if (Index < 0 || Index >= static_cast<int>(All.size()))
            return nullptr;
        return FHost.AccessibleScene()->InterfaceOf(All[static_cast<std::size_t>(Index)]);
    }
    int indexOfChild(QAccessibleInterface const* Child) const override
    {
        std::vector<TControl*> const All = Children();
        for (std::size_t Index = 0; Index < All.size(); ++Index)
            if (FHost.AccessibleScene()->InterfaceOf(All[Index]) == Child)
                return static_cast<int>(Index);
        return -1;
    }
    QAccessibleInterface* childAt(int X, int Y) const override
    {
        TQtAccessibleScene* Scene = FHost.AccessibleScene();
        if (Scene == nullptr)
            return nullptr;
        QPoint const Local = FHost.mapFromGlobal(QPoint(X, Y));
        return Scene->InterfaceOf(
            Scene->Form().AccessibleControlAt(static_cast<float>(Local.x()), static_cast<float>(Local.y())));
    }
    // The window is focused only while no control of it is: a screen reader follows the focus to
    // the control.
    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        if (TQtAccessibleScene const* Scene = FHost.AccessibleScene(); Scene && Scene->Form().Focused())
            State.focused = false;
        return State;
    }
    QAccessibleInterface* focusChild() const override
    {
        TQtAccessibleScene* Scene = FHost.AccessibleScene();
        if (Scene == nullptr)
            return nullptr;
        TControl* Focused = Scene->Form().Focused();
        if (Focused && Focused->AccessibleRole != TAccessibleRole::None)
            return Scene->InterfaceOf(Focused);
        return QAccessibleWidget::focusChild();
    }

private:
    TQtWindowHost& FHost;
};

QAccessibleInterface* WindowFactory(QString const&, QObject* Object)
{
    if (auto* Host = dynamic_cast<TQtWindowHost*>(Object))
        return new TQtWindowAccessible(*Host);
    return nullptr;
}

} // namespace

TQtAccessibleScene::TQtAccessibleScene(TQtPlatform& Platform, TQtWindowHost& Host, TForm& Form)
    : FPlatform(Platform)
    , FHost(Host)
    , FForm(Form)
{
}

TQtAccessibleScene::~TQtAccessibleScene()
{
    for (auto const& [Control, Id] : FIds)
        QAccessible::deleteAccessibleInterface(Id);
}

QAccessibleInterface* TQtAccessibleScene::InterfaceOf(TControl* Control)
{
    if (Control == nullptr || Control->AccessibleRole == TAccessibleRole::None)
        return nullptr;
    auto const Found = FIds.find(Control);
    if (Found != FIds.end())
        return QAccessible::accessibleInterface(Found->second);
    auto* Interface = new TQtControlAccessible(*this, *Control);
    FIds.emplace(Control, QAccessible::registerAccessibleInterface(Interface));
    return Interface;
}

QAccessibleInterface* TQtAccessibleScene::WindowInterface() const
{
    return QAccessible::queryAccessibleInterface(&FHost);
}

void TQtAccessibleScene::Changed(TControl& Control, TAccessibleChange Change)
{
    if (Change == TAccessibleChange::Removed) {
        auto const Found = FIds.find(&Control);
        if (Found != FIds.end()) {
            QAccessible::deleteAccessibleInterface(Found->second);
            FIds.erase(Found);
        }
        return;
    }
    // Nothing listens: no interface is made for the news.
    if (!QAccessible::isActive())
        return;
    switch (Change) {
    case TAccessibleChange::Shown:
    case TAccessibleChange::Hidden: {
        // The control and the controls inside it come or go together.
        std::vector<TControl*> Affected { &Control };
        for (std::size_t Index = 0; Index < Affected.size(); ++Index)
            for (TControl* Child : Affected[Index]->Controls())
                if (Child->Visible())
                    Affected.push_back(Child);
        // Each one's showing state changes, and it joins or leaves the window's children (the
        // bridge tells a child's coming and going as the children of its parent changing; Qt 6.4
        // sends ObjectReorder's children-changed in a form AT-SPI clients drop).
        bool const Shown = Change == TAccessibleChange::Shown;
        for (TControl* Each : Affected)
            if (QAccessibleInterface* Interface = InterfaceOf(Each)) {
                QAccessibleEvent Showing(
                    Interface, Shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
                QAccessible::updateAccessibility(&Showing);
                QAccessibleEvent Membership(
                    Interface, Shown ? QAccessible::ObjectCreated : QAccessible::ObjectDestroyed);
                QAccessible::updateAccessibility(&Membership);
            }
        break;
    }
    case TAccessibleChange::Name:
    case TAccessibleChange::Description:
    case TAccessibleChange::State:
    case TAccessibleChange::Value:
    case TAccessibleChange::Text: {
        QAccessibleInterface* Interface = InterfaceOf(&Control);
        if (Interface == nullptr)
            break;
        if (Change == TAccessibleChange::State) {
            QAccessible::State Changed;
            Changed.checked = true;
            QAccessibleStateChangeEvent Event(Interface, Changed);
            QAccessible::updateAccessibility(&Event);
        } else if (Change == TAccessibleChange::Value) {
            QAccessibleValueChangeEvent Event(Interface,
                dynamic_cast<TTrackBar*>(&Control) ? QVariant(static_cast<TTrackBar&>(Control).Value())
                                                   : QVariant(Interface->text(QAccessible::Value)));
            QAccessible::updateAccessibility(&Event);
        } else {
            // A label's text is its name.
            QAccessibleEvent Event(Interface,
                Change == TAccessibleChange::Description ? QAccessible::DescriptionChanged
                                                         : QAccessible::NameChanged);
            QAccessible::updateAccessibility(&Event);
        }
        break;
    }
    case TAccessibleChange::Removed:
        break;
    }
}

void TQtAccessibleScene::FocusChanged(TControl* Focused)
{
    if (!QAccessible::isActive())
        return;
    if (QAccessibleInterface* Interface = InterfaceOf(Focused)) {
        QAccessibleEvent Event(Interface, QAccessible::Focus);
        QAccessible::updateAccessibility(&Event);
    }
}

void InstallAccessibleWindowFactory()
{
    // Qt forgets its factories with its application object, and a process may make another one
    // (the tests do): installed anew for every window, once in the list.
    QAccessible::removeFactory(&WindowFactory);
    QAccessible::installFactory(&WindowFactory);
}

} // namespace Zelvane

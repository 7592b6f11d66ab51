/*
 * Hosts a TForm in a Qt widget. Qt's events are translated into the platform's keys, buttons and
 * shift states and passed to the form inside FPlatform.Guard, while requests for size, place,
 * state, border and cursor become Qt calls. Outer bounds include the window manager's frame, which
 * is known only late, so NoteFrame stores it when it can be read and FrameMargins hands it out.
 * Show, timerEvent and NoteFrame work together to centre the window again once the frame appears.
 * FClosing and FInCloseEvent tie closeEvent to Close.
 */
#include "platform/qt/QtWindowHost.h"

#include "platform/Control.h"
#include "platform/Form.h"
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtScenePainter.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>

namespace Zelvane {

namespace {

// How often, and how many times, the first show looks for the window manager's frame.
constexpr int FrameLookInterval = 50;
constexpr int FrameLookLimit = 100;

TShiftState ShiftStateOf(Qt::KeyboardModifiers Modifiers, bool DoubleClick = false)
{
    TShiftState State;
    State.Shift = Modifiers.testFlag(Qt::ShiftModifier);
    State.Alt = Modifiers.testFlag(Qt::AltModifier);
    State.Ctrl = Modifiers.testFlag(Qt::ControlModifier);
    State.DoubleClick = DoubleClick;
    return State;
}

// The classic virtual key code of a Qt key: letters and digits keep their ASCII codes, the named
// keys get their usual codes, and any other key its low 16 bits.
std::uint16_t VirtualKeyOf(int Key)
{
    if ((Key >= Qt::Key_A && Key <= Qt::Key_Z) || (Key >= Qt::Key_0 && Key <= Qt::Key_9))
        return static_cast<std::uint16_t>(Key);
    // The function keys map to consecutive codes from 112: F5 gives 112 + 4 = 116.
    if (Key >= Qt::Key_F1 && Key <= Qt::Key_F24)
        return static_cast<std::uint16_t>(112 + (Key - Qt::Key_F1));
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return VkReturn;
    case Qt::Key_Escape:
        return VkEscape;
    case Qt::Key_Backspace:
        return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return 9;
    case Qt::Key_Shift:
        return 16;
    case Qt::Key_Control:
        return 17;
    case Qt::Key_Alt:
        return 18;
    case Qt::Key_Pause:
        return 19;
    case Qt::Key_CapsLock:
        return 20;
    case Qt::Key_Space:
        return 32;
    case Qt::Key_PageUp:
        return 33;
    case Qt::Key_PageDown:
        return 34;
    case Qt::Key_End:
        return 35;
    case Qt::Key_Home:
        return 36;
    case Qt::Key_Left:
        return 37;
    case Qt::Key_Up:
        return 38;
    case Qt::Key_Right:
        return 39;
    case Qt::Key_Down:
        return 40;
    case Qt::Key_Insert:
        return 45;
    case Qt::Key_Delete:
        return 46;
    default:
        return static_cast<std::uint16_t>(Key & 0xFFFF);
    }
}

// Returns false and leaves Result unset for any button other than these three; the callers then
// drop the event.
bool MouseButtonOf(Qt::MouseButton Button, TMouseButton& Result)
{
    switch (Button) {
    case Qt::LeftButton:
        Result = TMouseButton::Left;
        return true;
    case Qt::RightButton:
        Result = TMouseButton::Right;
        return true;
    case Qt::MiddleButton:
        Result = TMouseButton::Middle;
        return true;
    default:
        return false;
    }
}

} // namespace

TQtWindowHost::TQtWindowHost(TQtPlatform& Platform, TForm& Form)
    : FPlatform(Platform)
    , FForm(Form)
{
    // Without tracking, Qt reports moves only while a button is held, and the form would get no
    // hover moves and the cursor would not follow the control under the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel itself, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TQtWindowHost::~TQtWindowHost() = default;

void TQtWindowHost::SetCaption(std::string const& Caption)
{
    setWindowTitle(QString::fromStdString(Caption));
}

void TQtWindowHost::SetClientSize(std::int32_t NewWidth, std::int32_t NewHeight)
{
    // At least one pixel each way, so a zero or negative request still gives a valid size.
    resize(std::max(NewWidth, 1), std::max(NewHeight, 1));
}

// The frame's thickness on each side, from the outer and inner rectangles. QRect's right and
// bottom are the last pixel inside, but the offset is the same in both rectangles and cancels out.
// An outer left of 100 and an inner left of 101 give a left margin of 1.
QMargins TQtWindowHost::CurrentFrame() const
{
    QRect const Outer = frameGeometry();
    QRect const Inner = geometry();
    return QMargins(Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
        Outer.bottom() - Inner.bottom());
}

QMargins TQtWindowHost::FrameMargins() const
{
    if (FBorderStyle == TBorderStyle::None)
        return {};
    // A maximised window has the frame it has now; a normal one the frame learnt while it was
    // settled in the normal state, since Qt hears of the window manager's new frame only some
    // time after a change of state or border.
    if (isMaximized() || isFullScreen() || FKnownFrame.isNull())
        return CurrentFrame();
    return FKnownFrame;
}

// Learns the frame only from a visible window in the normal state with a border; an all-zero frame
// counts as not yet known. The first successful look also carries out a pending centring, and the
// flag is cleared first so that this happens once.
void TQtWindowHost::NoteFrame()
{
    if (FBorderStyle == TBorderStyle::None || !isVisible() || windowState() != Qt::WindowNoState)
        return;
    QMargins const Current = CurrentFrame();
    if (Current.isNull())
        return;
    FKnownFrame = Current;
    if (FCentreWhenFramed) {
        FCentreWhenFramed = false;
        Centre();
    }
}

// Qt's geometry() is the client area without the frame, so the outer edge lies one margin further
// left.
std::int32_t TQtWindowHost::Left() const
{
    return geometry().x() - FrameMargins().left();
}

std::int32_t TQtWindowHost::Top() const
{
    return geometry().y() - FrameMargins().top();
}

std::int32_t TQtWindowHost::Width() const
{
    QMargins const Frame = FrameMargins();
    return width() + Frame.left() + Frame.right();
}

std::int32_t TQtWindowHost::Height() const
{
    QMargins const Frame = FrameMargins();
    return height() + Frame.top() + Frame.bottom();
}

void TQtWindowHost::SetBounds(std::int32_t NewLeft, std::int32_t NewTop, std::int32_t NewWidth, std::int32_t NewHeight)
{
    // The form places the window itself from now on.
    FCentreWhenFramed = false;
    // The bounds are outer ones and Qt wants the client area. With margins of 1 left, 30 top, 1
    // right and 1 bottom, bounds of 0, 0, 642, 511 give a client area at 1, 30 of 640 x 480. A
    // request smaller than the frame still leaves one pixel.
    QMargins const Frame = FrameMargins();
    setGeometry(NewLeft + Frame.left(), NewTop + Frame.top(), std::max(NewWidth - Frame.left() - Frame.right(), 1),
        std::max(NewHeight - Frame.top() - Frame.bottom(), 1));
}

TWindowState TQtWindowHost::WindowState() const
{
    Qt::WindowStates const State = windowState();
    if (State.testFlag(Qt::WindowMinimized))
        return TWindowState::Minimized;
    if (State.testFlag(Qt::WindowMaximized) || State.testFlag(Qt::WindowFullScreen))
        return TWindowState::Maximized;
    return TWindowState::Normal;
}

void TQtWindowHost::SetWindowState(TWindowState State)
{
    // Compares the mapped state, in which full screen counts as maximised, so asking a full-screen
    // window for Maximized changes nothing.
    if (State == WindowState())
        return;
    // The last chance to learn the normal frame before the state changes, since NoteFrame ignores
    // other states.
    NoteFrame();
    // The show functions below would make a hidden window visible, so here only the flags change
    // and take effect when it is shown. Other flags are kept.
    if (!isVisible()) {
        Qt::WindowStates Flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
        if (State == TWindowState::Maximized)
            Flags |= Qt::WindowMaximized;
        else if (State == TWindowState::Minimized)
            Flags |= Qt::WindowMinimized;
        setWindowState(Flags);
        return;
    }
    switch (State) {
    case TWindowState::Normal:
        showNormal();
        break;
    case TWindowState::Maximized:
        showMaximized();
        break;
    case TWindowState::Minimized:
        showMinimized();
        break;
    }
}

void TQtWindowHost::SetBorderStyle(TBorderStyle Style)
{
    if (Style == FBorderStyle)
        return;
    // Must run before FBorderStyle changes, because NoteFrame judges the frame on screen by the
    // style it still has.
    NoteFrame();
    FBorderStyle = Style;
    bool const Frameless = Style == TBorderStyle::None;
    // Only None is frameless, so a change between two bordered styles ends here without the native
    // window being re-created.
    if (windowFlags().testFlag(Qt::FramelessWindowHint) == Frameless)
        return;
    // Changing the flags re-creates the native window hidden; Qt wants it shown again, with the
    // state and place it had.
    bool const WasVisible = isVisible();
    Qt::WindowStates const State = windowState();
    QRect const Place = geometry();
    setWindowFlag(Qt::FramelessWindowHint, Frameless);
    setGeometry(Place);
    setWindowState(State);
    if (WasVisible)
        show();
}

// Centres the outer rectangle, frame included, on the primary screen and leaves the client size
// alone. On a 1920 x 1080 screen at 0, 0, a 640 x 480 client with margins of 1, 30, 1, 1 is 642 x
// 511 outside, so its outer corner goes to 639, 284 and its client area to 640, 314. Without a
// screen the window stays where it is.
void TQtWindowHost::Centre()
{
    QScreen const* const Screen = QGuiApplication::primaryScreen();
    if (Screen == nullptr)
        return;
    QRect const Area = Screen->geometry();
    QMargins const Frame = FrameMargins();
    int const OuterWidth = width() + Frame.left() + Frame.right();
    int const OuterHeight = height() + Frame.top() + Frame.bottom();
    int const NewLeft = Area.x() + (Area.width() - OuterWidth) / 2;
    int const NewTop = Area.y() + (Area.height() - OuterHeight) / 2;
    setGeometry(NewLeft + Frame.left(), NewTop + Frame.top(), width(), height());
}

// Centres at once with the frame known so far, then leaves FCentreWhenFramed set so that NoteFrame
// can centre again with the real one. A borderless window needs no second pass. A timer that is
// already running is kept rather than started twice.
void TQtWindowHost::Show(bool Centred)
{
    if (Centred) {
        Centre();
        // The window manager adds its frame only once the window is mapped.
        FCentreWhenFramed = FBorderStyle != TBorderStyle::None;
        if (FCentreWhenFramed && FFrameTimer == 0) {
            FFrameLooks = 0;
            FFrameTimer = startTimer(FrameLookInterval);
        }
    }
    // Comparing the count before and after show() tells whether resizeEvent has already informed
    // the form during the call.
    int const ResizesBefore = FResizeCount;
    show();
    // The form relies on one resize with the first size, whether or not Qt sends one.
    if (FResizeCount == ResizesBefore)
        FPlatform.Guard([this] { FForm.HostResized(); });
}

void TQtWindowHost::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != FFrameTimer) {
        QWidget::timerEvent(Event);
        return;
    }
    // A successful look clears FCentreWhenFramed, and so does SetBounds, so the timer stops at the
    // next tick in either case. If no frame ever appears, it gives up after 100 looks 50 ms apart,
    // about five seconds.
    NoteFrame();
    if (!FCentreWhenFramed || ++FFrameLooks >= FrameLookLimit) {
        FCentreWhenFramed = false;
        killTimer(FFrameTimer);
        FFrameTimer = 0;
    }
}

void TQtWindowHost::Close()
{
    // Set before close(), because closeEvent accepts without asking the form when it finds this
    // flag set.
    FClosing = true;
    // Inside closeEvent, the event itself is accepted on return (a nested close() would be
    // ignored by Qt).
    if (!FInCloseEvent)
        close();
}

void TQtWindowHost::SetCursor(TCursor Cursor)
{
    // mouseMoveEvent calls this on each move, so an unchanged cursor returns early. Any value but
    // HandPoint falls back to the widget's default cursor.
    if (Cursor == FCursor)
        return;
    FCursor = Cursor;
    if (Cursor == TCursor::HandPoint)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TQtWindowHost::paintEvent(QPaintEvent* /*Event*/)
{
    QPainter Painter(this);
    FPlatform.Guard([this, &Painter] { TQtScenePainter(Painter, *this).Paint(FForm); });
    // The painter is ended before OnPainted runs, so the callback finds the widget no longer being
    // painted on.
    Painter.end();
    if (OnPainted)
        OnPainted();
}

void TQtWindowHost::resizeEvent(QResizeEvent* /*Event*/)
{
    // Counted before the form is told; Show reads this count to see whether Qt sent a resize.
    ++FResizeCount;
    FPlatform.Guard([this] { FForm.HostResized(); });
}

void TQtWindowHost::keyPressEvent(QKeyEvent* Event)
{
    std::uint16_t const Key = VirtualKeyOf(Event->key());
    QString const Text = Event->text();
    // toUcs4 joins surrogate pairs, so a character outside the basic plane arrives as one code
    // point. Only the first is passed on, and a key without text, such as an arrow, gives zero.
    char32_t const KeyChar = Text.isEmpty() ? U'\0' : static_cast<char32_t>(Text.toUcs4().value(0));
    TShiftState const Shift = ShiftStateOf(Event->modifiers());
    FPlatform.Guard([&] { FForm.HostKeyDown(Key, KeyChar, Shift); });
}

void TQtWindowHost::closeEvent(QCloseEvent* Event)
{
    if (FClosing) {
        Event->accept();
        return;
    }
    // The form's close query decides; when it allows, it calls Close(), which sets FClosing.
    Event->ignore();
    // Tells Close(), when the form calls it from within this request, to set FClosing only and not
    // to close again. If the form does not call it, the event stays ignored and the window remains
    // open.
    FInCloseEvent = true;
    FPlatform.Guard([this] { FForm.HostCloseRequested(); });
    FInCloseEvent = false;
    if (FClosing)
        Event->accept();
}

// Shared by single and double presses, which differ only in the DoubleClick flag of the shift
// state.
void TQtWindowHost::Press(QMouseEvent* Event, bool DoubleClick)
{
    TMouseButton Button;
    if (!MouseButtonOf(Event->button(), Button))
        return;
    QPointF const At = Event->position();
    TShiftState const Shift = ShiftStateOf(Event->modifiers(), DoubleClick);
    FPlatform.Guard([&] {
        FForm.HostMouseDown(static_cast<float>(At.x()), static_cast<float>(At.y()), Button, Shift);
    });
}

void TQtWindowHost::mousePressEvent(QMouseEvent* Event)
{
    Press(Event, false);
}

void TQtWindowHost::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // Qt sends this in place of the second press of a double click.
    Press(Event, true);
}

void TQtWindowHost::mouseMoveEvent(QMouseEvent* Event)
{
    QPointF const At = Event->position();
    float const X = static_cast<float>(At.x());
    float const Y = static_cast<float>(At.y());
    TShiftState const Shift = ShiftStateOf(Event->modifiers());
    FPlatform.Guard([&] {
        FForm.HostMouseMove(X, Y, Shift);
        // Looked up after the form has handled the move, so controls that the handler moved or hid
        // are already taken into account. Over no control the default cursor returns.
        TControl const* const Under = FForm.ControlAt(X, Y);
        SetCursor(Under != nullptr ? Under->Cursor() : TCursor::Default);
    });
}

void TQtWindowHost::mouseReleaseEvent(QMouseEvent* Event)
{
    TMouseButton Button;
    if (!MouseButtonOf(Event->button(), Button))
        return;
    QPointF const At = Event->position();
    TShiftState const Shift = ShiftStateOf(Event->modifiers());
    FPlatform.Guard([&] {
        FForm.HostMouseUp(static_cast<float>(At.x()), static_cast<float>(At.y()), Button, Shift);
    });
}

void TQtWindowHost::leaveEvent(QEvent* /*Event*/)
{
    FPlatform.Guard([this] { FForm.HostMouseLeave(); });
}

// Only the vertical rotation is passed on; a purely horizontal scroll reaches the form as a delta
// of 0.
void TQtWindowHost::wheelEvent(QWheelEvent* Event)
{
    QPointF const At = Event->position();
    // 120 per notch, as the classic wheel delta.
    float const Delta = static_cast<float>(Event->angleDelta().y());
    FPlatform.Guard([&] { FForm.HostMouseWheel(static_cast<float>(At.x()), static_cast<float>(At.y()), Delta); });
}

} // namespace Zelvane

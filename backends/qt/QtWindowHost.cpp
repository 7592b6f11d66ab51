#include "backends/qt/QtWindowHost.h"

#include "backends/qt/QtAccessibility.h"
#include "backends/qt/QtInput.h"
#include "backends/qt/QtPlatform.h"
#include "backends/qt/QtScenePainter.h"
#include "toolkit/Control.h"
#include "toolkit/Form.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScreen>
#include <QTimerEvent>
#include <QToolTip>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace Zelvane {

namespace {

// How often, and how many times, the first show looks for the window manager's frame.
constexpr int FrameLookInterval = 50;
constexpr int FrameLookLimit = 100;

bool OnX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The frame assumed for a bordered window until the window manager has framed it (a usual X11
// frame: 4-pixel borders under a 30-pixel title), so that the outer size read before the first
// show is near the truth.
QMargins const DefaultFrame(4, 30, 4, 4);

// Borderless and maximised is the form's full screen: Qt's full-screen state, which covers the
// whole screen with its panels and docks, where maximised covers only the work area.
Qt::WindowStates StateForBorder(Qt::WindowStates State, bool Frameless)
{
    if (Frameless && State.testFlag(Qt::WindowMaximized))
        return (State & ~Qt::WindowMaximized) | Qt::WindowFullScreen;
    if (!Frameless && State.testFlag(Qt::WindowFullScreen))
        return (State & ~Qt::WindowFullScreen) | Qt::WindowMaximized;
    return State;
}

} // namespace

TQtWindowHost::TQtWindowHost(TQtPlatform& Platform, TForm& Form)
    : FPlatform(Platform)
    , FForm(Form)
    , FAccessibleScene(std::make_unique<TQtAccessibleScene>(Platform, *this, Form))
{
    InstallAccessibleWindowFactory();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // paintEvent covers every pixel itself, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    BoundByScreens();
    auto* const Application = static_cast<QGuiApplication*>(QCoreApplication::instance());
    connect(Application, &QGuiApplication::screenAdded, this, [this] { BoundByScreens(); });
    connect(Application, &QGuiApplication::screenRemoved, this, [this] { BoundByScreens(); });
    if (QScreen* const Primary = QGuiApplication::primaryScreen())
        connect(Primary, &QScreen::virtualGeometryChanged, this, [this] { BoundByScreens(); });
}

void TQtWindowHost::BoundByScreens()
{
    QRect Desktop;
    for (QScreen const* const Screen : QGuiApplication::screens())
        Desktop |= Screen->geometry();
    if (!Desktop.isEmpty())
        setMaximumSize(Desktop.size());
}

TQtWindowHost::~TQtWindowHost()
{
    FAccessibleScene.reset();
}

void TQtWindowHost::SetCaption(std::string const& Caption)
{
    setWindowTitle(QString::fromStdString(Caption));
}

void TQtWindowHost::SetClientSize(std::int32_t NewWidth, std::int32_t NewHeight)
{
    resize(std::max(NewWidth, 1), std::max(NewHeight, 1));
}

QMargins TQtWindowHost::CurrentFrame() const
{
    QRect const Outer = frameGeometry();
    QRect const Inner = geometry();
    return QMargins(Inner.left() - Outer.left(), Inner.top() - Outer.top(), Outer.right() - Inner.right(),
        Outer.bottom() - Inner.bottom());
}

QMargins TQtWindowHost::FrameMargins(bool* Estimated) const
{
    if (Estimated != nullptr)
        *Estimated = false;
    if (FBorderStyle == TBorderStyle::None)
        return {};
    // A maximised window has the frame it has now; a normal one the frame learnt while it was
    // settled in the normal state, since Qt hears of the window manager's new frame only some
    // time after a change of state or border.
    if (!isMaximized() && !isFullScreen() && !FKnownFrame.isNull())
        return FKnownFrame;
    QMargins const Current = CurrentFrame();
    if (!Current.isNull() || !FKnownFrame.isNull())
        return Current;
    if (Estimated != nullptr)
        *Estimated = true;
    return DefaultFrame;
}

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
    bool Estimated = false;
    QMargins const Frame = FrameMargins(&Estimated);
    int const Outer = width() + Frame.left() + Frame.right();
    if (Estimated)
        FEstimatedWidth = { Outer, width() };
    return Outer;
}

std::int32_t TQtWindowHost::Height() const
{
    bool Estimated = false;
    QMargins const Frame = FrameMargins(&Estimated);
    int const Outer = height() + Frame.top() + Frame.bottom();
    if (Estimated)
        FEstimatedHeight = { Outer, height() };
    return Outer;
}

int TQtWindowHost::ClientExtent(
    int Outer, int FrameSum, TEstimatedExtent const& Estimate, bool FrameEstimated)
{
    if (!FrameEstimated && Estimate.Outer != 0 && Outer == Estimate.Outer)
        return Estimate.Client;
    return Outer - FrameSum;
}

void TQtWindowHost::SetBounds(
    std::int32_t NewLeft, std::int32_t NewTop, std::int32_t NewWidth, std::int32_t NewHeight)
{
    // The form places the window itself from now on.
    FCentreWhenFramed = false;
    bool Estimated = false;
    QMargins const Frame = FrameMargins(&Estimated);
    int const NewClientWidth
        = ClientExtent(NewWidth, Frame.left() + Frame.right(), FEstimatedWidth, Estimated);
    int const NewClientHeight
        = ClientExtent(NewHeight, Frame.top() + Frame.bottom(), FEstimatedHeight, Estimated);
    setGeometry(NewLeft + Frame.left(), NewTop + Frame.top(), std::max(NewClientWidth, 1),
        std::max(NewClientHeight, 1));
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
    if (State == WindowState())
        return;
    NoteFrame();
    if (!isVisible()) {
        Qt::WindowStates Flags
            = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
        if (State == TWindowState::Maximized)
            Flags |= FBorderStyle == TBorderStyle::None ? Qt::WindowFullScreen : Qt::WindowMaximized;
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
        if (FBorderStyle == TBorderStyle::None)
            showFullScreen();
        else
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
    NoteFrame();
    FBorderStyle = Style;
    bool const Frameless = Style == TBorderStyle::None;
    if (windowFlags().testFlag(Qt::FramelessWindowHint) == Frameless)
        return;
    Qt::WindowFlags const Flags = windowFlags().setFlag(Qt::FramelessWindowHint, Frameless);
    QWindow* const Native = windowHandle();
    if (Native != nullptr && isVisible() && OnX11()) {
        // On X11 a shown window changes its border in place. QWidget::setWindowFlags would hide
        // the window and show it again: the window manager then takes it up afresh and may read
        // its state before Qt has written the state asked for right after (seen under openbox:
        // Enter left the window in full screen about once in 20). The native window takes the
        // new hints while it stays mapped.
        overrideWindowFlags(Flags);
        Native->setFlags(Flags);
        Qt::WindowStates const State = StateForBorder(windowState(), Frameless);
        if (State != windowState())
            setWindowState(State);
        return;
    }
    // Elsewhere the window is re-created hidden, and shown again with the state and place it had.
    // (On Wayland the surface must be new: a maximised surface whose size no longer matches the
    // compositor's configuration is a protocol error that ends the program.)
    bool const WasVisible = isVisible();
    Qt::WindowStates const State = StateForBorder(windowState(), Frameless);
    QRect const Place = geometry();
    setWindowFlags(Flags);
    setGeometry(Place);
    setWindowState(State);
    if (WasVisible)
        show();
}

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
    NoteFrame();
    if (!FCentreWhenFramed || ++FFrameLooks >= FrameLookLimit) {
        FCentreWhenFramed = false;
        killTimer(FFrameTimer);
        FFrameTimer = 0;
    }
}

void TQtWindowHost::Close()
{
    FClosing = true;
    // Inside closeEvent, the event itself is accepted on return (a nested close() would be
    // ignored by Qt).
    if (!FInCloseEvent)
        close();
}

void TQtWindowHost::SetCursor(TCursor Cursor)
{
    if (Cursor == FCursor)
        return;
    FCursor = Cursor;
    if (Cursor == TCursor::HandPoint)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TQtWindowHost::Invalidate(TRectF const& Area)
{
    // The smallest whole-pixel rectangle that holds Area.
    update(QRectF(Area.Left, Area.Top, Area.Width(), Area.Height()).toAlignedRect());
}

void TQtWindowHost::paintEvent(QPaintEvent* Event)
{
    if (FLaidOutRatio != 0 && devicePixelRatioF() != FLaidOutRatio) {
        FLaidOutRatio = devicePixelRatioF();
        // Not from inside the paint: the form's layout repaints, and this paint goes on with the
        // old picture stretched meanwhile.
        QMetaObject::invokeMethod(
            this, [this] { FPlatform.Guard([this] { FForm.HostResized(); }); }, Qt::QueuedConnection);
    }
    QPainter Painter(this);
    FPlatform.Guard(
        [this, &Painter, Event] { TQtScenePainter(Painter, *this).Paint(FForm, Event->region()); });
    Painter.end();
    if (OnPainted)
        OnPainted();
}

void TQtWindowHost::resizeEvent(QResizeEvent* /*Event*/)
{
    ++FResizeCount;
    FLaidOutRatio = devicePixelRatioF();
    FPlatform.Guard([this] { FForm.HostResized(); });
}

void TQtWindowHost::ControlChanged(TControl& Control, TAccessibleChange Change)
{
    if (FAccessibleScene)
        FAccessibleScene->Changed(Control, Change);
}

void TQtWindowHost::FocusChanged(TControl* Focused)
{
    if (FAccessibleScene)
        FAccessibleScene->FocusChanged(Focused);
}

bool TQtWindowHost::AssistiveTechnologyActive() const
{
    return QAccessible::isActive();
}

void TQtWindowHost::focusInEvent(QFocusEvent* Event)
{
    QWidget::focusInEvent(Event);
    // After Qt has told of the window's activation and of the window itself taking the focus:
    // the focused control is the last word, as a window of Qt's own controls says its focused one.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (FAccessibleScene && hasFocus())
                FAccessibleScene->FocusChanged(FForm.Focused());
        },
        Qt::QueuedConnection);
}

bool TQtWindowHost::event(QEvent* Event)
{
    if (Event->type() != QEvent::ToolTip)
        return QWidget::event(Event);
    auto* Help = static_cast<QHelpEvent*>(Event);
    TControl const* Under
        = FForm.ControlAt(static_cast<float>(Help->pos().x()), static_cast<float>(Help->pos().y()));
    if (Under != nullptr && !Under->Hint.empty()) {
        TRectF const Area = Under->AbsoluteRect();
        QRect const Rect(QPoint(static_cast<int>(Area.Left), static_cast<int>(Area.Top)),
            QSize(static_cast<int>(Area.Width()), static_cast<int>(Area.Height())));
        QToolTip::showText(Help->globalPos(), QString::fromStdString(Under->Hint), this, Rect);
    } else {
        QToolTip::hideText();
        Event->ignore();
    }
    return true;
}

void TQtWindowHost::keyPressEvent(QKeyEvent* Event)
{
    std::uint16_t const Key = VirtualKeyOf(Event->key());
    QString const Text = Event->text();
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
    FInCloseEvent = true;
    FPlatform.Guard([this] { FForm.HostCloseRequested(); });
    FInCloseEvent = false;
    if (FClosing)
        Event->accept();
}

void TQtWindowHost::Press(QMouseEvent* Event, bool DoubleClick)
{
    std::optional<TMouseButton> const Button = MouseButtonOf(Event->button());
    if (!Button)
        return;
    QPointF const At = Event->position();
    TShiftState const Shift = ShiftStateOf(Event->modifiers(), DoubleClick);
    FPlatform.Guard(
        [&] { FForm.HostMouseDown(static_cast<float>(At.x()), static_cast<float>(At.y()), *Button, Shift); });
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
    FPlatform.Guard([&] { FForm.HostMouseMove(X, Y, Shift); });
}

void TQtWindowHost::mouseReleaseEvent(QMouseEvent* Event)
{
    std::optional<TMouseButton> const Button = MouseButtonOf(Event->button());
    if (!Button)
        return;
    QPointF const At = Event->position();
    TShiftState const Shift = ShiftStateOf(Event->modifiers());
    FPlatform.Guard(
        [&] { FForm.HostMouseUp(static_cast<float>(At.x()), static_cast<float>(At.y()), *Button, Shift); });
}

void TQtWindowHost::leaveEvent(QEvent* /*Event*/)
{
    FPlatform.Guard([this] { FForm.HostMouseLeave(); });
}

void TQtWindowHost::wheelEvent(QWheelEvent* Event)
{
    QPointF const At = Event->position();
    // 120 per notch, as the classic wheel delta.
    float const Delta = static_cast<float>(Event->angleDelta().y());
    FPlatform.Guard(
        [&] { FForm.HostMouseWheel(static_cast<float>(At.x()), static_cast<float>(At.y()), Delta); });
}

} // namespace Zelvane

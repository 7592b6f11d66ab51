#include "backends/qt/QtPlatform.h"

#include "backends/qt/QtResources.h"
#include "backends/qt/QtWindowHost.h"
#include "platform/CameraBackend.h"
#include "platform/PictureFile.h"
#include "platform/Say.h"
#include "platform/VirtualCamera.h"
#include "toolkit/Timer.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Zelvane {

namespace {

// Qt's messages while the QApplication starts. Qt ends the program with abort() when it cannot
// open the display (for example DISPLAY names a server that is gone); this says so in one line
// and exits with status 2 instead, as the program does when no display is set at all. Other
// messages are passed on once the start has succeeded.
struct TStartupMessages {
    static inline QtMessageHandler Previous = nullptr;
    static inline std::vector<std::pair<QtMsgType, QString>> Held;
    static inline QString Reason;

    static void Hold(QtMsgType Type, QMessageLogContext const& Context, QString const& Message)
    {
        if (Type != QtFatalMsg) {
            if (Reason.isEmpty() && Context.category != nullptr
                && std::strncmp(Context.category, "qt.qpa", 6) == 0)
                Reason = Message;
            Held.emplace_back(Type, Message);
            return;
        }
        QString const Line = !Reason.isEmpty() ? Reason : Message.section(QLatin1Char('\n'), 0, 0);
        SayLine(stderr, "cannot open the display: " + Line.toStdString());
        std::_Exit(2);
    }

    static void PassOn()
    {
        qInstallMessageHandler(Previous);
        for (auto const& [Type, Message] : Held)
            qt_message_output(Type, QMessageLogContext(), Message);
        Held.clear();
    }
};

} // namespace

TQtPlatform::TQtPlatform(char const* ProgramName)
    : FProgramName(ProgramName != nullptr && *ProgramName != '\0' ? ProgramName : "zelvane")
{
    FArgv[0] = FProgramName.data();
    TStartupMessages::Previous = qInstallMessageHandler(&TStartupMessages::Hold);
    FApplication = std::make_unique<QApplication>(FArgc, FArgv.data());
    TStartupMessages::PassOn();
    // The installed menu entry's id: Wayland compositors take it as the window's app id and show
    // the entry's name and icon for the window; on X11 it is set as a window property.
    QGuiApplication::setDesktopFileName(QStringLiteral(ZELVANE_APP_ID));
    // Only the form ends the program (through Quit), after its close query has allowed it.
    QApplication::setQuitOnLastWindowClosed(false);
    SetPlatform(this);
}

TQtPlatform::~TQtPlatform()
{
    SetPlatform(nullptr);
    FTimers.clear();
    FApplication.reset();
}

std::unique_ptr<IWindowHost> TQtPlatform::CreateWindowHost(TForm& Form)
{
    return std::make_unique<TQtWindowHost>(*this, Form);
}

std::unique_ptr<ICameraBackend> TQtPlatform::CreateCameraBackend()
{
    if (!CameraFactory)
        throw std::logic_error("no camera backend was given to the desktop platform");
    return CameraFactory();
}

std::optional<std::vector<std::byte>> TQtPlatform::ReadResource(std::string const& Path)
{
    return ReadQtResource(Path);
}

bool TQtPlatform::DecodeImage(std::vector<std::byte> const& Data, TBitmap& Bitmap)
{
    return DecodeQtImage(Data, Bitmap);
}

std::unique_ptr<IVirtualCamera> TQtPlatform::CreateVirtualCamera()
{
    return VirtualCameraFactory ? VirtualCameraFactory() : nullptr;
}

bool TQtPlatform::EncodePng(TBitmap const& Bitmap, std::vector<std::byte>& Data)
{
    return EncodeQtPng(Bitmap, Data);
}

std::filesystem::path TQtPlatform::PicturesFolder()
{
    return UserPicturesFolder([](char const* Name) { return std::getenv(Name); });
}

std::int64_t TQtPlatform::WallClockSeconds() const
{
    return std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void TQtPlatform::RunEventLoop()
{
    if (!FQuitRequested)
        QApplication::exec();
    if (FPendingError) {
        std::exception_ptr Error = std::exchange(FPendingError, nullptr);
        std::rethrow_exception(Error);
    }
}

void TQtPlatform::Quit()
{
    FQuitRequested = true;
    // exit, not quit: Qt 6's quit first asks every window to close, which would run the form's
    // close query again.
    QCoreApplication::exit(0);
}

void TQtPlatform::ShowErrorBox(std::string const& Message)
{
    QMessageBox::critical(nullptr, QStringLiteral("Zelvane"), QString::fromStdString(Message));
}

std::int64_t TQtPlatform::NowNanoseconds() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void TQtPlatform::TimerChanged(TTimer& Timer)
{
    auto Found = FTimers.find(&Timer);
    if (!Timer.Enabled() || Timer.Interval() <= 0) {
        if (Found != FTimers.end())
            Found->second->stop();
        return;
    }
    if (Found == FTimers.end()) {
        auto NewTimer = std::make_unique<QTimer>();
        NewTimer->setTimerType(Qt::PreciseTimer);
        TTimer* const Target = &Timer;
        QObject::connect(
            NewTimer.get(), &QTimer::timeout, [this, Target] { Guard([Target] { Target->Tick(); }); });
        Found = FTimers.emplace(&Timer, std::move(NewTimer)).first;
    }
    QTimer& Native = *Found->second;
    // A running timer with the same period keeps its schedule; a new period restarts it.
    if (Native.isActive() && Native.interval() == Timer.Interval())
        return;
    Native.start(Timer.Interval());
}

bool TQtPlatform::IsMainThread() const
{
    return QThread::currentThread() == FApplication->thread();
}

void TQtPlatform::Post(std::function<void()> Call)
{
    QMetaObject::invokeMethod(
        FApplication.get(), [this, Call = std::move(Call)] { Guard(Call); }, Qt::QueuedConnection);
}

bool TQtPlatform::HasScreenService() const
{
    return QGuiApplication::primaryScreen() != nullptr;
}

std::int32_t TQtPlatform::Width() const
{
    QScreen const* const Screen = QGuiApplication::primaryScreen();
    return Screen != nullptr ? Screen->geometry().width() : 0;
}

std::int32_t TQtPlatform::Height() const
{
    QScreen const* const Screen = QGuiApplication::primaryScreen();
    return Screen != nullptr ? Screen->geometry().height() : 0;
}

std::int64_t TQtPlatform::LargestScreenPixels() const
{
    std::int64_t Largest = 0;
    for (QScreen const* const Screen : QGuiApplication::screens()) {
        QSizeF const Size = QSizeF(Screen->geometry().size()) * Screen->devicePixelRatio();
        Largest = std::max(Largest,
            static_cast<std::int64_t>(std::llround(Size.width()))
                * static_cast<std::int64_t>(std::llround(Size.height())));
    }
    return Largest;
}

void TQtPlatform::Guard(std::function<void()> const& Call)
{
    try {
        Call();
    } catch (...) {
        if (!FPendingError)
            FPendingError = std::current_exception();
        Quit();
    }
}

} // namespace Zelvane

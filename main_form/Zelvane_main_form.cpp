#include "main_form/Zelvane_main_form.h"

#include "toolkit/Control.h"

#include <stdexcept>

namespace Zelvane {

TZelvaneMainForm* ZelvaneMainForm = nullptr;

namespace {

// The about text: title, what the program shows, the keys, and who made it with what, each credit
// with its project's address. Scaling is the program's own, so no library is credited for it.
char const* const AboutLines[] = {
    "Zelvane v.1.0",
    "",
    "Some animals, like for example many species of snakes, have poor eyesight, however their eyes are "
    "still best at detecting movement. Snakes have been known to glide past creatures that remain "
    "motionless.",
    "The program simulates vision of the snake eye and demonstrates why the snake is unable to see you when "
    "you have stopped moving.",
    "",
    "Press Enter for full screen mode.",
    "Press Esc to exit program.",
    "",
    "Made by the Zelvane developers with Qt: https://www.qt.io",
    "Camera input by GStreamer: https://gstreamer.freedesktop.org",
    "Frame copying and mirroring by libyuv: https://chromium.googlesource.com/libyuv/libyuv",
    "Icons rendered from SVG by librsvg: https://gitlab.gnome.org/GNOME/librsvg",
};

// Added to the about text while the picture is shared as a camera.
char const* const SharedCameraLine
    = "Shared with other programs as the camera \"Zelvane snake view\"; press V to stop sharing.";

template <typename T> T* Find(TForm& Form, char const* Name)
{
    auto* Found = dynamic_cast<T*>(Form.FindComponent(Name));
    if (!Found)
        throw std::runtime_error(std::string("form description lacks ") + Name);
    return Found;
}

} // namespace

TZelvaneMainForm::TZelvaneMainForm(TComponent* Owner)
    : TForm(Owner)
{
    // The window and the components of the description, with their event bindings.
    LoadFormDescription(*this, "ZelvaneMainForm.form", Handlers());
    BindComponents();

    // First values: the toolbar hidden, icon size and press scale, no catalogue, no placements.
    ToolbarVisible = false;
    IconSizeRatio = 0.08;
    PressScale = 1.3;
    AllSettings.clear();
    UniqueSettings.clear();
    SourceRect = {};
    PressedIcon = 0;
    AboutIconPlacement = CameraIconPlacement = SwitchIconPlacement = EyeIconPlacement = SettingsIconPlacement
        = {};

    // The about memo's size; centre-aligned, it stays centred at its new size.
    AboutMemo->SetHeight(200);
    AboutMemo->SetWidth(400);
    AboutMemo->Realign();

    // Frame-pass and camera flags: clear the picture and seed the comparison with the next frame.
    ClearPending = true;
    UseDefaultSetting = true;
    FrontCamera = true;
    ResolutionChanged = false;
    ResizePending = false;
    ExitTicks = 0;
    FirstFrame = true;

    // The trackbar: its handlers are detached while the range changes, so construction never runs
    // them.
    DetachTrackBarHandlers();
    CameraResolutionsTrackBar->Tracking = false;
    CameraResolutionsTrackBar->SetMin(1);
    CameraResolutionsTrackBar->SetMax(1);
    AttachTrackBarHandlers();
    CameraResolutionsTrackBar->SetCursor(TCursor::HandPoint);

    // The front camera, its modes listed by size; the camera is not started.
    CameraComponent->SetKind(TCameraKind::FrontCamera);
    CameraComponent->CaptureSettingPriority = TVideoCaptureSettingPriority::Resolution;

    // The frame bitmaps and the list of mode labels, empty.
    CameraBitmap = std::make_unique<TBitmap>();
    PreviousBitmap = std::make_unique<TBitmap>();
    // The motion picture is grey: one byte a pixel, expanded to BGRA by the draw into the output.
    MotionBitmap = std::make_unique<TBitmap>(0, 0, TPixelFormat::Grey);
    ResolutionLabels = std::make_unique<TStringList>();

    // The capture-mode catalogue, and the default mode applied.
    GetCameraAllResolutions();

    // Picture and icons: transparent colours (colour 0 is fully transparent).
    TRectangle* const Painted[] = { OutputRectangle, CameraIconRectangle, SettingsIconRectangle,
        EyeIconRectangle, AboutIconRectangle, SwitchFrontAndBackCameraIconRectangle };
    for (TRectangle* Shape : Painted) {
        Shape->Fill.Color = 0;
        Shape->Stroke.Color = 0;
    }

    // Picture and icons: no outline; the fill bitmap stretched over the whole rectangle.
    TRectangle* const Shaped[] = { OutputRectangle, CameraIconRectangle,
        SwitchFrontAndBackCameraIconRectangle, SettingsIconRectangle, AboutIconRectangle, EyeIconRectangle };
    for (TRectangle* Shape : Shaped) {
        Shape->Stroke.Kind = TBrushKind::None;
        Shape->Fill.Kind = TBrushKind::Bitmap;
        Shape->Fill.Bitmap.WrapMode = TWrapMode::TileStretch;
        Shape->SetHitTest(true);
    }

    // Icon images; each icon takes its image's pixel size until the first layout.
    auto LoadIcon = [this](TRectangle* Icon, char const* ImageName) {
        LoadBitmapFromImageBook(Icon, ImageName);
        Icon->SetWidth(static_cast<float>(Icon->Fill.Bitmap.Bitmap.Width()));
        Icon->SetHeight(static_cast<float>(Icon->Fill.Bitmap.Bitmap.Height()));
    };
    LoadIcon(CameraIconRectangle, "camera_off");
    LoadIcon(SettingsIconRectangle, "settings");
    LoadIcon(SwitchFrontAndBackCameraIconRectangle, "camera_front");
    LoadIcon(AboutIconRectangle, "about_icon");
    SnakeVision = true;
    LoadIcon(EyeIconRectangle, "eye_snake");

    // The output bitmap: the picture is drawn into it; from the first resize on it follows the
    // window.
    OutputBitmap().SetSize(300, 300);

    // Stopwatches; the press gap runs from now, so presses in the first 500 ms are ignored.
    PressStopwatch = TStopwatch::Create();
    CameraToggleStopwatch = TStopwatch::Create();
    PressGapStopwatch = TStopwatch::Create();
    PressGapStopwatch.Reset();
    PressGapStopwatch.Start();

    // The click limit, no camera toggle yet, landscape until the screen says otherwise.
    ClickTimeLimitMs = 500;
    CameraToggled = false;
    CameraLost = false;
    Landscape = 1;

    // The drawing area, and the output rectangle over all of it.
    GetScreenSize();
    OutputRect = { 0, 0, static_cast<float>(ScreenWidth), static_cast<float>(ScreenHeight) };
    DeviceOutputRect = OutputRect;

    // Only the picture and the camera icon are shown.
    CameraIconRectangle->SetVisible(true);
    for (TControl* Hidden : std::initializer_list<TControl*> { SwitchFrontAndBackCameraIconRectangle,
             CameraResolutionsRectangle, CameraResolutionsLabel, CameraResolutionsTrackBar,
             SettingsIconRectangle, AboutIconRectangle, EyeIconRectangle, OKButton })
        Hidden->SetVisible(ToolbarVisible);
    AboutMemo->SetVisible(false);

    // The about text.
    FillAboutText();

    // The warning callout, hidden; nothing starts its timer, so it is never shown.
    WarningCalloutRectangle->SetVisible(false);
    WarningTicks = 0;
    WarningHoldTicks = 50;
    WarningTimer->SetEnabled(false);

    // The toolbar's hold and fade: 200 ticks of 20 ms, not running.
    ToolbarTicks = 0;
    ToolbarHoldTicks = 200;
    ButtonsVisibleTimer->SetInterval(20);
    ButtonsVisibleTimer->SetEnabled(false);

    // Labels and buttons take the program's font size and height.
    ApplyTextControlSettings();

    // What the keyboard and assistive technologies reach, and the states they read.
    SetUpAccessibility();

    // The outer size Enter restores when the user has maximised the window before any Enter.
    SavedWidth = static_cast<double>(Width());
    SavedHeight = static_cast<double>(Height());
}

void TZelvaneMainForm::FillAboutText()
{
    AboutMemo->Lines.clear();
    for (char const* Line : AboutLines)
        AboutMemo->Lines.emplace_back(Line);
    if (SharedCamera)
        AboutMemo->Lines.emplace_back(SharedCameraLine);
}

TZelvaneMainForm::~TZelvaneMainForm()
{
    // Stop capturing before the bitmaps the frame pass writes go away; then the shared camera
    // ends, and its node and its consumers' links go.
    if (CameraComponent)
        CameraComponent->SetActive(false);
    SharedCamera.reset();
    // Pictures asked for are written before the program ends.
    PictureSaver.reset();
    UniqueSettings.clear();
    AllSettings.clear();
    if (ZelvaneMainForm == this)
        ZelvaneMainForm = nullptr;
}

void TZelvaneMainForm::DetachTrackBarHandlers()
{
    CameraResolutionsTrackBar->OnChange = nullptr;
    CameraResolutionsTrackBar->OnTracking = nullptr;
}

void TZelvaneMainForm::AttachTrackBarHandlers()
{
    CameraResolutionsTrackBar->OnChange
        = [this](TObject* Sender) { CameraResolutionsTrackBarChange(Sender); };
    CameraResolutionsTrackBar->OnTracking
        = [this](TObject* Sender) { CameraResolutionsTrackBarTracking(Sender); };
}

void TZelvaneMainForm::BindComponents()
{
    CameraComponent = Find<TCameraComponent>(*this, "CameraComponent");
    CameraResolutionsTrackBar = Find<TTrackBar>(*this, "CameraResolutionsTrackBar");
    CameraResolutionsLabel = Find<TLabel>(*this, "CameraResolutionsLabel");
    OutputRectangle = Find<TRectangle>(*this, "OutputRectangle");
    CameraIconRectangle = Find<TRectangle>(*this, "CameraIconRectangle");
    SettingsIconRectangle = Find<TRectangle>(*this, "SettingsIconRectangle");
    EyeIconRectangle = Find<TRectangle>(*this, "EyeIconRectangle");
    ButtonsVisibleTimer = Find<TTimer>(*this, "ButtonsVisibleTimer");
    WarningTimer = Find<TTimer>(*this, "WarningTimer");
    WarningCalloutRectangle = Find<TCalloutRectangle>(*this, "WarningCalloutRectangle");
    ImageBook = Find<TImageBook>(*this, "ImageBook");
    AboutIconRectangle = Find<TRectangle>(*this, "AboutIconRectangle");
    SwitchFrontAndBackCameraIconRectangle = Find<TRectangle>(*this, "SwitchFrontAndBackCameraIconRectangle");
    AboutMemo = Find<TMemo>(*this, "AboutMemo");
    ExitCameraTimer = Find<TTimer>(*this, "ExitCameraTimer");
    CameraResolutionsRectangle = Find<TRectangle>(*this, "CameraResolutionsRectangle");
    OKButton = Find<TButton>(*this, "OKButton");
    WarningText = Find<TText>(*this, "WarningText");
    PermissionsChangedTimer = Find<TTimer>(*this, "PermissionsChangedTimer");
    VirtualCameraTimer = Find<TTimer>(*this, "VirtualCameraTimer");
}

// Labels, buttons and radio buttons take their font size and height from the program, the rest of
// their look from the desktop's style.
void TZelvaneMainForm::ApplyTextControlSettings()
{
    for (int Index = 0; Index < ComponentCount(); ++Index) {
        auto* TextControl = dynamic_cast<TPresentedTextControl*>(Component(Index));
        if (!TextControl)
            continue;
        float Height;
        if (dynamic_cast<TLabel*>(TextControl) || dynamic_cast<TRadioButton*>(TextControl))
            Height = 20;
        else if (dynamic_cast<TButton*>(TextControl))
            Height = 35;
        else
            continue;
        TextControl->StyledSettings.Exclude(TStyledSetting::Size);
        TextControl->SetHeight(Height);
        TextControl->TextSettings.FontSize = 12;
    }
}

THandlerTable TZelvaneMainForm::Handlers()
{
    auto Notify = [this](void (TZelvaneMainForm::*Method)(TObject*)) -> THandler {
        return TNotifyEvent([this, Method](TObject* Sender) { (this->*Method)(Sender); });
    };
    auto Mouse = [this](void (TZelvaneMainForm::*Method)(
                     TObject*, TMouseButton, TShiftState, float, float)) -> THandler {
        return TMouseEvent([this, Method](TObject* Sender, TMouseButton Button, TShiftState Shift, float X,
                               float Y) { (this->*Method)(Sender, Button, Shift, X, Y); });
    };
    THandlerTable Table {
        { "FormCloseQuery",
            TCloseQueryEvent([this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); }) },
        { "FormKeyDown",
            TKeyEvent([this](TObject* Sender, std::uint16_t& Key, char32_t& KeyChar, TShiftState Shift) {
                FormKeyDown(Sender, Key, KeyChar, Shift);
            }) },
        { "FormResize", Notify(&TZelvaneMainForm::FormResize) },
        { "OutputRectangleClick", Notify(&TZelvaneMainForm::OutputRectangleClick) },
        { "CameraResolutionsTrackBarChange", Notify(&TZelvaneMainForm::CameraResolutionsTrackBarChange) },
        { "CameraResolutionsTrackBarTracking", Notify(&TZelvaneMainForm::CameraResolutionsTrackBarTracking) },
        { "CameraComponentSampleBufferReady",
            TSampleBufferReadyEvent([this](TObject* Sender, std::int64_t ATime) {
                CameraComponentSampleBufferReady(Sender, ATime);
            }) },
        { "CameraComponentStopped", Notify(&TZelvaneMainForm::CameraComponentStopped) },
        { "CameraIconRectangleClick", Notify(&TZelvaneMainForm::CameraIconRectangleClick) },
        { "SettingsIconRectangleClick", Notify(&TZelvaneMainForm::SettingsIconRectangleClick) },
        { "EyeIconRectangleClick", Notify(&TZelvaneMainForm::EyeIconRectangleClick) },
        { "AboutIconRectangleClick", Notify(&TZelvaneMainForm::AboutIconRectangleClick) },
        { "SwitchFrontAndBackCameraIconRectangleClick",
            Notify(&TZelvaneMainForm::SwitchFrontAndBackCameraIconRectangleClick) },
        { "AboutMemoClick", Notify(&TZelvaneMainForm::AboutMemoClick) },
        { "OKButtonClick", Notify(&TZelvaneMainForm::OKButtonClick) },
        { "ButtonsVisibleTimerTimer", Notify(&TZelvaneMainForm::ButtonsVisibleTimerTimer) },
        { "WarningTimerTimer", Notify(&TZelvaneMainForm::WarningTimerTimer) },
        { "ExitCameraTimerTimer", Notify(&TZelvaneMainForm::ExitCameraTimerTimer) },
        { "PermissionsChangedTimerTimer", Notify(&TZelvaneMainForm::PermissionsChangedTimerTimer) },
        { "VirtualCameraTimerTimer", Notify(&TZelvaneMainForm::VirtualCameraTimerTimer) },
    };
#define ZELVANE_BIND_ICON(Icon)                                                                              \
    Table.emplace(#Icon "MouseDown", Mouse(&TZelvaneMainForm::Icon##MouseDown));                             \
    Table.emplace(#Icon "MouseMove", Mouse(&TZelvaneMainForm::Icon##MouseMove));                             \
    Table.emplace(#Icon "MouseUp", Mouse(&TZelvaneMainForm::Icon##MouseUp));                                 \
    Table.emplace(#Icon "MouseLeave", Notify(&TZelvaneMainForm::Icon##MouseLeave));
    ZELVANE_BIND_ICON(CameraIconRectangle)
    ZELVANE_BIND_ICON(SettingsIconRectangle)
    ZELVANE_BIND_ICON(EyeIconRectangle)
    ZELVANE_BIND_ICON(AboutIconRectangle)
    ZELVANE_BIND_ICON(SwitchFrontAndBackCameraIconRectangle)
#undef ZELVANE_BIND_ICON
    return Table;
}

} // namespace Zelvane

#pragma once

// The main window of Zelvane and all of its behaviour. One class, its methods split by subsystem:
//   main_form/   construction, state, screen metrics, resize and keys
//   vision/      the per-frame pass (snake and human view), the camera commands, closing in order
//   resolutions/ the capture-mode catalogue and the settings panel
//   controls/    icon images, press feedback, click acceptance, control layout, toolbar fade, about
//                panel
// It stands on the platform layer only and never sees the toolkit underneath.

#include "graphics/Bitmap.h"
#include "platform/PictureSaver.h"
#include "platform/VirtualCamera.h"
#include "toolkit/CameraComponent.h"
#include "toolkit/Form.h"
#include "toolkit/FormDescription.h"
#include "toolkit/ImageBook.h"
#include "toolkit/Memo.h"
#include "toolkit/Rectangle.h"
#include "toolkit/Stopwatch.h"
#include "toolkit/StringList.h"
#include "toolkit/TextControls.h"
#include "toolkit/Timer.h"
#include "toolkit/TrackBar.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Zelvane {

// The picture the output shows: the last frame's picture (the motion picture or the plain one)
// scaled letterboxed into the output bitmap's Destination, drawn straight into the window's own
// pixels when the window paints it, and into the output bitmap only when that is read.
class TOutputPicture final : public IFillPicture {
public:
    TBitmap const* Picture = nullptr;
    TRectF Source;
    TRectF Destination;
    // The whole pixels of the output bitmap the picture covers (DrawnRect).
    TRectF Covered;

    TRectF Part() const override { return Covered; }
    void Draw(std::int32_t Left, std::int32_t Top, TBitmapData const& Target) const override
    {
        DrawBitmapPart(Target, Left, Top, *Picture, Source, Destination);
    }
};

// Resting place of an icon, truncated toward zero.
struct TIconPlacement {
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t CenterX = 0;
    std::int32_t CenterY = 0;
    friend bool operator==(TIconPlacement const&, TIconPlacement const&) = default;
};

class TZelvaneMainForm : public TForm {
public:
    explicit TZelvaneMainForm(TComponent* Owner);
    ~TZelvaneMainForm() override;

    // Components of the form description, owned by the form (as TComponent children).
    TCameraComponent* CameraComponent = nullptr;
    TTrackBar* CameraResolutionsTrackBar = nullptr;
    TLabel* CameraResolutionsLabel = nullptr;
    TRectangle* OutputRectangle = nullptr;
    TRectangle* CameraIconRectangle = nullptr;
    TRectangle* SettingsIconRectangle = nullptr;
    TRectangle* EyeIconRectangle = nullptr;
    TTimer* ButtonsVisibleTimer = nullptr;
    TTimer* WarningTimer = nullptr;
    TCalloutRectangle* WarningCalloutRectangle = nullptr;
    TImageBook* ImageBook = nullptr;
    TRectangle* AboutIconRectangle = nullptr;
    TRectangle* SwitchFrontAndBackCameraIconRectangle = nullptr;
    TMemo* AboutMemo = nullptr;
    TTimer* ExitCameraTimer = nullptr;
    TRectangle* CameraResolutionsRectangle = nullptr;
    TButton* OKButton = nullptr;
    TText* WarningText = nullptr;
    TTimer* PermissionsChangedTimer = nullptr;
    TTimer* VirtualCameraTimer = nullptr;

    // --- event handlers, bound by name from the form description ---
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyDown(TObject* Sender, std::uint16_t& Key, char32_t& KeyChar, TShiftState Shift);
    void FormResize(TObject* Sender);
    void OutputRectangleClick(TObject* Sender);
    void CameraResolutionsTrackBarChange(TObject* Sender);
    void CameraResolutionsTrackBarTracking(TObject* Sender);
    void CameraComponentSampleBufferReady(TObject* Sender, std::int64_t ATime);
    // The camera stopped by itself (unplugged, an error, the end of its stream).
    void CameraComponentStopped(TObject* Sender);
    void CameraIconRectangleClick(TObject* Sender);
    void SettingsIconRectangleClick(TObject* Sender);
    void EyeIconRectangleClick(TObject* Sender);
    void AboutIconRectangleClick(TObject* Sender);
    void SwitchFrontAndBackCameraIconRectangleClick(TObject* Sender);
    void AboutMemoClick(TObject* Sender);
    void OKButtonClick(TObject* Sender);
    void ButtonsVisibleTimerTimer(TObject* Sender);
    void WarningTimerTimer(TObject* Sender);
    void ExitCameraTimerTimer(TObject* Sender);
    void PermissionsChangedTimerTimer(TObject* Sender);
    // While shared as a camera: a black picture when no frame came for a while (camera stopped or
    // switched), so a call keeps receiving pictures.
    void VirtualCameraTimerTimer(TObject* Sender);

#define ZELVANE_ICON_PRESS_HANDLERS(Icon)                                                                    \
    void Icon##MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);         \
    void Icon##MouseMove(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);         \
    void Icon##MouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, float X, float Y);           \
    void Icon##MouseLeave(TObject* Sender);
    ZELVANE_ICON_PRESS_HANDLERS(CameraIconRectangle)
    ZELVANE_ICON_PRESS_HANDLERS(SettingsIconRectangle)
    ZELVANE_ICON_PRESS_HANDLERS(EyeIconRectangle)
    ZELVANE_ICON_PRESS_HANDLERS(AboutIconRectangle)
    ZELVANE_ICON_PRESS_HANDLERS(SwitchFrontAndBackCameraIconRectangle)
#undef ZELVANE_ICON_PRESS_HANDLERS

    // --- methods shared by several handlers ---
    // Measures the drawing area (client area, corrected in full-screen mode), orientation, scale.
    void GetScreenSize();
    // Reads the mode in force and computes SourceRect and the letterboxed OutputRect (and its
    // twin in the output bitmap's device pixels, DeviceOutputRect).
    void GetCameraRectSize();
    // The per-frame pass; runs on the main thread.
    void GetImageFromCamera();
    // Ctrl+S: saves the picture shown, at the camera's size, as a PNG file in the user's pictures
    // folder (vision/SavePicture). One line on standard output says where it went, or that there
    // is no picture yet; one line on standard error says why it could not be saved. The press
    // copies the picture and returns: the file is encoded and written on the saver's thread.
    void SavePicture();
    // Returns once every picture asked for so far has been saved (or has failed).
    void WaitForSavedPictures();
    // The picture the output shows, at the camera's size: the motion picture (grey) or the camera
    // picture (BGRA, mirrored as shown) of the last frame drawn; nullptr before the first frame.
    // Valid until the next pass.
    TBitmap const* PictureShown() const;
    // Starts or ends sharing the picture shown as a camera other programs can use (--virtual-camera,
    // the V key; vision/VirtualCamera). A camera that cannot be made costs one line on standard
    // error and changes nothing else.
    void ShareAsCamera(bool Share);
    // The picture shown, to the shared camera, after each frame drawn.
    void SendToSharedCamera();
    // The about text, with a line about the shared camera while there is one.
    void FillAboutText();
    void FlipFromCameraBitmap();
    // Rebuilds the catalogue of capture modes and applies the default or the custom one.
    void GetCameraAllResolutions();
    // Lists the cameras again (one may have been plugged in, or the one in use unplugged) and
    // rebuilds the catalogue for the camera selected now, in its default mode.
    void LookForCameras();
    void SetDefaultOrCustomCameraResolution();
    // Shows the label of the catalogue entry in force and moves the trackbar to it.
    void SetCameraResolutionsTrackBarAndlabel();
    // Puts the camera back in the mode and running state it had when the settings panel opened.
    void CancelCameraResolutionSettings();
    // The catalogue index for the trackbar's current value.
    std::int32_t GetTrackBarSettingIndex() const;
    // Puts a copy of the image book's image ImageName into Rectangle's fill; unchanged if none.
    void LoadBitmapFromImageBook(TRectangle* Rectangle, std::string const& ImageName);
    // Hit testing of every rectangle directly on the form := Enable, except Tool, which gets it on.
    void EnableAllToolsHitTest(TObject* Tool, bool Enable);
    // Places the settings panel's controls and sizes and places the five icons.
    void LayoutControls();
    // The first step of every icon command: true when the click counts.
    bool AcceptIconClick() const;
    // Shows the five icons at full opacity and starts their hold and fade, as a picture click does
    // while no panel is open.
    void ShowToolbar();
    // The settings panel or the about text is open.
    bool PanelOpen() const;

    // --- keyboard and assistive technologies (controls/Accessibility.cpp, controls/Keyboard.cpp) ---
    // Names, roles, descriptions, tooltips and the tab order of the controls.
    void SetUpAccessibility();
    // The icons' checked states and the picture's description, from the camera, the view and the
    // camera kind in force; the window hears of each change.
    void UpdateAccessibleStates();
    // Tab, Shift+Tab, Space and the slider's keys (Enter and Esc are FormKeyDown's own).
    void KeyboardCommand(std::uint16_t Key, TShiftState Shift);
    // One of the five icons.
    bool IsToolbarIcon(TControl const* Control) const;
    // The keyboard focus is on an icon and followed (shown, or followed by a screen reader): the
    // toolbar holds.
    bool FocusOnToolbar() const;
    // Pressed from the keyboard or by an assistive technology: an icon brings the toolbar up first,
    // as a click on the picture would, then takes the press as an accepted click; a focus left on
    // a control that the press hid moves on (MoveLostFocus).
    void ControlPressed(TControl* Control) override;
    // The about text takes the focus when it opens; when it closes with the focus in it, the focus
    // goes back to the icon that had it, the toolbar brought up; else to the next tab stop.
    void MoveLostFocus(TControl* Lost) override;
    // The icon that had the focus when the about text took it.
    TControl* FocusBeforeAbout = nullptr;

    // The bitmap that holds the picture as shown: OutputRectangle's fill bitmap, with the last
    // frame's picture drawn into it first if the window has only painted it so far.
    TBitmap& OutputBitmap()
    {
        DrawOutputPictureIntoBitmap();
        return OutputRectangle->Fill.Bitmap.Bitmap;
    }
    // Draws OutputPicture into the output bitmap, if the bitmap does not hold it yet.
    void DrawOutputPictureIntoBitmap();

    // --- state (read by tests; written only by the form's own methods) ---
    double SavedWidth = 0;
    double SavedHeight = 0;
    std::int32_t ExitTicks = 0;
    double ScreenWidth = 0;
    double ScreenHeight = 0;
    double ScreenLongSide = 0;
    double ScreenScale = 0;
    // Device pixels per pixel of the drawing area (the window's pixel ratio). The output bitmap
    // has the drawing area's size in device pixels, so that a frame is scaled once, straight to
    // what the display shows, and painted without a second scaling.
    double OutputScale = 1;
    std::unique_ptr<TStringList> ResolutionLabels;
    std::unique_ptr<TBitmap> CameraBitmap;
    std::unique_ptr<TBitmap> PreviousBitmap;
    // The motion picture, grey (TPixelFormat::Grey, one byte a pixel), at the camera's size.
    std::unique_ptr<TBitmap> MotionBitmap;
    // The last frame's picture in the output, while OutputRectangle's fill names it as its picture
    // (TBrushBitmap::Picture): MotionBitmap in snake view, PreviousBitmap (the frame as shown) in
    // the plain view.
    TOutputPicture OutputPicture;
    bool FirstFrame = false;
    // Which bitmap holds the picture the output shows: none before a frame is drawn, then the
    // motion picture (snake view) or the camera picture (plain view; after the pass it is in
    // PreviousBitmap). Set by the frame pass, so it follows what was drawn, not the eye icon.
    enum class TShownPicture { None, Motion, Camera };
    TShownPicture ShownPicture = TShownPicture::None;
    // The camera other programs see while the picture is shared (nullptr otherwise), the clock's
    // time of the last picture sent to it, the size and rate it was sent at, and the black picture
    // sent while no frame comes.
    std::unique_ptr<IVirtualCamera> SharedCamera;
    std::int64_t SharedAtNs = 0;
    std::int32_t SharedWidth = 0;
    std::int32_t SharedHeight = 0;
    double SharedRate = 0;
    std::unique_ptr<TBitmap> BlackPicture;
    // Saves the pictures Ctrl+S asks for; made at the first press.
    std::unique_ptr<TPictureSaver> PictureSaver;
    bool FrontCamera = false;
    double CaptionHeight = 0;
    std::int32_t Landscape = 0;
    std::int32_t FrameWidth = 0;
    std::int32_t FrameHeight = 0;
    TVideoCaptureSetting ActiveSetting;
    TVideoCaptureSetting SettingAtOpen;
    bool ResolutionChanged = false;
    bool ResizePending = false;
    TVideoCaptureSetting CustomSetting;
    TVideoCaptureSetting DefaultSetting;
    bool CameraWasActive = false;
    bool CameraActiveAtOpen = false;
    TRectF SourceRect;
    TRectF OutputRect;
    // OutputRect in the output bitmap's pixels: the same letterboxing done over the device pixels,
    // so the picture's edges fall on whole device pixels. Equal to OutputRect at OutputScale 1.
    TRectF DeviceOutputRect;
    std::vector<TVideoCaptureSetting> AllSettings;
    std::vector<TVideoCaptureSetting> UniqueSettings;
    std::int32_t LastSettingIndex = 0;
    TStopwatch PressStopwatch;
    TStopwatch CameraToggleStopwatch;
    TStopwatch PressGapStopwatch;
    std::int32_t ClickTimeLimitMs = 0;
    bool CameraToggled = false;
    // The camera stopped by itself since the cameras were last listed: it may be gone.
    bool CameraLost = false;
    bool UseDefaultSetting = false;
    bool ClearPending = false;
    bool SnakeVision = false;
    bool ToolbarVisible = false;
    std::int32_t WarningTicks = 0;
    std::int32_t WarningHoldTicks = 0;
    std::int32_t ToolbarTicks = 0;
    std::int32_t ToolbarHoldTicks = 0;
    std::int32_t PressedIcon = 0;
    double IconSizeRatio = 0;
    double PressScale = 0;
    TIconPlacement AboutIconPlacement;
    TIconPlacement CameraIconPlacement;
    TIconPlacement SwitchIconPlacement;
    TIconPlacement EyeIconPlacement;
    TIconPlacement SettingsIconPlacement;

private:
    THandlerTable Handlers();
    void BindComponents();
    void ApplyTextControlSettings();
    // The program's own changes to the trackbar run between these two, so they raise no event.
    void DetachTrackBarHandlers();
    void AttachTrackBarHandlers();
    // Shared press and release steps behind the icons' MouseDown, MouseUp and MouseLeave.
    void IconPress(TRectangle* Icon, std::int32_t PressId, TIconPlacement& Placement);
    void IconRelease(TRectangle* Icon, std::int32_t PressId, TIconPlacement const& Placement);
    void LayoutIcon(TRectangle* Icon, TIconPlacement& Placement, double Fx, double Fy);
    // Snake view: the motion picture of CameraBitmap against PreviousBitmap into MotionBitmap,
    // made band by band. With Frame, CameraBitmap is still being converted from it, and each band
    // of the motion picture is made from the band of the frame converted for it.
    void DrawMotionPicture(ICameraFrame* Frame);
    // Shows Picture in DeviceOutputRect (clearing the bars first when asked): it becomes the
    // output's picture, drawn when the window paints it (or the output bitmap is read). Picture
    // must stay as it is until the next frame's pass.
    void DrawPicture(TBitmap const& Picture);
};

// The one instance, set while the application runs.
extern TZelvaneMainForm* ZelvaneMainForm;

} // namespace Zelvane

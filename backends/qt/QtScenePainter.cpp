#include "backends/qt/QtScenePainter.h"

#include "graphics/Bitmap.h"
#include "toolkit/Control.h"
#include "toolkit/Form.h"
#include "toolkit/Memo.h"
#include "toolkit/Rectangle.h"
#include "toolkit/TextControls.h"
#include "toolkit/TrackBar.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace Zelvane {

static_assert(std::endian::native == std::endian::little,
    "QImage's ARGB32 words are BGRA bytes only on little-endian machines");

namespace {

// The trackbar's value as a slider position over 0..SliderRange.
constexpr int SliderRange = 1000;
// Space between a memo's frame and its text, and the width of its scroll bar.
constexpr qreal MemoPadding = 4;
constexpr qreal MemoScrollBarWidth = 4;
// The font size a text without settings of its own gets.
constexpr int DefaultFontPixels = 12;

QRectF AreaOf(TControl const& Control)
{
    TRectF const Rect = Control.AbsoluteRect();
    return QRectF(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

// Wraps Bitmap's own pixels, without a copy; valid while Bitmap is neither resized nor destroyed.
// An opaque bitmap is wrapped as RGB32 (its alpha bytes are all 0xFF), which Qt copies instead of
// blending.
QImage WrapBitmap(TBitmap const& Bitmap, bool Opaque)
{
    if (Bitmap.Format() == TPixelFormat::Grey)
        return QImage(Bitmap.GreyBits(), Bitmap.Width(), Bitmap.Height(),
            static_cast<qsizetype>(Bitmap.Width()), QImage::Format_Grayscale8);
    return QImage(reinterpret_cast<uchar const*>(Bitmap.Bits()), Bitmap.Width(), Bitmap.Height(),
        static_cast<qsizetype>(Bitmap.Width()) * 4,
        Opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
}

// The whole pixels a top-level control hides completely: a fully shown rectangle (not a callout)
// whose opaque fill bitmap is stretched over it. Empty for any other control.
QRect HiddenUnder(TControl const& Control)
{
    auto const* Rectangle = dynamic_cast<TRectangle const*>(&Control);
    if (!Rectangle || dynamic_cast<TCalloutRectangle const*>(&Control) || !Control.Visible()
        || Control.Opacity() < 1 || Rectangle->Fill.Kind != TBrushKind::Bitmap
        || Rectangle->Fill.Bitmap.WrapMode != TWrapMode::TileStretch || !Rectangle->Fill.Bitmap.Opaque
        || Rectangle->Fill.Bitmap.Bitmap.IsEmpty())
        return {};
    TRectF const Rect = Control.AbsoluteRect();
    QPoint const TopLeft(static_cast<int>(std::ceil(Rect.Left)), static_cast<int>(std::ceil(Rect.Top)));
    QPoint const BottomRight(
        static_cast<int>(std::floor(Rect.Right)), static_cast<int>(std::floor(Rect.Bottom)));
    return QRect(TopLeft, BottomRight - QPoint(1, 1));
}

QString ToQString(std::string const& Text)
{
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

// Fills a style option for a control drawn on Widget: the window's palette and state, but
// enabled or not as the control is, and never focused or hovered (the window's focus and hover
// are not the control's).
void InitOption(QStyleOption& Option, QWidget const& Widget, bool Enabled)
{
    Option.initFrom(&Widget);
    Option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Enabled);
    if (Enabled)
        Option.state |= QStyle::State_Enabled;
    else
        Option.palette.setCurrentColorGroup(QPalette::Disabled);
}

} // namespace

TQtScenePainter::TQtScenePainter(QPainter& Painter, QWidget& Widget)
    : FPainter(Painter)
    , FWidget(Widget)
    , FStyle(*Widget.style())
{
}

void TQtScenePainter::Paint(TForm& Form, QRegion const& Region)
{
    // The background shows only where no opaque picture lies over it: a frame's paint fills
    // nothing, instead of the whole window once more under the picture.
    QRegion Background = Region;
    for (TControl* Control : Form.Controls())
        Background -= HiddenUnder(*Control);
    for (QRect const& Part : Background)
        FPainter.fillRect(Part, FWidget.palette().window());
    FPainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    QRectF const Bounds = Region.boundingRect();
    for (TControl* Control : Form.Controls())
        PaintControl(*Control, 1.0, Bounds);
    if (Form.FocusRingVisible())
        if (TControl const* Focused = Form.Focused())
            PaintFocusRing(*Focused);
}

void TQtScenePainter::PaintFocusRing(TControl const& Control)
{
    // Just outside the control, but inside the window (the picture fills all of it).
    QRectF const Window = QRectF(FWidget.rect()).adjusted(1, 1, -1, -1);
    QRectF const Ring = AreaOf(Control).adjusted(-3, -3, 3, 3).intersected(Window);
    if (Ring.isEmpty())
        return;
    FPainter.save();
    FPainter.setOpacity(1.0);
    FPainter.setRenderHint(QPainter::Antialiasing, true);
    FPainter.setPen(QPen(FWidget.palette().color(QPalette::Highlight), 2));
    FPainter.setBrush(Qt::NoBrush);
    FPainter.drawRoundedRect(Ring, 4, 4);
    FPainter.restore();
}

void TQtScenePainter::PaintControl(TControl& Control, qreal ParentOpacity, QRectF const& Bounds)
{
    if (!Control.Visible())
        return;
    qreal const Opacity = ParentOpacity * Control.Opacity();
    if (Opacity <= 0)
        return;
    FPainter.setOpacity(Opacity);
    QRectF const Area = AreaOf(Control);
    // Qt clips to the repainted region anyway; a control wholly outside it is not drawn at all.
    if (!Area.isEmpty() && Area.intersects(Bounds)) {
        if (auto* Callout = dynamic_cast<TCalloutRectangle*>(&Control))
            PaintCallout(*Callout, Area);
        else if (auto* Rectangle = dynamic_cast<TRectangle*>(&Control))
            PaintRectangle(*Rectangle, Area);
        else if (auto* Text = dynamic_cast<TText*>(&Control))
            PaintText(*Text, Area);
        else if (auto* Button = dynamic_cast<TButton*>(&Control))
            PaintButton(*Button, Area);
        else if (auto* Label = dynamic_cast<TLabel*>(&Control))
            PaintLabel(*Label, Area);
        else if (auto* TrackBar = dynamic_cast<TTrackBar*>(&Control))
            PaintTrackBar(*TrackBar, Area);
        else if (auto* Memo = dynamic_cast<TMemo*>(&Control))
            PaintMemo(*Memo, Area);
    }
    for (TControl* Child : Control.Controls())
        PaintControl(*Child, Opacity, Bounds);
}

void TQtScenePainter::PaintBitmapFill(TBrush const& Brush, QRectF const& Area)
{
    TBitmap const& Bitmap = Brush.Bitmap.Bitmap;
    if (Bitmap.IsEmpty())
        return;
    QImage Image = WrapBitmap(Bitmap, Brush.Bitmap.Opaque);
    switch (Brush.Bitmap.WrapMode) {
    case TWrapMode::TileStretch: {
        // A bitmap made at the area's size in device pixels (the picture on a scaled display) is
        // painted one to one, without a second scaling; the toolkit's partial repaints count on
        // that (TRectangle::RepaintFillPart).
        qreal const Ratio = FPainter.device()->devicePixelRatioF();
        bool const OneToOne = StretchIsOneToOne(
            Bitmap, static_cast<float>(Area.width()), static_cast<float>(Area.height()), Ratio);
        if (OneToOne && Brush.Bitmap.Picture && PaintPictureFill(Brush.Bitmap, Area))
            break;
        if (Brush.Bitmap.Picture) {
            // Another kind of target, or a bitmap smaller than the area (a window larger than the
            // screens): the picture drawn into a copy of the bitmap first.
            Image = Image.copy();
            TBitmapData Whole { reinterpret_cast<std::uint32_t*>(Image.bits()), Image.width(), Image.height(),
                Image.bytesPerLine() / 4 };
            DrawPicturePart(*Brush.Bitmap.Picture, Whole, QPoint(0, 0), Image.rect());
        }
        if (OneToOne) {
            Image.setDevicePixelRatio(Ratio);
            FPainter.drawImage(Area.topLeft(), Image);
        } else {
            FPainter.drawImage(Area, Image, QRectF(Image.rect()));
        }
        break;
    }
    case TWrapMode::TileOriginal:
        FPainter.save();
        FPainter.setClipRect(Area, Qt::IntersectClip);
        FPainter.drawImage(Area.topLeft(), Image);
        FPainter.restore();
        break;
    case TWrapMode::Tile:
        FPainter.save();
        FPainter.setClipRect(Area, Qt::IntersectClip);
        for (qreal Y = Area.top(); Y < Area.bottom(); Y += Image.height())
            for (qreal X = Area.left(); X < Area.right(); X += Image.width())
                FPainter.drawImage(QPointF(X, Y), Image);
        FPainter.restore();
        break;
    }
}

bool TQtScenePainter::PaintPictureFill(TBrushBitmap const& Fill, QRectF const& Area)
{
    // Only into a plain 32-bit image, the raster backing store's, with nothing that would blend or
    // clip what is drawn: then the pixels written are what drawImage would have copied there.
    QPaintEngine* const Engine = FPainter.paintEngine();
    QPaintDevice* const Device = Engine ? Engine->paintDevice() : nullptr;
    if (!Device || Device->devType() != QInternal::Image || !Fill.Opaque || FPainter.hasClipping()
        || FPainter.opacity() < 1 || FPainter.compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    auto& Image = *static_cast<QImage*>(Device);
    QImage::Format const Format = Image.format();
    if ((Format != QImage::Format_RGB32 && Format != QImage::Format_ARGB32
            && Format != QImage::Format_ARGB32_Premultiplied)
        || !Image.isDetached())
        return false;
    QTransform const Transform = FPainter.deviceTransform();
    if (Transform.type() > QTransform::TxScale)
        return false;
    // The fill bitmap's pixel (0, 0) in the image: the area's corner, on a whole device pixel.
    QPointF const Corner = Transform.map(Area.topLeft());
    QPoint const Origin(qRound(Corner.x()), qRound(Corner.y()));
    TBitmap const& Bitmap = Fill.Bitmap;
    QRect const Whole = QRect(Origin, QSize(Bitmap.Width(), Bitmap.Height())).intersected(Image.rect());
    // What this paint repaints, in the image's pixels (the system clip is in device pixels; none
    // means the whole image).
    QRegion const Clip = Engine->systemClip();
    QRegion const Repainted = Clip.isEmpty() ? QRegion(Whole) : Clip.intersected(Whole);
    TBitmapData const Target { reinterpret_cast<std::uint32_t*>(Image.bits()), Image.width(), Image.height(),
        Image.bytesPerLine() / 4 };
    for (QRect const& Rect : Repainted) {
        QRect const Picture = DrawPicturePart(*Fill.Picture, Target, Origin, Rect);
        // The rest (the letterbox bars) as the bitmap holds it.
        for (QRect const& Bar : QRegion(Rect).subtracted(Picture))
            for (int Y = Bar.top(); Y <= Bar.bottom(); ++Y)
                std::memcpy(Target.Scanline(Y) + Bar.left(),
                    Bitmap.Bits() + static_cast<qsizetype>(Y - Origin.y()) * Bitmap.Width()
                        + (Bar.left() - Origin.x()),
                    static_cast<std::size_t>(Bar.width()) * 4);
    }
    return true;
}

QRect TQtScenePainter::DrawPicturePart(
    IFillPicture const& Picture, TBitmapData const& Target, QPoint Origin, QRect const& Rect)
{
    TRectF const Part = Picture.Part();
    QRect const Whole(QPoint(Origin.x() + static_cast<int>(std::lround(Part.Left)),
                          Origin.y() + static_cast<int>(std::lround(Part.Top))),
        QPoint(Origin.x() + static_cast<int>(std::lround(Part.Right)) - 1,
            Origin.y() + static_cast<int>(std::lround(Part.Bottom)) - 1));
    QRect const Inside = Rect.intersected(Whole);
    if (Inside.isEmpty())
        return Inside;
    TBitmapData const Pixels { Target.Scanline(Inside.top()) + Inside.left(), Inside.width(), Inside.height(),
        Target.StrideInPixels };
    Picture.Draw(Inside.left() - Origin.x(), Inside.top() - Origin.y(), Pixels);
    return Inside;
}

void TQtScenePainter::PaintRectangle(TRectangle const& Rectangle, QRectF const& Area)
{
    if (Rectangle.Fill.Kind == TBrushKind::Solid)
        FPainter.fillRect(Area, QColor::fromRgba(Rectangle.Fill.Color));
    else if (Rectangle.Fill.Kind == TBrushKind::Bitmap)
        PaintBitmapFill(Rectangle.Fill, Area);
    if (Rectangle.Stroke.Kind == TBrushKind::Solid) {
        FPainter.setPen(QPen(QColor::fromRgba(Rectangle.Stroke.Color), 1));
        FPainter.setBrush(Qt::NoBrush);
        // A 1-pixel line centred half a pixel inside the edge covers exactly the edge's pixels.
        FPainter.drawRect(Area.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void TQtScenePainter::PaintCallout(TCalloutRectangle const& Callout, QRectF const& Area)
{
    // The body below a pointer that sticks up from the middle of the top edge.
    qreal const Length = std::clamp<qreal>(Callout.CalloutLength, 0, Area.height() / 2);
    qreal const HalfWidth = std::clamp<qreal>(Callout.CalloutWidth / 2, 0, Area.width() / 2);
    QRectF const Body = Area.adjusted(0.5, Length + 0.5, -0.5, -0.5);
    qreal const Radius = std::min<qreal>(4, std::min(Body.width(), Body.height()) / 2);
    QPainterPath Outline;
    Outline.addRoundedRect(Body, Radius, Radius);
    QPainterPath Pointer;
    qreal const Middle = Area.center().x();
    Pointer.moveTo(Middle - HalfWidth, Body.top() + 1);
    Pointer.lineTo(Middle, Area.top() + 0.5);
    Pointer.lineTo(Middle + HalfWidth, Body.top() + 1);
    Pointer.closeSubpath();
    Outline = Outline.united(Pointer);

    FPainter.save();
    FPainter.setRenderHint(QPainter::Antialiasing, true);
    if (Callout.Fill.Kind == TBrushKind::Solid) {
        FPainter.fillPath(Outline, QColor::fromRgba(Callout.Fill.Color));
    } else if (Callout.Fill.Kind == TBrushKind::Bitmap) {
        FPainter.setClipPath(Outline, Qt::IntersectClip);
        PaintBitmapFill(Callout.Fill, Area);
        FPainter.setClipping(false);
    }
    if (Callout.Stroke.Kind == TBrushKind::Solid)
        FPainter.strokePath(Outline, QPen(QColor::fromRgba(Callout.Stroke.Color), 1));
    FPainter.restore();
}

void TQtScenePainter::PaintText(TText const& Text, QRectF const& Area)
{
    if (Text.Text().empty())
        return;
    QFont Font = FWidget.font();
    Font.setPixelSize(DefaultFontPixels);
    FPainter.setFont(Font);
    FPainter.setPen(Qt::black);
    FPainter.drawText(Area, Qt::AlignCenter | Qt::TextWordWrap, ToQString(Text.Text()));
}

QFont TQtScenePainter::FontOf(TPresentedTextControl const& Control) const
{
    QFont Font = FWidget.font();
    // A size of the control's own is in device-independent pixels: 12 is the size of the
    // desktop's usual 9-point text.
    if (!Control.StyledSettings.Contains(TStyledSetting::Size))
        Font.setPixelSize(std::max(1, static_cast<int>(std::lround(Control.TextSettings.FontSize))));
    return Font;
}

void TQtScenePainter::PaintLabel(TLabel const& Label, QRectF const& Area)
{
    FPainter.setFont(FontOf(Label));
    FStyle.drawItemText(&FPainter, Area.toRect(), Qt::AlignLeft | Qt::AlignVCenter, FWidget.palette(),
        Label.Enabled(), ToQString(Label.Text()), QPalette::WindowText);
}

void TQtScenePainter::PaintButton(TButton const& Button, QRectF const& Area)
{
    QFont const Font = FontOf(Button);
    QStyleOptionButton Option;
    InitOption(Option, FWidget, Button.Enabled());
    Option.state |= Button.Pressed() ? QStyle::State_Sunken : QStyle::State_Raised;
    Option.rect = Area.toRect();
    Option.text = ToQString(Button.Text());
    Option.fontMetrics = QFontMetrics(Font);
    FPainter.setFont(Font);
    FStyle.drawControl(QStyle::CE_PushButton, &Option, &FPainter, &FWidget);
}

void TQtScenePainter::PaintTrackBar(TTrackBar const& TrackBar, QRectF const& Area)
{
    QStyleOptionSlider Option;
    InitOption(Option, FWidget, TrackBar.Enabled());
    bool const Horizontal = TrackBar.Orientation == TOrientation::Horizontal;
    Option.orientation = Horizontal ? Qt::Horizontal : Qt::Vertical;
    if (Horizontal)
        Option.state |= QStyle::State_Horizontal;
    Option.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderHandle;
    Option.activeSubControls = QStyle::SC_None;
    Option.tickPosition = QSlider::NoTicks;
    Option.minimum = 0;
    Option.maximum = SliderRange;
    Option.singleStep = 1;
    Option.pageStep = SliderRange / 10;
    float const Range = TrackBar.Max() - TrackBar.Min();
    float const Fraction
        = Range > 0 ? std::clamp((TrackBar.Value() - TrackBar.Min()) / Range, 0.0f, 1.0f) : 0.0f;
    Option.sliderPosition = Option.sliderValue = static_cast<int>(std::lround(Fraction * SliderRange));

    // The scene moves the thumb's centre from half a thumb (the trackbar's thickness) inside one
    // end to half a thumb inside the other. Widen or narrow the style's rectangle so that the
    // style's own thumb, of its own length, travels over exactly that range.
    QRectF Place = Area;
    if (Horizontal) {
        qreal const SceneThumb = std::min(Area.width(), Area.height());
        qreal const StyleThumb = FStyle.pixelMetric(QStyle::PM_SliderLength, &Option, &FWidget);
        qreal const Inset = (SceneThumb - StyleThumb) / 2;
        Place.adjust(Inset, 0, -Inset, 0);
    }
    // The style draws the slider at the origin of a painter moved to its place. Qt 6.4's Fusion
    // style clips the groove's highlight to a width it measures from x = 0 rather than from the
    // slider's left edge, so a slider drawn further right had a fill running past its thumb by
    // that distance; at the origin every style measures from the slider's own corner.
    QRect const Whole = Place.toRect();
    Option.rect = QRect(QPoint(0, 0), Whole.size());
    FPainter.save();
    FPainter.translate(Whole.topLeft());
    FStyle.drawComplexControl(QStyle::CC_Slider, &Option, &FPainter, &FWidget);
    FPainter.restore();
}

TQtMemoText PlaceMemoText(TMemo const& Memo, QRectF const& Area, QWidget const& Widget)
{
    TQtMemoText Place;
    Place.View = Area.adjusted(MemoPadding, MemoPadding, -MemoPadding, -MemoPadding);
    if (Place.View.width() <= 0 || Place.View.height() <= 0)
        return Place;
    for (std::size_t Index = 0; Index < Memo.Lines.size(); ++Index) {
        if (Index > 0)
            Place.Text += QLatin1Char('\n');
        Place.Text += ToQString(Memo.Lines[Index]);
    }
    Place.Font = Widget.font();
    Place.Font.setPixelSize(DefaultFontPixels);
    QFontMetricsF const Metrics(Place.Font);
    Place.Flags = Qt::AlignLeft | Qt::AlignTop | (Memo.WordWrap() ? Qt::TextWordWrap : 0);
    auto const TextHeight = [&](qreal Width) {
        return Metrics.boundingRect(QRectF(0, 0, Width, 1e6), Place.Flags, Place.Text).height();
    };
    qreal TextWidth = Place.View.width();
    qreal Height = TextHeight(TextWidth);
    if (Height > Place.View.height()) {
        // Room for the scroll bar beside the text.
        TextWidth = std::max<qreal>(1, Place.View.width() - MemoScrollBarWidth - 2);
        Height = TextHeight(TextWidth);
    }
    Place.Box = QRectF(Place.View.left(), Place.View.top() - Memo.ScrollOffset, TextWidth, Height);
    return Place;
}

void TQtScenePainter::PaintMemo(TMemo& Memo, QRectF const& Area)
{
    QStyleOptionFrame Frame;
    InitOption(Frame, FWidget, Memo.Enabled());
    Frame.state |= QStyle::State_Sunken;
    if (Memo.ReadOnly)
        Frame.state |= QStyle::State_ReadOnly;
    Frame.rect = Area.toRect();
    Frame.lineWidth = FStyle.pixelMetric(QStyle::PM_DefaultFrameWidth, &Frame, &FWidget);
    Frame.midLineWidth = 0;
    FStyle.drawPrimitive(QStyle::PE_PanelLineEdit, &Frame, &FPainter, &FWidget);

    TQtMemoText const Place = PlaceMemoText(Memo, Area, FWidget);
    QRectF const& View = Place.View;
    if (View.width() <= 0 || View.height() <= 0)
        return;
    qreal const Height = Place.Box.height();
    bool const Overflows = Height > View.height();
    qreal const MaxOffset = std::max<qreal>(0, Height - View.height());
    Memo.SetScrollLimit(static_cast<float>(MaxOffset));

    FPainter.save();
    FPainter.setClipRect(View, Qt::IntersectClip);
    FPainter.setFont(Place.Font);
    FPainter.setPen(
        FWidget.palette().color(Memo.Enabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    FPainter.drawText(Place.Box, Place.Flags, Place.Text);
    FPainter.restore();

    if (Overflows) {
        QRectF const Track(View.right() - MemoScrollBarWidth, View.top(), MemoScrollBarWidth, View.height());
        qreal const ThumbLength = std::max<qreal>(12, Track.height() * View.height() / Height);
        qreal const ThumbTop = Track.top()
            + (MaxOffset > 0 ? (Track.height() - ThumbLength) * Memo.ScrollOffset / MaxOffset : 0);
        FPainter.fillRect(Track, FWidget.palette().color(QPalette::Midlight));
        FPainter.fillRect(QRectF(Track.left(), ThumbTop, Track.width(), ThumbLength),
            FWidget.palette().color(QPalette::Dark));
    }
}

} // namespace Zelvane

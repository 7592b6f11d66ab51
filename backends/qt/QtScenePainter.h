#pragma once

// Draws a form's scene of controls with a QPainter: shapes and bitmaps directly, the label,
// button, trackbar and memo through the desktop's QStyle so that they look like its own.
// Made for every paint of the window; it allocates no image memory (bitmaps are drawn from
// their own pixel buffers).

#include <QFont>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>

class QPainter;
class QStyle;
class QWidget;

namespace Zelvane {

class IFillPicture;
class TBitmap;
class TButton;
class TCalloutRectangle;
class TControl;
class TForm;
class TLabel;
class TMemo;
class TPresentedTextControl;
class TRectangle;
class TText;
class TTrackBar;
struct TBitmapData;
struct TBrush;
struct TBrushBitmap;

// Where the painter draws a memo's text: the text (its lines joined by line breaks), its font, the
// flags it is drawn with, the box it is drawn in (client coordinates, moved up by the scroll
// offset; as wide as a line may run and as tall as the text) and the view that clips it.
struct TQtMemoText {
    QString Text;
    QFont Font;
    int Flags = 0;
    QRectF Box;
    QRectF View;
};
// For the memo drawn at Area on Widget; an empty view when the memo has no room for text.
TQtMemoText PlaceMemoText(TMemo const& Memo, QRectF const& Area, QWidget const& Widget);

class TQtScenePainter {
public:
    // Painter paints on Widget, the form's window, whose style and palette the controls take.
    TQtScenePainter(QPainter& Painter, QWidget& Widget);

    // Fills Region of the window with its background where no opaque picture covers it, then
    // draws every shown control of Form that reaches into Region: siblings bottom to top, children
    // above their parent, each at its drawn rectangle with its opacity multiplied down the tree.
    // Keeps each memo's ScrollOffset within its text.
    void Paint(TForm& Form, QRegion const& Region);

private:
    // Draws Control and its children if they reach into Bounds (the repainted region's bounding box).
    void PaintControl(TControl& Control, qreal ParentOpacity, QRectF const& Bounds);
    void PaintRectangle(TRectangle const& Rectangle, QRectF const& Area);
    void PaintCallout(TCalloutRectangle const& Callout, QRectF const& Area);
    void PaintText(TText const& Text, QRectF const& Area);
    void PaintLabel(TLabel const& Label, QRectF const& Area);
    void PaintButton(TButton const& Button, QRectF const& Area);
    void PaintTrackBar(TTrackBar const& TrackBar, QRectF const& Area);
    void PaintMemo(TMemo& Memo, QRectF const& Area);
    // The keyboard focus: a ring in the style's highlight colour around the focused control.
    void PaintFocusRing(TControl const& Control);
    // Draws Brush's bitmap into Area as its wrap mode says.
    void PaintBitmapFill(TBrush const& Brush, QRectF const& Area);
    // A fill stretched one to one whose picture is made when painted (TBrushBitmap::Picture): the
    // picture drawn straight into the painter's own image (the window's backing store), the rest
    // copied from the bitmap, both only where this paint repaints. False, having drawn nothing,
    // where the painter's target is not a plain 32-bit image.
    bool PaintPictureFill(TBrushBitmap const& Fill, QRectF const& Area);
    // Draws the part of Picture inside Rect (pixels of Target) into Target, whose pixel Origin is
    // the fill bitmap's (0, 0); returns that part.
    static QRect DrawPicturePart(
        IFillPicture const& Picture, TBitmapData const& Target, QPoint Origin, QRect const& Rect);
    // The window's font, with the control's own size when the style does not decide it.
    QFont FontOf(TPresentedTextControl const& Control) const;

    QPainter& FPainter;
    QWidget& FWidget;
    QStyle& FStyle;
};

} // namespace Zelvane

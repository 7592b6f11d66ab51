// Control properties the form relies on: opacity clamping and alignment in the parent.

#include "PlatformFixture.h"

#include "toolkit/Memo.h"
#include "toolkit/Rectangle.h"

#include <limits>
#include <memory>

namespace Zelvane {
namespace {

TEST_F(PlatformFixture, OpacityIsStoredClampedToZeroOne)
{
    struct TCase {
        float Set, Stored;
    };
    TCase const Cases[] = { { -1, 0 }, { 0, 0 }, { 0.5f, 0.5f }, { 1, 1 }, { 2, 1 },
        { std::numeric_limits<float>::quiet_NaN(), 0 } };
    TRectangle Control(nullptr);
    for (TCase const& Case : Cases) {
        Control.SetOpacity(Case.Set);
        EXPECT_EQ(Control.Opacity(), Case.Stored) << "set " << Case.Set;
    }
}

// Client fills the form and Center stays centred, through form resizes and through changes of the
// centred control's own size.
TEST_F(PlatformFixture, AlignedControlsFollowTheForm)
{
    Form.SetClientSize(640, 480);
    auto* Filler = Form.Adopt(std::make_unique<TRectangle>(&Form));
    Filler->SetParentForm(&Form);
    Filler->SetAlign(TAlignLayout::Client);
    auto* Memo = Form.Adopt(std::make_unique<TMemo>(&Form));
    Memo->SetParentForm(&Form);
    Memo->SetAlign(TAlignLayout::Center);
    Memo->SetBounds(0, 0, 81, 89);

    Memo->SetHeight(200);
    Memo->SetWidth(400);
    EXPECT_EQ(Memo->AbsoluteRect(), (TRectF { 120, 140, 520, 340 }));

    Form.SetClientSize(1000, 800);
    EXPECT_EQ(Filler->AbsoluteRect(), (TRectF { 0, 0, 1000, 800 }));
    EXPECT_EQ(Memo->AbsoluteRect(), (TRectF { 300, 300, 700, 500 }));
}

// The wheel scrolls the memo's text between its first line and the limit the painter measured;
// a smaller limit (a wider memo, fewer lines) pulls the offset back inside.
TEST_F(PlatformFixture, MemoScrollsWithinItsText)
{
    TMemo Memo(nullptr);
    Memo.SetScrollLimit(100);
    struct TStep {
        float Delta, Offset;
    };
    for (TStep Step :
        { TStep { -120, 100 }, TStep { 30, 70 }, TStep { -10, 80 }, TStep { 120, 0 }, TStep { 60, 0 } }) {
        Memo.MouseWheel(Step.Delta);
        EXPECT_EQ(Memo.ScrollOffset, Step.Offset) << "after " << Step.Delta;
    }
    Memo.MouseWheel(-90);
    Memo.SetScrollLimit(40);
    EXPECT_EQ(Memo.ScrollOffset, 40.0f);
    Memo.SetScrollLimit(-5);
    EXPECT_EQ(Memo.ScrollLimit(), 0.0f);
    EXPECT_EQ(Memo.ScrollOffset, 0.0f);
}

} // namespace
} // namespace Zelvane

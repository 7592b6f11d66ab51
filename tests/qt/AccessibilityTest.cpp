// The form's scene through Qt's accessibility, in the real Qt window on Qt's offscreen platform:
// the window's interface lists the shown controls with their names, roles and states (the icons
// that stay on or off as check boxes); a press through the action interface runs the command; the
// slider's value interface and actions move it, and its text is the label's (it reads as a spin box); the
// about text is readable line by line where it is drawn, with a caret; the controls' interfaces go
// with the window.
// (Qt's offscreen platform has no accessibility bridge, so no event is sent here: the end-to-end
// test tests/e2e/accessibility.sh hears them through AT-SPI.)

#include "tests/qt/QtWindowTesting.h"

#include "tests/form/FormFixture.h"

#include <QAccessible>

#include <cstdlib>
#include <string>
#include <vector>

namespace Zelvane {
namespace {

class QtAccessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        unsetenv("QT_SCALE_FACTOR");
        Window = std::make_unique<TQtFormWindow>(WebcamModes());
        ASSERT_TRUE(Window->Show(640, 480));
        // Presses in the first half second after start are not taken.
        RunUntil([this] {
            return Window->Form->PressGapStopwatch.ElapsedMilliseconds() >= 500
                || !Window->Form->PressGapStopwatch.IsRunning();
        });
    }
    void TearDown() override { Window.reset(); }

    QAccessibleInterface* Root() { return QAccessible::queryAccessibleInterface(Window->Window); }
    // Role name pairs of the window's children, in order.
    std::vector<std::string> Children()
    {
        std::vector<std::string> Names;
        QAccessibleInterface* Top = Root();
        for (int Index = 0; Index < Top->childCount(); ++Index) {
            QAccessibleInterface* Child = Top->child(Index);
            EXPECT_EQ(Top->indexOfChild(Child), Index);
            EXPECT_EQ(Child->parent(), Top);
            Names.push_back(
                std::to_string(Child->role()) + " " + Child->text(QAccessible::Name).toStdString());
        }
        return Names;
    }
    QAccessibleInterface* Child(char const* Name)
    {
        QAccessibleInterface* Top = Root();
        for (int Index = 0; Index < Top->childCount(); ++Index)
            if (Top->child(Index)->text(QAccessible::Name) == QLatin1String(Name))
                return Top->child(Index);
        ADD_FAILURE() << "no child " << Name;
        return nullptr;
    }
    static std::string Entry(QAccessible::Role Role, char const* Name)
    {
        return std::to_string(Role) + " " + Name;
    }

    std::unique_ptr<TQtFormWindow> Window;
};

TEST_F(QtAccessibility, TheWindowListsWhatIsShownAndAPressRunsTheCommand)
{
    QAccessibleInterface* Root = this->Root();
    ASSERT_NE(Root, nullptr);
    EXPECT_EQ(Root->role(), QAccessible::Window);
    EXPECT_EQ(Root->text(QAccessible::Name), "Zelvane");
    EXPECT_EQ(Children(),
        (std::vector<std::string> {
            Entry(QAccessible::CheckBox, "Camera"), Entry(QAccessible::Graphic, "Camera picture") }));
    QAccessibleInterface* Camera = Child("Camera");
    ASSERT_NE(Camera, nullptr);
    EXPECT_EQ(Camera->text(QAccessible::Description), "Starts or stops the camera");
    EXPECT_EQ(Camera->text(QAccessible::Help), "Camera");
    EXPECT_TRUE(Camera->state().checkable);
    EXPECT_FALSE(Camera->state().checked);
    EXPECT_TRUE(Camera->state().focusable);
    // Its place on screen is the icon's.
    TRectF const Icon = Window->Form->CameraIconRectangle->AbsoluteRect();
    EXPECT_EQ(Camera->rect().topLeft(), Window->Window->mapToGlobal(QPoint(int(Icon.Left), int(Icon.Top))));

    QAccessibleActionInterface* Actions = Camera->actionInterface();
    ASSERT_NE(Actions, nullptr);
    ASSERT_EQ(Actions->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
    Actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(Window->Form->CameraComponent->Active());
    EXPECT_TRUE(Camera->state().checked);
    EXPECT_EQ(Child("Camera picture")->text(QAccessible::Description), "Snake view, camera running");
    // The toolbar came up, in its order on screen.
    EXPECT_EQ(Children(),
        (std::vector<std::string> { Entry(QAccessible::CheckBox, "Front or back camera"),
            Entry(QAccessible::CheckBox, "Camera"), Entry(QAccessible::PushButton, "Capture mode"),
            Entry(QAccessible::CheckBox, "Snake view"), Entry(QAccessible::PushButton, "About Zelvane"),
            Entry(QAccessible::Graphic, "Camera picture") }));
    // The point over the icon is the icon.
    QPoint const Centre = Camera->rect().center();
    EXPECT_EQ(Root->childAt(Centre.x(), Centre.y()), Camera);
}

TEST_F(QtAccessibility, TheSlidersValueIsSetThroughItsInterfaceAndReadAsTheLabel)
{
    Child("Camera picture")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Child("Capture mode")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(Window->Form->CameraResolutionsLabel->Visible());
    QAccessibleInterface* Slider = Child("Capture mode");
    ASSERT_NE(Slider, nullptr);
    // Read as a spin box, whose text screen readers say as its value.
    EXPECT_EQ(Slider->role(), QAccessible::SpinBox);
    QAccessibleValueInterface* Value = Slider->valueInterface();
    ASSERT_NE(Value, nullptr);
    Value->setCurrentValue(Value->maximumValue());
    EXPECT_EQ(Value->currentValue().toFloat(), Window->Form->CameraResolutionsTrackBar->Max());
    std::string const Label = Window->Form->CameraResolutionsLabel->Text();
    EXPECT_EQ(Label, "Camera width = 1920, height = 1080");
    EXPECT_EQ(Slider->text(QAccessible::Value).toStdString(), Label);
    ASSERT_NE(Slider->textInterface(), nullptr);
    EXPECT_EQ(
        Slider->textInterface()->text(0, Slider->textInterface()->characterCount()).toStdString(), Label);
    // The label is named by its text.
    EXPECT_NE(Child(Label.c_str()), nullptr);
    // The slider's actions step it, each its own way.
    Slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(Window->Form->CameraResolutionsLabel->Text(), "Camera width = 1280, height = 720");
    Slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(Window->Form->CameraResolutionsLabel->Text(), "Camera width = 640, height = 480");
    Slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(Window->Form->CameraResolutionsLabel->Text(), "Camera width = 1280, height = 720");
    EXPECT_EQ(Slider->textInterface()->text(0, Slider->textInterface()->characterCount()),
        "Camera width = 1280, height = 720");
    Child("OK")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(Window->Form->CameraResolutionsLabel->Visible());
    EXPECT_EQ(Window->Camera->CaptureSetting().Width, 1280);
}

TEST_F(QtAccessibility, TheAboutTextIsReadable)
{
    Child("Camera picture")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    Child("About Zelvane")->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QAccessibleInterface* About = Child("About Zelvane");
    ASSERT_NE(About, nullptr);
    EXPECT_EQ(About->role(), QAccessible::EditableText);
    EXPECT_TRUE(About->state().readOnly);
    QAccessibleTextInterface* Text = About->textInterface();
    ASSERT_NE(Text, nullptr);
    QString const All = Text->text(0, Text->characterCount());
    EXPECT_TRUE(All.startsWith("Zelvane v.1.0\n"));
    EXPECT_TRUE(All.contains("Press Esc to exit program."));
    EXPECT_TRUE(About->state().focusable);

    // Its lines, read one after another from the start, make the whole text; each is drawn below
    // the one before, inside the memo, its characters left to right.
    QRect const Memo = About->rect();
    QString Joined;
    int Offset = 0;
    int Lines = 0;
    int LastTop = -1;
    while (Offset < Text->characterCount()) {
        int Start = -1;
        int End = -1;
        QString const Line = Text->textAtOffset(Offset, QAccessible::LineBoundary, &Start, &End);
        ASSERT_EQ(Start, Offset) << "line " << Lines;
        ASSERT_GT(End, Start) << "line " << Lines;
        EXPECT_EQ(Line, All.mid(Start, End - Start));
        QRect const First = Text->characterRect(Start);
        // A line's height; a line break has no width.
        EXPECT_GT(First.height(), 0) << "line " << Lines;
        if (Line.at(0) != QLatin1Char('\n')) {
            EXPECT_GT(First.width(), 0) << "line " << Lines;
        }
        // Within the memo's width; the first line at its top (later ones may lie below its view).
        EXPECT_TRUE(First.left() >= Memo.left() && First.right() <= Memo.right()) << "line " << Lines;
        if (Lines == 0) {
            EXPECT_TRUE(Memo.contains(First.topLeft()));
        }
        EXPECT_GT(First.top(), LastTop) << "line " << Lines;
        LastTop = First.top();
        if (End - Start > 2 && Line.at(1) != QLatin1Char('\n')) {
            EXPECT_GT(Text->characterRect(Start + 1).left(), First.left()) << "line " << Lines;
        }
        // The point at a character finds it again.
        EXPECT_EQ(Text->offsetAtPoint(First.center()), Start) << "line " << Lines;
        int NextStart = -1;
        int NextEnd = -1;
        Text->textAfterOffset(Start, QAccessible::LineBoundary, &NextStart, &NextEnd);
        if (End < Text->characterCount()) {
            EXPECT_EQ(NextStart, End) << "line " << Lines;
        }
        Joined += Line;
        Offset = End;
        ++Lines;
    }
    EXPECT_EQ(Joined, All);
    // Wrapped at the memo's width: more lines than the text has line breaks.
    EXPECT_GT(Lines, static_cast<int>(All.count(QLatin1Char('\n'))) + 1);
    // A caret that a screen reader moves as it reads, kept within the text.
    EXPECT_EQ(Text->cursorPosition(), 0);
    Text->setCursorPosition(20);
    EXPECT_EQ(Text->cursorPosition(), 20);
    Text->setCursorPosition(Text->characterCount() + 5);
    EXPECT_EQ(Text->cursorPosition(), Text->characterCount());
}

TEST_F(QtAccessibility, TheControlsInterfacesGoWithTheWindow)
{
    QAccessible::Id const Camera = QAccessible::uniqueId(Child("Camera"));
    ASSERT_NE(QAccessible::accessibleInterface(Camera), nullptr);
    Window.reset();
    EXPECT_EQ(QAccessible::accessibleInterface(Camera), nullptr);
}

} // namespace
} // namespace Zelvane

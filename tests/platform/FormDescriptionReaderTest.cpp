// Reading a description's text into a tree, alone: nothing is created.

#include "toolkit/FormDescriptionReader.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace Zelvane {
namespace {

// Properties and nested objects stay in the order written, with their values decoded and the line
// each starts on.
TEST(FormDescriptionReader, ReadsObjectsPropertiesAndValuesInOrder)
{
    TDescriptionObject const Form = ReadFormDescription(R"(object Demo: TDemoForm
  Caption = 'It''s'#33
  object Panel: TRectangle
    Position.X = -16.5
    Images = ('a', 'b')
  end
  Visible = False
end
)",
        "demo");
    EXPECT_EQ(Form.Name, "Demo");
    EXPECT_EQ(Form.ClassName, "TDemoForm");
    ASSERT_EQ(Form.Members.size(), 3u);

    TDescriptionMember const& Caption = Form.Members[0];
    EXPECT_EQ(Caption.Property, "Caption");
    EXPECT_EQ(Caption.Value.Kind, TDescriptionValueKind::String);
    EXPECT_EQ(Caption.Value.Text, "It's!");
    EXPECT_EQ(Caption.Line, 2);

    ASSERT_TRUE(Form.Members[1].Object);
    TDescriptionObject const& Panel = *Form.Members[1].Object;
    EXPECT_EQ(Panel.Name, "Panel");
    EXPECT_EQ(Panel.ClassName, "TRectangle");
    EXPECT_EQ(Panel.Line, 3);
    ASSERT_EQ(Panel.Members.size(), 2u);
    EXPECT_EQ(Panel.Members[0].Value.Kind, TDescriptionValueKind::Number);
    EXPECT_DOUBLE_EQ(Panel.Members[0].Value.Number, -16.5);
    TDescriptionValue const& Images = Panel.Members[1].Value;
    EXPECT_EQ(Images.Kind, TDescriptionValueKind::List);
    ASSERT_EQ(Images.Items.size(), 2u);
    EXPECT_EQ(Images.Items[1].Text, "b");

    EXPECT_EQ(Form.Members[2].Property, "Visible");
    EXPECT_EQ(Form.Members[2].Value.Kind, TDescriptionValueKind::Identifier);
    EXPECT_FALSE(Form.Members[2].Object);
}

// The reader knows no classes or properties: only the text's shape can be wrong.
TEST(FormDescriptionReader, AcceptsAnyClassAndPropertyButNotBrokenText)
{
    EXPECT_NO_THROW(ReadFormDescription("object A: TNoSuchClass\n NoSuchProperty = 1\nend\n", "text"));
    try {
        ReadFormDescription("object A: TForm\n  X = ,\nend\n", "text");
        FAIL() << "no error";
    } catch (std::runtime_error const& Error) {
        EXPECT_EQ(std::string(Error.what()), "text, line 2: expected a value, found ','");
    }
}

} // namespace
} // namespace Zelvane

/*
 * Checks where pictures go, how they are named and how they are written without replacing a file.
 * The folder search gets its environment through a lookup function, so the tests feed it made-up
 * variables and leave the process's own HOME and XDG settings alone. Files are written for real,
 * below a temporary folder that is created before each test and removed after it. The folder cases
 * come from a table in which "<root>" is replaced by that folder at run time, because its name is
 * not known earlier.
 */
#include "platform/PictureFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace Zelvane {
namespace {

namespace fs = std::filesystem;

class PictureFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X in place, so the name has to sit in a writable string;
        // afterwards Template holds the real folder's path.
        std::string Template = (fs::temp_directory_path() / "zelvane-picfile-XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Root = Template;
    }
    void TearDown() override
    {
        std::error_code Error;
        // With an error_code, a failed removal is ignored instead of throwing out of TearDown.
        fs::remove_all(Root, Error);
    }
    fs::path Root;
};

struct TFolderCase {
    // Also used as the test's name, so it may hold only letters, digits and underscores.
    char const* Name;
    // The environment, with "<root>" standing for the test's folder.
    std::map<std::string, std::string> Environment;
    // user-dirs.dirs under <root>/config, when not empty.
    char const* UserDirs;
    char const* Expected;
};

class PicturesFolder : public PictureFile, public ::testing::WithParamInterface<TFolderCase> { };

std::string WithRoot(std::string Text, fs::path const& Root)
{
    // Replaces the first "<root>" only (6 is its length); text without it, such as "/home/u",
    // comes back unchanged.
    std::size_t const At = Text.find("<root>");
    if (At != std::string::npos)
        Text.replace(At, 6, Root.string());
    return Text;
}

TEST_P(PicturesFolder, FollowsTheXdgRules)
{
    std::map<std::string, std::string> Environment;
    for (auto const& [Name, Value] : GetParam().Environment)
        Environment[Name] = WithRoot(Value, Root);
    // An empty text means that no file is written at all, not that an empty one is.
    if (*GetParam().UserDirs) {
        fs::create_directories(Root / "config");
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the folder search reads it.
        std::ofstream(Root / "config" / "user-dirs.dirs") << GetParam().UserDirs;
    }
    // Returns null for an unset variable but "" for one set to nothing; EmptyVariableIsUnset
    // depends on that difference. The pointer refers into Environment, which outlives the call.
    fs::path const Folder = UserPicturesFolder([&](char const* Name) -> char const* {
        auto Found = Environment.find(Name);
        return Found == Environment.end() ? nullptr : Found->second.c_str();
    });
    EXPECT_EQ(Folder.string(), WithRoot(GetParam().Expected, Root));
}

// The cases fix the order of the sources: the XDG_PICTURES_DIR variable, then the entry in
// user-dirs.dirs, then Pictures under HOME, and an empty path without HOME. A relative entry
// counts as none: "Bilder" gives /home/u/Pictures.
INSTANTIATE_TEST_SUITE_P(Cases, PicturesFolder,
    ::testing::Values(TFolderCase { "VariableWins",
                          { { "HOME", "/home/u" }, { "XDG_PICTURES_DIR", "/data/pics" },
                              { "XDG_CONFIG_HOME", "<root>/config" } },
                          "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", "/data/pics" },
        TFolderCase { "UserDirsWithHome", { { "HOME", "/home/u" }, { "XDG_CONFIG_HOME", "<root>/config" } },
            "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
            "/home/u/Bilder" },
        TFolderCase { "UserDirsAbsolute", { { "HOME", "/home/u" }, { "XDG_CONFIG_HOME", "<root>/config" } },
            "XDG_PICTURES_DIR=\"/srv/photos\"\n", "/srv/photos" },
        TFolderCase { "UserDirsRelativeIgnored",
            { { "HOME", "/home/u" }, { "XDG_CONFIG_HOME", "<root>/config" } },
            "XDG_PICTURES_DIR=\"Bilder\"\n", "/home/u/Pictures" },
        TFolderCase { "UserDirsWithoutPictures",
            { { "HOME", "/home/u" }, { "XDG_CONFIG_HOME", "<root>/config" } },
            "XDG_MUSIC_DIR=\"$HOME/Music\"\n", "/home/u/Pictures" },
        TFolderCase { "ConfigUnderHome", { { "HOME", "<root>" } }, "", "<root>/Pictures" },
        TFolderCase { "EmptyVariableIsUnset", { { "HOME", "/home/u" }, { "XDG_PICTURES_DIR", "" } }, "",
            "/home/u/Pictures" },
        TFolderCase { "NoHome", {}, "", "" }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// user-dirs.dirs found through HOME when XDG_CONFIG_HOME is unset.
TEST_F(PictureFile, UserDirsUnderHomeConfig)
{
    fs::create_directories(Root / ".config");
    std::ofstream(Root / ".config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Obrazky\"\n";
    // A named string, because the lookup hands out a pointer into it.
    std::string const Home = Root.string();
    fs::path const Folder = UserPicturesFolder([&](char const* Name) -> char const* {
        return std::string(Name) == "HOME" ? Home.c_str() : nullptr;
    });
    EXPECT_EQ(Folder, Root / "Obrazky");
}

TEST_F(PictureFile, StemNamesTheLocalDateAndTime)
{
    // The stem uses local time, so the zone is fixed to make the expected text the same on each
    // machine; tzset makes the C library take up the new TZ.
    setenv("TZ", "UTC", 1);
    tzset();
    // 1,800,000,000 s is 20,833 days and 28,800 s, which is 08:00 on 15 January 2027.
    EXPECT_EQ(PictureFileStem(1'800'000'000), "Zelvane 2027-01-15 08-00-00");
}

std::vector<std::byte> Bytes(std::string const& Text)
{
    std::vector<std::byte> Data(Text.size());
    std::memcpy(Data.data(), Text.data(), Text.size());
    return Data;
}

std::string Contents(fs::path const& File)
{
    // Binary mode and stream buffer iterators give the bytes unchanged, white space included; a
    // file that cannot be opened reads as "".
    std::ifstream Stream(File, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
}

// The folder is made with its parents; taken names get numbers and keep their contents; no
// temporary file stays.
TEST_F(PictureFile, SavesUnderFreeNamesOnly)
{
    fs::path const Folder = Root / "a" / "b";
    TSavedFile const First = SaveNewFile(Folder, "Shot", ".png", Bytes("one"));
    ASSERT_TRUE(First.Saved) << First.Error;
    EXPECT_EQ(First.Path, Folder / "Shot.png");
    // Takes the first numbered name, so the second save has to pass over both Shot.png and Shot
    // (2).png and ends at (3).
    std::ofstream(Folder / "Shot (2).png") << "someone else's";
    TSavedFile const Second = SaveNewFile(Folder, "Shot", ".png", Bytes("two"));
    ASSERT_TRUE(Second.Saved) << Second.Error;
    EXPECT_EQ(Second.Path, Folder / "Shot (3).png");

    EXPECT_EQ(Contents(Folder / "Shot.png"), "one");
    EXPECT_EQ(Contents(Folder / "Shot (2).png"), "someone else's");
    EXPECT_EQ(Contents(Folder / "Shot (3).png"), "two");
    std::vector<std::string> Names;
    // Listing the folder is what would reveal a leftover temporary file. The listing has no fixed
    // order, hence the unordered match.
    for (auto const& Entry : fs::directory_iterator(Folder))
        Names.push_back(Entry.path().filename().string());
    EXPECT_THAT(Names, ::testing::UnorderedElementsAre("Shot.png", "Shot (2).png", "Shot (3).png"));
}

} // namespace
} // namespace Zelvane

#include "FormFixture.h"

#include "platform/PictureFile.h"

#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sys/resource.h>

namespace Zelvane {
namespace {

namespace fs = std::filesystem;

constexpr std::uint16_t KeyS = 'S';

std::vector<fs::path> FilesUnder(fs::path const& Folder)
{
    std::vector<fs::path> Files;
    std::error_code Error;
    if (!fs::exists(Folder, Error))
        return Files;
    for (auto const& Entry : fs::recursive_directory_iterator(Folder))
        if (!Entry.is_directory())
            Files.push_back(Entry.path());
    std::sort(Files.begin(), Files.end());
    return Files;
}

std::vector<std::string> Lines(std::string const& Text)
{
    std::vector<std::string> Result;
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Text.find('\n', Start);
        if (End == std::string::npos)
            End = Text.size();
        Result.push_back(Text.substr(Start, End - Start));
        Start = End + 1;
    }
    return Result;
}

// What Ctrl+S printed on each stream.
struct TSaid {
    std::vector<std::string> Out;
    std::vector<std::string> Err;
};

// The form with a running camera whose frames are as large as the drawing area, so the output
// shows each picture one to one; pictures are saved under a fresh temporary folder.
class SavePicture : public FormFixture {
protected:
    void SetUp() override
    {
        std::string Template = (fs::temp_directory_path() / "zelvane-save-XXXXXX").string();
        ASSERT_NE(mkdtemp(Template.data()), nullptr);
        Root = Template;
        Platform.PicturesFolderPath = Root / "Pictures";
    }
    void TearDown() override
    {
        std::error_code Error;
        fs::remove_all(Root, Error);
    }

    void Start(std::int32_t Width = 32, std::int32_t Height = 24)
    {
        Build({ Mode(Width, Height, 30) });
        Form->CameraComponent->SetActive(true);
        ASSERT_TRUE(Form->CameraComponent->Active());
        Window().UserResizeClient(Width, Height);
    }

    TSaid PressCtrlS()
    {
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        TShiftState Ctrl;
        Ctrl.Ctrl = true;
        Form->HostKeyDown(KeyS, U's', Ctrl);
        Form->WaitForSavedPictures();
        TSaid Said;
        Said.Err = Lines(::testing::internal::GetCapturedStderr());
        Said.Out = Lines(::testing::internal::GetCapturedStdout());
        return Said;
    }

    std::unique_ptr<TBitmap> Decoded(fs::path const& File)
    {
        std::ifstream Stream(File, std::ios::binary);
        std::vector<char> Chars((std::istreambuf_iterator<char>(Stream)), std::istreambuf_iterator<char>());
        std::vector<std::byte> Bytes(Chars.size());
        std::memcpy(Bytes.data(), Chars.data(), Chars.size());
        auto Picture = std::make_unique<TBitmap>();
        if (!Resources.DecodeImage(Bytes, *Picture))
            return nullptr;
        return Picture;
    }

    fs::path SaveFolder() const { return Platform.PicturesFolderPath / "Zelvane"; }

    fs::path Root;
};

// Whether Picture equals the part of Output at (0, 0) of its size, each channel within Tolerance.
::testing::AssertionResult SameWithin(TBitmap const& Picture, TBitmap const& Output, int Tolerance)
{
    if (Picture.Width() > Output.Width() || Picture.Height() > Output.Height())
        return ::testing::AssertionFailure() << "picture larger than the output";
    for (std::int32_t Y = 0; Y < Picture.Height(); ++Y)
        for (std::int32_t X = 0; X < Picture.Width(); ++X)
            for (int Shift = 0; Shift < 32; Shift += 8) {
                int const A = static_cast<int>((Picture.Pixel(X, Y) >> Shift) & 0xFF);
                int const B = static_cast<int>((Output.Pixel(X, Y) >> Shift) & 0xFF);
                if (std::abs(A - B) > Tolerance)
                    return ::testing::AssertionFailure()
                        << "pixel (" << X << ", " << Y << ") is " << std::hex << Picture.Pixel(X, Y)
                        << " instead of " << Output.Pixel(X, Y);
            }
    return ::testing::AssertionSuccess();
}

struct TViewCase {
    char const* Name;
    bool FrontCamera;
    bool SnakeVision;
    // The eye icon's view changed after the last frame: the output still shows the last frame's
    // view until the next frame, and that is what is saved.
    bool EyeSwitchedAfter;
};

class SavePictureViews : public SavePicture, public ::testing::WithParamInterface<TViewCase> { };

// The saved PNG is the picture in the window, pixel for pixel (PNG keeps 8 bits a channel; the
// pictures are opaque, so nothing is lost to the premultiplication).
TEST_P(SavePictureViews, TheSavedFileIsThePictureShown)
{
    Start();
    Form->FrontCamera = GetParam().FrontCamera;
    Form->SnakeVision = GetParam().SnakeVision;
    Camera->DeliverFrame(*RandomFrame(32, 24, 11));
    Camera->DeliverFrame(*RandomFrame(32, 24, 12));
    if (GetParam().EyeSwitchedAfter)
        Form->SnakeVision = !Form->SnakeVision;

    TSaid const Said = PressCtrlS();

    std::vector<fs::path> const Files = FilesUnder(Root);
    ASSERT_EQ(Files.size(), 1u);
    EXPECT_EQ(Files[0].parent_path(), SaveFolder());
    EXPECT_EQ(Files[0].filename().string().rfind("Zelvane ", 0), 0u) << Files[0];
    EXPECT_EQ(Files[0].extension(), ".png");
    EXPECT_THAT(Said.Out, ::testing::ElementsAre("zelvane: picture saved to " + Files[0].string()));
    EXPECT_THAT(Said.Err, ::testing::IsEmpty());
    auto Saved = Decoded(Files[0]);
    ASSERT_TRUE(Saved);
    EXPECT_EQ(Saved->Width(), 32);
    EXPECT_EQ(Saved->Height(), 24);
    EXPECT_TRUE(SameWithin(*Saved, Form->OutputBitmap(), 1));
}

INSTANTIATE_TEST_SUITE_P(Cases, SavePictureViews,
    ::testing::Values(TViewCase { "FrontSnake", true, true, false },
        TViewCase { "FrontPlain", true, false, false }, TViewCase { "BackSnake", false, true, false },
        TViewCase { "BackPlain", false, false, false }, TViewCase { "SnakeThenEyeClicked", true, true, true },
        TViewCase { "PlainThenEyeClicked", true, false, true }),
    [](auto const& Info) { return std::string(Info.param.Name); });

// In a window larger than the frame the picture is scaled and letterboxed; the file has the
// camera's own size.
TEST_F(SavePicture, TheFileHasTheCamerasSizeWhateverTheWindow)
{
    Start();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    Window().UserResizeClient(300, 100);
    Camera->DeliverFrame(*RandomFrame(32, 24, 2));
    PressCtrlS();
    std::vector<fs::path> const Files = FilesUnder(Root);
    ASSERT_EQ(Files.size(), 1u);
    auto Saved = Decoded(Files[0]);
    ASSERT_TRUE(Saved);
    EXPECT_EQ(Saved->Width(), 32);
    EXPECT_EQ(Saved->Height(), 24);
}

// Saves within the same second get " (2)", " (3)"; a file already there is never replaced.
TEST_F(SavePicture, ANameTakenGetsANumberAndNoFileIsReplaced)
{
    Start();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    Camera->DeliverFrame(*RandomFrame(32, 24, 2));
    PressCtrlS();
    std::vector<fs::path> const First = FilesUnder(Root);
    ASSERT_EQ(First.size(), 1u);
    auto const FirstSize = fs::file_size(First[0]);
    Camera->DeliverFrame(*RandomFrame(32, 24, 3));
    PressCtrlS();
    PressCtrlS();

    std::vector<fs::path> const Files = FilesUnder(Root);
    std::string const Stem = First[0].stem().string();
    EXPECT_THAT(Files,
        ::testing::ElementsAre(
            SaveFolder() / (Stem + " (2).png"), SaveFolder() / (Stem + " (3).png"), First[0]));
    EXPECT_EQ(fs::file_size(First[0]), FirstSize);
    auto Kept = Decoded(First[0]);
    ASSERT_TRUE(Kept);
    EXPECT_EQ(Kept->Width(), 32);
}

// Before the first frame there is nothing to save: no folder, no file, one line.
TEST_F(SavePicture, NoPictureYetWritesNothing)
{
    Start();
    TSaid const Said = PressCtrlS();
    EXPECT_THAT(FilesUnder(Root), ::testing::IsEmpty());
    EXPECT_FALSE(fs::exists(SaveFolder()));
    EXPECT_THAT(Said.Out, ::testing::ElementsAre("zelvane: no picture to save yet: start the camera first"));
    EXPECT_THAT(Said.Err, ::testing::IsEmpty());
}

// S alone, or with Alt, saves nothing.
TEST_F(SavePicture, OnlyCtrlSSaves)
{
    Start();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    Key(KeyS);
    TShiftState CtrlAlt;
    CtrlAlt.Ctrl = CtrlAlt.Alt = true;
    Form->HostKeyDown(KeyS, 0, CtrlAlt);
    EXPECT_THAT(FilesUnder(Root), ::testing::IsEmpty());
}

// Holds every encode until the test opens it (or a generous time has passed, which the test then
// sees as a failure): what a slow encode and a slow disk do to a save.
class TEncodeGate {
public:
    explicit TEncodeGate(THeadlessPlatform& Platform)
        : FPlatform(Platform)
    {
        Platform.BeforeEncode = [this] {
            std::unique_lock Lock(FLock);
            ++FEntered;
            FChanged.notify_all();
            if (!FChanged.wait_for(Lock, std::chrono::seconds(20), [this] { return FOpen; }))
                FTimedOut = true;
        };
    }
    ~TEncodeGate() { FPlatform.BeforeEncode = nullptr; }
    void Open()
    {
        std::lock_guard Lock(FLock);
        FOpen = true;
        FChanged.notify_all();
    }
    // Waits (generously) until Count encodes have reached the gate.
    bool WaitForEntered(int Count)
    {
        std::unique_lock Lock(FLock);
        return FChanged.wait_for(Lock, std::chrono::seconds(60), [&] { return FEntered >= Count; });
    }
    bool TimedOut()
    {
        std::lock_guard Lock(FLock);
        return FTimedOut;
    }

private:
    THeadlessPlatform& FPlatform;
    std::mutex FLock;
    std::condition_variable FChanged;
    int FEntered = 0;
    bool FOpen = false;
    bool FTimedOut = false;
};

// Ctrl+S only copies the picture: the key returns while the encode is held, and each press saves
// the picture shown at that press, in the order of the presses, whatever came after it.
TEST_F(SavePicture, TheKeyNeverWaitsAndEachPressSavesItsOwnPicture)
{
    Start();
    Form->SnakeVision = false;
    TEncodeGate Gate(Platform);
    TShiftState Ctrl;
    Ctrl.Ctrl = true;
    std::vector<std::unique_ptr<TBitmap>> Shown;
    ::testing::internal::CaptureStdout();
    for (unsigned Press = 0; Press < 3; ++Press) {
        Camera->DeliverFrame(*RandomFrame(32, 24, 40 + Press));
        Shown.push_back(std::make_unique<TBitmap>());
        Shown.back()->Assign(Form->OutputBitmap());
        Form->HostKeyDown(KeyS, U's', Ctrl);
    }
    // All three keys came back with the first encode still held.
    EXPECT_FALSE(Gate.TimedOut());
    EXPECT_THAT(FilesUnder(Root), ::testing::IsEmpty());
    Gate.Open();
    Form->WaitForSavedPictures();
    std::vector<std::string> const Out = Lines(::testing::internal::GetCapturedStdout());
    EXPECT_FALSE(Gate.TimedOut());

    std::vector<fs::path> const Files = FilesUnder(Root);
    ASSERT_EQ(Files.size(), 3u);
    std::string const Stem = PictureFileStem(Platform.WallClock);
    fs::path const Expected[] = { SaveFolder() / (Stem + ".png"), SaveFolder() / (Stem + " (2).png"),
        SaveFolder() / (Stem + " (3).png") };
    EXPECT_THAT(Out,
        ::testing::ElementsAre("zelvane: picture saved to " + Expected[0].string(),
            "zelvane: picture saved to " + Expected[1].string(),
            "zelvane: picture saved to " + Expected[2].string()));
    for (std::size_t Press = 0; Press < 3; ++Press) {
        auto Saved = Decoded(Expected[Press]);
        ASSERT_TRUE(Saved) << Expected[Press];
        EXPECT_TRUE(SameWithin(*Saved, *Shown[Press], 1)) << "press " << Press;
    }
}

// Ctrl+S held down while saving is slow: the pictures waiting are bounded; a press beyond the
// bound saves nothing and says so in one line, and the ones taken are all saved.
TEST_F(SavePicture, ABurstIsBounded)
{
    Start();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    TEncodeGate Gate(Platform);
    TShiftState Ctrl;
    Ctrl.Ctrl = true;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // The first picture is being encoded; the next ones wait.
    Form->HostKeyDown(KeyS, U's', Ctrl);
    ASSERT_TRUE(Gate.WaitForEntered(1));
    int const Beyond = 3;
    for (std::size_t Press = 0; Press < TPictureSaver::MaxWaiting + Beyond; ++Press) {
        Camera->DeliverFrame(*RandomFrame(32, 24, 2 + static_cast<unsigned>(Press)));
        Form->HostKeyDown(KeyS, U's', Ctrl);
    }
    std::vector<std::string> const Err = Lines(::testing::internal::GetCapturedStderr());
    Gate.Open();
    Form->WaitForSavedPictures();
    std::vector<std::string> const Out = Lines(::testing::internal::GetCapturedStdout());
    EXPECT_THAT(Err,
        ::testing::Each("zelvane: the picture was not saved: the pictures asked for before are still being "
                        "saved; press again in a moment"));
    EXPECT_EQ(Err.size(), static_cast<std::size_t>(Beyond));
    EXPECT_EQ(Out.size(), TPictureSaver::MaxWaiting + 1);
    EXPECT_EQ(FilesUnder(Root).size(), TPictureSaver::MaxWaiting + 1);
    EXPECT_FALSE(Gate.TimedOut());
}

// Closing the window does not lose a picture asked for: the form's end waits for it.
TEST_F(SavePicture, APictureAskedForIsWrittenBeforeTheFormEnds)
{
    Start();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    ::testing::internal::CaptureStdout();
    TShiftState Ctrl;
    Ctrl.Ctrl = true;
    Form->HostKeyDown(KeyS, U's', Ctrl);
    Form.reset();
    std::vector<std::string> const Out = Lines(::testing::internal::GetCapturedStdout());
    ASSERT_EQ(FilesUnder(Root).size(), 1u);
    EXPECT_THAT(Out, ::testing::ElementsAre("zelvane: picture saved to " + FilesUnder(Root)[0].string()));
}

struct TFailureCase {
    char const* Name;
    // Prepares the failure under Root; returns the pictures folder to use.
    fs::path (*Prepare)(fs::path const& Root);
    // What the line names.
    char const* Reason;
};

// Root/Pictures is a file: the save folder cannot be made (as a folder without write permission
// would for a user other than root, which the tests may run as).
fs::path PicturesFolderIsAFile(fs::path const& Root)
{
    std::ofstream(Root / "Pictures") << "not a folder";
    return Root / "Pictures";
}

// A file-size limit below the picture (about 3 KB of random pixels) but above a line of output
// (the test's capture of the output goes to files too): the picture's write fails part way, as on
// a full disk. The signal the limit raises is ignored, so the write fails with an error instead.
fs::path DiskFullPartWay(fs::path const& Root)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit {};
    getrlimit(RLIMIT_FSIZE, &Limit);
    Limit.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &Limit);
    return Root / "Pictures";
}

// Lifts the file-size limit DiskFullPartWay sets.
void LiftFileSizeLimit()
{
    rlimit Limit {};
    getrlimit(RLIMIT_FSIZE, &Limit);
    Limit.rlim_cur = Limit.rlim_max;
    setrlimit(RLIMIT_FSIZE, &Limit);
    std::signal(SIGXFSZ, SIG_DFL);
}

class SavePictureFailures : public SavePicture, public ::testing::WithParamInterface<TFailureCase> {
protected:
    void TearDown() override
    {
        LiftFileSizeLimit();
        SavePicture::TearDown();
    }
};

// A failed save says why in one line on standard error, nothing on standard output, and leaves no
// file behind, partial or temporary.
TEST_P(SavePictureFailures, OneLineAndNoFile)
{
    Start();
    Camera->DeliverFrame(*RandomFrame(32, 24, 1));
    Camera->DeliverFrame(*RandomFrame(32, 24, 2));
    Platform.PicturesFolderPath = GetParam().Prepare(Root);
    std::vector<fs::path> const Prepared = FilesUnder(Root);

    TSaid const Said = PressCtrlS();
    LiftFileSizeLimit();

    EXPECT_THAT(Said.Out, ::testing::IsEmpty());
    ASSERT_EQ(Said.Err.size(), 1u);
    EXPECT_THAT(Said.Err[0], ::testing::StartsWith("zelvane: the picture was not saved: "));
    EXPECT_THAT(Said.Err[0], ::testing::HasSubstr(GetParam().Reason));
    EXPECT_EQ(FilesUnder(Root), Prepared);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavePictureFailures,
    ::testing::Values(TFailureCase { "PicturesFolderIsAFile", PicturesFolderIsAFile, "Not a directory" },
        TFailureCase { "DiskFullPartWay", DiskFullPartWay, "too large" }),
    [](auto const& Info) { return std::string(Info.param.Name); });

} // namespace
} // namespace Zelvane

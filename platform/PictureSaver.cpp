/*
 * Passes pictures from the calling thread to one worker through a queue guarded by FLock. Save
 * adds a job and wakes Run, which takes it from the front, saves it with the lock released and
 * then counts it as finished. FChanged serves both the worker and WaitUntilDone, which wait for
 * different conditions, hence notify_all.
 */
#include "platform/PictureSaver.h"

#include "graphics/Bitmap.h"
#include "platform/PictureFile.h"
#include "platform/Platform.h"
#include "platform/Say.h"

#include <vector>

namespace Zelvane {

// FThread is declared last, so the lock, queue and counters that Run uses exist before the thread
// starts; keep it last.
TPictureSaver::TPictureSaver()
    : FThread([this] { Run(); })
{
}

TPictureSaver::~TPictureSaver()
{
    {
        std::lock_guard Lock(FLock);
        FEnding = true;
    }
    FChanged.notify_all();
    FThread.join();
}

bool TPictureSaver::Save(std::unique_ptr<TBitmap>& Picture, std::filesystem::path Folder, std::string Stem)
{
    // Must be worked out before Picture is moved away; 1920 x 1080 gives 8294400 bytes in BGRA and
    // 2073600 in grey.
    std::size_t const Bytes = static_cast<std::size_t>(Picture->Width())
        * static_cast<std::size_t>(Picture->Height()) * (Picture->Format() == TPixelFormat::Grey ? 1 : 4);
    {
        std::lock_guard Lock(FLock);
        if (!FWaiting.empty() && (FWaiting.size() >= MaxWaiting || FWaitingBytes + Bytes > MaxWaitingBytes))
            return false;
        FWaiting.push_back({ std::move(Picture), std::move(Folder), std::move(Stem), Bytes });
        FWaitingBytes += Bytes;
        ++FUnfinished;
    }
    FChanged.notify_all();
    return true;
}

void TPictureSaver::WaitUntilDone()
{
    std::unique_lock Lock(FLock);
    FChanged.wait(Lock, [this] { return FUnfinished == 0; });
}

void TPictureSaver::Run()
{
    std::unique_lock Lock(FLock);
    for (;;) {
        FChanged.wait(Lock, [this] { return FEnding || !FWaiting.empty(); });
        // FEnding alone does not stop the loop, so the queue is emptied first.
        if (FWaiting.empty())
            return; // ending, and nothing left to save
        TJob Job = std::move(FWaiting.front());
        FWaiting.pop_front();
        FWaitingBytes -= Job.Bytes;
        Lock.unlock();
        SaveOne(Job);
        // Frees the pixels before the job counts as finished, and without holding up Save.
        Job.Picture.reset();
        Lock.lock();
        --FUnfinished;
        FChanged.notify_all();
    }
}

void TPictureSaver::SaveOne(TJob const& Job)
{
    TBitmap const* Picture = Job.Picture.get();
    // The motion picture is kept grey; the file holds its opaque greys.
    TBitmap Expanded;
    if (Picture->Format() == TPixelFormat::Grey) {
        Expanded.AssignAsBgra(*Picture);
        Picture = &Expanded;
    }
    std::vector<std::byte> Data;
    if (!Platform().EncodePng(*Picture, Data)) {
        SayLine(stderr, "the picture was not saved: it could not be encoded as PNG");
        return;
    }
    TSavedFile const Saved = SaveNewFile(Job.Folder, Job.Stem, ".png", Data);
    if (!Saved.Saved) {
        SayLine(stderr, "the picture was not saved: " + Saved.Error);
        return;
    }
    SayLine(stdout, "picture saved to " + Saved.Path.string());
}

} // namespace Zelvane

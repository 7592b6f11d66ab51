#pragma once

// Pictures saved on a thread of their own: the main thread hands a copy over and goes on, the
// saver encodes, writes and says where each went, one at a time in the order handed over.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Zelvane {

class TBitmap;

class TPictureSaver {
public:
    // A burst (Ctrl+S held down) is bounded: at most this many pictures, and this many of their
    // bytes, wait at a time; the first one always goes in, however large.
    static constexpr std::size_t MaxWaiting = 8;
    static constexpr std::size_t MaxWaitingBytes = std::size_t { 256 } << 20;

    TPictureSaver();
    // Saves every picture still waiting, then ends the thread: a picture asked for is not lost
    // because the window closed.
    ~TPictureSaver();
    TPictureSaver(TPictureSaver const&) = delete;
    TPictureSaver& operator=(TPictureSaver const&) = delete;

    // Takes Picture (BGRA or grey) to be saved in Folder as Stem + ".png" (SaveNewFile), with one
    // line on standard output once saved, or on standard error saying why not. False, and Picture
    // is not taken, when the burst bound is reached.
    bool Save(std::unique_ptr<TBitmap>& Picture, std::filesystem::path Folder, std::string Stem);
    // Returns once every picture handed over so far has been saved or has failed.
    void WaitUntilDone();

private:
    struct TJob {
        std::unique_ptr<TBitmap> Picture;
        std::filesystem::path Folder;
        std::string Stem;
        std::size_t Bytes = 0;
    };

    void Run();
    static void SaveOne(TJob const& Job);

    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<TJob> FWaiting;
    std::size_t FWaitingBytes = 0;
    // Pictures handed over and not yet saved: those waiting and the one being saved.
    std::size_t FUnfinished = 0;
    bool FEnding = false;
    std::thread FThread;
};

} // namespace Zelvane

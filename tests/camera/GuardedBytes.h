#pragma once

// Bytes that end right where an inaccessible page begins, with another inaccessible page some way
// before them: a read past their end (or far enough before their start, as a negative stride
// reads) stops the program with SIGSEGV at once, wherever it happens. AddressSanitizer alone does
// not see such a read inside libyuv, which is not built with it; it reports the SIGSEGV with its
// stack. Used by the frame tests and the frame fuzz target for buffers that must never be read
// past.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>

namespace Zelvane {

class TGuardedBytes {
public:
    explicit TGuardedBytes(std::size_t Size)
        : FSize(Size)
    {
        std::size_t const Page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::size_t const Span = (Size + Page - 1) / Page * Page;
        FLength = Span + 2 * Page;
        void* const Mapped
            = mmap(nullptr, FLength, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (Mapped == MAP_FAILED)
            throw std::bad_alloc();
        FBase = static_cast<std::uint8_t*>(Mapped);
        mprotect(FBase, Page, PROT_NONE);
        mprotect(FBase + Page + Span, Page, PROT_NONE);
        FData = FBase + Page + (Span - Size);
    }
    ~TGuardedBytes() { munmap(FBase, FLength); }
    TGuardedBytes(TGuardedBytes const&) = delete;
    TGuardedBytes& operator=(TGuardedBytes const&) = delete;

    std::uint8_t* Data() const { return FData; }
    std::size_t Size() const { return FSize; }

private:
    std::size_t FSize;
    std::size_t FLength = 0;
    std::uint8_t* FBase = nullptr;
    std::uint8_t* FData = nullptr;
};

} // namespace Zelvane

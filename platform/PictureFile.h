#pragma once

// Saving a picture file the safe way, and where the user keeps pictures. Plain POSIX and the
// standard library, shared by every platform.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Zelvane {

// The user's pictures folder: XDG_PICTURES_DIR from the environment, else the one named in
// user-dirs.dirs (under XDG_CONFIG_HOME, else ~/.config), else ~/Pictures. GetVariable reads the
// environment (nullptr or empty: unset); an empty path when not even HOME is set.
std::filesystem::path UserPicturesFolder(std::function<char const*(char const*)> const& GetVariable);

// "Zelvane 2026-12-17 21-49-22": the file name, without extension, of a picture taken at
// SecondsSinceEpoch, in local time.
std::string PictureFileStem(std::int64_t SecondsSinceEpoch);

struct TSavedFile {
    bool Saved = false;
    // Where the file went, once saved.
    std::filesystem::path Path;
    // Why it was not saved: a short phrase naming the folder or file and the system's reason.
    std::string Error;
};

// Writes Data into Folder (made first, with its parents, if missing) as Stem + Extension, or, when
// that name is taken, Stem + " (2)" + Extension and so on: an existing file is never replaced.
// The bytes go to a hidden temporary file in the same folder, flushed to disk, which is then
// renamed to its name; on any failure (a full disk, a folder that cannot be written) the temporary
// file is removed, so no partial file is left under any name.
TSavedFile SaveNewFile(std::filesystem::path const& Folder, std::string const& Stem,
    std::string const& Extension, std::vector<std::byte> const& Data);

} // namespace Zelvane

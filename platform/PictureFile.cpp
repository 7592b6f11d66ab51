/*
 * Finds the user's pictures folder, builds a file name from a time and puts a picture on disk
 * under a name nobody has taken. SaveNewFile fills a temporary file through WriteAll and then
 * gives it its final name through RenameWithoutReplacing, so that name appears only once the bytes
 * are complete. Both helpers return an errno value, 0 for success, which becomes readable text
 * only where the TSavedFile is filled in.
 */
#include "platform/PictureFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace Zelvane {

namespace {

std::string Variable(std::function<char const*(char const*)> const& GetVariable, char const* Name)
{
    char const* Value = GetVariable(Name);
    return Value ? std::string(Value) : std::string();
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a shell assignment in double quotes,
// where "$HOME" stands for the home folder. Empty when the file does not name it.
std::string PicturesDirFromUserDirs(std::filesystem::path const& File, std::string const& Home)
{
    std::ifstream Stream(File);
    std::string Line;
    std::string const Key = "XDG_PICTURES_DIR=";
    while (std::getline(Stream, Line)) {
        std::size_t const Start = Line.find_first_not_of(" \t");
        // The key must be the first thing after the blanks, so a line commented out with # does
        // not match.
        if (Start == std::string::npos || Line.compare(Start, Key.size(), Key) != 0)
            continue;
        std::string Value = Line.substr(Start + Key.size());
        if (Value.size() >= 2 && Value.front() == '"') {
            std::size_t const End = Value.find('"', 1);
            // For "$HOME/Pictures" in quotes the closing quote is at index 15, so 14 characters
            // are kept; without a closing quote the rest of the line counts.
            Value = Value.substr(1, End == std::string::npos ? std::string::npos : End - 1);
        }
        if (Value.rfind("$HOME", 0) == 0)
            Value = Home + Value.substr(5);
        // A relative value does not count (the xdg-user-dirs rules): only absolute paths.
        if (!Value.empty() && Value.front() == '/')
            return Value;
        return {};
    }
    return {};
}

std::string SystemReason(int Error)
{
    return std::generic_category().message(Error);
}

// Writes all of Data to Descriptor and flushes it to disk; the errno of the failure, or 0.
int WriteAll(int Descriptor, std::vector<std::byte> const& Data)
{
    std::size_t Done = 0;
    while (Done < Data.size()) {
        // One write may take only part of the data: after 4096 of 10000 bytes the next round
        // offers the remaining 5904.
        ssize_t const Written = ::write(Descriptor, Data.data() + Done, Data.size() - Done);
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        // A write of 0 bytes sets no errno and would keep the loop turning for ever, so it is
        // reported as a full disk.
        if (Written == 0)
            return ENOSPC;
        Done += static_cast<std::size_t>(Written);
    }
    // The flush has to come before the rename, or a crash could leave the final name on a file
    // whose contents never reached the disk.
    if (::fsync(Descriptor) != 0)
        return errno;
    return 0;
}

// Renames From to To unless To exists; the errno of the failure (EEXIST when To exists), or 0.
int RenameWithoutReplacing(std::filesystem::path const& From, std::filesystem::path const& To)
{
    if (::renameat2(AT_FDCWD, From.c_str(), AT_FDCWD, To.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    // EEXIST must go back to the caller, which then tries the next number; only a missing feature
    // leads on to the hard link.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without RENAME_NOREPLACE: a hard link fails when To exists, as wanted.
    if (::link(From.c_str(), To.c_str()) != 0)
        return errno;
    ::unlink(From.c_str());
    return 0;
}

} // namespace

std::filesystem::path UserPicturesFolder(std::function<char const*(char const*)> const& GetVariable)
{
    std::string const Home = Variable(GetVariable, "HOME");
    std::string const FromEnvironment = Variable(GetVariable, "XDG_PICTURES_DIR");
    if (!FromEnvironment.empty())
        return FromEnvironment;
    std::string ConfigHome = Variable(GetVariable, "XDG_CONFIG_HOME");
    if (ConfigHome.empty() && !Home.empty())
        ConfigHome = Home + "/.config";
    if (!ConfigHome.empty()) {
        std::string const FromFile
            = PicturesDirFromUserDirs(std::filesystem::path(ConfigHome) / "user-dirs.dirs", Home);
        if (!FromFile.empty())
            return FromFile;
    }
    // Checked only after the file lookup, because XDG_CONFIG_HOME can lead to a folder even when
    // HOME is unset.
    if (Home.empty())
        return {};
    return std::filesystem::path(Home) / "Pictures";
}

std::string PictureFileStem(std::int64_t SecondsSinceEpoch)
{
    std::time_t const Time = static_cast<std::time_t>(SecondsSinceEpoch);
    std::tm Local {};
    localtime_r(&Time, &Local);
    char Text[64];
    // Two pictures taken within one second get the same stem; the numbering in SaveNewFile keeps
    // them apart.
    std::strftime(Text, sizeof Text, "Zelvane %Y-%m-%d %H-%M-%S", &Local);
    return Text;
}

TSavedFile SaveNewFile(std::filesystem::path const& Folder, std::string const& Stem,
    std::string const& Extension, std::vector<std::byte> const& Data)
{
    TSavedFile Result;
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
    if (Error) {
        Result.Error = "cannot make the folder " + Folder.string() + ": " + Error.message();
        return Result;
    }

    // The temporary file sits beside its target because neither a rename nor a hard link can cross
    // file systems. mkstemp overwrites the six X's in place, so Template holds the real name only
    // after the call.
    std::string Template = (Folder / ("." + Stem + Extension + ".XXXXXX")).string();
    int const Descriptor = ::mkstemp(Template.data());
    if (Descriptor < 0) {
        Result.Error = "cannot write into " + Folder.string() + ": " + SystemReason(errno);
        return Result;
    }
    std::filesystem::path const Temporary = Template;
    // The picture is the user's own file, with the usual permissions (mkstemp gives 0600).
    mode_t const Mask = ::umask(0);
    ::umask(Mask);
    ::fchmod(Descriptor, 0666 & ~Mask);
    int WriteError = WriteAll(Descriptor, Data);
    // close comes first in the condition so that the descriptor is released even after a failed
    // write, whose earlier error is the one kept.
    if (::close(Descriptor) != 0 && WriteError == 0)
        WriteError = errno;
    if (WriteError != 0) {
        ::unlink(Temporary.c_str());
        Result.Error
            = "cannot write " + (Folder / (Stem + Extension)).string() + ": " + SystemReason(WriteError);
        return Result;
    }

    for (int Number = 1;; ++Number) {
        std::string const Name
            = Number == 1 ? Stem + Extension : Stem + " (" + std::to_string(Number) + ")" + Extension;
        std::filesystem::path const Target = Folder / Name;
        int const RenameError = RenameWithoutReplacing(Temporary, Target);
        if (RenameError == 0) {
            Result.Saved = true;
            Result.Path = Target;
            return Result;
        }
        // Only a taken name moves on to the next number, with the same temporary file and no
        // second write; the limit of 10000 ends the search.
        if (RenameError != EEXIST || Number >= 10000) {
            ::unlink(Temporary.c_str());
            Result.Error = "cannot save " + Target.string() + ": " + SystemReason(RenameError);
            return Result;
        }
    }
}

} // namespace Zelvane

/*
 * Orders camera devices by identity and picks the one for a requested kind. The two functions
 * share no state: the index SelectDevice returns counts in the order of the positions it is given,
 * so that list must already be sorted.
 */
#include "platform/CameraDeviceChoice.h"

#include <algorithm>
#include <cstddef>

namespace Zelvane {

namespace {

bool IsDigit(char Character)
{
    return Character >= '0' && Character <= '9';
}

// The run of digits at the start of Text, without its leading zeros.
std::string_view DigitRun(std::string_view Text, std::size_t& Length)
{
    Length = 0;
    while (Length < Text.size() && IsDigit(Text[Length]))
        ++Length;
    std::string_view Digits = Text.substr(0, Length);
    // Stops at one digit, so "000" becomes "0"; Length still counts the zeros, for the caller to
    // skip.
    while (Digits.size() > 1 && Digits.front() == '0')
        Digits.remove_prefix(1);
    return Digits;
}

} // namespace

bool DeviceIdentityBefore(std::string_view A, std::string_view B)
{
    while (!A.empty() && !B.empty()) {
        if (IsDigit(A.front()) && IsDigit(B.front())) {
            std::size_t LengthA = 0, LengthB = 0;
            std::string_view const NumberA = DigitRun(A, LengthA);
            std::string_view const NumberB = DigitRun(B, LengthB);
            // Without leading zeros the shorter number is the smaller one.
            if (NumberA.size() != NumberB.size())
                return NumberA.size() < NumberB.size();
            // At equal length, text order is numeric order, so long digit runs cannot overflow.
            if (NumberA != NumberB)
                return NumberA < NumberB;
            A.remove_prefix(LengthA);
            B.remove_prefix(LengthB);
            continue;
        }
        if (A.front() != B.front())
            return static_cast<unsigned char>(A.front()) < static_cast<unsigned char>(B.front());
        A.remove_prefix(1);
        B.remove_prefix(1);
    }
    // Here one text is used up: a prefix sorts first, while "video07" and "video7" tie, neither
    // before the other.
    return A.size() < B.size();
}

int SelectDevice(std::vector<TCameraKind> const& Positions, TCameraKind Kind)
{
    if (Positions.empty())
        return -1;
    if (Kind == TCameraKind::Default)
        return 0;
    if (auto Found = std::find(Positions.begin(), Positions.end(), Kind); Found != Positions.end())
        return static_cast<int>(Found - Positions.begin());
    bool const NoneReports = std::all_of(Positions.begin(), Positions.end(),
        [](TCameraKind Position) { return Position == TCameraKind::Default; });
    // One reported position is enough to disable this guess: for {Front, Default}, BackCamera
    // falls through to index 0, not 1.
    if (NoneReports && Kind == TCameraKind::BackCamera && Positions.size() > 1)
        return 1;
    return 0;
}

} // namespace Zelvane

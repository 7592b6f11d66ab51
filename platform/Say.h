#pragma once

// The program's one-line messages on standard output and standard error, and the one place where
// text from outside (camera names, node descriptions, paths, the environment) is made fit to show.

#include <cstdio>
#include <string>
#include <string_view>

namespace Zelvane {

// Text as it may be shown on one line of a terminal or in a title: every control character (C0,
// DEL, C1), every byte that is not part of valid UTF-8 and the backslash are written as escapes
// (\n, \t, \r, \\, \x1b, \u009b), so the text can neither end the line nor send a terminal a
// sequence of its own. Everything else, printable UTF-8 of any script, is kept as it is.
std::string PrintableText(std::string_view Text);

// Writes "zelvane: " + PrintableText(Message) and a newline to Stream, and flushes it: whatever
// Message holds, it is one line.
void SayLine(std::FILE* Stream, std::string_view Message);

} // namespace Zelvane

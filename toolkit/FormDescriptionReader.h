#pragma once

// Reads a form description's text (see FormDescription.h) into a tree without creating anything:
// each object with its name and class, and its properties and nested objects in the order
// written. A syntax error throws std::runtime_error "<Source>, line <N>: <what>".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zelvane {

enum class TDescriptionValueKind { List, Identifier, Number, String };

struct TDescriptionValue {
    TDescriptionValueKind Kind = TDescriptionValueKind::List;
    std::string Text; // identifier, decoded string, or number as written
    double Number = 0;
    std::vector<TDescriptionValue> Items; // a list's values
    int Line = 0;
};

struct TDescriptionObject;

// A property with its value, or (Object set) a nested object.
struct TDescriptionMember {
    std::string Property;
    TDescriptionValue Value;
    std::unique_ptr<TDescriptionObject> Object;
    int Line = 0;
};

struct TDescriptionObject {
    std::string Name;
    std::string ClassName;
    int Line = 0;
    std::vector<TDescriptionMember> Members;
};

// The form's object, with everything nested in it. Source names the text in error messages.
TDescriptionObject ReadFormDescription(std::string_view Text, std::string const& Source);

// Throws the error of a description named Source at Line, in the reader's format.
[[noreturn]] void FailInDescription(std::string const& Source, int Line, std::string const& Message);

} // namespace Zelvane

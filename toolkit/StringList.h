#pragma once

#include <string>
#include <vector>

namespace Zelvane {

// A plain list of strings, indexed from 0.
class TStringList {
public:
    void Clear() { FItems.clear(); }
    void Add(std::string Item) { FItems.push_back(std::move(Item)); }
    std::string const& Get(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
    int Count() const { return static_cast<int>(FItems.size()); }

private:
    std::vector<std::string> FItems;
};

} // namespace Zelvane

// The GL state a plugin must leave as it found it, captured before a host call and compared
// after it. The comparison names every item that changed, one line each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class GlStateSnapshot {
public:
    // Reads the state of the current context. Leaves it unchanged (it visits every texture
    // unit to read its texture and sampler bindings and selects the original unit again).
    static GlStateSnapshot Capture();

    // Lines "name: before -> after" for every item that differs, empty when none does.
    // The active texture unit is compared only when asked: a plugin that binds its textures
    // on units 0 and 1 and unbinds them in reverse order is left with unit 1 selected, which
    // real hosts accept as they select their unit before binding anyway.
    std::string Differences(const GlStateSnapshot& after, bool compareActiveUnit) const;

private:
    struct Item {
        std::string name;
        std::vector<int64_t> values;
    };
    void Add(const std::string& name, std::vector<int64_t> values);

    std::vector<Item> items_;
    int64_t activeUnit_ = 0;
};

}  // namespace host

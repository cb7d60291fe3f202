#pragma once
// Engine internals of copying live objects (templates.cpp): the originals and their copies, and
// the Refs noted while components are copied. Not for use outside engine/core.

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/core/ref.h"

namespace engine::detail {

struct CopyMap {
    struct Pair {
        const Object* original;
        Object* copy;
    };
    struct Entry {
        const Life* life;  // the original's
        Pair pair;
    };
    // Each object copied, in the order copied until sortByLife() (after the whole copy).
    std::vector<Entry> entries;
    bool sorted = false;

    void add(const Object& original, Object& copy) {
        entries.push_back({original.life(), {&original, &copy}});
        sorted = false;
    }
    void sortByLife() {
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return std::less<>{}(a.life, b.life); });
        sorted = true;
    }
    // The copy of the object of this life, or null.
    const Pair* find(const Life* life) const {
        if (!sorted) {
            for (const Entry& e : entries)
                if (e.life == life) return &e.pair;
            return nullptr;
        }
        auto it = std::lower_bound(
            entries.begin(), entries.end(), life,
            [](const Entry& e, const Life* l) { return std::less<>{}(e.life, l); });
        return it != entries.end() && it->life == life ? &it->pair : nullptr;
    }
};

struct RefNote {
    void* ref;
    RefRemap remap;
};

// The Refs noted since the copy began.
std::vector<RefNote>& refNotes();

}  // namespace engine::detail

#pragma once
// Engine internals of copying live objects (templates.cpp): the originals and their copies, and
// the Refs noted while components are copied. Not for use outside engine/core.

#include <unordered_map>
#include <vector>

#include "engine/core/ref.h"

namespace engine::detail {

struct CopyMap {
    struct Pair {
        const Object* original;
        Object* copy;
    };
    // By the original's life.
    std::unordered_map<const Life*, Pair> copies;
    void add(const Object& original, Object& copy) { copies[original.life()] = {&original, &copy}; }
};

struct RefNote {
    void* ref;
    RefRemap remap;
};

// The Refs noted since the copy began.
std::vector<RefNote>& refNotes();

}  // namespace engine::detail

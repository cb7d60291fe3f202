#include "engine/core/ref.h"

#include <algorithm>

#include "engine/core/detail/copy.h"

namespace engine::detail {

void release(Life* life) {
    if (life && --life->refs == 0) delete life;
}

std::vector<RefNote>& refNotes() {
    static auto* notes = new std::vector<RefNote>();
    return *notes;
}

void* copyOf(const CopyMap& map, const Life* life, const void* target, Life** copyLife) {
    const CopyMap::Pair* pair = map.find(life);
    if (pair == nullptr) return nullptr;
    // The copy has the original's type, so the target part sits at the same offset in it.
    const auto offset =
        static_cast<const char*>(target) - reinterpret_cast<const char*>(pair->original);
    *copyLife = pair->copy->life();
    return reinterpret_cast<char*>(pair->copy) + offset;
}

void noteRef(void* ref, RefRemap remap) {
    refNotes().push_back({ref, remap});
}

void forgetRef(void* ref) {
    auto& notes = refNotes();
    // Mostly a temporary made last: look from the back.
    for (std::size_t i = notes.size(); i-- > 0;)
        if (notes[i].ref == ref) notes.erase(notes.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace engine::detail

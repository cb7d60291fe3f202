// The skeleton data reader: data it reads keeps every animation's events in time order, knows
// every event name its animations use, and finds each animation by its name.
#include <cmath>

#include "engine/skeleton/skeleton_data.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzzText(data, size);
    engine::SkeletonDataLoad load = engine::SkeletonData::parse("fuzz", text, "fuzz.json");
    if (!load.data) {
        FUZZ_CHECK(load.error.find("fuzz.json") != std::string::npos);
        return 0;
    }
    const engine::SkeletonData& d = *load.data;
    for (const engine::SkeletonAnimationData& a : d.animations()) {
        FUZZ_CHECK(d.findAnimation(a.name) != nullptr);
        for (std::size_t k = 0; k < a.events.size(); ++k) {
            if (k > 0) FUZZ_CHECK(!(a.events[k].time < a.events[k - 1].time));
            FUZZ_CHECK(d.findEvent(a.events[k].data.name) != nullptr);
        }
    }
    for (const engine::SkeletonEventData& e : d.events())
        FUZZ_CHECK(d.findEvent(e.name) != nullptr);
    (void)engine::parseHexColor(text);
    return 0;
}

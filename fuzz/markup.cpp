// The label markup: the spans of a text carry exactly its plain text, none is empty, and two
// neighbours always differ in look; without encoding the text is one span as written.
#include <string>

#include "engine/ui/markup.h"
#include "fuzz/check.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string_view text = fuzzText(data, size);
    const engine::Color base{0.25f, 0.5f, 0.75f, 0.5f};
    const auto spans = engine::parseMarkup(text, base, true);
    std::string joined;
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const engine::LabelSpan& s = spans[i];
        FUZZ_CHECK(!s.text.empty());
        FUZZ_CHECK(s.color.a == base.a);
        if (!s.colored)
            FUZZ_CHECK(s.color.r == base.r && s.color.g == base.g && s.color.b == base.b);
        if (i > 0) {
            const engine::LabelSpan& p = spans[i - 1];
            const bool same = p.bold == s.bold && p.colored == s.colored &&
                              p.color.r == s.color.r && p.color.g == s.color.g &&
                              p.color.b == s.color.b;
            FUZZ_CHECK(!same);
        }
        joined += s.text;
    }
    FUZZ_CHECK(joined == engine::stripMarkup(text));
    FUZZ_CHECK(joined.size() <= text.size());

    const auto plain = engine::parseMarkup(text, base, false);
    if (text.empty()) {
        FUZZ_CHECK(plain.empty());
    } else {
        FUZZ_CHECK(plain.size() == 1 && plain[0].text == text && !plain[0].bold);
    }
    return 0;
}

#include "engine/ui/label.h"

#include "engine/text/utf16.h"

namespace engine {

void UILabel::setText(std::string_view text) { text_ = std::string(text); }

std::vector<LabelSpan> UILabel::visibleSpans() const {
    std::vector<LabelSpan> all = spans();
    if (visibleCharacters_ < 0) return all;
    std::vector<LabelSpan> out;
    std::size_t left = static_cast<std::size_t>(visibleCharacters_);
    for (auto& s : all) {
        if (left == 0) break;
        std::size_t pos = 0;
        std::size_t count = 0;
        while (pos < s.text.size() && count < left) {
            decodeUtf8(s.text, pos);
            ++count;
        }
        left -= count;
        s.text.resize(pos);
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace engine

#pragma once
// Small helpers the parts screen's files share: the manager, translation, and finding, showing
// and filling the screen's objects by path.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/text/format.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/manager/game_manager.h"

namespace parts_ui {

// The card "Child/item" of `panel` after a result: hidden for `hidden` s, then shown at `scale`
// easing to 1.4 (timed on the screen's object).
void popCard(engine::GameObject& screen, engine::GameObject& panel, float hidden, float scale);

inline GameManager& gm() {
    return *GameManager::Instance();
}

inline std::string tr(std::string_view ko) {
    return gm().getString(ko);
}

inline void show(engine::GameObject& root, const std::string& path, bool on) {
    if (engine::GameObject* o = root.find(path)) o->setActive(on);
}

inline bool shown(engine::GameObject& root, const std::string& path) {
    engine::GameObject* o = root.find(path);
    return o != nullptr && o->activeSelf();
}

inline void text(engine::GameObject& root, const std::string& path, const std::string& t) {
    if (engine::GameObject* o = root.find(path))
        if (auto* l = o->getComponent<engine::UILabel>()) l->setText(t);
}

inline std::string textOf(engine::GameObject& root, const std::string& path) {
    engine::GameObject* o = root.find(path);
    auto* l = o ? o->getComponent<engine::UILabel>() : nullptr;
    return l ? l->text() : std::string();
}

inline engine::UISprite* spriteAt(engine::GameObject& root, const std::string& path) {
    engine::GameObject* o = root.find(path);
    return o ? o->getComponent<engine::UISprite>() : nullptr;
}

// The whole number at the start of a text (0 when there is none).
inline std::int64_t number(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    std::int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

// The number in a label (0 when the label or its number is missing).
inline std::int64_t numberIn(engine::GameObject& root, const std::string& path) {
    return number(textOf(root, path));
}

// The range text of a table range as percentages: "a%~b%" or "a%".
inline std::string percentRange(const std::string& range) {
    const auto tilde = range.find('~');
    float a = 0.0f, b = 0.0f;
    const std::string first = range.substr(0, tilde);
    std::from_chars(first.data(), first.data() + first.size(), a);
    if (tilde == std::string::npos) return engine::format("{0:0.###}%", a * 100.0f);
    std::string second = range.substr(tilde + 1);
    second = second.substr(0, second.find('~'));
    std::from_chars(second.data(), second.data() + second.size(), b);
    return engine::format("{0:0.###}%~{1:0.###}%", a * 100.0f, b * 100.0f);
}

// The texts and growth rate of a kind's main value (engine for unknown kinds).
struct KindText {
    const char* stat;
    const char* format;
    float m;
    const char* bonusFormat;
    const char* bonusWord;
    const char* r1;
    const char* r3;
};

inline const KindText& kindText(std::string_view kind) {
    static const KindText kEngine{"공격력",
                                  "[FFE200]{0} {1}(+{2})  [sub][FFFFFF]{3}",
                                  5.0f,
                                  "{0} +{1}",
                                  "공격 범위",
                                  "기본공격력 {0:F0}% 추가",
                                  "기본공격범위 {0:F0}% 추가"};
    static const KindText kBattery{"방어력",
                                   "[FFE200]{0} {1:0.##}%(+{2:0.##}%)  [sub][FFFFFF]{3}",
                                   1.0f,
                                   "{0} -{1}",
                                   "이동속도",
                                   "기본방어력 {0:F0}% 추가",
                                   "기본이동속도 {0:F0}% 추가"};
    static const KindText kCpu{"회피율",
                               "[FFE200]{0} {1:0.##}%(+{2:0.##}%)  [sub][FFFFFF]{3}",
                               2.0f,
                               "{0} -{1}",
                               "이동속도",
                               "기본회피력 {0:F0}% 추가",
                               "기본이동속도 {0:F0}% 추가"};
    static const KindText kMetal{"체력",
                                 "[FFE200]{0} {1}(+{2})  [sub][FFFFFF]{3}",
                                 5.0f,
                                 "{0} -{1}",
                                 "이동속도",
                                 "기본체력 {0:F0}% 추가",
                                 "기본이동속도 {0:F0}% 추가"};
    return kind == "battery" ? kBattery : kind == "cpu" ? kCpu : kind == "metal" ? kMetal : kEngine;
}

}  // namespace parts_ui

/*
 * Opens the confirmation and fills in its text, price and yes callback. It neither checks nor
 * spends anything: the caller's figures are shown as given, and the work is left to `onYes`.
 */
#include "game/roster/over_popup.h"

#include <string>

#include "engine/core/templates.h"
#include "engine/text/format.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/roster/robot_upgrade_popup.h"

namespace over_popup {

engine::GameObject* open(engine::GameObject& screen, std::int32_t copies, float chance,
                         std::int32_t nextOver, std::int32_t price, std::function<void()> onYes) {
    if (!engine::Templates::has(kTemplate)) return nullptr;
    engine::GameObject* obj = engine::instantiate(kTemplate, &screen);
    if (obj == nullptr) return nullptr;
    obj->setName("OverPopup");
    obj->transform().setLocalScale(1.0f);
    // `chance` is a fraction: 0.25 becomes 25 for the text, and the format shows at most one
    // decimal.
    screen_ui::setText(
        *obj, "Child/text",
        engine::format(screen_ui::tr("{0}개 조각이 사용되어 {1:0.#}%의 확률로 기본 체력과 공격력이 "
                                     "20% 상승하고 최대 강화 레벨이 {2}단계 올라갑니다. {3}번째 "
                                     "초월 하시겠습니까 ?"),
                       copies, chance * 100.0f, RobotUpgradePopup::OverAddedLevel, nextOver));
    screen_ui::setText(*obj, "Child/ruby/num", std::to_string(price));
    if (auto* popup = obj->getComponent<UIPopup>()) {
        // The callback owns `onYes`, which may be empty; calling an empty std::function would
        // throw, hence the inner check.
        popup->OnYesCallback = [onYes = std::move(onYes)](engine::GameObject&) {
            if (onYes) onYes();
        };
    }
    return obj;
}

}  // namespace over_popup

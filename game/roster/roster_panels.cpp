/*
 * Fills in the panels of the roster screens: text, sprites and gauges are written into child
 * objects found by path below the object passed in. The functions are free-standing and keep no
 * state between calls, so each one can be called again to refresh a panel. The level-upgrade row
 * builds on the plain level row and on the currency lookup, and hands its success rate back to the
 * caller. The figure helpers fetch skeleton data from a template and play it, while the last
 * function reduces a robot's four part keys to identity strings.
 */
#include "game/roster/roster_panels.h"

#include <charconv>
#include <cmath>

#include "engine/core/templates.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/text/format.h"
#include "engine/ui/sprite.h"
#include "game/core/data/brelko_utils.h"
#include "game/core/data/excel_rows.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/equipment/part_record.h"
#include "game/roster/roster_paths.h"

using screen_ui::tr;

namespace roster_panels {

// The labels come back untranslated, and a job outside 0 to 4 gives null, so test the result
// before making a std::string of it.
const char* jobLabel(int job) {
    switch (job) {
        case 0:
            return "직업 : 방어";
        case 1:
            return "직업 : 공격";
        case 2:
            return "직업 : 슈퍼";
        case 3:
            return "직업 : 수리";
        case 4:
            return "직업 : 저격";
    }
    return nullptr;
}

// An unknown letter gives an empty name, which showUpgradeRow takes as a sign to hide the button.
std::string currencySprite(std::string_view letter) {
    if (letter == "r") return "i_ruby";
    if (letter == "g") return "i_gold";
    if (letter == "b") return "i_bolt";
    return {};
}

// Reads up to two numbers from an animation name: "skill_end_120_40" sets front to 120 and back to
// 40. With "skill_end_120" back is left untouched, as is either output whose text does not parse,
// so the caller must set both beforehand.
void skillReach(const std::string& name, float& front, float& back) {
    std::string rest = name;
    const std::string prefix = "skill_end_";
    for (auto at = rest.find(prefix); at != std::string::npos; at = rest.find(prefix))
        rest.erase(at, prefix.size());
    const auto us = rest.find('_');
    const std::string first = rest.substr(0, us);
    std::from_chars(first.data(), first.data() + first.size(), front);
    if (us != std::string::npos) {
        std::string_view sv = std::string_view(rest).substr(us + 1);
        sv = sv.substr(0, sv.find('_'));
        std::from_chars(sv.data(), sv.data() + sv.size(), back);
    }
}

// The skeleton data is reached through a temporary instance of the template, destroyed before
// returning. A missing template, or one without a skeleton, gives an empty reference.
engine::SkeletonDataRef figureData(const std::string& path) {
    engine::SkeletonDataRef data;
    if (!engine::Templates::has(path)) return data;
    if (engine::GameObject* copy = engine::instantiate(path)) {
        if (auto* s = copy->getComponentInChildren<engine::SkeletonAnimation>(true))
            data = s->skeletonData();
        engine::destroyImmediate(*copy);
    }
    return data;
}

// If the path yields no data, the figure keeps its present skeleton and still plays the punch.
void punchOnce(engine::SkeletonAnimation& skel, const std::string& path) {
    if (auto data = figureData(path)) skel.setSkeletonData(data);
    skel.initialize(true);
    engine::Ref<engine::SkeletonAnimation> ref(&skel);
    // The callback holds a Ref and tests it because the figure may be destroyed before the punch
    // ends.
    skel.state().onComplete.add([ref](engine::TrackEntry&) {
        if (ref) ref->state().setAnimation(0, "idle", true);
    });
    skel.state().setAnimation(0, "punch", false);
}

// A pilot below 1 means nobody rides: the slot then borrows the picture of its own "empty" child.
// Pilot 3 shows sprite "p3" from the given atlas.
void showRidingPilot(engine::GameObject& slot, std::int32_t pilot, const std::string& atlas) {
    engine::GameObject* img = slot.find("image");
    auto* sp = img ? img->getComponent<engine::UISprite>() : nullptr;
    if (sp == nullptr) return;
    if (pilot < 1) {
        engine::GameObject* empty = slot.find("empty");
        if (auto* es = empty ? empty->getComponent<engine::UISprite>() : nullptr)
            sp->setImage(es->image());
    } else {
        sp->setAtlasName(atlas);
        sp->setSpriteName("p" + std::to_string(pilot));
    }
}

// Critical, critical power and pierce are fractions shown as percentages, so 0.25 reads 25%.
// Attack speed is a rate turned into seconds per attack: 80 reads 1.25, and a higher value gives a
// shorter time.
void showRobotBaseStats(engine::GameObject& dt, const DerivedStats& d) {
    screen_ui::setText(dt, roster_paths::kMoveSpeed / roster_paths::kNum,
                       engine::format("{0:0.##}", d.mspd));
    screen_ui::setText(dt, roster_paths::kCritical / roster_paths::kNum,
                       engine::format("{0:0.##}%", d.crt * 100.0f));
    screen_ui::setText(dt, roster_paths::kAttackSpeed / roster_paths::kNum,
                       engine::format(tr("{0:0.##}초"), 100.0f / d.aspd));
    screen_ui::setText(dt, roster_paths::kCriticalPower / roster_paths::kNum,
                       engine::format("{0:0.#}%", d.crtpwr * 100.0f));
    screen_ui::setText(dt, roster_paths::kPierce / roster_paths::kNum,
                       engine::format("{0:0.#}%", d.pierce * 100.0f));
}

// Bomb power is shown with the pilot's attack added. The speeds become seconds as 100 / speed,
// whereas the durations are already seconds and go out unchanged.
void showPilotItems(engine::GameObject& dt, const PilotExcel& T) {
    screen_ui::setText(dt, roster_paths::kBombPwr / roster_paths::kNum,
                       engine::format("{0:0.#}", T.bombpwr + T.atk));
    screen_ui::setText(dt, roster_paths::kBombNum / roster_paths::kNum,
                       engine::format("{0:0.#}", static_cast<float>(T.bombnum)));
    screen_ui::setText(dt, roster_paths::kBombSpd / roster_paths::kNum,
                       engine::format(tr("{0:0.##}초"), 100.0f / T.bombspd));
    screen_ui::setText(dt, roster_paths::kShieldDuration / roster_paths::kNum,
                       engine::format(tr("{0:0.##}초"), T.shieldduraiton));
    screen_ui::setText(dt, roster_paths::kShieldSpd / roster_paths::kNum,
                       engine::format(tr("{0:0.##}초"), 100.0f / T.shieldspd));
    screen_ui::setText(dt, roster_paths::kBoosterDuration / roster_paths::kNum,
                       engine::format(tr("{0:0.##}초"), T.boosterduraiton));
    screen_ui::setText(dt, roster_paths::kBoosterSpd / roster_paths::kNum,
                       engine::format(tr("{0:0.##}초"), 100.0f / T.boosterspd));
}

void showLevelRow(engine::GameObject& row, const std::string& des, std::int32_t level,
                  std::int32_t cap) {
    screen_ui::setText(row, "des", des);
    // Adding one to both sides keeps a sliver visible at level 0 (1/31 with a cap of 30) and still
    // fills the bar exactly at the cap.
    if (engine::GameObject* gauge = row.find("hp"))
        if (auto* bar = gauge->getComponent<HealthBar>())
            bar->fillAmount(static_cast<float>(level + 1) / static_cast<float>(cap + 1));
    screen_ui::setText(row, "level",
                       level < cap ? engine::format("lv {0}", level) : std::string("Max"));
}

// The cost reads as letter, colon, base amount: "g:500" gives the gold icon and a base of 500, and
// anything after a second colon is ignored. The returned rate is the fraction behind the
// percentage shown, so the caller need not work it out again.
float showUpgradeRow(engine::GameObject& row, const std::string& des, std::int32_t level,
                     std::int32_t cap, const std::string& cost) {
    const float rate = BrelkoUtils::PercentValue(-4.0f, level);
    screen_ui::setText(row, "rate",
                       engine::format("[{0}] : {1:0.##}%", tr("성공 확률"), rate * 100.0f));
    showLevelRow(row, des, level, cap);
    const auto colon = cost.find(':');
    const std::string icon = currencySprite(cost.substr(0, colon));
    float base = 0.0f;
    if (colon != std::string::npos) {
        std::string amount = cost.substr(colon + 1);
        amount = amount.substr(0, amount.find(':'));
        std::from_chars(amount.data(), amount.data() + amount.size(), base);
    }
    // A fractional base loses its decimals before the level scaling, so 12.5 counts as 12.
    const float c = std::trunc(base);
    if (!icon.empty()) {
        screen_ui::setSprite(row, "up/item", "Icons", icon);
        if (engine::GameObject* item = row.find("up/item"))
            if (auto* s = item->getComponent<engine::UISprite>()) {
                // Going back to the picture's natural size first stops repeated refreshes from
                // shrinking the icon by another fifth each time.
                s->makePixelPerfect();
                s->setSize(static_cast<int>(s->width() * 0.8f),
                           static_cast<int>(s->height() * 0.8f));
            }
    }
    screen_ui::setText(row, "up/num",
                       engine::format("{0:F0}", BrelkoUtils::PercentValue(16.0f, level) * c));
    // At the cap, or without a known currency, the button disappears together with its icon and
    // price.
    screen_ui::setActive(row, "up", level < cap && !icon.empty());
    return rate;
}

// Each slot key is looked up in the inventory and replaced by the part's f string. A slot with no
// fitted part gets its "_0_0" name, so no field is left unset.
FittedParts fittedParts(const RobotData& robot, const InvenMap& inven) {
    auto identity = [&](const std::string& key, const char* none) {
        const EquipmentData* p = part::fitted(inven, key);
        return p ? p->f : std::string(none);
    };
    FittedParts f;
    f.engine = identity(robot.wkey, "engine_0_0");
    f.cpu = identity(robot.hkey, "cpu_0_0");
    f.metal = identity(robot.akey, "metal_0_0");
    f.battery = identity(robot.skey, "battery_0_0");
    return f;
}

}  // namespace roster_panels

/*
 * Builds the object trees of a battle screen in code: the field with its layers, the HUD with its
 * buttons, the effects over it, and the covers and dialogs on top. Small builders such as pic,
 * text, toggle and healthBar make single widgets, and larger ones such as battlefield, hudLayers
 * and itemHud join them and return pointers for the scene to keep. The HUD and effects layers must
 * exist before itemHud fills them. Buttons are tied to the scene by a target object and a handler
 * name, so those strings must match what the scene answers to. Panel depths settle what covers
 * what, from the HUD at 10 up to the reward dialog at 70.
 */
#include "game/battle/battle_scene_parts.h"

#include <utility>

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/widget.h"
#include "game/battle/battle_paths.h"
#include "game/battle/game_scene.h"
#include "game/battle/game_scene_template.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/cooling_btn.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"

namespace battle_parts {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;
namespace paths = battle_paths;

namespace {
// The design size, not the device's; full-screen pictures and colliders here are cut to it.
constexpr int kWidth = engine::UIRoot::kDesignWidth;
constexpr int kHeight = engine::UIRoot::kDesignHeight;
}  // namespace

// Takes the atlas by name, for pictures outside the one that parts::sprite draws from.
engine::UISprite& pic(GameObject& parent, const std::string& name, const std::string& atlas,
                      const std::string& sprite, int w, int h, int depth, Vec3 at) {
    return parts::picture(parent, name, atlas, sprite, w, h, depth, at);
}

// Korean source text goes in with translate set; digits, "AUTO" or "II" are passed without it.
engine::UILabel& text(GameObject& parent, const std::string& name, const std::string& korean,
                      int size, int depth, Vec3 at, bool translate) {
    return parts::label(parent, name, korean, size, depth, at, translate);
}

// The caption is a child one depth above the button, so callers leave depth + 1 free. It is put
// through translation, and presses go to `handler` on `target`.
GameObject& captioned(GameObject& parent, const std::string& name, const std::string& sprite, int w,
                      int h, int depth, Vec3 at, GameObject& target, const std::string& handler,
                      const std::string& caption) {
    GameObject& b = parts::button(parent, name, sprite, w, h, depth, at, target, handler);
    text(b, paths::kText, caption, 28, depth + 1, {}, true);
    return b;
}

// For buttons wired through a listener instead of a target and handler name. The sprite gets a
// collider of its own size to receive presses, and an empty caption adds no label at all, as for a
// close button whose picture says enough.
engine::UIEventListener& popupButton(GameObject& parent, const std::string& name,
                                     const std::string& sprite, int w, int h, int depth, Vec3 at,
                                     const std::string& caption) {
    engine::UISprite& s = parts::sprite(parent, name, sprite, w, h, depth, at);
    s.gameObject().addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(w), static_cast<float>(h)});
    if (!caption.empty()) text(s.gameObject(), paths::kText, caption, 28, depth + 1, {}, true);
    return engine::UIEventListener::get(s.gameObject());
}

// Stacks the same icon twice: a darkened one at depth 11 and a bright Filled one at 12, so the
// dark icon shows wherever the fill is cut away during cooling. The ring lies at 13, the count's
// badge at 14 and both labels at 15. The count label is handed back through `count`, as CoolingBtn
// is given only the seconds label.
CoolingBtn& itemButton(GameObject& hud, const std::string& name, const std::string& icon, Vec3 at,
                       GameObject& scene, const std::string& handler,
                       engine::Ref<engine::UILabel>& count) {
    engine::UISprite& base = pic(hud, name, "Icons", icon, 96, 96, 11, at);
    // Colours only this lower copy; the fill above it keeps the icon's full colours.
    base.setColor(Color{0.35f, 0.35f, 0.35f, 1.0f});
    GameObject& obj = base.gameObject();
    engine::UISprite& fill = pic(obj, paths::kFill, "Icons", icon, 96, 96, 12);
    fill.setType(engine::UISprite::Type::Filled);
    engine::UISprite& cover = pic(obj, paths::kCover, "Battle", "btn_ring", 100, 100, 13);
    engine::UILabel& secs = text(obj, paths::kTime, "", 26, 15);
    secs.setOutline({0.05f, 0.05f, 0.1f, 0.9f});
    // Badge and number share the offset 40, 44, which puts the count on the icon's upper right
    // corner.
    pic(obj, paths::kBadge, "Battle", "hud_bar", 44, 30, 14, {40, 44, 0});
    count = &text(obj, paths::kNum, "", 22, 15, {40, 44, 0});
    obj.addComponent<engine::BoxCollider2D>(engine::Vec2{96.0f, 96.0f});
    auto& btn = obj.addComponent<CoolingBtn>();
    btn.target = &scene;
    btn.progress = &fill;
    btn.cover = &cover;
    btn.cooltimeLabel = &secs;
    btn.message = handler;
    // Keeps CoolingBtn from recolouring the fill, which here is the item's own icon.
    btn.ChangeProgressColor = false;
    return btn;
}

// The three buttons stand 120 apart, at x 300, 420 and 540. With rings 100 wide, 20 units stay
// free between neighbours. Each call also fills the matching count label in the result.
ItemButtons itemButtons(GameObject& hud, GameObject& scene) {
    ItemButtons b;
    b.shield = &itemButton(hud, paths::kShieldBtn, "i_shield", {300, -290, 0}, scene,
                           "ShieldBtnClick", b.shieldNum);
    b.booster = &itemButton(hud, paths::kBoosterBtn, "i_booster", {420, -290, 0}, scene,
                            "BoosterBtnClick", b.boosterNum);
    b.bomb =
        &itemButton(hud, paths::kBombBtn, "i_bomb", {540, -290, 0}, scene, "BombClick", b.bombNum);
    return b;
}

// `images` must hold at least one entry, since the first one is drawn as the starting picture.
// Their order is the order of the toggle's states. The collider is a square of side `size`,
// matching the picture.
ToggleBtn& toggle(GameObject& hud, const std::string& name, std::vector<engine::SpriteImage> images,
                  Vec3 at, GameObject& scene, const std::string& handler,
                  const std::string& caption, int size, int captionSize) {
    engine::UISprite& s = pic(hud, name, images[0].atlas, images[0].sprite, size, size, 12, at);
    s.gameObject().addComponent<engine::BoxCollider2D>(
        engine::Vec2{static_cast<float>(size), static_cast<float>(size)});
    text(s.gameObject(), paths::kText, caption, captionSize, 14);
    auto& t = s.gameObject().addComponent<ToggleBtn>();
    t.target = &scene;
    t.message = handler;
    // Moved last, because images[0] is read above to make the sprite.
    t.Images = std::move(images);
    return t;
}

// The "off" picture comes first, so the button is drawn as off until the toggle is changed.
ToggleBtn& autoToggle(GameObject& hud, GameObject& scene) {
    return toggle(hud, paths::kAutoBtn, {{"Battle", "auto_off"}, {"Battle", "auto_on"}},
                  {-560, -290, 0}, scene, "AutoClick", "AUTO");
}

// Returns nothing, so the scene hears of this button only through its "pauseClick" handler.
void pauseButton(GameObject& hud, GameObject& scene) {
    GameObject& b = parts::button(hud, paths::kPauseBtn, "btn_round", 64, 64, 3, {600, 318, 0},
                                  scene, "pauseClick");
    text(b, paths::kText, "II", 28, 4);
}

// Uses four depths in a row, from `depth` for the background to depth + 3 for the number, so bars
// that overlap need depths at least 4 apart. `middle` lies under `fore` and shows only where
// `fore` is shorter.
HealthBar& healthBar(GameObject& parent, const std::string& name, int w, int h, int depth, Vec3 at,
                     const char* foreSprite) {
    engine::UISprite& bg = parts::sprite(parent, name, "bar_bg", w, h, depth, at);
    GameObject& obj = bg.gameObject();
    // Both strips are 4 smaller than the background, leaving a rim of 2 on each side: a 100 by 12
    // bar holds strips of 96 by 8.
    engine::UISprite& middle = parts::sprite(obj, "middle", "bar_middle", w - 4, h - 4, depth + 1);
    middle.setType(engine::UISprite::Type::Filled);
    middle.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    engine::UISprite& fore = parts::sprite(obj, "fore", foreSprite, w - 4, h - 4, depth + 2);
    fore.setType(engine::UISprite::Type::Filled);
    fore.setFillDirection(engine::UISprite::FillDirection::Horizontal);
    // The font follows the bar's height in two steps: a height of 21 or more gets size 20, while
    // 20 and below gets 14.
    engine::UILabel& num = text(obj, paths::kText, "", h > 20 ? 20 : 14, depth + 3);
    auto& bar = obj.addComponent<HealthBar>();
    bar.Fore = &fore;
    bar.Middle = &middle;
    bar.hpText = &num;
    return bar;
}

// Names the starting animation and makes it loop, so the scene need not start it by hand.
engine::SkeletonAnimation& background(GameObject& parent, const std::string& skeleton) {
    auto& bgObj = GameObject::create(paths::kBg, &parent);
    auto& bg = bgObj.addComponent<engine::SkeletonAnimation>(skeleton);
    bg.startingAnimation = "animation";
    bg.loop = true;
    return bg;
}

// Builds a fixed stock of hidden damage labels up front, to be switched on when a hit needs one.
// `labels` is therefore the number that can show at once without reusing one. Damage sits at panel
// depth 40, over the arrows at 30, so numbers are not covered by shots.
ShotLayers shotLayers(GameObject& game, int labels, int fontSize) {
    GameObject& arrowLayer = GameObject::create(paths::kArrowLayer, &game);
    arrowLayer.addComponent<engine::UIPanel>().setDepth(30);
    GameObject& damageLayer = GameObject::create(paths::kDamageLayer, &game);
    damageLayer.addComponent<engine::UIPanel>().setDepth(40);
    // Each floating number hangs from its own corner or side of its text (its pivot), so
    // hits landing together fan out instead of piling up; the letters have a dark edge.
    static constexpr engine::Pivot kSpread[] = {
        engine::Pivot::Center, engine::Pivot::Left,        engine::Pivot::Right,
        engine::Pivot::Bottom, engine::Pivot::TopRight,    engine::Pivot::BottomLeft,
        engine::Pivot::Top,    engine::Pivot::BottomRight, engine::Pivot::TopLeft,
    };
    for (int i = 0; i < labels; ++i) {
        engine::UILabel& number = text(damageLayer, paths::kDamageNum, "", fontSize, 10);
        // Walks through the nine pivots and starts again: label 9 is centred like label 0, and the
        // last of 24 labels, number 23, takes entry 5, BottomLeft. The 9 must stay equal to the
        // table's length.
        number.setPivot(kSpread[i % 9]);
        number.setOutline({0.05f, 0.05f, 0.1f, 0.9f});
        number.gameObject().setActive(false);
    }
    return {&arrowLayer, &damageLayer};
}

// Parks the plane out of sight until it is needed. In a field lowered by 120, its 900 comes to
// 780, far above the top edge at 360 of a screen 720 high.
engine::SkeletonAnimation& bomberPlane(GameObject& game) {
    auto& planeObj = GameObject::create(paths::kPlane, &game);
    planeObj.transform().setLocalPosition({0, 900, 0});
    return planeObj.addComponent<engine::SkeletonAnimation>("effect");
}

// The item buttons, the auto toggle and the skill grid go under `hud`, while the cut-in texts and
// the bomb pilot go under `fx`. Hiding the HUD therefore leaves the effects visible.
ItemHud itemHud(GameObject& hud, GameObject& fx, GameObject& scene, float gridX) {
    ItemHud h;
    h.items = itemButtons(hud, scene);
    h.autoBtn = &autoToggle(hud, scene);
    h.grid = &skillGrid(hud, gridX);
    h.skillName = &skillCutIn(fx);
    h.bombPilot = &bombPilot(fx);
    return h;
}

// Background and field both hang under gameChild, so scaling that one object, as darkZoom does,
// zooms them together. The units' two layers, the shots and the plane sit one level deeper in
// `game`, and so share its offset.
Battlefield battlefield(GameObject& uiRoot, const std::string& bgSkeleton,
                        const std::string& firstLayer, const std::string& secondLayer,
                        bool bgBehindUnits) {
    GameObject& gameChild = GameObject::create(paths::kGameChild, &uiRoot);
    auto& bg = background(gameChild, bgSkeleton);
    // Only on request, and only if the skeleton has a renderer, is the background given the fixed
    // order GameScene::kBackgroundOrder.
    if (bgBehindUnits)
        if (engine::MeshRenderer* m = bg.meshRenderer())
            m->setSortingOrder(GameScene::kBackgroundOrder);
    GameObject& game = GameObject::create(paths::kGame, &gameChild);
    // Lowers the units, shots and plane by 120 but not the background, so positions in these
    // layers are measured from that lower origin.
    game.transform().setLocalPosition({0, -120, 0});
    GameObject& first = GameObject::create(firstLayer, &game);
    GameObject& second = GameObject::create(secondLayer, &game);
    const ShotLayers shots = shotLayers(game, 24, 18);
    auto& plane = bomberPlane(game);
    return {&gameChild, &bg, &first, &second, shots, &plane};
}

// Depth 12 puts effects just over the HUD's 10 and below the arrows' 30. The red flash covers the
// whole screen and starts fully transparent, so it stays in place and needs only its alpha raised
// to show.
EffectsLayer effectsLayer(GameObject& camera) {
    GameObject& fx = GameObject::create(paths::kEffects, &camera);
    fx.addComponent<engine::UIPanel>().setDepth(12);
    engine::UISprite& red = pic(fx, paths::kRedEffect, "Battle", "red_flash", kWidth, kHeight, 0);
    red.setAlpha(0.0f);
    return {&fx, &red};
}

// Effects become a sibling of the HUD under the camera, not its child, so either can be hidden
// without the other.
HudLayers hudLayers(GameObject& camera) {
    GameObject& hud = GameObject::create(paths::kHud, &camera);
    hud.addComponent<engine::UIPanel>().setDepth(10);
    return {&hud, effectsLayer(camera)};
}

// Four pictures give four states, in the order speed_1 to speed_4; place and sizes are left to the
// caller.
ToggleBtn& speedToggle(GameObject& hud, GameObject& scene, Vec3 at, int size, int captionSize) {
    return toggle(hud, paths::kTimeBtn,
                  {{"Battle", "speed_1"},
                   {"Battle", "speed_2"},
                   {"Battle", "speed_3"},
                   {"Battle", "speed_4"}},
                  at, scene, "TimeClick", "SPEED", size, captionSize);
}

// Returns a reference, so the newly created root has to contain a child at kCamera.
GameObject& newUiRootCamera() {
    return *engine::UIRoot::create().find(paths::kCamera);
}

// Returns the name label, but the hidden object is its parent, cutIn. To show the cut-in, activate
// the label's parent; setting the text alone leaves it invisible.
engine::UILabel& skillCutIn(GameObject& fx) {
    GameObject& cutIn = GameObject::create(paths::kSkillName, &fx);
    cutIn.transform().setLocalPosition({0, 140, 0});
    pic(cutIn, paths::kBg, "Battle", "tip_dark", 560, 80, 20);
    engine::UILabel& name = text(cutIn, paths::kName, "", 36, 21);
    cutIn.setActive(false);
    return name;
}

namespace {
// SkeletonAniDone is given its skeleton here, as both sit on the same object. The object starts
// hidden, so the caller sets it active when the effect is to play.
SkeletonAniDone& effectCutIn(GameObject& fx, const std::string& name, Vec3 at) {
    auto& obj = GameObject::create(name, &fx);
    obj.transform().setLocalPosition(at);
    auto& skel = obj.addComponent<engine::SkeletonAnimation>("effect");
    auto& done = obj.addComponent<SkeletonAniDone>();
    done.skeleton = &skel;
    obj.setActive(false);
    return done;
}
}  // namespace

SkeletonAniDone& bombPilot(GameObject& fx) {
    return effectCutIn(fx, paths::kBombPilot, {-380, 80, 0});
}

// Stands at the origin of the effects layer, unlike the bomb pilot, which is placed to the left.
SkeletonAniDone& bossWarning(GameObject& fx) {
    return effectCutIn(fx, paths::kBossWarning, {});
}

// Prepares what addSkillSlot later copies: one slot under the grid, renamed to kSkill and hidden.
// The name has to stay, since the slot is looked up by it. Without the registered template the
// grid is returned empty, and addSkillSlot then gives back null parts.
engine::UIGrid& skillGrid(GameObject& hud, float x) {
    GameObject& skillLayer = GameObject::create(paths::kSkillLayer, &hud);
    skillLayer.transform().setLocalPosition({x, -275, 0});
    auto& grid = skillLayer.addComponent<engine::UIGrid>();
    grid.arrangement = engine::UIGrid::Arrangement::Horizontal;
    // Slots lie in a row with 136 from one to the next, so three of them span 272 between the
    // first and last centres.
    grid.cellWidth = 136;
    grid.cellHeight = 150;
    if (engine::Templates::has(kSkillSlotTemplate))
        if (GameObject* slot = engine::instantiate(kSkillSlotTemplate, &skillLayer)) {
            slot->setName(paths::kSkill);
            slot->setActive(false);
        }
    return grid;
}

// Depth 50 shades the HUD, effects and shots but stays under the game-over panel at 60. The caller
// gets the panel, through which the whole cover can be faded, and the card, whose kText child
// starts empty and waits for its message.
DarkCover darkCover(GameObject& camera, float textY) {
    GameObject& dark = GameObject::create(paths::kDarkEffect, &camera);
    auto& panel = dark.addComponent<engine::UIPanel>();
    panel.setDepth(50);
    engine::UISprite& shade = parts::sprite(dark, paths::kShade, "black", kWidth, kHeight, 0);
    shade.setAlpha(0.55f);
    GameObject& card = pic(dark, paths::kDarkImage, "Battle", "card", kWidth, 220, 1).gameObject();
    text(card, paths::kText, "", 56, 3, {0, textY, 0});
    return {&panel, &card};
}

// Built hidden at depth 60, over the dark cover. Retry and lobby are 240 wide and centred at 150
// and -150, which leaves a gap of 60 between them.
GameObject& gameOverPanel(GameObject& camera, GameObject& scene) {
    GameObject& over = GameObject::create(paths::kGameOver, &camera);
    over.addComponent<engine::UIPanel>().setDepth(60);
    // The dim picture carries a collider as large as the screen, so a press beside the buttons
    // lands on it and not on the battle behind.
    parts::sprite(over, paths::kDim, "dim", kWidth, kHeight, 0)
        .gameObject()
        .addComponent<engine::BoxCollider2D>(
            engine::Vec2{static_cast<float>(kWidth), static_cast<float>(kHeight)});
    pic(over, paths::kBg, "Battle", "game_over", 760, 420, 1);
    text(over, paths::kTitle, "GAME OVER", 60, 2, {0, 110, 0});
    captioned(over, paths::kRetryButton, "btn_green", 240, 80, 3, {150, -100, 0}, scene,
              "reChagllengeEpisode", "다시 도전");
    captioned(over, paths::kLobbyButton, "btn_gray", 240, 80, 3, {-150, -100, 0}, scene,
              "robyBtnClick", "로비");
    over.setActive(false);
    return over;
}

// Offers playing at four times the speed for this battle in return for watching an ad. Depth 70
// places it over the other panels built here, the game-over one included. The video button calls
// the scene by handler name, while the close button is handed to the popup itself.
GameObject& rewardDialog(GameObject& camera, GameObject& scene) {
    GameObject& reward = parts::popup(camera, paths::kRewardDialog, 70);
    GameObject& child = GameObject::create(paths::kChild, &reward);
    parts::sprite(child, paths::kBg, "popup_bg", 640, 360, 1);
    text(child, paths::kText, "광고를 보면 이번 전투 동안 4배속으로 플레이할 수 있습니다.", 28, 2,
         {0, 60, 0}, true);
    captioned(child, paths::kVideoButton, "btn_yellow", 260, 80, 3, {0, -90, 0}, scene,
              "videoClick", "광고 보기");
    // Needs the UIPopup component that parts::popup is expected to put on the dialog. The empty
    // caption leaves the close button with its picture alone.
    reward.getComponent<UIPopup>()->closeButton =
        &popupButton(child, paths::kCloseButton, "btn_close", 64, 64, 3, {290, 150, 0}, "");
    return reward;
}

}  // namespace battle_parts

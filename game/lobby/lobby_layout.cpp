// The hub scene's layout and the small templates the hub owns: the no-fuel popup and the
// stand-in robot and pilot models that walk on the hub's ground.
#include "game/lobby/lobby_layout.h"

#include <string>
#include <tuple>

#include "engine/core/scene.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/scene_parts.h"
#include "game/core/widgets/increasing_num.h"
#include "game/core/widgets/skeleton_ani_done.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/lobby/lobby_paths.h"
#include "game/lobby/lobby_scene.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;
namespace paths = lobby_paths;

// The design size of the UI, used for whatever has to span the whole screen, such as bars,
// backdrop and dimming.
constexpr int kWidth = engine::UIRoot::kDesignWidth;
constexpr int kHeight = engine::UIRoot::kDesignHeight;

// The new object belongs to the tree under `parent`, and the reference is valid as long as that
// object lives. `at` is relative to the parent.
GameObject& node(GameObject& parent, const std::string& name, Vec3 at = {}) {
    auto& obj = GameObject::create(name, &parent);
    obj.transform().setLocalPosition(at);
    return obj;
}

// The last name of a path: the node that the path's builder makes.
std::string leaf(std::string_view path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole name is returned.
    // With "a/b" the slash is at 1 and the result is "b".
    return std::string(path.substr(path.rfind('/') + 1));
}

// A popup's close button "CloseBtn".
engine::UIEventListener& closeButton(GameObject& child, Vec3 at) {
    // The sprite gets a collider of its own size so that it can be pressed. The returned listener
    // is meant for UIPopup::closeButton, and a button not assigned there closes nothing.
    engine::UISprite& close = parts::sprite(child, paths::kCloseBtn, "btn_close", 56, 56, 3, at);
    close.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{56, 56});
    return engine::UIEventListener::get(close.gameObject());
}

// The room of a caption under a menu button of the left column: the column's buttons stand
// kCaptionWidth + 6 apart.
constexpr int kCaptionWidth = 104;

// A menu button: a round picture with an icon, its caption under it and a "new" marker at its
// corner (hidden).
GameObject& menuButton(GameObject& parent, const std::string& name, const std::string& caption,
                       const std::string& icon, Vec3 at, int size, GameObject& hub,
                       const std::string& handler, engine::Ref<GameObject>* marker = nullptr,
                       bool captionInside = false) {
    // The button reports to `hub` through the handler's name. Many buttons share "BtnClick", so
    // the object's name is what tells them apart.
    GameObject& b = parts::button(parent, name, "btn_round", size, size, 2, at, hub, handler);
    const float half = static_cast<float>(size) / 2;
    auto& pic = node(b, paths::kIcon, {0, captionInside ? half * 0.25f : 0, 0})
                    .addComponent<engine::UISprite>("Icons", icon);
    // Multiplying before dividing keeps the integer result useful: size 76 gives 76 * 3 / 5 = 45,
    // and size 92 with the caption inside gives 92 * 2 / 5 = 36. Written as size * (3 / 5) it
    // would be 0.
    pic.setSize(size * (captionInside ? 2 : 3) / 5, size * (captionInside ? 2 : 3) / 5);
    pic.setDepth(3);
    // The caption shrinks to its room: inside the button, or the column's width under it, so
    // that a long translation neither runs off the screen nor into the next caption.
    engine::UILabel& text =
        captionInside ? parts::label(b, paths::kText, caption, 18, 4, {0, -half * 0.55f, 0})
                      : parts::label(b, paths::kText, caption, 22, 4, {0, -half - 14, 0});
    text.setOverflow(engine::UILabel::Overflow::ShrinkContent);
    // For size 92 with the caption inside, the box is 84 by 26. Under the button it is 104 by 30,
    // whatever the button's size.
    text.setSize(captionInside ? size - 8 : kCaptionWidth, text.fontSize() + 8);
    // Without a marker pointer no dot is created. With one, the caller's reference is set to the
    // hidden dot, so the hub can show it later without a search by name. For size 76 the dot sits
    // at (30, 30).
    if (marker) {
        engine::UISprite& dot =
            parts::sprite(b, paths::kNew, "new", 26, 26, 5, {size / 2.0f - 8, size / 2.0f - 8, 0});
        dot.gameObject().setActive(false);
        *marker = &dot.gameObject();
    }
    return b;
}

// A captioned long button.
GameObject& textButton(GameObject& parent, const std::string& name, const std::string& caption,
                       const std::string& picture, Vec3 at, int width, int height, int depth,
                       GameObject& hub, const std::string& handler, int fontSize = 26) {
    // The caption is a child named paths::kText, one depth above the picture. buildRightColumn
    // relies on that name to move a caption.
    GameObject& b = parts::button(parent, name, picture, width, height, depth, at, hub, handler);
    parts::label(b, paths::kText, caption, fontSize, depth + 1);
    return b;
}

// One currency of the top bar: icon "item", counting label, and a "+" into the shop.
IncreasingNum& currency(GameObject& parent, const std::string& name, const std::string& icon,
                        float x, GameObject& hub, bool shopButton) {
    // The slot is a plain node that groups background, icon, number and button, so `x` moves the
    // whole currency.
    GameObject& slot = node(parent, name, {x, 0, 0});
    parts::sprite(slot, "bg", "bar_bg", 190, 46, 1);
    auto& iconObj = node(slot, paths::kItem, {-78, 0, 0});
    auto& pic = iconObj.addComponent<engine::UISprite>("Icons", icon);
    pic.setSize(40, 40);
    pic.setDepth(3);
    engine::UILabel& num = parts::label(slot, paths::kNum, "0", 26, 3, {6, 0, 0}, false);
    // The counter sits on the label's own object, and it is the counter, not the label, that the
    // hub keeps.
    auto& counter = num.gameObject().addComponent<IncreasingNum>();
    if (shopButton) {
        // The button gets the currency's name, and both buttons share "gotoShopClick". Any name
        // other than kRuby becomes kGold, which holds because only ruby and gold are built with a
        // shop button. A third currency with a button would need its own case.
        const std::string buttonName = name == paths::kRuby ? paths::kRuby : paths::kGold;
        GameObject& plus = parts::button(slot, buttonName, "btn_green", 34, 34, 3, {78, 0, 0}, hub,
                                         "gotoShopClick");
        parts::label(plus, "text", "+", 28, 4, {}, false);
    }
    return counter;
}

// A small item count: icon and number.
IncreasingNum& itemCount(GameObject& parent, const std::string& name, const std::string& icon,
                         Vec3 at) {
    // A smaller form of currency(), without background or shop button but with the same child
    // names for icon and number.
    GameObject& slot = node(parent, name, at);
    auto& pic = node(slot, paths::kItem, {-26, 0, 0}).addComponent<engine::UISprite>("Icons", icon);
    pic.setSize(36, 36);
    pic.setDepth(3);
    engine::UILabel& num = parts::label(slot, paths::kNum, "0", 24, 3, {14, 0, 0}, false);
    return num.gameObject().addComponent<IncreasingNum>();
}

// Builds a slider that reports to `hub` by method name. The width of 420 is repeated in the
// background, the collider and the fore picture, and half of it in the offset, so these have to
// change together.
engine::UISlider& slider(GameObject& parent, GameObject& hub, const std::string& handler) {
    engine::UISprite& bg =
        parts::sprite(parent, paths::kSlider, "slider_bg", 420, 20, 3, {0, -10, 0});
    GameObject& obj = bg.gameObject();
    // The touch area is 56 high though the bar is 20, so that it also covers the thumb, which is
    // 44.
    obj.addComponent<engine::BoxCollider2D>(engine::Vec2{420, 56});
    engine::UISprite& fore = parts::sprite(obj, "fore", "slider_fore", 420, 20, 4);
    // With a left pivot and x = -210, half of 420, the fore picture starts at the bar's left edge
    // and grows to the right. With a centred pivot it would grow both ways.
    fore.setPivot(engine::Pivot::Left);
    fore.transform().setLocalPosition({-210, 0, 0});
    engine::UISprite& thumb = parts::sprite(obj, "thumb", "slider_thumb", 44, 44, 5);
    auto& s = obj.addComponent<engine::UISlider>();
    s.foreground = &fore;
    s.thumb = &thumb.gameObject();
    s.notifyTarget = &hub;
    // The method is found by this string, so it must match the handler's spelling exactly.
    s.notifyMethod = handler;
    return s;
}

// The toggle for repeated battles. It is found later by its name under the popup's child, since
// startPopup does not use the returned reference.
ToggleBtn& repeatToggle(GameObject& parent) {
    engine::UISprite& pic =
        parts::sprite(parent, paths::kRepeat, "toggle_off", 96, 48, 3, {-150, -90, 0});
    GameObject& obj = pic.gameObject();
    auto& box = obj.addComponent<engine::BoxCollider2D>(engine::Vec2{96, 48});
    auto& toggle = obj.addComponent<ToggleBtn>();
    // The off picture comes first and the on picture second, the same order as in the other
    // toggles.
    toggle.Images = {{"Common", "toggle_off"}, {"Common", "toggle_on"}};
    // The sprite and the collider are handed over directly, so both must be created before this
    // point.
    toggle.uiSprite = &pic;
    toggle.boxcollider = &box;
    parts::label(parent, "repeatText", "반복 전투", 24, 3, {-30, -90, 0});
    return toggle;
}

// The campaign and defense start popups.
GameObject& startPopup(GameObject& camera, const std::string& name, const std::string& title,
                       GameObject& hub, const std::string& sliderHandler,
                       const std::string& okHandler) {
    // Both start popups have the same tree and node names, so the hub can fill either with the
    // same lookups. They differ in name, title and handlers.
    GameObject& popup = parts::popup(camera, name, 40);
    GameObject& child = node(popup, paths::kChild);
    parts::sprite(child, "bg", "popup_bg", 640, 400, 1);
    parts::label(child, paths::kTitle, title, 30, 3, {0, 160, 0});
    // This label and the next two start empty and wait for the hub's text. The two lower ones
    // stand at x = -210 and 210, above the ends of the slider, which is 420 wide.
    parts::label(child, paths::kTopText, "", 34, 3, {0, 90, 0}, false);
    parts::label(child, paths::kMin, "", 22, 3, {-210, 30, 0}, false);
    parts::label(child, paths::kMax, "", 22, 3, {210, 30, 0}, false);
    slider(child, hub, sliderHandler);
    repeatToggle(child);
    textButton(child, paths::kOk, "출격", "btn_green", {170, -150, 0}, 200, 64, 3, hub, okHandler);
    // This relies on parts::popup having put a UIPopup on the object, as the result of
    // getComponent is used without a check.
    popup.getComponent<UIPopup>()->closeButton = &closeButton(child, {290, 170, 0});
    return popup;
}

// Fills the root of the no-fuel popup. Panel depth 60 puts it above the start popups at 40 and the
// reward offer at 45, but below the tutorial at 80.
void buildNoFuel(GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(60);
    engine::UISprite& dim = parts::sprite(root, "dim", "dim", kWidth, kHeight, 0);
    // The collider catches taps beside the popup, so the buttons behind it do not react while it
    // is open.
    dim.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{kWidth, kHeight});
    GameObject& child = node(root, paths::kChild);
    parts::sprite(child, "bg", "popup_bg", 560, 320, 1);
    auto& icon =
        node(child, paths::kItem, {0, 70, 0}).addComponent<engine::UISprite>("Icons", "i_fuel");
    icon.setSize(72, 72);
    icon.setDepth(3);
    parts::label(child, paths::kText, "연료가 부족합니다.", 30, 3, {0, -10, 0});
    auto& popup = root.addComponent<UIPopup>();
    popup.objectdestoy = true;
    engine::UISprite& shop =
        parts::sprite(child, paths::kFuel, "btn_blue", 220, 64, 3, {0, -100, 0});
    shop.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{220, 64});
    parts::label(shop.gameObject(), paths::kText, "상점", 26, 4);
    // As a template, the popup has no hub to refer to when it is built, so the hub is looked up at
    // the moment of the press. If there is none, the press does nothing.
    engine::UIEventListener::get(shop.gameObject()).onClicked = [](GameObject& b) {
        if (LobbyScene* hub = LobbyScene::current()) hub->gotoShopClick(b);
    };
    popup.closeButton = &closeButton(child, {250, 130, 0});
}

// A robot model of the hub: its skeleton, a hit area over the body and the child "lv".
void buildRobotModel(GameObject& root) {
    // One builder serves the robot keys, so the models differ only through what is set on them
    // after they are created.
    root.addComponent<engine::SkeletonAnimation>("robot");
    auto& box = root.addComponent<engine::BoxCollider2D>(engine::Vec2{90, 110});
    // Half the box height of 110 is 55, so the box stands on the object's origin and reaches up
    // from it, and is not centred on the feet.
    box.setOffset({0, 55});
    parts::label(root, paths::kLevel, "", 20, 6, {0, 12, 0}, false);
}

// Unlike the robot, a pilot gets neither a hit area nor a level label, so it cannot be pressed or
// searched for one.
void buildPilotModel(GameObject& root) {
    root.addComponent<engine::SkeletonAnimation>("pilot");
}

// Sky and ground, drawn before the walking robots.
void buildBackdrop(GameObject& lobby) {
    // The backdrop has its own panel with a very low sorting order, which keeps it behind the
    // robots whatever the depths inside it are.
    GameObject& back = node(lobby, paths::kBackground);
    back.addComponent<engine::UIPanel>().setSortingOrder(-2000);
    parts::sprite(back, "sky", "white", kWidth, kHeight, 0, {}, Color{0.10f, 0.15f, 0.26f, 1});
    // The ground is 400 high and centred at -160, so its top edge is at y = 40. The horizon line
    // below is placed at that height and has to move with it.
    parts::sprite(back, "ground", "white", kWidth, 400, 1, {0, -160, 0},
                  Color{0.20f, 0.27f, 0.24f, 1});
    parts::sprite(back, "horizon", "white", kWidth, 6, 2, {0, 40, 0},
                  Color{0.35f, 0.45f, 0.40f, 1});
}

// The top bar: the player panel, the currencies and the settings.
void buildTopBar(GameObject& lobby, LobbyScene& hub) {
    // The constant is a path for lookups from further up, so leaf() takes the last name for the
    // node. The parent must then be the object that the rest of the path leads to.
    GameObject& top = node(lobby, leaf(paths::kTopPanel), {0, 320, 0});
    parts::sprite(top, "bar", "white", kWidth, 80, 0, {}, Color{0, 0, 0, 0.45f});
    GameObject& info = node(top, paths::kCharacterInfo, {-520, 0, 0});
    parts::sprite(info, "frame", "slot", 64, 64, 1, {-70, 0, 0});
    parts::label(info, paths::kPlayerName, "", 24, 3, {40, 0, 0}, false);
    // The currencies stand 200 apart and their bars are 190 wide, which leaves 10 between them.
    // Ruby and gold get a "+" into the shop, bolts and fuel do not.
    hub.RubyNum = &currency(top, paths::kRuby, "i_ruby", -170, lobby, true);
    hub.goldNum = &currency(top, paths::kGold, "i_gold", 30, lobby, true);
    hub.boltNum = &currency(top, paths::kBolt, "i_bolt", 230, lobby, false);
    hub.fuelNum = &currency(top, paths::kFuel, "i_fuel", 430, lobby, false);
    textButton(top, paths::kSettings, "설정", "btn_gray", {590, 0, 0}, 90, 52, 2, lobby, "BtnClick",
               22);
    hub.characterInfo = &info;
}

// The episode panel and the battle items under the top bar.
void buildStagePanel(GameObject& lobby, LobbyScene& hub) {
    // The panel groups three lines that start empty. The hub keeps the panel itself, so the lines
    // are reached by name.
    GameObject& stage = node(lobby, leaf(paths::kStageInfo), {-430, 215, 0});
    parts::sprite(stage, "bg", "popup_title", 400, 110, 1);
    // Lines a CJK face's height apart (it is taller than the Korean one), each shrunk to the
    // panel's width when a translation is longer.
    for (auto [name, size, y] :
         {std::tuple{paths::kEpisode.view(), 30, 30.0f}, std::tuple{paths::kDes1.view(), 20, -6.0f},
          std::tuple{paths::kDes2.view(), 20, -36.0f}}) {
        engine::UILabel& line =
            parts::label(stage, std::string(name), "", size, 3, {0, y, 0}, false);
        line.setOverflow(engine::UILabel::Overflow::ShrinkContent);
        // 388 is 12 less than the panel's 400, a margin of 6 on each side. The height follows the
        // font size as in the other shrinking labels.
        line.setSize(388, size + 8);
    }
    GameObject& items = node(lobby, leaf(paths::kItems), {-430, 135, 0});
    // The three counts stand 120 apart around the centre of the row, and the hub keeps each
    // counter.
    hub.boosterNum = &itemCount(items, paths::kBooster, "i_booster", {-120, 0, 0});
    hub.shieldNum = &itemCount(items, paths::kShield, "i_shield", {0, 0, 0});
    hub.bombNum = &itemCount(items, paths::kBomb, "i_bomb", {120, 0, 0});
    hub.stageInfo = &stage;
}

// The left column: quests, check-in, rankings, chat.
void buildLeftColumn(GameObject& lobby, LobbyScene& hub) {
    GameObject& left = node(lobby, leaf(paths::kLeftPanel), {-582, 0, 0});
    // Buttons are 110 apart. The caption of this one is centred at y = -2 and its box, 30 high,
    // reaches down to -17, just above the next button's top at -22. A smaller step would make them
    // overlap.
    menuButton(left, paths::kQuest, "퀘스트", "menu_quest", {0, 50, 0}, 76, lobby, "BtnClick",
               &hub.newInQuest);
    menuButton(left, paths::kCheckIn, "출석체크", "menu_checkin", {0, -60, 0}, 76, lobby,
               "BtnClick", &hub.newInCheckIn);
    menuButton(left, paths::kRanking, "랭킹", "menu_ranking", {0, -170, 0}, 76, lobby, "BtnClick",
               &hub.newRank);
    // Chat stands beside the rankings and not below them. With a step of 110 the caption boxes of
    // 104 keep 6 between them. It passes no marker, so it has no "new" dot.
    menuButton(left, paths::kChat, "채팅", "menu_chat", {kCaptionWidth + 6, -170, 0}, 76, lobby,
               "BtnClick");
}

// The right column: the battle entries.
void buildRightColumn(GameObject& lobby, LobbyScene& hub) {
    GameObject& right = node(lobby, leaf(paths::kRightPanel), {520, 0, 0});
    // The buttons are spaced by their heights: 110 for the first and 90 for the rest, at y = 170,
    // 50, -60 and -170, leaves 20 between each pair.
    textButton(right, paths::kBattle, "에피소드", "btn_red", {0, 170, 0}, 210, 110, 2, lobby,
               "BattleClick", 34);
    GameObject& pvp = textButton(right, paths::kPvp, "대전", "btn_blue", {0, 50, 0}, 210, 90, 2,
                                 lobby, "BtnClick", 30);
    // The caption moves up by 16 to make room for the count of remaining matches at y = -24.
    // textButton always creates the caption, so the result of find can be used directly.
    pvp.find(paths::kText)->transform().setLocalPosition({0, 16, 0});
    hub.LeftPvpNum = &parts::label(pvp, paths::kLeftPvpNum, "", 22, 4, {0, -24, 0}, false);
    textButton(right, paths::kBoss, "보스전", "btn_blue", {0, -60, 0}, 210, 90, 2, lobby,
               "BtnClick", 30);
    // This entry and the episode button have handlers of their own; the two between them go
    // through the shared "BtnClick".
    textButton(right, paths::kDefense, "기지방어", "btn_blue", {0, -170, 0}, 210, 90, 2, lobby,
               "waveClick", 30);
}

// The bottom row: robots, pilots, team, summoning, artefacts, shop. It sits low, so the
// tutorial's finger points at its buttons from above.
void buildBottomRow(GameObject& lobby, LobbyScene& hub) {
    GameObject& down = node(lobby, leaf(paths::kDownPanel), {0, -308, 0});
    parts::sprite(down, "bar", "white", kWidth, 110, 0, {0, 3, 0}, Color{0, 0, 0, 0.45f});
    // One row of the table below. The pointers lead to members of the hub and are used only while
    // this function runs, and nullptr means a button without a "new" dot.
    struct Entry {
        std::string_view name;
        const char* caption;
        const char* icon;
        engine::Ref<GameObject>* marker;
    };
    const Entry entries[] = {
        {paths::kRobotUpgrade, "로봇", "menu_robot", &hub.newEquipment},
        {paths::kPilot, "파일럿", "menu_pilot", nullptr},
        {paths::kTeam, "팀구성", "menu_team", nullptr},
        {paths::kDraw, "소환", "menu_draw", &hub.newDraw},
        {paths::kArtefacts, "유물", "menu_artefact", &hub.newTreasure},
        {paths::kShop, "상점", "menu_shop", nullptr},
    };
    // Six buttons with a step of 150 run from -375 to 375, centred on the row. The start is -150 *
    // (n - 1) / 2, so a seventh button would need -450.
    float x = -375;
    for (const Entry& e : entries) {
        // The captions go inside the buttons here, as the row sits at the bottom with little room
        // below. Size 92 puts the icon at y = 11.5 and the caption at about -25.
        menuButton(down, std::string(e.name), e.caption, e.icon, {x, 0, 0}, 92, lobby, "BtnClick",
                   e.marker, true);
        x += 150;
    }
}

// The reward offer of the ringing phone: a gift for watching a video.
GameObject& buildRewardDialog(GameObject& camera, GameObject& lobby) {
    // Depth 45 puts the offer above the start popups. Picture and number share the node
    // paths::kItem, so the gift can be changed there without touching the rest.
    GameObject& reward = parts::popup(camera, paths::kRewardDialog, 45);
    GameObject& rchild = node(reward, paths::kChild);
    parts::sprite(rchild, "bg", "popup_bg", 560, 380, 1);
    parts::label(rchild, paths::kTitle, "광고를 보고 선물을 받으세요!", 28, 3, {0, 140, 0});
    GameObject& item = node(rchild, paths::kItem, {0, 30, 0});
    // The ruby is only the picture it starts with, and the number below starts empty; both wait
    // for the actual gift.
    auto& pic = node(item, paths::kImage).addComponent<engine::UISprite>("Icons", "i_ruby");
    pic.setSize(64, 64);
    pic.setDepth(3);
    parts::label(item, paths::kNum, "", 30, 3, {0, -75, 0}, false);
    textButton(rchild, paths::kWatch, "광고 보기", "btn_green", {0, -130, 0}, 240, 68, 3, lobby,
               "videoClick");
    reward.getComponent<UIPopup>()->closeButton = &closeButton(rchild, {250, 160, 0});
    return reward;
}

// The ringing phone of the reward offer.
SkeletonAniDone& buildPhone(GameObject& camera, GameObject& lobby) {
    GameObject& phoneObj = node(camera, paths::kPhone, {-420, -150, 0});
    // The phone has its own panel at depth 30: above the hub's main panel at 0, but below the
    // popups, which start at 40.
    phoneObj.addComponent<engine::UIPanel>().setDepth(30);
    auto& phoneSkeleton = phoneObj.addComponent<engine::SkeletonAnimation>("phone");
    auto& phone = phoneObj.addComponent<SkeletonAniDone>();
    // The component works on the skeleton it is given, so the skeleton must be created first and
    // linked here.
    phone.skeleton = &phoneSkeleton;
    parts::clickTo(phoneObj, 110, 150, lobby, "PhoneClick");
    // clickTo has to run before this line, because the collider it adds is fetched here without a
    // check. With a height of 150 and an offset of 60 the area reaches from -15 to 135 over the
    // phone's origin.
    phoneObj.getComponent<engine::BoxCollider2D>()->setOffset({0, 60});
    // The phone starts hidden, and the hub shows it through the component returned here.
    phoneObj.setActive(false);
    return phone;
}

// The tutorial overlay: dimming, the text and the pointing finger.
GameObject& buildTutorialOverlay(GameObject& camera) {
    // Depth 80 is the highest panel depth set here, so the tutorial covers the popups as well.
    GameObject& tutorial = parts::popup(camera, paths::kTutorialPopup, 80);
    engine::UILabel& tutorialText = parts::label(tutorial, paths::kText, "", 30, 8, {}, false);
    // The width is fixed at 900 and the height follows the text, so a long text wraps into more
    // lines and does not shrink.
    tutorialText.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    tutorialText.setWidth(900);
    tutorialText.setAlignment(engine::UILabel::Alignment::Center);
    // The finger starts hidden and lies one depth above the text, so the text cannot cover it.
    parts::sprite(tutorial, paths::kFinger, "arrow_down", 56, 56, 9).gameObject().setActive(false);
    return tutorial;
}

}  // namespace

// Builds the hub from scratch: first the root and the main panel with its controller, then the
// sections, then the popups under the camera. Each step stores what the controller needs later, so
// LobbyScene has these members set only once this function has finished.
void buildLobbyScene() {
    GameObject& uiRoot = engine::UIRoot::create(paths::kUiRoot);
    // UIRoot::create is expected to supply the camera node, as the result of find is dereferenced
    // at once. Popups go under it and not under the lobby.
    GameObject& camera = *uiRoot.find(paths::kCamera);

    // The hub's main panel, "Lobby" under the UI root; the controller lives on it.
    GameObject& lobby = node(uiRoot, paths::kLobby);
    lobby.addComponent<engine::UIPanel>().setDepth(0);
    // The controller must exist before the sections, because the builders write into it and name
    // its object, the lobby, as the target of their buttons.
    auto& hub = lobby.addComponent<LobbyScene>();

    buildBackdrop(lobby);
    // An empty layer for the robots, created after the backdrop that has to lie behind them.
    hub.RobotLayer = &node(lobby, leaf(paths::kRobotLayer));
    buildTopBar(lobby, hub);
    buildStagePanel(lobby, hub);
    buildLeftColumn(lobby, hub);
    buildRightColumn(lobby, hub);
    buildBottomRow(lobby, hub);

    // Popups under the camera.
    hub.GamePopup = &startPopup(camera, paths::kGamePopup, "출격할 스테이지를 선택하세요", lobby,
                                "BattleSliderNoiify", "BattleOkClick");
    // The two popups differ in their handler strings as well as in the title. Those strings have
    // to be spelled as the controller knows them, however odd they look.
    hub.WavePopup = &startPopup(camera, paths::kWavePopup, "시작할 웨이브를 선택하세요", lobby,
                                "sliderNoiify", "okClick");
    hub.RewardDialog = &buildRewardDialog(camera, lobby);
    hub.Phone = &buildPhone(camera, lobby);
    hub.tutorialPopup = &buildTutorialOverlay(camera);
    hub.ripple = &parts::ripple(camera);

    // The list is filled in order, so grade g is found at index g - 1.
    for (int g = 1; g <= 6; ++g) hub.classImages.push_back({"Common", "grade" + std::to_string(g)});
    // The hub refers here to its own object, the main panel that the sections hang under.
    hub.robyT = &lobby;
}

// Registers the no-fuel popup and the models. It has to run before any of these keys is
// instantiated.
void registerLobbyTemplates() {
    engine::Templates::add(paths::kNoFuelTemplate, buildNoFuel);
    for (int i = 1; i <= 40; ++i) {
        const std::string key = std::to_string(i);
        // A key that already has a template keeps it, and the plain model only fills the gaps.
        // Models that should win must therefore be registered before this call.
        if (!engine::Templates::has("Prefabs/char/char" + key))
            engine::Templates::add("Prefabs/char/char" + key, buildRobotModel);
        // Pilots are checked apart from robots, so a number may have its own robot model and still
        // get the plain pilot.
        if (!engine::Templates::has("Prefabs/pilot/pilot" + key))
            engine::Templates::add("Prefabs/pilot/pilot" + key, buildPilotModel);
    }
}

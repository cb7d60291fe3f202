/*
 * Builds the parts screen and its slot in code as trees of named objects, and registers them as
 * templates. The screen's builder puts an EquipmentPopup on the root first, and then passes it
 * with the body to one builder per section, which create the objects and store pointers to the
 * main ones in it. Buttons hold no pointer to the screen: they send a handler name up through
 * their ancestors, so they must stay below the root. Node names and handler strings are therefore
 * part of the contract with the code that drives the screen. Sub-panels, the detail panel and the
 * item patterns are built hidden.
 */
#include "game/equipment/register.h"

#include <string>

#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/layout.h"
#include "engine/ui/scroll_view.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"
#include "game/core/scenes/screen_ui.h"
#include "game/core/widgets/health_bar.h"
#include "game/core/widgets/toggle_btn.h"
#include "game/equipment/equipment_paths.h"
#include "game/equipment/equipment_popup.h"

using engine::GameObject;
using engine::Vec3;
namespace paths = equipment_paths;

namespace {

// The template key of one slot. registerEquipment adds the builder under it and buildPartList
// instantiates it, so both must go on using this constant.
constexpr const char* kSlot = "Prefabs/equipment/item";

using screen_ui::node;
using screen_ui::picture;
using screen_ui::tr;

// Makes a centred label whose text shrinks to fit its box. The box is 8 higher than the font, so
// size 22 gives a height of 30. Callers that want another alignment or pivot change it on the
// returned label.
engine::UILabel& label(GameObject& parent, const std::string& name, int size, int depth,
                       Vec3 at = {}, int width = 300) {
    auto& o = node(parent, name, at);
    auto& l = o.addComponent<engine::UILabel>();
    l.setFontSize(size);
    l.setDepth(depth);
    l.setSize(width, size + 8);
    l.setOverflow(engine::UILabel::Overflow::ShrinkContent);
    l.setAlignment(engine::UILabel::Alignment::Center);
    return l;
}

// Sends `handler` with the pressed object to the nearest ancestor that handles it.
using screen_ui::clickToOwner;

// Makes a sliced picture with a click area of the same size that sends `handler` upwards. The
// returned object is the picture's own, so callers can hang a price or a toggle on it.
GameObject& button(GameObject& parent, const std::string& name, const std::string& sprite, int w,
                   int h, int depth, Vec3 at, const std::string& handler,
                   const std::string& korean) {
    auto& s = picture(parent, name, "Common", sprite, w, h, depth, at);
    s.setType(engine::UISprite::Type::Sliced);
    clickToOwner(s.gameObject(), w, h, handler);
    // An empty caption makes no "text" child at all, as for close buttons and buttons that get a
    // price instead. The caption box is 10 narrower than the button, and one depth above it.
    if (!korean.empty())
        label(s.gameObject(), "text", 22, depth + 1, {}, w - 10).setText(tr(korean));
    return s.gameObject();
}

// A part card: picture, level, grade frame and wearer badge.
void card(GameObject& c, int size, int depth) {
    // The picture is 16 smaller than the frame, so 8 of the frame shows on each side. For size 96
    // the picture is 80, the level sits at (30, -34) and the badge at (-30, 30). The card uses
    // depths depth + 1 to depth + 3, so a background belongs at `depth` or lower.
    picture(c, "image", "Icons", "i_box", size - 16, size - 16, depth + 1);
    picture(c, "fg", "Common", "grade1", size, size, depth + 2)
        .setType(engine::UISprite::Type::Sliced);
    label(c, "level", 18, depth + 3, {size / 2.0f - 18, -size / 2.0f + 14, 0}, 40);
    picture(c, "install", "Icons", "robot1", 34, 34, depth + 3,
            {-size / 2.0f + 18, size / 2.0f - 18, 0});
}

// Fills the root of a new slot. The background has depth 2 and the card's layers follow at 3 to 5.
// The click area is a separate child "btn", so the object that "slotClick" receives is that child
// and the slot is its parent.
void buildSlot(GameObject& slot) {
    picture(slot, "bg", "Common", "slot", 96, 96, 2).setType(engine::UISprite::Type::Sliced);
    card(slot, 96, 2);
    auto& hit = node(slot, "btn");
    clickToOwner(hit, 96, 96, "slotClick");
}

// A sub-panel of the parts screen: its own panel depth, a dim that takes the taps behind it, a
// background, a close button and a popup that hides it (its close check may refuse).
GameObject& subPanel(GameObject& body, const std::string& name, int w, int h, int depth,
                     const std::string& title) {
    // Every builder of a sub-panel starts here and then finds the child node to fill it. The name
    // given here is the name of the panel's object under the body.
    auto& p = node(body, name);
    p.addComponent<engine::UIPanel>().setDepth(depth);
    auto& dim = picture(p, paths::kDim, "Common", "dim", 4000, 4000, 0);
    dim.setAlpha(0.6f);
    // The collider is what stops taps; the picture alone would only darken the screen. 4000 on
    // each side leaves a wide margin around the panel.
    dim.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{4000.0f, 4000.0f});
    auto& c = node(p, paths::kChild);
    picture(c, paths::kBg, "Common", "popup_bg", w, h, 1).setType(engine::UISprite::Type::Sliced);
    // Without a title there is no title label, as for the two box result panels, so code that
    // looks the label up must expect to find none there.
    if (!title.empty())
        label(c, paths::kTitleText, 28, 4, {0, h / 2.0f - 40, 0}, w - 120).setText(tr(title));
    // The button sits 36 in from the top right corner: for a panel of 900 by 420 that is (414,
    // 174). Depth 8 keeps it above the panel's usual content.
    auto& close = button(c, paths::kCloseBtn, "btn_close", 56, 56, 8,
                         {w / 2.0f - 36, h / 2.0f - 36, 0}, "closePanel", "");
    // The close button is wired twice: a press sends "closePanel" to the owner, and the popup gets
    // the button's listener as its closeButton.
    auto& popup = p.addComponent<UIPopup>();
    popup.closeButton = &engine::UIEventListener::get(close);
    // Panels start hidden. Builders go on adding children after this, which works because they
    // reach them through find on the inactive panel.
    p.setActive(false);
    return p;
}

// A label whose text starts at its position.
engine::UILabel& leftLabel(GameObject& parent, const std::string& name, int size, int depth,
                           Vec3 at, int width) {
    // label() has already centred the text. The left pivot makes `at` the left edge, so the text
    // grows to the right only.
    auto& l = label(parent, name, size, depth, at, width);
    l.setAlignment(engine::UILabel::Alignment::Left);
    l.setPivot(engine::Pivot::Left);
    return l;
}

// A price: the currency picture "item"-like object `name` with its label "num" beside it.
GameObject& price(GameObject& parent, const std::string& name, const std::string& icon, Vec3 at,
                  int depth) {
    // The number is a child of the icon, so moving or hiding the returned object takes both along.
    // The icon reaches 17 to the right of its centre and the number starts at 24, which leaves a
    // gap of 7.
    auto& s = picture(parent, name, "Icons", icon, 34, 34, depth, at);
    leftLabel(s.gameObject(), paths::kNum, 24, depth + 1, {24, 0, 0}, 100);
    return s.gameObject();
}

// A card with the enhancement effect under its picture.
void effectCard(GameObject& c, int size, int depth) {
    card(c, size, depth);
    // The effect hangs under the card's "image", so it follows the picture. It starts inactive,
    // and card() must run first because it creates that child.
    if (GameObject* image = c.find("image")) {
        auto& fx = node(*image, "skeletonEffect");
        fx.addComponent<engine::SkeletonAnimation>("effect");
        fx.setActive(false);
    }
}

void buildBoxShop(GameObject& body, EquipmentPopup& screen) {
    auto& p = subPanel(body, "drawPopup", 900, 420, 30, "부품 상자");
    screen.drawPopup = &p;
    // The literal must match paths::kChild, the name that subPanel gives the node, because the
    // result is dereferenced at once. The other builders that write "Child" depend on the same
    // match.
    GameObject& c = *p.find("Child");
    for (int k = 1; k <= 4; ++k) {
        // Names and pictures count from 1, while the column offset counts from 0: the four items
        // stand at x = -330, -110, 110 and 330.
        auto& item = node(c, "item" + std::to_string(k), {-330.0f + 220.0f * (k - 1), -10, 0});
        picture(item, "image", "Icons", "box" + std::to_string(k), 120, 100, 3, {0, 60, 0});
        label(item, "title", 20, 4, {0, -10, 0}, 200);
        label(item, "have", 20, 4, {0, -40, 0}, 200);
        // The four buttons share one name and one handler, so the parent "item1" to "item4" is
        // what tells the boxes apart.
        auto& buy =
            button(item, "buyBtn", "btn_green", 170, 56, 4, {0, -110, 0}, "buyBoxClick", "");
        price(buy, "ruby", "i_ruby", {-40, 0, 0}, 5);
    }
}

// The panels that show opened boxes have depths 31 and 32, above the shop and the confirmation at
// 30, so they can appear while one of those is still open.
void buildBoxPanels(GameObject& body, EquipmentPopup& screen) {
    // Opening one box.
    auto& box = subPanel(body, "boxPopup", 520, 480, 31, "");
    GameObject& bc = *box.find("Child");
    picture(bc, "ray", "Common", "ripple", 300, 300, 2, {0, 80, 0});
    auto& bitem = node(bc, "item", {0, 120, 0});
    effectCard(bitem, 140, 3);
    // A box and the part it gives are nobody's: no wearer badge, no level.
    for (const char* c : {"install", "level"})
        if (GameObject* o = bitem.find(c)) o->setActive(false);
    picture(bc, "successbg", "Common", "cover", 300, 60, 2, {0, -40, 0});
    label(*bc.find("successbg"), "text", 20, 3).setText(tr("상자를 열어 부품을 얻으세요."));
    auto& open = button(bc, "openBtn", "btn_green", 200, 60, 3, {0, -160, 0}, "openBtnClick", "");
    price(open, "item", "i_gold", {-40, 0, 0}, 4);
    // "okBtn" takes the same place as "openBtn" and neither is hidden here, so the code that
    // drives the panel has to show one at a time.
    button(bc, "okBtn", "btn_blue", 200, 60, 3, {0, -160, 0}, "boxOkClick", "확인");
    label(bc, "itemtitle", 26, 4, {0, -95, 0}, 400);
    screen.boxPopup = &box;

    // Opening all boxes: the confirmation.
    auto& all = subPanel(body, "totalBoxOpenPopUP", 900, 400, 30, "상자 모두 열기");
    screen.totalBoxOpenPopUP = &all;
    GameObject& ac = *all.find("Child");
    for (int k = 1; k <= 4; ++k) {
        auto& item = node(ac, "item" + std::to_string(k), {-330.0f + 220.0f * (k - 1), 40, 0});
        picture(item, "image", "Icons", "box" + std::to_string(k), 120, 100, 3, {0, 30, 0});
        label(item, "have", 22, 4, {0, -45, 0}, 200);
    }
    // Here icon and number are both children of "gold", unlike price(), where the number hangs
    // under the icon. The path to the number is "gold/num".
    auto& gold = node(ac, "gold", {-60, -80, 0});
    picture(gold, "icon", "Icons", "i_gold", 34, 34, 4);
    leftLabel(gold, "num", 24, 4, {24, 0, 0}, 110);
    button(ac, "openTotalBtn", "btn_green", 220, 60, 4, {0, -150, 0}, "openTotalBtnClick",
           "모두 열기");

    // Opening all boxes: the results.
    auto& result = subPanel(body, "totalboxPopup", 980, 600, 32, "");
    screen.totalboxPopup = &result;
    GameObject& rc = *result.find("Child");
    auto& grid = screen_ui::scrollList(rc, "scroll", "grid", {0, 0, 0}, 920, 520, 33, 150, 160, 6);
    // The pattern item is placed beside the grid, under the same parent, so the grid does not lay
    // it out as one of its cells.
    auto& tpl = node(*grid.gameObject().parent(), "item");
    picture(tpl, "bg", "Common", "slot", 128, 128, 2).setType(engine::UISprite::Type::Sliced);
    picture(tpl, "image", "Icons", "i_box", 112, 114, 3);
    auto& fg = picture(tpl, "fg", "Common", "grade1", 128, 128, 4);
    fg.setType(engine::UISprite::Type::Sliced);
    // The three effects are children of the grade frame and start hidden. Their names are the only
    // thing that tells them apart, as they share picture, size and depth.
    for (const char* fx : {"5starEffect", "4starEffect", "effect"}) {
        auto& e = picture(fg.gameObject(), fx, "Common", "ripple", 150, 150, 1);
        e.gameObject().setActive(false);
    }
    label(tpl, "itemtitle", 18, 5, {0, -76, 0}, 146);
    auto& fx = node(tpl, "skeletonEffect");
    fx.addComponent<engine::SkeletonAnimation>("effect");
    fx.setActive(false);
    tpl.setActive(false);

    // The rates of the four boxes.
    auto& rates = subPanel(body, "RatePopup", 760, 420, 30, "상자 확률");
    screen.RatePopup = &rates;
    GameObject& rg = node(*rates.find("Child"), "grid", {0, 20, 0});
    // The first column is the row's node name, the second its caption, which tr() translates. Rows
    // are found by grade name and not by position.
    static constexpr const char* kRows[4][2] = {{"B", "B 등급 부품 상자"},
                                                {"A", "A 등급 부품 상자"},
                                                {"S", "S 등급 부품 상자"},
                                                {"SS", "SS 등급 부품 상자"}};
    for (int i = 0; i < 4; ++i) {
        // Rows go down by 70 from 90, so they stand at y = 90, 20, -50 and -120.
        auto& row = node(rg, kRows[i][0], {0, 90.0f - 70.0f * i, 0});
        label(row, "name", 22, 4, {-250, 0, 0}, 200).setText(tr(kRows[i][1]));
        // Only the alignment changes here. The pivot stays as label() left it, so x = 90 is not
        // the left edge as it would be with leftLabel.
        label(row, "text", 20, 4, {90, 0, 0}, 460).setAlignment(engine::UILabel::Alignment::Left);
    }
}

void buildSellAll(GameObject& body, EquipmentPopup& screen) {
    auto& p = subPanel(body, paths::kTotalSalePopup, 620, 360, 30, "일괄 판매");
    screen.totalsalePopup = &p;
    GameObject& c = *p.find(paths::kChild);
    label(c, paths::kDes, 20, 4, {0, 80, 0}, 560).setText(tr("장착된 부품은 판매되지 않습니다."));
    static constexpr const char* kCaptions[4] = {"3성 이하", "4성 이하", "5성 이하", "전체"};
    // The four buttons share "totalsaleClick", so the limit is carried by the button's name: i = 0
    // to 2 give sellUpToGrade(3) to (5), and i = 3 gives kSellAll. The order must match kCaptions.
    // The std::string around kSellAll gives both branches one type.
    for (int i = 0; i < 4; ++i)
        button(c, i == 3 ? std::string(paths::kSellAll) : paths::sellUpToGrade(3 + i).text,
               i == 3 ? "btn_red" : "btn_gray", 130, 60, 4, {-210.0f + 140.0f * i, -40, 0},
               "totalsaleClick", kCaptions[i]);
}

void buildInvenSize(GameObject& body, EquipmentPopup& screen) {
    auto& p = subPanel(body, paths::kInvenSizePopup, 560, 340, 30, "인벤 확장");
    screen.invenSizePopup = &p;
    GameObject& c = *p.find(paths::kChild);
    // The text and the price sit under one node, so they can be reached and moved together.
    auto& des = node(c, paths::kDes, {0, 20, 0});
    label(des, paths::kUp, 24, 4, {0, 40, 0}, 480);
    price(des, paths::kRuby, "i_ruby", {-40, -20, 0}, 4);
    button(c, paths::kInvenUpBtn, "btn_green", 200, 60, 4, {0, -110, 0}, "invenUpClick", "확장");
}

void buildUpgrade(GameObject& body, EquipmentPopup& screen) {
    auto& p = subPanel(body, "upgradePopup", 740, 620, 30, "강화");
    screen.upgradePopup = &p;
    GameObject& c = *p.find("Child");
    auto& item = node(c, "item", {0, 150, 0});
    effectCard(item, 96, 3);
    auto& stat = node(c, "stat", {0, 40, 0});
    label(stat, "up", 24, 4, {0, 20, 0}, 660);
    // The grid starts empty and has cells of 180 by 56. The cost entry below fits one cell: it
    // runs from -17, the icon's left edge, to 150, the end of its number, which is 167 wide.
    auto& costObj = node(stat, "cost", {-90, -30, 0});
    auto& costGrid = costObj.addComponent<engine::UIGrid>();
    costGrid.cellWidth = 180.0f;
    costGrid.cellHeight = 56.0f;
    costGrid.pivot = engine::Pivot::Left;
    auto& costItem = picture(stat, "item", "Icons", "i_gold", 34, 34, 4);
    leftLabel(costItem.gameObject(), "num", 22, 5, {40, 0, 0}, 110);
    // The entry stays hidden beside the grid, as a pattern does, and not as a cell inside it.
    costItem.gameObject().setActive(false);
    auto& success = node(c, "successbg", {0, -60, 0});
    label(success, "succes", 22, 4, {0, 10, 0}, 660);
    label(success, "fail", 18, 4, {0, -20, 0}, 660)
        .setText(tr("실패하면 레벨이 내려갈 수 있습니다."));
    auto& plus = node(c, "plus", {0, -130, 0});
    // The lambda captures the screen by reference, which is fine because it is only called while
    // this builder runs.
    auto toggle = [&](GameObject& parent, const std::string& name, Vec3 at, const char* what,
                      const std::string& message) -> ToggleBtn& {
        auto& t = picture(parent, name, "Common", "toggle_off", 48, 28, 5, at);
        t.setType(engine::UISprite::Type::Sliced);
        // The touch area is 40 high though the picture is only 28, which makes the toggle easier
        // to hit.
        t.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{48.0f, 40.0f});
        auto& tb = t.gameObject().addComponent<ToggleBtn>();
        // Index 0 is the off picture and index 1 the on picture, and toggleCount has to agree with
        // the number of pictures.
        tb.Images = {{"Common", "toggle_off"}, {"Common", "toggle_on"}};
        tb.toggleCount = 2;
        tb.message = message;
        // A toggle without a message gets no target. "successAddRate" goes to the screen's object,
        // while the "nofail" toggle reports to nobody.
        if (!message.empty()) tb.target = &screen.gameObject();
        // The caption is a sibling of the toggle, named after it: "check" gets "checktext". It
        // starts 34 from the toggle's centre, 10 past its right edge.
        leftLabel(parent, name + "text", 20, 5, {at.x + 34, at.y, 0}, 150).setText(tr(what));
        return tb;
    };
    toggle(plus, "check", {-330, 0, 0}, "성공 확률 +5%", "successAddRate");
    price(plus, "ruby", "i_ruby", {-110, 0, 0}, 5);
    // This node is shifted by 360 and repeats the offsets of the first option, so its toggle lands
    // at x = 30 and its price at 250 within "plus". Having its own parent also lets it use the
    // names "check" and "ruby" again.
    auto& nofail = node(plus, "nofail", {360, 0, 0});
    toggle(nofail, "check", {-330, 0, 0}, "레벨 하락 방지", "");
    price(nofail, "ruby", "i_ruby", {-110, 0, 0}, 5);
    button(c, "UpgradeBtn", "btn_green", 220, 60, 4, {0, -230, 0}, "upClick", "강화");
}

void buildMerge(GameObject& body, EquipmentPopup& screen) {
    auto& p = subPanel(body, "mergePopup", 900, 620, 30, "합성");
    screen.mergePopup = &p;
    GameObject& c = *p.find("Child");
    auto& item = node(c, "item", {-300, 150, 0});
    effectCard(item, 120, 3);
    auto& rate = node(c, "rate", {-300, 40, 0});
    auto& barObj = node(rate, "mergehp");
    picture(barObj, "back", "Common", "bar_bg", 220, 28, 3).setType(engine::UISprite::Type::Sliced);
    auto& fore = picture(barObj, "fore", "Common", "bar_fore", 220, 28, 4);
    // The Filled type makes the fill amount decide how much of the bar is drawn. It starts at 0,
    // an empty bar.
    fore.setType(engine::UISprite::Type::Filled);
    fore.setFillAmount(0.0f);
    // HealthBar is reused here as a progress bar for the merge rate. It needs both the fore
    // picture and the text label assigned.
    auto& bar = barObj.addComponent<HealthBar>();
    bar.Fore = &fore;
    bar.hpText = &label(barObj, "text", 20, 5, {}, 200);
    label(c, "des", 18, 4, {-300, -20, 0}, 260).setText(tr("합성에 사용될 부품을 선택해 주세요."));
    auto& grid =
        screen_ui::scrollList(c, "scroll", "grid", {130, -10, 0}, 560, 480, 31, 110, 110, 5);
    auto& tpl = node(*grid.gameObject().parent(), "item");
    card(tpl, 96, 2);
    // The badge is removed from the pattern, not just hidden, so copies of this item have no
    // "install" child to find.
    if (GameObject* badge = tpl.find("install")) engine::destroy(*badge);
    auto& check = picture(tpl, "check", "Common", "toggle_off", 36, 36, 6, {30, 30, 0});
    check.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{96.0f, 96.0f});
    auto& tb = check.gameObject().addComponent<ToggleBtn>();
    tb.Images = {{"Common", "toggle_off"}, {"Common", "toggle_on"}};
    tb.toggleCount = 2;
    tpl.setActive(false);
    button(c, "MergeBtn", "btn_green", 220, 60, 4, {-300, -220, 0}, "mergeClick", "합성");
}

void buildRevalue(GameObject& body, EquipmentPopup& screen) {
    auto& p = subPanel(body, "revaluePopup", 620, 520, 30, "재설정");
    screen.revaluePopup = &p;
    GameObject& c = *p.find("Child");
    auto& item = node(c, "item", {0, 125, 0});
    effectCard(item, 110, 3);
    // "statBg" has the same three lines, with the same names and heights, as the one in
    // buildDetail. Keep the two alike if code fills both by name.
    auto& statBg = node(c, "statBg", {0, 10, 0});
    label(statBg, "stat", 20, 4, {0, 30, 0}, 560);
    label(statBg, "bonus", 20, 4, {0, 0, 0}, 560);
    label(statBg, "critical", 20, 4, {0, -30, 0}, 560);
    auto& cost = node(c, "cost", {-20, -100, 0});
    price(cost, "item", "i_ruby", {}, 4);
    button(c, "revalueBtn", "btn_green", 220, 60, 4, {0, -180, 0}, "revalueClick", "재설정");
}

void buildReinforce(GameObject& body, EquipmentPopup& screen) {
    auto& p = subPanel(body, "reinforcePopup", 620, 520, 30, "증폭");
    screen.reinforcePopup = &p;
    GameObject& c = *p.find("Child");
    auto& item = node(c, "item", {0, 125, 0});
    effectCard(item, 110, 3);
    // The node name is spelled this way in buildDetail too. It is a lookup key, so change it only
    // together with everything that searches for it.
    auto& bg = node(c, "reinforeBg", {0, 10, 0});
    // The lines are named "1" to "3" and stand at y = 30, 0 and -30.
    for (int i = 1; i <= 3; ++i)
        label(bg, std::to_string(i), 20, 4, {0, 60.0f - 30.0f * i, 0}, 560);
    auto& cost = node(c, "cost", {-20, -100, 0});
    price(cost, "item", "i_ruby", {}, 4);
    button(c, "reinforceBtn", "btn_green", 220, 60, 4, {0, -180, 0}, "reinforceClick", "증폭");
}

// The five tabs: boxes and the four kinds of part.
void buildTabs(GameObject& body, EquipmentPopup& screen) {
    // The position in this list is the tab's number: it appears in the names "tap0" to "tap4" and
    // as the index in screen.Tabs. A new order here changes what each number means.
    static constexpr const char* kTabs[5] = {"상자", "엔진", "배터리", "CPU", "장갑"};
    for (int i = 0; i < 5; ++i) {
        auto& tab =
            button(body, "tap" + std::to_string(i), "tab_off", 150, 56, 3,
                   {-530.0f + 160.0f * static_cast<float>(i), 300, 0}, "tapClick", kTabs[i]);
        // A press goes to "tapClick" on an ancestor. The toggle supplies the off and on pictures,
        // with its CheckChangedForClick and its sound turned off, so the screen decides which tab
        // is lit.
        auto& toggle = tab.addComponent<ToggleBtn>();
        toggle.Images = {{"Common", "tab_off"}, {"Common", "tab_on"}};
        toggle.CheckChangedForClick = false;
        toggle.soundOn = false;
        screen.Tabs[i] = &toggle;
    }
}

// The scrolling list "list/grid" of the tab's boxes or parts, with its hidden slot "item".
void buildPartList(GameObject& body, EquipmentPopup& screen) {
    auto& view = node(body, "list", {-175, -20, 0});
    auto& panel = view.addComponent<engine::UIPanel>();
    // Depth 27 puts the list above the root panel at 26 and below the sub-panels, which start at
    // 30.
    panel.setDepth(27);
    panel.setClipping(engine::UIPanel::Clipping::SoftClip);
    panel.setBaseClipRegion({0, 0}, {860.0f, 540.0f});
    auto& scroll = view.addComponent<engine::UIScrollView>();
    scroll.movement = engine::UIScrollView::Movement::Vertical;
    scroll.disableDragIfFits = true;
    engine::addDragArea(scroll, body, "listDrag", {860.0f, 540.0f}, 1);
    // The grid's origin lies 54 in from the left and top edges of the clip area, at (-376, 216).
    // That is half a cell of 106 plus 1, so the first cell is not cut off.
    auto& gridObj = node(view, "grid", {-860 / 2.0f + 54, 540 / 2.0f - 54, 0});
    auto& grid = gridObj.addComponent<engine::UIGrid>();
    // Eight cells of 106 take 848 of the 860 width. A wider cell or a ninth column would run into
    // the clipped edge.
    grid.maxPerLine = 8;
    grid.cellWidth = 106.0f;
    grid.cellHeight = 106.0f;
    grid.pivot = engine::Pivot::TopLeft;
    screen.grid = &gridObj;
    // This needs the slot template to be registered. If none comes back, screen.item is left unset
    // and the list has no pattern to copy. The slot goes under the view, not the grid, so it takes
    // up no cell.
    if (GameObject* slot = engine::instantiate(kSlot, &view)) {
        slot->setName("item");
        slot->setActive(false);
        screen.item = slot;
    }
}

// The bottom row: the inventory count and its "+", buying and opening boxes, the rates and
// selling all.
void buildBottomRow(GameObject& body, EquipmentPopup& screen) {
    // The row is packed by hand at y = -312. From left to right the pieces cover -580 to -430,
    // -420 to -270, -260 to -120, -118 to -62, -56 to 40 and 50 to 200, so widening one means
    // moving its neighbours.
    screen.invenText = &label(body, paths::kInvenText, 24, 3, {-190, -312, 0}, 140);
    button(body, paths::kPlusBtn, "btn_blue", 56, 56, 3, {-90, -312, 0}, "plusClick", "+");
    button(body, "drawBtn", "btn_green", 150, 56, 3, {-590 + 75 + 10, -312, 0}, "drawClick",
           "상자 구매");
    button(body, "totalOpenBtn", "btn_green", 150, 56, 3, {-590 + 235 + 10, -312, 0},
           "ShowtotalBoxOpenPopUP", "모두 열기");
    button(body, "rateBtn", "btn_gray", 96, 56, 3, {-8, -312, 0}, "rateClick", "확률");
    button(body, paths::kTotalSaleBtn, "btn_red", 150, 56, 3, {125, -312, 0}, "ShowTotalsalePopUp",
           "일괄 판매");
}

// The detail panel of a part: its card, title, level, rates and stats, and its six actions.
void buildDetail(GameObject& body, EquipmentPopup& screen) {
    auto& detail = node(body, "detail", {430, -20, 0});
    screen.detail = &detail;
    picture(detail, "bg", "Common", "frame", 360, 600, 2).setType(engine::UISprite::Type::Sliced);
    auto& d = node(detail, "Child");
    auto& item = node(d, "item", {-95, 205, 0});
    card(item, 110, 3);
    label(d, "title", 26, 4, {50, 250, 0}, 220);
    label(d, "level", 20, 4, {50, 214, 0}, 220);
    label(d, "rate", 18, 4, {50, 184, 0}, 220);
    auto& statBg = node(d, "statBg", {0, 100, 0});
    label(statBg, "stat", 20, 4, {0, 30, 0}, 340);
    label(statBg, "bonus", 20, 4, {0, 0, 0}, 340);
    label(statBg, "critical", 20, 4, {0, -30, 0}, 340);
    auto& reinforce = node(d, "reinforeBg", {0, -40, 0});
    // The three lines stand at y = 40, 10 and -20.
    for (int i = 1; i <= 3; ++i)
        label(reinforce, std::to_string(i), 18, 4,
              {0, 40.0f - 30.0f * static_cast<float>(i - 1), 0}, 340);
    static constexpr const char* kButtons[6][2] = {
        {"InstallBtn", "장착"},   {"UpgradeBtn", "강화"},   {"mergeBtn", "합성"},
        {"revalueBtn", "재설정"}, {"reinforceBtn", "증폭"}, {"SaleBtn", "판매"}};
    // Two columns, three rows: i % 2 picks the column, and i / 2 is divided as an integer before
    // the cast, which picks the row. For i = 3 that gives (85, -212). The six buttons share one
    // handler, so the name from kButtons says which action was pressed.
    for (int i = 0; i < 6; ++i) {
        button(d, kButtons[i][0], i == 0 ? "btn_blue" : "btn_gray", 160, 52, 4,
               {i % 2 == 0 ? -85.0f : 85.0f, -150.0f - 62.0f * static_cast<float>(i / 2), 0},
               "EquipmentBtnClick", kButtons[i][1]);
    }
    // The detail panel has no UIPopup of its own, so closing it depends on "closeDetail" reaching
    // the screen.
    button(d, "CloseBtn", "btn_close", 48, 48, 6, {-160, 280, 0}, "closeDetail", "");
    detail.setActive(false);
}

void buildPartsScreen(GameObject& root) {
    // Depth 26 is the base of the whole screen. The list and the sub-panels have their own panels
    // with higher depths.
    root.addComponent<engine::UIPanel>().setDepth(26);
    auto& dim = picture(root, "dim", "Common", "dim", 4000, 4000, 0);
    dim.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{4000.0f, 4000.0f});
    auto& body = node(root, "Child");
    picture(body, "bg", "Common", "popup_bg", 1240, 690, 1).setType(engine::UISprite::Type::Sliced);
    // The screen sits on the root, above the whole body, so handler names sent upwards from any
    // button can reach it. It must exist before the section builders run, because they write into
    // it.
    auto& screen = root.addComponent<EquipmentPopup>();
    auto& popup = root.addComponent<UIPopup>();
    // Only the popup on the root sets this flag; those that subPanel makes keep their default.
    popup.objectdestoy = true;
    // This button is built by hand and not with button(), so it sends no handler name: its press
    // goes to the root popup through closeButton alone.
    auto& close = picture(body, "CloseBtn", "Common", "btn_close", 64, 64, 8, {598, 318, 0});
    close.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{64.0f, 64.0f});
    popup.closeButton = &engine::UIEventListener::get(close.gameObject());

    buildTabs(body, screen);
    buildPartList(body, screen);
    buildBottomRow(body, screen);
    // Pictures are numbered from 1 and the array from 0, so boxes[0] holds "box1".
    for (int k = 1; k <= 4; ++k) screen.boxes[k - 1] = {"Icons", "box" + std::to_string(k)};
    buildDetail(body, screen);

    buildBoxShop(body, screen);
    buildBoxPanels(body, screen);
    buildSellAll(body, screen);
    buildInvenSize(body, screen);
    buildUpgrade(body, screen);
    buildMerge(body, screen);
    buildRevalue(body, screen);
    buildReinforce(body, screen);
}

}  // namespace

// Both keys have to be registered before the screen is instantiated, because its builder
// instantiates the slot template in turn.
void registerEquipment() {
    engine::Templates::add(kSlot, buildSlot);
    engine::Templates::add(EquipmentPopup::kTemplate, buildPartsScreen);
}

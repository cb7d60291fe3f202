/*
 * Checks that LocalText fills a UILabel with text in the chosen language and that LocalImage swaps
 * in the picture set for it. Tests build a UiWorld, pick the language through setLanguage, and
 * then show the object, step the world or call the widget, and read the label or sprite back. Most
 * label tests go through makeLabel, which keeps the object inactive until text and options are in
 * place, so that showing it is what starts the translation. Two tables cover the languages; the
 * single tests cover changes of text and language, a missing label, picture sizes and a missing
 * picture.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/core/data/translation.h"
#include "game/core/widgets/local_text.h"
#include "tests/game/core/widgets/widget_fixture.h"

namespace {

using engine::GameObject;
using engine::SpriteImage;
using engine::UILabel;
using engine::UISprite;
using widget_test::UiWorld;

// The code is stored before lanuageInit runs, so that the init works from the new one. Tests that
// switch language on a label already shown then call langChange or show the object again before
// they read it.
void setLanguage(UiWorld& ui, int code) {
    ui.gm->Launguage = code;
    ui.gm->lanuageInit();
}

// A label as a template leaves it: its Korean text is in place before the widget wakes.
struct Shown {
    GameObject* obj;
    UILabel* label;
    LocalText* local;
};
// The object is inactive while its components are added, so pre, tail and tanslateText are set
// before the widget first runs; setActive(true) has to come last. The returned pointers are
// borrowed from objects in ui and must not outlive it.
Shown makeLabel(UiWorld& ui, const std::string& korean, const std::string& pre = "",
                const std::string& tail = "", bool translate = true) {
    GameObject& obj = engine::GameObject::create("title", ui.camera);
    obj.setActive(false);
    auto& label = obj.addComponent<UILabel>(korean);
    auto& local = obj.addComponent<LocalText>();
    local.pre = pre;
    local.tail = tail;
    local.tanslateText = translate;
    obj.setActive(true);
    return {&obj, &label, &local};
}

// The inputs of makeLabel plus the language, followed by the text and font expected on the label.
// The font stays empty in the Korean and English rows and is Font/Santos in the others.
struct TextCase {
    const char* name;
    int language;
    const char* korean;
    const char* pre;
    const char* tail;
    bool translate;
    const char* shown;
    const char* font;
};

class LocalTextShown : public ::testing::TestWithParam<TextCase> {};

TEST_P(LocalTextShown, TranslatesTheTemplateTextWhenShown) {
    const TextCase& c = GetParam();
    UiWorld ui;
    setLanguage(ui, c.language);
    Shown s = makeLabel(ui, c.korean, c.pre, c.tail, c.translate);
    EXPECT_EQ(s.label->text(), c.shown);
    EXPECT_EQ(s.label->font(), c.font);
    // The source is kept as the template had it. In EnglishTrimmed the label shows System while
    // korean still holds the two leading spaces and the trailing one.
    EXPECT_EQ(s.local->korean, c.korean);
}

// Pre and tail go around a translation and also around Korean text kept for want of a row, as in
// MissingRowKeepsKorean. With translation off they are left out, so NotTranslated shows neither
// "<" nor ">", yet its font still changes.
INSTANTIATE_TEST_SUITE_P(
    Table, LocalTextShown,
    ::testing::Values(
        TextCase{"Korean", Translation::Korean, "시스템", "", "", true, "시스템", ""},
        TextCase{"English", Translation::English, "시스템", "", "", true, "System", ""},
        // The template's text is trimmed before the lookup.
        TextCase{"EnglishTrimmed", Translation::English, "  시스템 ", "", "", true, "System", ""},
        TextCase{"SpanishFont", Translation::Spanish, "시스템", "", "", true, "Sistema",
                 "Font/Santos"},
        TextCase{"JapanesePreTail", Translation::Japanese, "시스템", "[ ", " ]", true,
                 "[ システム ]", "Font/Santos"},
        TextCase{"ChineseTraditional", Translation::ChineseTraditional, "시스템", "", "", true,
                 "系統", "Font/Santos"},
        TextCase{"MissingRowKeepsKorean", Translation::English, "이 글은 표에 없다", "", ":", true,
                 "이 글은 표에 없다:", ""},
        // A code without a column (no stored preference) keeps Korean but still switches font.
        TextCase{"NoColumn", 0, "시스템", "", "", true, "시스템", "Font/Santos"},
        TextCase{"NotTranslated", Translation::Spanish, "시스템", "<", ">", false, "시스템",
                 "Font/Santos"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalText, ChangeTextLooksUpUntrimmed) {
    UiWorld ui;
    setLanguage(ui, Translation::English);
    Shown s = makeLabel(ui, " 시스템", "(", ")");
    EXPECT_EQ(s.label->text(), "(System)") << "trimmed when the template shows it";
    // The leading space is now part of the key. No row matches it, so the text itself is shown,
    // space included, between "(" and ")".
    s.local->changeText(" 시스템");
    EXPECT_EQ(s.label->text(), "( 시스템)") << "untrimmed through changeText";
    s.local->changeText("시스템");
    EXPECT_EQ(s.label->text(), "(System)");
    EXPECT_EQ(s.local->korean, "시스템");
}

// The second translation has to start from the kept Korean source. By then the label reads
// Sistema, which is not the Korean key that leads to System.
TEST(LocalText, LangChangeShowsTheSourceAgainInTheNewLanguage) {
    UiWorld ui;
    setLanguage(ui, Translation::Korean);
    Shown s = makeLabel(ui, "시스템");
    EXPECT_EQ(s.label->text(), "시스템");
    setLanguage(ui, Translation::Spanish);
    s.local->langChange();
    EXPECT_EQ(s.label->text(), "Sistema");
    // Shown again, it translates again.
    setLanguage(ui, Translation::English);
    s.obj->setActive(false);
    s.obj->setActive(true);
    EXPECT_EQ(s.label->text(), "System");
}

TEST(LocalText, ChangeTextOnAWidgetNotTranslatingOnlyKeepsTheSource) {
    UiWorld ui;
    setLanguage(ui, Translation::English);
    Shown s = makeLabel(ui, "시스템", "", "", false);
    // The new source is stored although the label is left alone, so from here on the two differ:
    // korean holds the new text and the label the template's.
    s.local->changeText("새 글");
    EXPECT_EQ(s.local->korean, "새 글");
    EXPECT_EQ(s.label->text(), "시스템");
}

TEST(LocalText, WithoutALabelIsNoFault) {
    UiWorld ui;
    setLanguage(ui, Translation::Spanish);
    GameObject& obj = engine::GameObject::create("bare", ui.camera);
    // The object is active when the widget is added, and it has no UILabel. Both changeText and
    // the later hide and show must cope with that and still keep the source.
    auto& local = obj.addComponent<LocalText>();
    local.changeText("시스템");
    obj.setActive(false);
    obj.setActive(true);
    EXPECT_EQ(local.korean, "시스템");
}

// ---- LocalImage

struct ImageCase {
    const char* name;
    int language;
    // Sprite name expected at the end. The sprite starts as btn_blue, so that name means no
    // picture was swapped in.
    const char* sprite;
};

class LocalImageChoice : public ::testing::TestWithParam<ImageCase> {};

TEST_P(LocalImageChoice, ShowsThePictureOfTheLanguage) {
    const ImageCase& c = GetParam();
    UiWorld ui;
    setLanguage(ui, c.language);
    GameObject& obj = engine::GameObject::create("logo", ui.camera);
    auto& sprite = obj.addComponent<UISprite>("Common", "btn_blue");
    auto& img = obj.addComponent<LocalImage>();
    // The pictures are assigned after the widget was added to an active object, so the choice must
    // wait for the world step below.
    img.en = {"Common", "btn_green"};
    img.ja = {"Common", "btn_red"};
    img.zh_cn = {"Common", "btn_yellow"};
    img.zh_tw = {"Common", "btn_gray"};
    ui.world.step();
    // The test does not assign Image; the widget finds the sprite on its own object.
    EXPECT_EQ(img.Image.get(), &sprite);
    EXPECT_EQ(sprite.spriteName(), c.sprite);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LocalImageChoice,
    ::testing::Values(ImageCase{"English", Translation::English, "btn_green"},
                      ImageCase{"Japanese", Translation::Japanese, "btn_red"},
                      ImageCase{"Simplified", Translation::ChineseSimplified, "btn_yellow"},
                      ImageCase{"Traditional", Translation::ChineseTraditional, "btn_gray"},
                      ImageCase{"KoreanKeeps", Translation::Korean, "btn_blue"},
                      ImageCase{"SpanishKeeps", Translation::Spanish, "btn_blue"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LocalImage, ResizeTakesThePicturesOwnSize) {
    struct Case {
        int language;
        bool resize;
        int width;
        int height;
    };
    // The sprite starts at 10 by 10. English with resize takes the 48 by 56 of lock, and without
    // resize stays at 10 by 10. Korean has no picture here, yet resize still applies and gives 64
    // by 64, the size of btn_close, which it keeps showing.
    for (const Case c :
         {Case{Translation::English, true, 48, 56}, Case{Translation::English, false, 10, 10},
          Case{Translation::Korean, true, 64, 64}}) {
        UiWorld ui;
        setLanguage(ui, c.language);
        GameObject& obj = engine::GameObject::create("logo", ui.camera);
        auto& sprite = obj.addComponent<UISprite>("Common", "btn_close");
        sprite.setSize(10, 10);
        auto& img = obj.addComponent<LocalImage>();
        img.en = {"Common", "lock"};
        img.resizeImage = c.resize;
        ui.world.step();
        EXPECT_EQ(sprite.width(), c.width);
        EXPECT_EQ(sprite.height(), c.height);
    }
}

TEST(LocalImage, ALanguageWithoutItsPictureKeepsTheTemplates) {
    UiWorld ui;
    setLanguage(ui, Translation::Japanese);
    GameObject& obj = engine::GameObject::create("logo", ui.camera);
    auto& sprite = obj.addComponent<UISprite>("Common", "btn_blue");
    // Just the English picture is set. Japanese does not fall back to it, so btn_blue stays.
    obj.addComponent<LocalImage>().en = {"Common", "btn_green"};
    ui.world.step();
    EXPECT_EQ(sprite.spriteName(), "btn_blue");
}

}  // namespace

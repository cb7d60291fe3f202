/*
 * Checks that GameTestWorld can stand in for the running game: widgets and dialogs reach its stub
 * services through gameServices(), and sounds, texts and dialogs are recorded there instead of
 * being played or shown. A world installs itself for as long as it lives and puts the earlier
 * services back at its end, so each test makes its own. A GameManager is not part of that setup;
 * it appears when a test calls GameManager::Instance(), and then works on the world's backend.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/object.h"
#include "engine/core/templates.h"
#include "engine/physics/collider.h"
#include "engine/platform/platform.h"
#include "engine/ui/automation.h"
#include "engine/ui/camera.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/data/translation.h"
#include "game/core/manager/game_manager.h"
#include "game/core/testing/game_test_world.h"
#include "game/core/widgets/brelko_btn.h"
#include "game/core/widgets/local_text.h"
#include "game/core/widgets/motion.h"

namespace {

using engine::GameObject;

// Makes a new UI root at each call, so a test keeps the returned camera and hangs its widgets
// under that one.
GameObject& uiCamera() {
    GameObject& root = engine::UIRoot::create();
    return *root.find("Camera");
}

// The collider has the sprite's 200 by 80, so the tap lands on the whole visible button.
GameObject& buttonObject(GameObject& parent) {
    GameObject& obj = GameObject::create("okBtn", &parent);
    obj.addComponent<engine::UISprite>("Common", "btn_blue").setSize(200, 80);
    obj.addComponent<engine::BoxCollider2D>(engine::Vec2(200.0f, 80.0f));
    return obj;
}

// A widget's sound, string and language come from the installed services, and no manager is
// made on the way.
TEST(GameTestWorld, WidgetsUseTheStubAndStartNoManager) {
    GameTestWorld w;
    GameObject& camera = uiCamera();
    GameObject& btn = buttonObject(camera);
    btn.addComponent<BrelkoBtn>();
    GameObject& sound = GameObject::create("sfx", &camera);
    // Switched off while it is built. The sound plays when the object becomes active, and by then
    // soundfile has to be set.
    sound.setActive(false);
    sound.addComponent<SoundPlayOnce>().soundfile = "coin";
    w.step();

    ASSERT_TRUE(engine::UIAutomation::tapObject(btn));
    w.step();
    sound.setActive(true);

    EXPECT_EQ(w.services().soundCount("Sounds/button"), 1);
    EXPECT_EQ(w.services().soundCount("Sounds/coin"), 1);
    EXPECT_EQ(engine::findObjectOfType<GameManager>(true), nullptr);
    // Looks at the stored pointer directly. Going through Instance() would bring a manager into
    // being and defeat the check.
    EXPECT_EQ(GameManager::_instance.get(), nullptr);
}

struct LanguageCase {
    const char* name;
    int language;
    const char* shown;
};

class StubLanguage : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(StubLanguage, TranslatesThroughTheTable) {
    const LanguageCase& c = GetParam();
    GameTestWorld w;
    // The stub starts out in Korean, so that row runs without a change of language and checks the
    // starting state too.
    if (c.language != Translation::Korean) {
        ASSERT_TRUE(w.services().setLanguage(c.language));
    }
    EXPECT_EQ(w.services().getString("확인"), c.shown);
    // A text that the table doesn't hold comes back as it was given, in whichever language is set.
    EXPECT_EQ(w.services().getString("표에 없는 글"), "표에 없는 글");

    GameObject& obj = GameObject::create("title", &uiCamera());
    obj.setActive(false);
    auto& label = obj.addComponent<engine::UILabel>("확인");
    obj.addComponent<LocalText>();
    // The label holds the Korean key until now. Activating the object is what makes LocalText
    // replace it with the translation.
    obj.setActive(true);
    EXPECT_EQ(label.text(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, StubLanguage,
                         ::testing::Values(LanguageCase{"Korean", Translation::Korean, "확인"},
                                           LanguageCase{"English", Translation::English, "OK"},
                                           LanguageCase{"Japanese", Translation::Japanese, "確認"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Asking for a dialog just records it. The callbacks wait until the test answers through
// confirmAlert and answerYes, and each then runs once.
TEST(GameTestWorld, RecordsDialogsAndRunsTheirCallbacks) {
    GameTestWorld w;
    int confirmed = 0;
    int yes = 0;
    gameServices().AlertDialog(
        "경고", [&] { ++confirmed; }, true);
    gameServices().Dialog("제목", "본문", [&] { ++yes; });
    gameServices().Toast("토스트");

    ASSERT_EQ(w.services().alerts.size(), 1u);
    EXPECT_TRUE(w.services().alerts[0].stopbackkey);
    EXPECT_EQ(w.services().dialogs[0].top, "제목");
    EXPECT_EQ(w.services().toasts, std::vector<std::string>{"토스트"});
    EXPECT_TRUE(w.services().confirmAlert());
    EXPECT_TRUE(w.services().answerYes());
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(yes, 1);
    // Nothing was shown on screen either.
    EXPECT_EQ(engine::findObjectOfType<GameManager>(true), nullptr);
}

// The world sees the core's templates without a hand-kept list, hands the manager its in-memory
// backend, installs the platform doubles and takes its services away again when it ends.
TEST(GameTestWorld, SetsUpAndPutsBackTheGameServices) {
    // Remembered by address, so the end of the test can tell that the very same services are back
    // and not merely similar ones.
    GameServices* before = &gameServices();
    {
        GameTestWorld w;
        EXPECT_EQ(&gameServices(), &w.services());
        EXPECT_TRUE(engine::Templates::has("Prefabs/AlertDialog"));
        EXPECT_TRUE(engine::Templates::has("Prefabs/showTip"));
        EXPECT_EQ(engine::Platform::device().deviceUniqueIdentifier(), w.platform().device.id);

        // Here the manager is wanted: it must pick up the world's in-memory backend as its service
        // when it is created.
        GameManager* gm = GameManager::Instance();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(&gm->service(), &w.backend());
    }
    EXPECT_EQ(&gameServices(), before);
    // Guards against a stub having been installed before the test began, which the address
    // comparison alone would not notice.
    EXPECT_EQ(dynamic_cast<StubGameServices*>(&gameServices()), nullptr);
}

}  // namespace

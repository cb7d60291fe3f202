/*
 * Builds the core scenes in code and registers the builders by scene name. Each builder gets a
 * camera object under a fresh UI root, hangs the scene's widgets below it and, where there is a
 * controller, stores references to those widgets in its fields. Clicks reach the title and intro
 * controllers as handler names, so the strings here must match the names those controllers
 * register. The names of child objects matter too, because the title controller finds the parts of
 * its name dialog by path.
 */
#include "game/core/scenes/scenes.h"

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/camera.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/scenes/scene_parts.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
namespace parts = scene_parts;

constexpr int kWidth = engine::UIRoot::kDesignWidth;
constexpr int kHeight = engine::UIRoot::kDesignHeight;

// "UI Root" with its "Camera"; the scene's objects go under the camera.
GameObject& uiCamera() {
    GameObject& root = engine::UIRoot::create();
    // When the root has no child named "Camera", the root itself serves as the parent, so callers
    // get a usable object either way.
    GameObject* camera = root.find("Camera");
    return camera ? *camera : root;
}

// A full-screen hit area (an invisible widget) whose click calls `handler` on `target`.
GameObject& touchArea(GameObject& parent, const std::string& name, int depth, GameObject& target,
                      const std::string& handler) {
    auto& obj = GameObject::create(name, &parent);
    // A bare widget has a size and a depth but draws nothing; the depth is what places the area
    // below or above other touchable widgets.
    auto& area = obj.addComponent<engine::UIWidget>();
    area.setSize(kWidth, kHeight);
    area.setDepth(depth);
    parts::clickTo(obj, kWidth, kHeight, target, handler);
    return obj;
}

GameObject& captionedButton(GameObject& parent, const std::string& name,
                            const std::string& spriteName, int width, int height, int depth,
                            Vec3 position, const std::string& caption, GameObject& target,
                            const std::string& handler) {
    GameObject& b =
        parts::button(parent, name, spriteName, width, height, depth, position, target, handler);
    // The caption lies one depth above the picture, for example 4 on a button at 3, so that it is
    // drawn over it. It goes through the translating form of label, so the caption string is also
    // its translation key.
    parts::label(b, "text", caption, 28, depth + 1);
    return b;
}

}  // namespace

void buildTitleScene() {
    GameObject& camera = uiCamera();
    // The controller object comes first because the touch area and the buttons below take it as
    // their click target. Adding the component also runs its awake, which creates the manager
    // before any translated label exists.
    auto& controllerObj = GameObject::create("TitleScene", &camera);
    // The controller wakes before its handlers are called, but its fields are set below, before
    // its start.
    auto& title = controllerObj.addComponent<TitleScene>();

    parts::sprite(camera, "Background", "white", kWidth, kHeight, 0, {},
                  Color{0.06f, 0.09f, 0.18f, 1.0f});
    auto& logoObj = GameObject::create("Logo", &camera);
    logoObj.transform().setLocalPosition({0, 130, 0});
    auto& logo = logoObj.addComponent<engine::SkeletonAnimation>("title");
    // No animation is named here; TitleScene::start picks the Korean or English one once it knows
    // the language.
    logo.loop = true;

    // Depth 1 puts the touch area above the background at 0, while the two popups have their own
    // panels at 10 and 20. An open popup therefore covers the start area, and the name dialog lies
    // over the consent.
    GameObject& start = touchArea(camera, "StartButton", 1, controllerObj, "StartClick");
    parts::label(start, "text", "화면을 터치하세요", 36, 5, {0, -200, 0});

    engine::UILabel& connecting =
        parts::label(camera, "Connecting", "서버에 접속중입니다!.", 26, 6, {0, -290, 0});

    // The privacy consent.
    GameObject& privacy = parts::popup(camera, "privacyPopUp", 10);
    // The content sits under "Child", beside the full-screen backdrop that the popup builder made,
    // so the box can be addressed apart from the backdrop.
    auto& pchild = GameObject::create("Child", &privacy);
    parts::sprite(pchild, "bg", "popup_bg", 720, 440, 1);
    parts::label(pchild, "title", "개인정보 처리방침", 34, 2, {0, 170, 0});
    parts::label(pchild, "text", "게임을 시작하려면 개인정보 처리방침에 동의해 주세요.", 26, 2,
                 {0, 70, 0});
    parts::button(pchild, "check", "toggle_on", 56, 56, 3, {-200, -20, 0}, controllerObj,
                  "checkClick");
    parts::label(pchild, "checkText", "동의합니다", 26, 3, {-60, -20, 0});
    captionedButton(pchild, "detail", "btn_gray", 220, 72, 3, {-140, -140, 0}, "자세히 보기",
                    controllerObj, "PrivacyDetailClick");
    captionedButton(pchild, "agree", "btn_green", 220, 72, 3, {140, -140, 0}, "동의", controllerObj,
                    "AgreeClick");

    // The display-name entry.
    GameObject& dialog = parts::popup(camera, "InputDialog", 20);
    auto& dchild = GameObject::create("Child", &dialog);
    parts::sprite(dchild, "bg", "popup_bg", 720, 400, 1);
    // The tip wraps inside the dialog, whatever the language.
    engine::UILabel& tip = parts::label(dchild, "tip", "", 26, 2, {0, 115, 0}, false);
    // The label builder leaves every label resizing freely from a width of 1000. The mode is
    // changed and the width cut to 640 so that long text grows downwards and stays inside the 720
    // wide box.
    tip.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    tip.setWidth(640);
    tip.setAlignment(engine::UILabel::Alignment::Center);
    engine::UISprite& inputBg = parts::sprite(dchild, "input", "input_bg", 480, 72, 2, {0, 10, 0});
    // Typed text and hint start empty and untranslated: the hint is filled by TitleScene::makeNick
    // and the typed text belongs to the UIInput.
    engine::UILabel& typed = parts::label(inputBg.gameObject(), "text", "", 30, 3, {}, false);
    typed.setColor(Color{0.11f, 0.13f, 0.18f, 1.0f});  // dark on the light box, as typed text is
    engine::UILabel& hint = parts::label(inputBg.gameObject(), "hint", "", 30, 3, {}, false);
    hint.setColor(Color{0.6f, 0.6f, 0.6f, 1.0f});
    // The field gets a plain collider of the picture's size and no click handler, as the touch is
    // meant for the UIInput on the same object.
    inputBg.gameObject().addComponent<engine::BoxCollider2D>(engine::Vec2{480, 72});
    auto& input = inputBg.gameObject().addComponent<engine::UIInput>();
    input.label = &typed;
    input.hint = &hint;
    captionedButton(dchild, "ok", "btn_blue", 220, 72, 3, {0, -120, 0}, "확인", controllerObj,
                    "ChangeNameOK");

    GameObject& ripple = parts::ripple(camera);

    // Filled in last, when all the widgets exist; TitleScene::start already reads the ripple and
    // the logo from these fields.
    title.InputDialog = &dialog;
    title.privacyPopUp = &privacy;
    title.Connecting = &connecting.gameObject();
    title.ripple = &ripple;
    title.titleSkeleton = &logo;
}

void buildIntroScene() {
    GameObject& camera = uiCamera();
    auto& controllerObj = GameObject::create("IntroScene", &camera);
    auto& intro = controllerObj.addComponent<IntroScene>();
    // The list order is the order of the names, so index 0 is "intro1", the same skeleton the
    // background starts with.
    for (const char* name : {"intro1", "intro2", "intro3", "intro4", "intro5"})
        intro.Bgs.push_back(engine::SkeletonData::find(name));

    auto& bgObj = GameObject::create("Background", &camera);
    auto& bg = bgObj.addComponent<engine::SkeletonAnimation>("intro1");
    bg.startingAnimation = "animation";
    bg.loop = true;

    engine::UILabel& narration = parts::label(camera, "Narration", "", 30, 5, {0, -230, 0}, false);
    narration.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    narration.setWidth(1100);
    narration.setAlignment(engine::UILabel::Alignment::Center);
    // The typewriter effect sits on the narration label's own object, and the controller gets a
    // reference to both.
    auto& writer = narration.gameObject().addComponent<engine::TypewriterEffect>();

    touchArea(camera, "NextButton", 1, controllerObj, "nextAni");
    // Depth 10 keeps the skip button above the full-screen next area at 1, so a touch on it skips
    // rather than advances.
    captionedButton(camera, "SkipButton", "btn_gray", 160, 60, 10, {540, 310, 0}, "SKIP",
                    controllerObj, "skipClick");
    GameObject& ripple = parts::ripple(camera);

    intro.ripple = &ripple;
    intro.skeletonBg = &bg;
    intro.naration = &narration;
    intro.writerEffect = &writer;
}

void buildLoadingScene() {
    GameObject& camera = uiCamera();
    parts::sprite(camera, "Background", "black", kWidth, kHeight, 0);
    engine::UISprite& spinner =
        parts::sprite(camera, "Spinner", "gauge_radial", 96, 96, 2, {560, -290, 0});
    auto& obj = GameObject::create("Loading", &camera);
    // The scene to load is passed to the constructor, while the spinner picture is handed over
    // through a field afterwards.
    auto& loading = obj.addComponent<Loading>(kTitleSceneName);
    loading.image = &spinner.gameObject();
}

void buildLobbyPlaceholderScene() {
    GameObject& camera = uiCamera();
    parts::sprite(camera, "Background", "white", kWidth, kHeight, 0, {},
                  Color{0.08f, 0.14f, 0.12f, 1.0f});
    parts::label(camera, "LobbyScene", "로비", 48, 2);
}

void registerCoreScenes() {
    engine::Scenes::registerScene(kTitleSceneName, buildTitleScene);
    engine::Scenes::registerScene(kIntroSceneName, buildIntroScene);
    engine::Scenes::registerScene(kLoadingSceneName, buildLoadingScene);
    // A hub scene registered before this call is kept. The three names above are registered
    // without such a check.
    if (!engine::Scenes::hasScene(kLobbySceneName))
        engine::Scenes::registerScene(kLobbySceneName, buildLobbyPlaceholderScene);
}

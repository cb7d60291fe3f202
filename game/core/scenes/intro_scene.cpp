/*
 * Plays the story as a chain of timers in which each step schedules the next. nextText shows a
 * line and, as kLines tells it, sets a timer for another line or for nextAni; nextAni changes the
 * background, sets textCount to match and sets a timer for nextText. Both cancel the pending step
 * timer first, so a press can't leave two chains running. The chain ends in finishStory after the
 * fifth background, or earlier by a skip.
 */
#include "game/core/scenes/intro_scene.h"

#include <iterator>

#include "engine/core/prefs.h"
#include "engine/core/tween.h"
#include "engine/skeleton/skeleton_animation.h"
#include "engine/ui/controls.h"
#include "engine/ui/label.h"
#include "game/core/manager/game_manager.h"

namespace {

// What follows one narration line: the step timer and what it calls, the typing sound timer
// on the label, and a sound of its own after a delay.
struct LineSchedule {
    // Both this and soundSeconds count from the moment the line is shown, so the sound must be the
    // shorter to fall within its own line.
    float stepSeconds;
    bool stepIsNextAni;
    float soundSeconds;  // 0: no sound timer
    const char* soundClip;
    const char* extraClip;  // null: none
    float extraDelay;
};

constexpr LineSchedule kLines[10] = {
    {3.6f, false, 0.0f, nullptr, nullptr, 0.0f},
    {5.6f, true, 0.0f, nullptr, nullptr, 0.0f},
    {7.0f, false, 2.5f, "Sounds/typing", "Sounds/siren", 0.4f},
    {8.6f, true, 2.5f, "Sounds/typing", nullptr, 0.0f},
    {8.6f, true, 2.5f, "Sounds/typing", "Sounds/morse", 0.6f},
    {7.4f, false, 2.5f, "Sounds/typing", nullptr, 0.0f},
    {8.0f, true, 2.5f, "Sounds/typing", nullptr, 0.0f},
    {4.0f, false, 2.0f, "Sounds/typing", nullptr, 0.0f},
    {3.6f, false, 2.3f, "Sounds/impact", nullptr, 0.0f},
    {3.0f, true, 0.0f, nullptr, nullptr, 0.0f},
};

// The line each background change sets textCount to (the next line shown is one more).
constexpr std::int32_t kLineBeforeBackground[4] = {1, 3, 4, 6};

// The data files of the five backgrounds, in story order.
constexpr const char* kBackgroundFiles[5] = {"intro1", "intro2", "intro3", "intro4", "intro5"};

constexpr float kFirstLineDelay = 1.5f;
constexpr float kBackgroundStepDelay = 0.2f;
constexpr const char* kBackgroundAnimation = "animation";

// The Korean text is itself the lookup key, and it is shown untranslated when there is no manager.
std::string translate(const std::string& ko) {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->getString(ko) : ko;
}

}  // namespace

IntroScene::IntroScene()
    : introTexts{
          "외계함대의 공격은 갑작스럽게 일어났다.",
          "동시 다발적인 그들의 공격에 많은 나라들이 파괴되고 짓밟혔다.",
          "로봇 공학자였던 난 당시 지하연구소에서\n비밀연구를 진행하고 있었던 덕분에,",
          "연구원들과 함께 살아남을 수 있었다.\n그렇지만 지상의 가족들과 다른 사람들의 소식은 "
          "아무도 모른다.",
          "밤낮없는 필사적인 연구 끝에\n로봇의 소환기술은 완성되었다.",
          "그리고 외계로봇들이 세계 곳곳에 오파츠나 고대 문명의 유적을 통해\n힘을 얻고, "
          "강력해지고 있는게 밝혀졌다.",
          "오파츠를 빼앗아 그 힘을 이용할 수 있다면\n우리 인류에게도 승산은 있다.",
          "이젠 생존자들을 규합하고\n그들과 맞서 싸워야 한다.",
          "......................................................",
          "지구를 지켜야 한다!!!.",
      } {}

int IntroScene::typingRate(std::int32_t language) {
    switch (language) {
        case 23:
            return 14;  // Korean
        case 22:        // Japanese
        case 40:        // ChineseSimplified
        case 41:
            return 12;  // ChineseTraditional
        default:
            return 28;
    }
}

void IntroScene::awake() {
    handle("nextText", [this] { nextText(); });
    // The object carried by the value reaches nextAni as the pressed control, which is how it
    // tells a press from a timer's null.
    handle("nextAni", [this](const engine::Value& v) { nextAni(v.object()); });
    handle("skipClick", [this](const engine::Value& v) { skipClick(v.object()); });
    backKey_.onNoPopup = [] { SceneBackKey::askQuit(); };
}

void IntroScene::start() {
    backKey_.ripple = ripple;
    GameManager* gm = GameManager::Instance();
    if (gm) gm->Bg_sound("Sounds/bgm_tutorial");
    stepTimer(kFirstLineDelay, Step::NextText);
    if (engine::TypewriterEffect* w = writerEffect.get())
        w->charsPerSecond = typingRate(gm ? gm->Launguage : 0);
}

void IntroScene::update() {
    backKey_.update();
}

// The owner is the background's object, or the scene's own when there is no background.
// cancelStepTimers has to choose the same way, or a pending step would survive it.
void IntroScene::stepTimer(float seconds, Step step) {
    engine::SkeletonAnimation* bg = skeletonBg.get();
    engine::GameObject* owner = bg ? &bg->gameObject() : &gameObject();
    engine::Ref<IntroScene> self(this);
    engine::tweens().moveLocalZ(owner->transform(), 0.0f, seconds).onComplete([self, step] {
        IntroScene* s = self.get();
        if (!s) return;
        if (step == Step::NextText)
            s->nextText();
        else
            s->nextAni(nullptr);
    });
}

void IntroScene::soundTimer(float seconds, const char* clip) {
    engine::UILabel* label = naration.get();
    if (!label) return;
    std::string path = clip;
    engine::tweens().moveLocalZ(label->transform(), 0.0f, seconds).onComplete([path] {
        if (GameManager* gm = GameManager::Instance()) gm->Effect_sound(path);
    });
}

// Kills all tweens of the object, so an unrelated tween put on the background would be cancelled
// with the timers.
void IntroScene::cancelStepTimers() {
    engine::SkeletonAnimation* bg = skeletonBg.get();
    engine::tweens().kill(bg ? static_cast<const engine::Object&>(bg->gameObject())
                             : static_cast<const engine::Object&>(gameObject()));
}

void IntroScene::cancelSoundTimers() {
    if (engine::UILabel* label = naration.get()) engine::tweens().kill(label->gameObject());
}

void IntroScene::finishTyping() {
    if (engine::TypewriterEffect* w = writerEffect.get()) w->finish();
}

void IntroScene::restartTyping() {
    if (engine::TypewriterEffect* w = writerEffect.get()) w->resetToBeginning();
}

void IntroScene::nextText() {
    cancelStepTimers();
    ++textCount;
    finishTyping();
    // A count outside the table shows nothing and sets no timer, which also keeps the index into
    // kLines valid.
    if (textCount >= 0 && textCount <= 9) {
        const LineSchedule& line = kLines[textCount];
        if (engine::UILabel* label = naration.get())
            label->setText(translate(introTexts[static_cast<std::size_t>(textCount)]));
        GameManager* gm = GameManager::Instance();
        if (gm) gm->Effect_sound("Sounds/typing");
        stepTimer(line.stepSeconds, line.stepIsNextAni ? Step::NextAni : Step::NextText);
        if (line.soundSeconds > 0.0f) soundTimer(line.soundSeconds, line.soundClip);
        if (line.extraClip && gm) gm->Effect_sound(line.extraClip, line.extraDelay);
    }
    // Comes after setText so that the typewriter begins at the first letter of the new line.
    restartTyping();
}

// A press while letters are still being typed only completes the line; the next press moves on. A
// timer passes null and so moves on at once.
void IntroScene::nextAni(engine::GameObject* g) {
    engine::TypewriterEffect* w = writerEffect.get();
    if (g && w && w->isActive()) {
        w->finish();
        cancelSoundTimers();
        return;  // the step timer keeps running
    }
    cancelStepTimers();
    cancelSoundTimers();
    finishTyping();
    if (engine::UILabel* label = naration.get()) label->setText("");
    restartTyping();

    int shown = shownBackground();
    if (shown >= 0 && shown < 4) {
        textCount = kLineBeforeBackground[shown];
        showBackground(shown + 1);
        stepTimer(kBackgroundStepDelay, Step::NextText);
    } else if (shown == 4) {
        finishStory();
    }
}

void IntroScene::skipClick(engine::GameObject*) {
    finishStory();
}

// Reached from the last background and from the skip control alike, so a skipped story counts as
// seen too.
void IntroScene::finishStory() {
    engine::Prefs::setInt("introdone", 1);
    GameManager::LoadScene("Lobby");
}

int IntroScene::shownBackground() const {
    engine::SkeletonAnimation* bg = skeletonBg.get();
    if (!bg || !bg->skeletonData()) return -1;
    // Told by the data file shown, not by the loaded object: data read again (after the
    // skeleton cache was dropped) is another object of the same file.
    const std::string& shown = bg->skeletonData()->name();
    for (std::size_t i = 0; i < std::size(kBackgroundFiles); ++i)
        if (shown == kBackgroundFiles[i]) return static_cast<int>(i);
    return -1;
}

// Without a background, or with an index that has no data, the picture stays as it is.
void IntroScene::showBackground(int index) {
    engine::SkeletonAnimation* bg = skeletonBg.get();
    if (!bg || index < 0 || static_cast<std::size_t>(index) >= Bgs.size() ||
        !Bgs[static_cast<std::size_t>(index)])
        return;
    bg->setSkeletonData(Bgs[static_cast<std::size_t>(index)]);
    // The skeleton is rebuilt from the new data before the animation is set, since the animation
    // is looked up in that data.
    bg->initialize(true);
    bg->loop = true;
    bg->state().setAnimation(0, kBackgroundAnimation, true);
}

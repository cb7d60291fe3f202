#pragma once
// The controller of the campaign battle, scene "Game". It builds the robot team, shows the
// stage's title card, starts the wave manager, runs the stage clock, owns the battle HUD
// (counters, auto and speed toggles, the booster, shield and bomb buttons, the skill slots),
// the playing speed, pause and the back key, game over and retry and the way back to the hub.
// The battle tutorial, the fly-in of dropped items and the scene-wide dark and skill effects
// belong to the same class (tutorial.cpp, pickups.cpp, effects.cpp).
//
// Every battle unit of every battle mode ticks every GameScene::updateSec.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/skeleton/skeleton_data.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_hud.h"
#include "game/battle/battle_scene_flow.h"
#include "game/battle/campaign_paths.h"
#include "game/battle/scene_field.h"
#include "game/core/data/ordered_map.h"
#include "game/core/manager/ui_popup.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
class UIPanel;
class UISprite;
class UIGrid;
}  // namespace engine
class WaveManager;
class Player;
class HealthBar;
class ToggleBtn;
class CoolingBtn;
class SkeletonAniDone;

class GameScene;

// The battle field the campaign's units play on: the scene's state, layers, HUD and reports,
// as the units ask for them (one per scene, owned by it).
class CampaignField : public HudSceneField<GameScene> {
  public:
    using HudSceneField::HudSceneField;

    bool darkEffectShown() const override;
    bool allPlayerDead() const override;
    std::size_t targetCount() const override;
    engine::GameObject* targetAt(std::size_t index) const override;
    const std::vector<engine::Ref<engine::GameObject>>* targetList() const override;
    void endDarkZoom() override;
    void ShowTutorial(float y, float delay) override;
    void clearRootList() override;
    void dropItem(std::string_view item, int num, engine::Vec3 localPos) override;
};

class GameScene : public engine::Behaviour {
  public:
    // ---- fields, in declaration order (scene references are set by the scene template) ---
    engine::Ref<WaveManager> waveManager;
    // The atlas of robot portraits "robot{0}", buff icons "ui_buff_{0}" and item icons.
    std::string Images = "Icons";
    engine::Ref<engine::GameObject> EnemyLayer;
    // Parent of projectiles, pickups and hit effects.
    engine::Ref<engine::GameObject> ArrowLayer;
    // Parent of the robots; its Player children are the team.
    engine::Ref<engine::GameObject> RobotLayer;
    // Holds the reusable floating damage labels named "damageNum".
    engine::Ref<engine::GameObject> DamageLayer;
    // Root of the battlefield that the dark effects zoom.
    engine::Ref<engine::GameObject> GameChild;
    // The stage title card, with the labels "text" and "location".
    engine::Ref<engine::GameObject> DarkImage;
    engine::Ref<HealthBar> BossHealthBar;
    engine::Ref<engine::GameObject> Game_Over;
    engine::Ref<engine::GameObject> ripple;
    // The offer to watch a rewarded video for the top speed (carries a UIPopup).
    engine::Ref<engine::GameObject> RewardDialog;
    engine::Ref<engine::GameObject> wind;
    // The tutorial overlay "TutorialPopup": a UIPopup, a panel, a label "text", a "finger".
    engine::Ref<engine::GameObject> tutorialPopup;
    engine::Ref<ToggleBtn> gameSpeedBtn;
    engine::Ref<SkeletonAniDone> BombPilot;
    // The dark cover shown while the title card is up; holds the clear panel.
    engine::Ref<engine::UIPanel> DarkEffect;
    engine::Ref<engine::UISprite> RedEffect;
    engine::Ref<engine::UILabel> boltNum;
    engine::Ref<engine::UILabel> boosterNum;
    engine::Ref<engine::UILabel> shieldNum;
    engine::Ref<engine::UILabel> bombNum;
    engine::Ref<engine::UILabel> fuelNum;
    engine::Ref<engine::UILabel> dayNum;
    engine::Ref<engine::UILabel> playTime;
    engine::Ref<engine::UILabel> skillRobotName;
    engine::Ref<Player> mainPlayer;
    engine::Ref<CoolingBtn> BombBtn;
    engine::Ref<CoolingBtn> BoosterBtn;
    engine::Ref<CoolingBtn> ShieldBtn;
    // State 0 off, 1 on.
    engine::Ref<ToggleBtn> autoToggleBtn;
    engine::Ref<engine::SkeletonAnimation> skeletonPlane;
    engine::Ref<engine::SkeletonAnimation> skillpilotSkeleton;
    // Set by the wave manager while a cleared stage passes to the next.
    bool passing = false;
    // Items gathered in the current stage by icon name, in the order first gathered.
    OrderedMap<std::string, std::int32_t> rootList;
    // One skill button per robot; its child "Skill" is the button template.
    engine::Ref<engine::UIGrid> skillGrid;
    engine::Ref<engine::SkeletonAnimation> bgSkeleton;
    // Background indices not used yet in this scene.
    std::vector<std::int32_t> bgshufflelist;
    std::vector<engine::SkeletonDataRef> Bgs;
    std::array<std::string, 9> locations = {"한국",   "중국",   "이탈리아", "일본",  "미국",
                                            "이집트", "프랑스", "캐나다",   "멕시코"};
    float playSpeed = 1.2f;
    // The stage clock shown to the player.
    float lapsecs = 0.0f;
    static constexpr float updateSec = 0.1f;
    // The tutorial's targets (paths under the main camera's parent) and texts, in step order.
    std::array<std::string, 7> tutorail_t = {
        campaign_paths::kTutorialRobot,  campaign_paths::kTutorialAuto,
        campaign_paths::kTutorialShield, campaign_paths::kTutorialBooster,
        campaign_paths::kTutorialBomb,   campaign_paths::kTutorialSkill,
        campaign_paths::kTutorialSpeed};
    std::array<std::string, 7> tutorail_s = {
        "전투 튜토리얼입니다. 로봇을 드래그하면 이동됩니다. 드래그하여 로봇을 이동시켜주세요.",
        "오토버튼은 스킬을 자동으로 사용하고 다음 에피스드로 자동 이동됩니다. 오토 버튼을 "
        "눌러주세요",
        "보호막 버튼입니다. 일정시간동안 로봇을 보호해줍니다. 버튼을 눌러주세요.",
        "부스터 버튼입니다. 일정시간동안 로봇의 속도가 빨라집니다. 버튼을 눌러주세요.",
        "폭격 버튼입니다. 본부로부터 폭격 지원을 받습니다. 버튼을 눌러주세요.",
        "스킬 버튼입니다. 로봇마다 스킬을 발동합니다. 버튼을 눌러주세요.",
        "배속 버튼입니다. 광고를 보고 4배가 가능하고 상점에서 구입시 2,3,4배속이 가능합니다. "
        "버튼을 눌러주세요."};
    std::int32_t tutorial_index = 0;
    // A skill cut-in is running.
    bool bgeffect = false;

    // ---- scene flow ----------------------------------------------------------------------
    void getRobosInfo();
    void AddCharTeam(const std::string& key);
    // The stage clock tick.
    void playerUpdate();
    void addEnvironment();
    std::int32_t changeBgIdx();
    std::string getBgString(std::int32_t idx) const;

    // ---- HUD handlers --------------------------------------------------------------------
    void pauseClick(engine::GameObject* g);
    void AutoClick(engine::GameObject* g);
    void BoosterBtnClick(engine::GameObject* g);
    void ShieldBtnClick(engine::GameObject* g);
    void BombClick(engine::GameObject* g);
    void TimeClick(engine::GameObject* g);
    void videoClick(engine::GameObject* obj);
    void RewardedAdCompletedHandler(const std::string& network, const std::string& location);
    void robyBtnClick(engine::GameObject* g);

    // ---- robots and game over ------------------------------------------------------------
    void PlayerDie(engine::GameObject& p);
    bool allPlayerDead() const;
    void gameOver();
    void reChagllengeEpisode(engine::GameObject* g);
    // The no-fuel popup over the battle: its yes goes back to the hub.
    void openNoFuelPopup();

    // ---- tutorial (tutorial.cpp) -----------------------------------------------------------
    void showTutorialPopup(float y, float delay);
    void ShowTutorial(float y, float delay) { showTutorialPopup(y, delay); }
    void tutorial_done();
    void TutorialSkip(engine::GameObject* g);

    // ---- pickups and effects (pickups.cpp, effects.cpp) ------------------------------------
    void getItem(const std::string& item, std::int32_t num, engine::Vec3 pos);
    void BG_blackEffect(engine::Vec3 cam_pos);
    void BG_SkillEffect(engine::Vec3 cam_pos, const std::string& title,
                        engine::SkeletonAnimation* skeletonHero,
                        engine::SkeletonAnimation* pilotSkeleton);
    void DeleteBGBlackEffect(const std::vector<engine::Ref<engine::SkeletonAnimation>>& all);

    // Every skeletal animation under the main camera's parent.
    static std::vector<engine::Ref<engine::SkeletonAnimation>> allSkeletons();
    // The one campaign scene controller, or null.
    static GameScene* current();

    // The pause dialog this scene opened and that is still open, or null.
    engine::GameObject* pauseDialog() const { return pause_.current(); }
    // The speed levels the scene offers now.
    int speedLevelCount() const { return speed_.levelCount(); }

    // Draw order of the background, below every unit (robots take -98 - their row).
    static constexpr int kBackgroundOrder = -10000;

    // The battle field the units of this scene play on.
    CampaignField& field() { return field_; }

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    void applySpeedLevel(int level);
    void setAllSkeletonsTimeScale(float scale);
    void startTutorial();
    void skipDisabledTutorialSteps();
    engine::GameObject* tutorialTarget(std::int32_t index) const;
    // Credits every pickup still flying (the scene is being left).
    void creditPendingPickups();
    void creditItem(const std::string& item, std::int32_t num);
    void saveUserData();

    battle_scene::PickupFlights pickups_{*this};
    CampaignField field_{*this};
    SceneBackKey backKey_;
    battle_scene::PauseDialog pause_;
    battle_scene::PlayingSpeed speed_;
    engine::Ref<engine::GameObject> tutorialTargetParent_;
    engine::Ref<engine::GameObject> tutorialTargetObj_;
    bool leaving_ = false;
    bool tutorialStageStarted_ = false;
    bool gameOverReached_ = false;
};

// The scene's name and the hub's.
inline constexpr const char* kGameSceneName = "Game";

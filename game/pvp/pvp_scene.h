#pragma once
// The controller of the duel, scene "PvP". It looks for an opponent among the players ranked
// next to the player by team combat power ("stat"), reads that player's stored records and
// sets the player's team (PvpUser) against a computer-driven copy of the opponent's team
// (PvpOther); without an opponent in time the opponent is a copy of the player's own team shown
// as "AI Robot". After READY and GO every robot fights; the side whose last robot finishes
// dying loses. The end counts the duel in UserData::pvpnum, queues "userData" and posts the duel
// score "pvp" (+5 for a win). The scene also owns the pause dialog, the auto toggle, the item
// buttons of the player's leader and the dark effect at the last robot of a side.
//
// Each side's robots play on their own battle field (DuelSide): its robot layer is the side's
// layer and its targets are the other side's robots.

#include <cstdint>
#include <string>
#include <vector>

#include "backend/types.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/battle/battle_field.h"
#include "game/battle/battle_hud.h"
#include "game/battle/scene_field.h"
#include "game/core/data/records.h"
#include "game/core/manager/ui_popup.h"

namespace engine {
class SkeletonAnimation;
class UILabel;
class UISprite;
class UIGrid;
}  // namespace engine
class CoolingBtn;
class HealthBar;
class PvpUser;
class PvpOther;
class PvpScene;
class SkeletonAniDone;
class ToggleBtn;

// One side of the duel as the battle field of its robots.
class DuelSide : public SceneField<PvpScene> {
  public:
    DuelSide(PvpScene& scene, bool user) : SceneField(scene), user_(user) {}

    bool gameDecided() const override;
    // The side's own layer.
    engine::GameObject* robotLayer() const override;
    engine::GameObject* gameChild() const override;
    std::size_t targetCount() const override;
    engine::GameObject* targetAt(std::size_t index) const override;
    // The HUD, the item counts and the red flash are the player's side's only.
    CoolingBtn* boosterBtn() const override;
    CoolingBtn* shieldBtn() const override;
    CoolingBtn* bombBtn() const override;
    engine::UILabel* boosterNum() const override;
    engine::UILabel* shieldNum() const override;
    engine::UILabel* bombNum() const override;
    SkeletonAniDone* bombPilot() const override;
    engine::SkeletonAnimation* skeletonPlane() const override;
    engine::UISprite* redEffect() const override;
    UserData* fieldUserData() override;
    void PlayerDie(engine::GameObject& robot) override;
    void BG_blackEffect(engine::Vec3 worldPos) override;

  private:
    engine::GameObject* otherLayer() const;
    bool user_;
};

class PvpScene : public engine::Behaviour {
  public:
    // ---- fields, in declaration order (scene references are set by the scene template) ---
    engine::Ref<engine::GameObject> GameChild;
    // The result popup (a UIPopup); its label "Child/des/text" takes the result text.
    engine::Ref<engine::GameObject> Game_Over;
    engine::Ref<engine::GameObject> ripple;
    // The atlas of robot portraits "robot{0}" and buff icons "ui_buff_{0}".
    std::string Images = "Icons";
    engine::Ref<engine::GameObject> RobotLayer;
    engine::Ref<engine::GameObject> Other_RobotLayer;
    engine::Ref<engine::GameObject> ArrowLayer;
    engine::Ref<engine::GameObject> DamageLayer;
    engine::Ref<CoolingBtn> BombBtn;
    engine::Ref<CoolingBtn> BoosterBtn;
    engine::Ref<CoolingBtn> ShieldBtn;
    // State 0 off, 1 on.
    engine::Ref<ToggleBtn> autoToggleBtn;
    engine::Ref<engine::SkeletonAnimation> skeletonPlane;
    engine::Ref<SkeletonAniDone> BombPilot;
    engine::Ref<engine::UISprite> RedEffect;
    engine::Ref<PvpUser> mainPlayer;
    // The opponent's records (an OtherUserData set, or the player's own for the fallback).
    UserData userData;
    InvenMap invenList;
    RobotMap robotList;
    TreasureMap TreasureList;
    PilotMap pilotList;
    // The result is decided (set once).
    bool game_over = false;
    engine::Ref<engine::UILabel> ReadyCount;
    engine::Ref<engine::UILabel> UserName;
    engine::Ref<engine::UILabel> OtherName;
    engine::Ref<engine::UILabel> bombNum;
    engine::Ref<engine::UILabel> boosterNum;
    engine::Ref<engine::UILabel> shieldNum;
    engine::Ref<engine::UILabel> skillRobotName;
    // The count-in has begun.
    bool pvpAlreadyStart = false;
    // The fallback opponent has been built.
    bool AiStart = false;
    // The player's skill buttons; holds the hidden slot template "Skill".
    engine::Ref<engine::UIGrid> skillGrid;
    engine::Ref<engine::SkeletonAnimation> bgSkeleton;
    // The duel's playing speed, fixed.
    float playSpeed = 1.2f;

    // ---- the opponent ----------------------------------------------------------------------
    void getOtherPvPData();
    // The records of the picked opponent arrived (key -> stored JSON text).
    void onOtherRecords(const std::map<std::string, std::string>& answer,
                        const std::string& displayName);
    void pvpAiStart();
    void makeOtherRoboGroup();
    void AddOtherTeam(const std::string& key);
    void getCharsInfo();
    void AddCharTeam(const std::string& key);
    // Reads the player's "pvp" score and writes it back plus `offset`.
    void setScore(std::int32_t offset);
    void PvPStart();

    // ---- the end -----------------------------------------------------------------------------
    void PlayerDie(engine::GameObject& robot);
    void OtherDie(engine::GameObject& robot);
    void gameOver(bool win);
    void robyBtnClick(engine::GameObject* g);
    void Game_End(engine::GameObject* g);

    // ---- HUD -----------------------------------------------------------------------------------
    void pauseClick(engine::GameObject* g);
    void AutoClick(engine::GameObject* g);
    void BoosterBtnClick(engine::GameObject* g);
    void ShieldBtnClick(engine::GameObject* g);
    void BombClick(engine::GameObject* g);

    // ---- the dark effect -----------------------------------------------------------------------
    void BG_blackEffect(engine::Vec3 cam_pos);
    void DeleteBGBlackEffect(const std::vector<engine::Ref<engine::SkeletonAnimation>>& all);

    // A display name as shown: a three-character name ending in "." loses the dot.
    static std::string shownName(const std::string& name);
    // The one duel scene controller, or null.
    static PvpScene* current();

    DuelSide& userSide() { return userSide_; }
    DuelSide& otherSide() { return otherSide_; }
    // The pause dialog this scene opened and that is still open, or null.
    engine::GameObject* pauseDialog() const { return pause_.current(); }
    // Steps of the wait left (16 at the start).
    int waitCount() const { return waitCount_; }

    void awake() override;
    void start() override;
    void update() override;
    void onApplicationPause(bool paused) override;
    void onDestroy() override;

  private:
    void waitStep();
    void buildTeams();
    void leaveToLobby();
    void showResult(bool win);
    void countInGo();
    void countInFight();

    DuelSide userSide_{*this, true};
    DuelSide otherSide_{*this, false};
    SceneBackKey backKey_;
    battle_scene::PauseDialog pause_;
    int waitCount_ = 16;
    bool leaving_ = false;
    bool teamsBuilt_ = false;
};

// The scene's name.
inline constexpr const char* kPvpSceneName = "PvP";

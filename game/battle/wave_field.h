#pragma once
// What the campaign's waves and enemies ask of the scene beyond the units' battle field: the
// enemy layer, the stage's passing flag and pickup tally, the player's records the enemies
// read and change, and the way back to the hub. The campaign scene hands the wave manager
// one (scene_units::addWaveManager); tests implement a small one.

#include <cstdint>
#include <functional>
#include <string>

#include "game/core/data/excel_rows.h"
#include "game/core/data/ordered_map.h"
#include "game/core/data/records.h"

namespace engine {
class GameObject;
}  // namespace engine
class BattleField;

// The records an enemy's summon and death read and change (all may be null without a game).
struct BattleRecords {
    UserData* userData = nullptr;
    const LobbyData* lobbyData = nullptr;
    const QuestMap* QuestList = nullptr;
    const TreasureMap* TreasureList = nullptr;
    const OrderedMap<std::string, TreasureExcel>* TreasureExcels = nullptr;
    // 1 when the hub asked to replay the same stage.
    std::int32_t repeatBattle = 0;
    // The server time in whole seconds.
    std::int64_t nowSeconds = 0;
};

// The game manager's records (all null without a manager).
BattleRecords managerRecords();

class WaveField {
  public:
    virtual ~WaveField() = default;

    // The battle field the enemies play on (robots, layers, playing speed, boss bar, effects).
    virtual BattleField* unitField() = 0;
    // Parent of the enemies.
    virtual engine::GameObject* enemyLayer() = 0;
    // Set from the last enemy's death until the clear panel opens.
    virtual bool passing() const = 0;
    virtual void setPassing(bool on) = 0;
    // Tally of the stage's pickups by icon name (GameScene::rootList); null: none kept.
    virtual OrderedMap<std::string, std::int32_t>* stageTally() { return nullptr; }
    // The records. Default: the game manager's.
    virtual BattleRecords battleRecords();
    // A one-button alert; `onClose` runs when its button is pressed. Default: the game
    // manager's AlertDialog.
    virtual void alert(const std::string& text, std::function<void()> onClose);
    // Back to the hub, saving "userData" (GameScene::robyBtnClick). Default: the game
    // manager's scene change and save.
    virtual void backToHub();
};

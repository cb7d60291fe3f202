#pragma once
// The global chat of the hub. There is no chat server: every line is a player tag on its sender's
// account ("{key}◇{line}"), and the statistic "Chat_ko" orders the senders, each raising its own
// value to the top value + 1 when it sends. The screen polls the top 100 senders with their tags
// every two seconds and shows all their lines by send time; each player keeps at most five.

#include <cstdint>
#include <map>
#include <string>

#include "backend/types.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"

class ChatPopup : public engine::Behaviour {
  public:
    static constexpr const char* kTemplate = "Prefabs/chatPopup";
    static constexpr const char* kName = "chatPopup";
    static constexpr const char* kRowTemplate = "Prefabs/chatPopup/text";
    // Lines each player keeps.
    static constexpr std::size_t kStoredLines = 5;

    engine::Ref<engine::Component> lobbyScene;
    engine::Ref<engine::GameObject> Waiting;
    engine::Ref<engine::GameObject> chatInput;
    engine::Ref<engine::GameObject> table;
    // key (send time in ticks) -> line, every line shown.
    std::map<std::string, std::string> totalchatlist;
    // key -> line, the player's own stored lines of the last poll.
    std::map<std::string, std::string> mychatlist;
    std::int32_t rankkey = -50000;
    float refreshSec = 2.0f;
    bool exit = false;

    void getChatList();
    void sendBtnClick(engine::GameObject& btn);
    void refreshChatList();
    void setOnTotalChat();
    // The poll's answer (public for tests and benchmarks).
    void onChatList(const backend::LeaderboardResult& result);

    void awake() override;
    void start() override;
    void onEnable() override;
    void onDisable() override;

  private:
    void addRow(const std::string& key, const std::string& line);
    void scrollToEnd();
    void resumePolling(float first);
    void recover();
    std::string inputText() const;
    void clearInput();
};

void registerChatPopup();

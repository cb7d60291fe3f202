#pragma once
// Game services for tests: records every sound, toast, alert and dialog instead of showing or
// playing it, and translates through the localization table once a language is chosen.
//
//   StubGameServices stub;
//   setGameServices(&stub);            // GameTestWorld does this for its lifetime
//   ... drive the widget or unit ...
//   EXPECT_EQ(stub.soundCount("Sounds/button"), 1);
//   stub.confirmAlert();               // runs the last alert's callback

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/core/data/translation.h"
#include "game/core/services/game_services.h"

class StubGameServices : public GameServices {
  public:
    struct Sound {
        std::string path;  // "Sounds/button"; a clip played as a clip: its name
        float delay = 0.0f;
    };
    struct Alert {
        std::string text;
        std::function<void()> func;
        bool stopbackkey = false;
    };
    struct DialogCall {
        std::string top;
        std::string text;
        std::function<void()> onYes;
    };

    void Effect_sound(std::string_view path, float delay = 0.0f) override;
    void Effect_sound(engine::AudioClipRef clip, float delay = 0.0f) override;
    void Btn_sound() override;
    // The Korean text itself while the language is Korean, else the table's translation (the
    // Korean text when the table has no row for it).
    std::string getString(std::string_view ko) override;
    int language() override { return language_; }
    void Toast(const std::string& text) override { toasts.push_back(text); }
    void AlertDialog(const std::string& text, std::function<void()> func = nullptr,
                     bool stopbackkey = false) override;
    void Dialog(const std::string& top, const std::string& text,
                std::function<void()> onYes = nullptr) override;

    // Switches the language and reads the localization table for it; false when the table
    // failed to read.
    bool setLanguage(int code);

    // How often a path (or clip name) was played.
    int soundCount(std::string_view path) const;
    // Runs the callback of the last alert (or dialog's yes) and answers whether there was one.
    bool confirmAlert();
    bool answerYes();
    // Forgets everything recorded.
    void clear();

    std::vector<Sound> sounds;
    std::vector<std::string> toasts;
    std::vector<Alert> alerts;
    std::vector<DialogCall> dialogs;

  private:
    int language_ = Translation::Korean;
    Translation table_;
};

/*
 * Records sounds, alerts and dialogs instead of playing or showing them, so a test can inspect the
 * lists and answer the latest alert or dialog itself. Strings are translated through a real table
 * once a language other than Korean is set.
 */
#include "game/core/testing/stub_game_services.h"

#include <algorithm>

void StubGameServices::Effect_sound(std::string_view path, float delay) {
    sounds.push_back({std::string(path), delay});
}

void StubGameServices::Effect_sound(engine::AudioClipRef clip, float delay) {
    if (clip) sounds.push_back({clip->name(), delay});
}

void StubGameServices::Btn_sound() {
    Effect_sound("Sounds/button");
}

std::string StubGameServices::getString(std::string_view ko) {
    if (ko.empty() || language_ == Translation::Korean) return std::string(ko);
    return table_.getString(ko);
}

void StubGameServices::AlertDialog(const std::string& text, std::function<void()> func,
                                   bool stopbackkey) {
    alerts.push_back({text, std::move(func), stopbackkey});
}

void StubGameServices::Dialog(const std::string& top, const std::string& text,
                              std::function<void()> onYes) {
    dialogs.push_back({top, text, std::move(onYes)});
}

bool StubGameServices::setLanguage(int code) {
    // The code is stored even when the table reports failure, so callers should check the result.
    language_ = code;
    return table_.lanuageInit(code);
}

int StubGameServices::soundCount(std::string_view path) const {
    return static_cast<int>(std::count_if(sounds.begin(), sounds.end(),
                                          [&](const Sound& s) { return s.path == path; }));
}

bool StubGameServices::confirmAlert() {
    if (alerts.empty()) return false;
    // Copied because a push into alerts may move its elements while the callback runs. The alert
    // stays recorded, so confirming again runs the same callback.
    auto func = alerts.back().func;  // a callback may show another alert
    if (func) func();
    return true;
}

bool StubGameServices::answerYes() {
    if (dialogs.empty()) return false;
    auto onYes = dialogs.back().onYes;
    if (onYes) onYes();
    return true;
}

// Empties the records only; the chosen language stays.
void StubGameServices::clear() {
    sounds.clear();
    toasts.clear();
    alerts.clear();
    dialogs.clear();
}

#include "game/core/manager/ui_popup.h"

void UIPopup::timePause() {}
void UIPopup::timeReStart() {}
void UIPopup::onCloseClicked(engine::GameObject*) {}
void UIPopup::onYesClicked(engine::GameObject*) {}
void UIPopup::onNoClicked(engine::GameObject*) {}
void UIPopup::OnFinished() {}
engine::UIPanel* UIPopup::panel() const { return nullptr; }
UIPopup* UIPopup::findTopPopup() { return nullptr; }
void UIPopup::awake() {}
void UIPopup::onDisable() {}
void UIPopup::wireButtons() {}
void SceneBackKey::update() {}
void SceneBackKey::askQuit() {}

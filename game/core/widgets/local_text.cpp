/*
 * Looks up Korean source strings through the game services and puts the results into labels, and
 * picks a picture by language. LocalText keeps its source in korean, so each later show or
 * language change translates from that and not from the text on the label. LocalImage chooses
 * once, when it starts.
 */
#include "game/core/widgets/local_text.h"

#include "engine/text/format.h"
#include "game/core/data/translation.h"
#include "game/core/services/game_services.h"

int currentLaunguage() {
    return gameServices().language();
}

bool usesLocalFont(int launguage) {
    return launguage != Translation::Korean && launguage != Translation::English;
}

std::string translate(const std::string& ko) {
    return gameServices().getString(ko);
}

// ---- LocalText

void LocalText::findLabel() {
    if (!label) label = getComponent<engine::UILabel>();
}

void LocalText::awake() {
    findLabel();
    if (!label) return;
    if (usesLocalFont(currentLaunguage())) label->setFont(kLocalFont);
    // This must be read before onEnable replaces the label's text with the translation.
    korean = label->text();
}

void LocalText::onEnable() {
    if (!tanslateText || !label) return;
    label->setText(pre + translate(engine::trim(korean)) + tail);
}

void LocalText::changeText(const std::string& text) {
    korean = text;
    // With translation off, the new source is stored but the label keeps its text.
    if (!tanslateText) return;
    findLabel();
    if (label) label->setText(pre + translate(korean) + tail);
}

void LocalText::langChange() {
    // The copy keeps the argument apart from the member that changeText assigns.
    changeText(std::string(korean));
}

// ---- LocalImage

void LocalImage::start() {
    if (!Image) Image = getComponent<engine::UISprite>();
    if (!Image) return;
    const engine::SpriteImage* chosen = nullptr;
    switch (currentLaunguage()) {
        case Translation::English:
            chosen = &en;
            break;
        case Translation::Japanese:
            chosen = &ja;
            break;
        case Translation::ChineseSimplified:
            chosen = &zh_cn;
            break;
        case Translation::ChineseTraditional:
            chosen = &zh_tw;
            break;
        default:
            break;  // Korean, Spanish and the rest keep the template's picture
    }
    // A language whose picture the template left empty keeps the template's picture rather
    // than showing nothing.
    if (chosen && !chosen->empty()) Image->setImage(*chosen);
    // This also applies when the template's picture was kept.
    if (resizeImage) Image->makePixelPerfect();
}

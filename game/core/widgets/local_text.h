#pragma once
// Translation of what screen templates hold: LocalText shows a label's Korean text in the
// player's language, LocalImage shows a per-language picture.

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/atlas.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"

// The font that labels use for languages other than Korean and English.
inline constexpr const char* kLocalFont = "Font/Santos";

// The current language of the game (through the game services).
int currentLaunguage();
// Whether labels switch to kLocalFont for this language (any but Korean and English).
bool usesLocalFont(int launguage);
// The text to show for a Korean text in the current language.
std::string translate(const std::string& ko);

class LocalText : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // Whether the label is translated.
    bool tanslateText = true;
    // The label it drives (the one on the same object unless set).
    engine::Ref<engine::UILabel> label;
    // The Korean source text: the template's text of the label when the widget wakes.
    std::string korean;
    // Put before and after the translation.
    std::string pre;
    std::string tail;

    // Sets a new Korean source text and shows it translated (looked up as given, untrimmed).
    void changeText(const std::string& text);
    // Shows the current source text again for the current language.
    void langChange();

    void awake() override;
    void onEnable() override;

  private:
    void findLabel();
};

class LocalImage : public engine::Behaviour {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // The picture widget (the one on the same object unless set).
    engine::Ref<engine::UISprite> Image;
    // The pictures for Japanese, Simplified Chinese, Traditional Chinese and English.
    engine::SpriteImage ja;
    engine::SpriteImage zh_cn;
    engine::SpriteImage zh_tw;
    engine::SpriteImage en;
    // Take the chosen picture's own pixel size.
    bool resizeImage = false;

    void start() override;
};

// Screen templates that belong to the shared widgets.

#include "engine/core/templates.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "game/core/widgets/toggle_btn.h"

namespace {

// The tooltip of ShowTip: the text at "Child/text" on a light plate that moves with it.
void buildShowTip(engine::GameObject& root) {
    auto& child = engine::GameObject::create("Child", &root);
    auto& textObj = engine::GameObject::create("text", &child);
    auto& text = textObj.addComponent<engine::UILabel>();
    text.setDepth(201);
    text.setSize(300, 80);
    text.setFontSize(22);
    text.setColor(engine::Color(0.16f, 0.16f, 0.16f, 1.0f));
    text.setOverflow(engine::UILabel::Overflow::ResizeHeight);
    text.setAlignment(engine::UILabel::Alignment::Center);
    auto& plateObj = engine::GameObject::create("bg", &textObj);
    auto& plate = plateObj.addComponent<engine::UISprite>("Common", "tip_bg");
    plate.setType(engine::UISprite::Type::Sliced);
    plate.setDepth(200);
    plate.setSize(320, 96);
}

const engine::TemplateRegistration showTipTemplate(ShowTip::kTemplate, buildShowTip);

}  // namespace

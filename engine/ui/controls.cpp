/*
 * Implements buttons, sliders, text fields, draggable items and text that types itself out. The
 * first four react to the events UICamera delivers, change their own state and update what they
 * show. Buttons, sliders and submitted text report first to a C++ callback and then through tell
 * to a named method of a target object; the callback may destroy the control, so a Ref to it is
 * tested in between. A button's enabled state and a dragged item's openness to the pointer both
 * rest on switching colliders on and off.
 */
#include "engine/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "engine/text/utf16.h"
#include "engine/ui/camera.h"

namespace engine {

namespace {

void tell(GameObject* target, const std::string& method, GameObject& sender) {
    if (target && target->isAlive() && !method.empty()) sendMessage(*target, method, Value(sender));
}

bool anyHitAreaOn(const GameObject& obj) {
    for (const Collider2D* c : obj.getComponents<Collider2D>()) {
        if (c->enabled()) return true;
    }
    for (const BoxCollider* b : obj.getComponents<BoxCollider>()) {
        if (b->enabled()) return true;
    }
    return false;
}

void setHitAreasOf(GameObject& obj, bool on) {
    for (Collider2D* c : obj.getComponents<Collider2D>()) c->setEnabled(on);
    for (BoxCollider* b : obj.getComponents<BoxCollider>()) b->setEnabled(on);
}

}  // namespace

// ---- UIButton

UIWidget* UIButton::target() {
    if (!tweenTarget) {
        if (auto* w = getComponent<UIWidget>()) tweenTarget = Ref<UIWidget>(w);
    }
    return tweenTarget;
}

void UIButton::tint(const Color& c) {
    if (UIWidget* w = target()) {
        // The widget keeps its own alpha, so a tint does not undo a fade set on it.
        Color k = c;
        k.a = w->alpha();
        w->setColor(k);
    }
}

void UIButton::awake() {
    if (UIWidget* w = target()) defaultColor = w->color();
}

bool UIButton::isEnabled() const {
    // The state is not stored but read from the colliders, so a button without one counts as
    // disabled whatever setEnabled was told.
    return isActiveAndEnabled() && anyHitAreaOn(gameObject());
}

void UIButton::setEnabled(bool on) {
    setHitAreasOf(gameObject(), on);
    tint(on ? defaultColor : disabledColor);
}

void UIButton::onPress(bool pressed) {
    if (!isEnabled()) return;
    tint(pressed ? pressedColor : (hovered_ ? hoverColor : defaultColor));
}

void UIButton::onHover(bool over) {
    hovered_ = over;
    if (!isEnabled()) return;
    tint(over ? hoverColor : defaultColor);
}

void UIButton::onClick() {
    if (!isEnabled()) return;
    Ref<UIButton> self(this);
    clicked(gameObject());
    if (self) tell(notifyTarget, notifyMethod, gameObject());
}

// ---- UISlider

void UISlider::awake() {
    forceUpdate();
}

void UISlider::setValue(float v) {
    // std::clamp passes a NaN through, and fromPointer can produce one when the hit area has no
    // width, so non-finite values become 0 first.
    if (!std::isfinite(v)) v = 0.0f;
    v = std::clamp(v, 0.0f, 1.0f);
    if (numberOfSteps > 1) {
        const float steps = static_cast<float>(numberOfSteps - 1);
        // 5 steps give 4 intervals: 0.6 becomes round(2.4) / 4 = 0.5. Both 0 and 1 stay reachable.
        v = std::round(v * steps) / steps;
    }
    // An unchanged value redraws but raises nothing, so an onChange handler may set the same value
    // again without looping.
    if (v == value_) {
        forceUpdate();
        return;
    }
    value_ = v;
    forceUpdate();
    Ref<UISlider> self(this);
    onChange(value_);
    if (self) tell(notifyTarget, notifyMethod, gameObject());
}

void UISlider::forceUpdate() {
    UIWidget* fg = foreground;
    if (fg) {
        if (auto* sprite = dynamic_cast<UISprite*>(fg);
            sprite && sprite->type() == UISprite::Type::Filled) {
            sprite->setFillAmount(value_);
        } else {
            // The full size is taken once, before the first resize, because later the widget's
            // width is the shrunken one. With a full width of 200 a value of 0.25 gives 50, and
            // back at 1 the width is 200 again.
            if (fullWidth_ < 0) {
                fullWidth_ = static_cast<float>(fg->width());
                fullHeight_ = static_cast<float>(fg->height());
            }
            const bool horizontal = fillDirection == FillDirection::LeftToRight ||
                                    fillDirection == FillDirection::RightToLeft;
            if (horizontal) {
                fg->setWidth(static_cast<int>(std::round(fullWidth_ * value_)));
            } else {
                fg->setHeight(static_cast<int>(std::round(fullHeight_ * value_)));
            }
        }
    }
    if (GameObject* t = thumb) {
        // Along the slider's hit area (or the foreground's full rectangle).
        float left = 0, right = 0, bottom = 0, top = 0;
        if (auto* box = getComponent<BoxCollider2D>()) {
            left = box->offset().x - box->size().x * 0.5f;
            right = box->offset().x + box->size().x * 0.5f;
            bottom = box->offset().y - box->size().y * 0.5f;
            top = box->offset().y + box->size().y * 0.5f;
        } else if (fg) {
            const Rect r = fg->localRect();
            left = r.x;
            right = r.x + (fullWidth_ > 0 ? fullWidth_ : r.width);
            bottom = r.y;
            top = r.y + (fullHeight_ > 0 ? fullHeight_ : r.height);
        }
        // Only the coordinate along fillDirection changes. With a box from -100 to 100 and a value
        // of 0.25, a LeftToRight thumb goes to -50 and a RightToLeft one to 50.
        Vec3 p = t->transform().localPosition();
        switch (fillDirection) {
            case FillDirection::LeftToRight:
                p.x = left + (right - left) * value_;
                break;
            case FillDirection::RightToLeft:
                p.x = right - (right - left) * value_;
                break;
            case FillDirection::BottomToTop:
                p.y = bottom + (top - bottom) * value_;
                break;
            case FillDirection::TopToBottom:
                p.y = top - (top - bottom) * value_;
                break;
        }
        t->transform().setLocalPosition(p);
    }
}

// The reverse of the thumb placement in forceUpdate, worked out in the slider's own space, so
// where its parents stand does not matter. Without a box the range is 100 by 20 units. A pointer
// beyond the ends gives a value outside 0 to 1, which setValue clamps.
void UISlider::fromPointer() {
    const Vec3 w = UICamera::toWorld(UICamera::lastEventPosition());
    const Vec3 local = transform().worldToLocal(w);
    float left = -50, right = 50, bottom = -10, top = 10;
    if (auto* box = getComponent<BoxCollider2D>()) {
        left = box->offset().x - box->size().x * 0.5f;
        right = box->offset().x + box->size().x * 0.5f;
        bottom = box->offset().y - box->size().y * 0.5f;
        top = box->offset().y + box->size().y * 0.5f;
    }
    float v = 0;
    switch (fillDirection) {
        case FillDirection::LeftToRight:
            v = (local.x - left) / (right - left);
            break;
        case FillDirection::RightToLeft:
            v = (right - local.x) / (right - left);
            break;
        case FillDirection::BottomToTop:
            v = (local.y - bottom) / (top - bottom);
            break;
        case FillDirection::TopToBottom:
            v = (top - local.y) / (top - bottom);
            break;
    }
    setValue(v);
}

void UISlider::onPress(bool pressed) {
    if (pressed) fromPointer();
}

void UISlider::onDrag(Vec2) {
    fromPointer();
}

// ---- UIInput

void UIInput::start() {
    if (!label) {
        if (auto* l = gameObject().getComponentInChildren<UILabel>(true)) label = Ref<UILabel>(l);
    }
    if (label && defaultText.empty() && value_.empty()) defaultText = label->text();
    updateLabel();
}

void UIInput::setValue(std::string_view v) {
    std::string next(v);
    // Cut before the comparison: typing into a full field yields the old value again, and so no
    // onChange.
    if (characterLimit > 0) next = utf16Cut(next, static_cast<std::size_t>(characterLimit));
    if (next == value_) {
        updateLabel();
        return;
    }
    value_ = std::move(next);
    updateLabel();
    Ref<UIInput> self(this);
    onChange(value_);
}

void UIInput::setSelected(bool selected) {
    // The camera normally answers with onSelect, but sends nothing if the object was selected
    // already, so selected_ is also set directly below. Deselecting leaves the selection alone
    // when another object holds it.
    if (selected) {
        UICamera::setSelectedObject(&gameObject());
    } else if (UICamera::selectedObject() == &gameObject()) {
        UICamera::setSelectedObject(nullptr);
    }
    selected_ = selected;
    updateLabel();
}

void UIInput::onSelect(bool selected) {
    selected_ = selected;
    updateLabel();
}

void UIInput::onText(std::string_view text) {
    if (!selected_) return;
    std::string add;
    for (char c : text) {
        if (c != '\n' && c != '\r' && c != '\t') add.push_back(c);
    }
    if (add.empty()) return;
    setValue(value_ + add);
}

void UIInput::onKey(KeyCode key) {
    if (!selected_) return;
    if (key == KeyCode::Backspace && !value_.empty()) {
        // Drop the last code point, not the last byte.
        std::size_t pos = value_.size() - 1;
        while (pos > 0 && (static_cast<unsigned char>(value_[pos]) & 0xC0) == 0x80) --pos;
        // For "é", bytes C3 A9, pos starts at 1, steps back over A9 to 0 and leaves an empty
        // string. setValue copies the view before it replaces value_, so a view into value_ may be
        // passed.
        setValue(std::string_view(value_).substr(0, pos));
    } else if (key == KeyCode::Return) {
        submit();
    }
}

void UIInput::submit() {
    Ref<UIInput> self(this);
    onSubmit(value_);
    if (self) tell(notifyTarget, submitMethod, gameObject());
}

void UIInput::updateLabel() {
    if (UILabel* l = label) {
        l->setSupportEncoding(false);
        if (value_.empty() && !selected_) {
            l->setText(defaultText);
        } else if (inputType == InputType::Password) {
            l->setText(std::string(utf16Length(value_), '*'));
        } else {
            l->setText(value_);
        }
    }
    if (UILabel* h = hint) h->gameObject().setActive(value_.empty());
}

// ---- UIDragDropItem

void UIDragDropItem::setHitAreas(bool on) {
    if (!on) {
        // Only areas that were enabled are noted, so the end of the drag does not switch on one
        // that was off before. A component destroyed meanwhile leaves an empty Ref, which is
        // skipped.
        disabled_.clear();
        for (Collider2D* c : gameObject().getComponents<Collider2D>()) {
            if (c->enabled()) {
                disabled_.emplace_back(c);
                c->setEnabled(false);
            }
        }
        for (BoxCollider* b : gameObject().getComponents<BoxCollider>()) {
            if (b->enabled()) {
                disabled_.emplace_back(b);
                b->setEnabled(false);
            }
        }
    } else {
        for (auto& r : disabled_) {
            if (Behaviour* b = r) b->setEnabled(true);
        }
        disabled_.clear();
    }
}

// With its own hit areas off, the item no longer hides what lies under the pointer, so raycasts
// find the drop target. Release and onDisable both switch them back on.
void UIDragDropItem::onDragDropStart() {
    dragging_ = true;
    UICamera::cancelClick();
    setHitAreas(false);
}

void UIDragDropItem::onDragDropMove(Vec2 worldDelta) {
    const Vec3 p = transform().position();
    transform().setPosition({p.x + worldDelta.x, p.y + worldDelta.y, p.z});
}

void UIDragDropItem::onDragDropRelease(GameObject*) {
    dragging_ = false;
    setHitAreas(true);
    onDragDropEnd();
}

void UIDragDropItem::onDragStart() {
    if (!interactable || dragging_) return;
    const Vec2 d = UICamera::totalDelta();
    // A drag that begins across the allowed direction is refused for the whole press, since
    // onDragStart comes once. After a move of (3, 5) pixels Horizontal refuses and Vertical
    // accepts; equal parts pass both.
    if (restriction == Restriction::Horizontal && std::fabs(d.x) < std::fabs(d.y)) return;
    if (restriction == Restriction::Vertical && std::fabs(d.y) < std::fabs(d.x)) return;
    onDragDropStart();
}

void UIDragDropItem::onDrag(Vec2 delta) {
    if (!dragging_) return;
    const float k = UICamera::worldPerPixel();
    onDragDropMove({delta.x * k, -delta.y * k});
}

void UIDragDropItem::onDragEnd() {
    if (!dragging_) return;
    onDragDropRelease(UICamera::hoveredObject());
}

void UIDragDropItem::onDisable() {
    // While disabled the item gets no onDragEnd, so the hit areas must be restored here;
    // onDragDropEnd() is not called.
    if (dragging_) {
        dragging_ = false;
        setHitAreas(true);
    }
}

// ---- TypewriterEffect

UILabel* TypewriterEffect::label() const {
    return getComponent<UILabel>();
}

int TypewriterEffect::total() const {
    const UILabel* l = label();
    if (!l) return 0;
    const std::string plain = l->plainText();
    int n = 0;
    std::size_t pos = 0;
    while (pos < plain.size()) {
        decodeUtf8(plain, pos);
        ++n;
    }
    return n;
}

void TypewriterEffect::awake() {
    resetToBeginning();
}

bool TypewriterEffect::isActive() const {
    return active_;
}

void TypewriterEffect::resetToBeginning() {
    shown_ = 0.0f;
    active_ = true;
    if (UILabel* l = label()) {
        text_ = l->text();
        l->setVisibleCharacters(0);
    }
}

void TypewriterEffect::finish() {
    if (UILabel* l = label()) l->setVisibleCharacters(-1);
    if (!active_) return;
    // Cleared before the callback, so a handler may call resetToBeginning() and have the typing
    // start over.
    active_ = false;
    onFinished();
}

void TypewriterEffect::update() {
    if (!active_) return;
    UILabel* l = label();
    if (!l) return;
    if (l->text() != text_) text_ = l->text();  // new text typed on from where it is
    const int n = total();
    const float rate = static_cast<float>(std::max(charsPerSecond, 1));
    // Unscaled time keeps the text typing while game time is stopped. The fraction carries over:
    // at 20 characters a second and 0.03 s a frame shown_ grows by 0.6, so the first character
    // appears on the second frame.
    shown_ += Time::unscaledDeltaTime() * rate;
    const int visible = static_cast<int>(shown_);
    if (visible >= n) {
        finish();
        return;
    }
    l->setVisibleCharacters(visible);
}

}  // namespace engine

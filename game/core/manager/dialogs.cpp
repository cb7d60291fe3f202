// The alert, the yes/no dialog and the toast, with their templates.

#include "game/core/manager/dialogs.h"

#include "engine/core/log.h"
#include "engine/core/templates.h"
#include "engine/core/tween.h"
#include "engine/physics/collider.h"
#include "engine/ui/camera.h"
#include "engine/ui/events.h"
#include "engine/ui/label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/widget.h"
#include "game/core/manager/detail/manager_state.h"
#include "game/core/manager/game_manager.h"
#include "game/core/manager/ui_popup.h"

namespace {

// A translated text for a template built before or without a manager.
std::string tr(std::string_view ko) {
    GameManager* gm = GameManager::_instance.get();
    return gm ? gm->getString(ko) : std::string(ko);
}

engine::GameObject& child(engine::GameObject& parent, std::string name) {
    return engine::GameObject::create(std::move(name), &parent);
}

engine::UILabel& label(engine::GameObject& parent, std::string name, int depth, int width,
                       int height, int fontSize) {
    auto& obj = child(parent, std::move(name));
    auto& l = obj.addComponent<engine::UILabel>();
    l.setDepth(depth);
    l.setSize(width, height);
    l.setFontSize(fontSize);
    l.setAlignment(engine::UILabel::Alignment::Center);
    return l;
}

engine::UISprite& sprite(engine::GameObject& obj, std::string_view name, int depth, int width,
                         int height) {
    auto& s = obj.addComponent<engine::UISprite>("Common", name);
    s.setType(engine::UISprite::Type::Sliced);
    s.setDepth(depth);
    s.setSize(width, height);
    return s;
}

// A button: picture, hit area, event listener and an optional caption.
engine::UIEventListener& button(engine::GameObject& parent, std::string name,
                                std::string_view picture, engine::Vec3 at, int width, int height,
                                std::string caption) {
    auto& obj = child(parent, std::move(name));
    obj.transform().setLocalPosition(at);
    sprite(obj, picture, 3, width, height);
    obj.addComponent<engine::BoxCollider2D>().setSize(
        {static_cast<float>(width), static_cast<float>(height)});
    if (!caption.empty()) {
        label(obj, "Label", 4, width - 16, height - 8, 26).setText(caption);
    }
    return engine::UIEventListener::get(obj);
}

// The dim behind a popup; its hit area keeps taps from reaching the screen below.
void dim(engine::GameObject& root) {
    auto& obj = child(root, "Dim");
    auto& s = sprite(obj, "dim", 0, 4000, 4000);
    s.setType(engine::UISprite::Type::Simple);
    obj.addComponent<engine::BoxCollider2D>().setSize({4000.0f, 4000.0f});
}

void buildAlert(engine::GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(DialogTemplates::AlertDepth);
    dim(root);
    auto& body = child(root, "Child");
    sprite(body, "popup_bg", 1, 640, 360);
    label(body, "text", 2, 560, 200, 28).transform().setLocalPosition({0, 40, 0});
    auto& popup = root.addComponent<UIPopup>();
    popup.yesButton = &button(body, "yesButton", "btn_blue", {0, -120, 0}, 220, 72, tr("확인"));
    popup.closeButton = &button(body, "closeButton", "btn_close", {290, 150, 0}, 64, 64, "");
    popup.objectdestoy = true;
}

void buildDialog(engine::GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(DialogTemplates::DialogDepth);
    dim(root);
    auto& body = child(root, "Child");
    sprite(body, "popup_bg", 1, 640, 400);
    label(body, "top_txt", 2, 560, 48, 30).transform().setLocalPosition({0, 150, 0});
    label(body, "text", 2, 560, 180, 28).transform().setLocalPosition({0, 30, 0});
    auto& popup = root.addComponent<UIPopup>();
    popup.yesButton = &button(body, "yesButton", "btn_blue", {-130, -140, 0}, 220, 72, tr("예"));
    popup.noButton = &button(body, "noButton", "btn_gray", {130, -140, 0}, 220, 72, tr("아니오"));
    popup.closeButton = &button(body, "closeButton", "btn_close", {290, 170, 0}, 64, 64, "");
    popup.objectdestoy = true;
}

void buildToast(engine::GameObject& root) {
    root.addComponent<engine::UIPanel>().setDepth(DialogTemplates::ToastDepth);
    root.transform().setLocalPosition({0, -220, 0});
    auto& body = child(root, "Child");
    sprite(body, "toast_bg", 1, 720, 80);
    label(body, "text", 2, 680, 64, 26);
}

// The UI camera's object, where popups live; the scene root when there is no UI camera.
engine::GameObject* popupParent() {
    engine::UICamera* cam = engine::UICamera::main();
    return cam ? &cam->gameObject() : nullptr;
}

engine::GameObject* makePopup(std::string_view path, const std::string& name) {
    engine::GameObject* parent = popupParent();
    engine::GameObject* obj = engine::instantiate(path, parent);
    if (!obj) return nullptr;
    obj->setName(name);
    obj->transform().setLocalScale(1.0f);
    return obj;
}

void setText(engine::GameObject& root, std::string_view path, const std::string& text) {
    if (engine::GameObject* obj = root.find(path))
        if (auto* l = obj->getComponent<engine::UILabel>()) l->setText(text);
}

// A direct child of `parent` (or a root object) with this name that is shown.
engine::GameObject* openChild(engine::GameObject* parent, std::string_view name, bool closeHidden) {
    std::vector<engine::GameObject*> candidates;
    if (parent) {
        candidates = parent->children();
    } else {
        candidates = engine::roots();
    }
    engine::GameObject* found = nullptr;
    for (engine::GameObject* c : candidates) {
        if (c->name() != name) continue;
        if (c->activeSelf()) {
            if (!found) found = c;
        } else if (closeHidden) {
            // A closed one waiting for its removal is not brought back.
            engine::destroy(*c);
        }
    }
    return found;
}

}  // namespace

void registerManagerTemplates() {
    engine::Templates::add(std::string(DialogTemplates::Alert), buildAlert);
    engine::Templates::add(std::string(DialogTemplates::Dialog), buildDialog);
    engine::Templates::add(std::string(DialogTemplates::Toast), buildToast);
    // The profanity filter's object: a child of the manager that answers for the platform's
    // filter.
    engine::Templates::add("Prefabs/ChatFilter", [](engine::GameObject&) {});
}

engine::GameObject* manager_detail::openAlert() {
    return openChild(popupParent(), "AlertDialog", false);
}

void GameManager::AlertDialog(const std::string& text, Func func, bool stopbackkey) {
    Effect_sound("Sounds/upfail");
    engine::GameObject* alert = openChild(popupParent(), "AlertDialog", true);
    if (alert) {
        // An alert that cannot be closed stands for a state only quitting ends (this device
        // replaced by another, an update required, a store that cannot be opened): a later
        // alert neither unlocks it nor takes its text or its answer.
        auto* open = alert->getComponent<UIPopup>();
        if (open && open->checkBeforeCloseCallback && open->checkBeforeCloseCallback()) {
            engine::log("alert: \"" + text + "\" is not shown over an alert that cannot close");
            return;
        }
    }
    if (!alert) alert = makePopup(DialogTemplates::Alert, "AlertDialog");
    if (!alert) return;
    setText(*alert, "Child/text", text);
    auto* popup = alert->getComponent<UIPopup>();
    if (!popup) return;
    // Each call sets the alert's answers afresh: an earlier call's callback or lock never
    // carries over to this one.
    popup->OnYesCallback = nullptr;
    popup->checkBeforeCloseCallback = nullptr;
    if (func) {
        popup->OnYesCallback = [func](engine::GameObject&) { func(); };
    }
    if (stopbackkey) {
        popup->checkBeforeCloseCallback = [] { return true; };
    }
}

void GameManager::Dialog(const std::string& top_txt, const std::string& text, Func func) {
    Effect_sound("Sounds/upfail");
    engine::GameObject* dialog = makePopup(DialogTemplates::Dialog, "Dialog");
    if (!dialog) return;
    setText(*dialog, "Child/top_txt", top_txt);
    setText(*dialog, "Child/text", text);
    if (func) {
        if (auto* popup = dialog->getComponent<UIPopup>())
            popup->OnYesCallback = [func](engine::GameObject&) { func(); };
    }
}

void GameManager::Toast(const std::string& text) {
    engine::GameObject* toast = openChild(popupParent(), "toast", false);
    if (toast) {
        engine::tweens().kill(*toast);
    } else {
        toast = makePopup(DialogTemplates::Toast, "toast");
        if (!toast) return;
    }
    setText(*toast, "Child/text", text);

    const engine::Ref<engine::GameObject> self(toast);
    engine::tweens().moveLocalZ(toast->transform(), 0.0f, 2.5f).onComplete([self] {
        if (self) engine::destroy(*self);
    });
    if (auto* panel = toast->getComponent<engine::UIPanel>()) {
        panel->setAlpha(1.0f);
        const engine::Ref<engine::UIPanel> p(panel);
        engine::tweens()
            .value(
                1.0f, 0.0f, 0.5f,
                [p](float a) {
                    if (p) p->setAlpha(a);
                },
                toast)
            .setDelay(1.5f);
    }
}

#include "engine/core/templates.h"

#include <map>
#include <string>

#include "engine/core/detail/access.h"
#include "engine/core/detail/state.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

namespace {
std::map<std::string, TemplateBuilder, std::less<>>& registry() {
    static auto* r = new std::map<std::string, TemplateBuilder, std::less<>>();
    return *r;
}

std::string_view lastSegment(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}
}  // namespace

void Templates::add(std::string path, TemplateBuilder builder) {
    registry()[std::move(path)] = std::move(builder);
}

bool Templates::has(std::string_view path) {
    return registry().find(path) != registry().end();
}

namespace {
GameObject* build(std::string_view path, GameObject* parent, std::string name) {
    auto it = registry().find(path);
    if (it == registry().end()) {
        log("Template \"" + std::string(path) + "\" is not registered");
        return nullptr;
    }
    TemplateBuilder builder = it->second;
    GameObject* root = nullptr;
    {
        detail::BuildScope scope;
        root = &GameObject::create(std::string(lastSegment(path)), parent);
        EngineAccess::setTemplatePath(*root, std::string(path));
        if (builder) builder(*root);
        root->setName(std::move(name));
    }
    return root;
}
}  // namespace

GameObject* Templates::instantiate(std::string_view path, GameObject* parent) {
    return build(path, parent, std::string(lastSegment(path)) + "(Clone)");
}

GameObject* Templates::instantiate(const GameObject& original, GameObject* parent) {
    if (original.templatePath().empty()) {
        log("instantiate: \"" + original.name() + "\" was not made from a template");
        return nullptr;
    }
    Ref<GameObject> keep(const_cast<GameObject*>(&original));
    GameObject* copy = build(original.templatePath(), parent, original.name() + "(Clone)");
    if (copy && keep) {
        copy->transform().setLocalPosition(original.transform().localPosition());
        copy->transform().setLocalRotationZ(original.transform().localRotationZ());
        copy->transform().setLocalScale(original.transform().localScale());
    }
    return copy;
}

}  // namespace engine

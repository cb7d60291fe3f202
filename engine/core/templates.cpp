/*
 * Builds object trees from registered builder functions and copies live trees. Both routes work
 * inside a BuildScope, so components wake only when the tree is complete. Copying has two passes:
 * copyTree makes the objects and records each original with its copy in a CopyMap, then the Refs
 * noted during cloning are remapped through that map. The notes and the copyingRefs flag are
 * shared state outside this code, so they are set and emptied around each use.
 */
#include "engine/core/templates.h"

#include <map>
#include <string>

#include "engine/core/detail/access.h"
#include "engine/core/detail/copy.h"
#include "engine/core/detail/registry.h"
#include "engine/core/detail/state.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

namespace engine {

std::map<std::string, TemplateBuilder, std::less<>>& detail::templateRegistry() {
    static auto* r = new std::map<std::string, TemplateBuilder, std::less<>>();
    return *r;
}

namespace {
auto& registry() {
    return detail::templateRegistry();
}

// "Prefabs/AlertDialog" gives "AlertDialog"; a path without a slash is returned whole, and one
// ending in a slash gives an empty name.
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
    // A copy, so the builder can register its own path again while it runs.
    TemplateBuilder builder = it->second;
    GameObject* root = nullptr;
    {
        detail::BuildScope scope;
        root = &GameObject::create(std::string(lastSegment(path)), parent);
        EngineAccess::setTemplatePath(*root, std::string(path));
        if (builder) builder(*root);
        // While the builder runs the root carries the plain template name; the final name, such as
        // "AlertDialog(Clone)", comes last and replaces any name the builder gave it.
        root->setName(std::move(name));
    }
    return root;
}
}  // namespace

GameObject* Templates::instantiate(std::string_view path, GameObject* parent) {
    return build(path, parent, std::string(lastSegment(path)) + "(Clone)");
}

namespace {

// Copies `original` and its components and children under `parent`, noting every original and
// its copy. Components that cannot be copied are left out (logged).
GameObject& copyTree(const GameObject& original, GameObject* parent, detail::CopyMap& map) {
    GameObject& copy = GameObject::create(original.name(), parent);
    map.add(original, copy);
    copy.setTag(original.tag());
    copy.setLayer(original.layer());
    EngineAccess::setTemplatePath(copy, original.templatePath());
    copy.transform().setLocalPosition(original.transform().localPosition());
    copy.transform().setLocalRotationZ(original.transform().localRotationZ());
    copy.transform().setLocalScale(original.transform().localScale());
    // Done before the components are attached, so they join an object that already has its final
    // active flag.
    if (!original.activeSelf()) copy.setActive(false);
    // A copy of the list: a component's copy constructor could, in principle, touch it.
    const std::vector<Component*> components = original.components();
    for (Component* c : components) {
        if (!c->isAlive()) continue;
        // The flag is up only around clone, so Refs copied for other reasons are not taken for
        // part of this copy.
        detail::copyingRefs = true;
        std::unique_ptr<Component> made = c->clone();
        detail::copyingRefs = false;
        if (!made) {
            log("instantiate: a component of \"" + original.name() +
                "\" cannot be copied; the copy goes without it");
            continue;
        }
        map.add(*c, *made);
        EngineAccess::attachComponent(copy, std::move(made));
    }
    // The list is copied before the recursion, which creates further objects.
    const std::vector<GameObject*> children = original.children();
    for (GameObject* child : children)
        if (child->isAlive()) copyTree(*child, &copy, map);
    return copy;
}

}  // namespace

GameObject* Templates::instantiate(const GameObject& original, GameObject* parent) {
    if (!original.isAlive()) {
        log("instantiate: \"" + original.name() + "\" is destroyed; nothing is copied");
        return nullptr;
    }
    // Under such a parent the new copy would itself be among the children still to be copied, and
    // the recursion would not end.
    if (parent && (parent == &original || parent->isChildOf(original))) {
        log("instantiate: \"" + original.name() + "\" cannot be copied into itself");
        return nullptr;
    }
    GameObject* copy = nullptr;
    {
        // The copies wake once the whole tree is copied and its Refs point at the copies.
        detail::BuildScope scope;
        detail::CopyMap map;
        auto& notes = detail::refNotes();
        // Starts from an empty list, so notes left from earlier work are not remapped with this
        // map.
        notes.clear();
        copy = &copyTree(original, parent, map);
        copy->setName(original.name() + "(Clone)");
        map.sortByLife();
        std::vector<detail::RefNote> taken;
        // Takes the notes out of the shared list, leaving it empty, before the remap functions
        // run. They need the finished map, since a Ref may point at an object copied later than
        // its owner.
        taken.swap(notes);
        for (const detail::RefNote& n : taken) n.remap(n.ref, map);
    }
    return copy;
}

}  // namespace engine

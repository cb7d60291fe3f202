#pragma once
// Templates: C++ builder functions registered by resource path ("Prefabs/AlertDialog"). Each
// library registers its templates from one explicit function that the app and the test
// fixtures call (never from a static initialiser: the linker drops those from a static library
// when nothing else in their file is used). The
// builder fills a fresh root object (named after the last path segment) with children and
// components; instantiate names the copy "<template name>(Clone)". Components added while a
// template is built wake after the whole template is built, in the order they were added.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

class GameObject;

using TemplateBuilder = std::function<void(GameObject& root)>;

class Templates {
  public:
    // Registrations stay across engine resets; registering a path again replaces the builder.
    static void add(std::string path, TemplateBuilder builder);
    static bool has(std::string_view path);

    // A new copy of the template under `parent` (null: at the root), keeping the template's
    // local values. Unknown path: null and one log line.
    static GameObject* instantiate(std::string_view path, GameObject* parent = nullptr);
    // A copy of a live object (any object, not only a template's root) with its components
    // and children, under `parent` (null: at the root), named "<original name>(Clone)"; every
    // object of the copy keeps the original's name, tag, layer, own active flag and local
    // position, rotation and scale. Each component is copied by Component::clone (its fields;
    // Refs into the copied tree point at the copies, see ref.h); the copies wake once the whole
    // tree is built, in the order of the tree, and those of inactive objects at their first
    // activation. Null (logged) when the original is destroyed or `parent` lies inside it.
    static GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr);
};

inline GameObject* instantiate(std::string_view path, GameObject* parent = nullptr) {
    return Templates::instantiate(path, parent);
}
inline GameObject* instantiate(const GameObject& original, GameObject* parent = nullptr) {
    return Templates::instantiate(original, parent);
}

}  // namespace engine

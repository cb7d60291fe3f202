#pragma once
// The renderer of a model drawn outside the UI toolkit (a skeleton): its materials and the
// sorting order that places it among other models. The UI toolkit's model widget hands the
// materials the render queue the toolkit gave it, so the model draws between widgets.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace engine {

struct Shader {
    std::string name;
};

class Material {
  public:
    Material(std::string name, std::shared_ptr<const Shader> shader)
        : name_(std::move(name)), shader_(std::move(shader)) {}
    // A copy with its own render queue (the name is the caller's to choose).
    Material(const Material& other) = default;

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::shared_ptr<const Shader>& shader() const { return shader_; }
    void setShader(std::shared_ptr<const Shader> shader) { shader_ = std::move(shader); }
    // -1: the shader's default queue.
    int renderQueue() const { return renderQueue_; }
    void setRenderQueue(int queue) { renderQueue_ = queue; }

  private:
    std::string name_;
    std::shared_ptr<const Shader> shader_;
    int renderQueue_ = -1;
};

using MaterialRef = std::shared_ptr<Material>;

class MeshRenderer : public Behaviour {
  public:
    int sortingOrder() const { return sortingOrder_; }
    void setSortingOrder(int order) { sortingOrder_ = order; }

    // The materials shared by every model of the same data.
    const std::vector<MaterialRef>& sharedMaterials() const { return shared_; }
    void setSharedMaterials(std::vector<MaterialRef> materials) { shared_ = std::move(materials); }
    // The materials this renderer draws with: its own when set, else the shared ones.
    const std::vector<MaterialRef>& materials() const { return own_.empty() ? shared_ : own_; }
    void setMaterials(std::vector<MaterialRef> materials) { own_ = std::move(materials); }
    bool hasOwnMaterials() const { return !own_.empty(); }

  private:
    int sortingOrder_ = 0;
    std::vector<MaterialRef> shared_;
    std::vector<MaterialRef> own_;
};

}  // namespace engine

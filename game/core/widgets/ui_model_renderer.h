#pragma once
// A model (a skeleton with its own renderer) placed among the widgets of a UI panel. The widget
// takes a place in the panel's draw order like any other widget and, whenever the order is
// worked out (before a frame is drawn), gives the model's materials the render queue the
// toolkit assigned to it, so the model is drawn between the widgets below and above it.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/skeleton/mesh_renderer.h"
#include "engine/ui/widget.h"

// Raised by the setters a widget does not support.
class NotImplementedError : public std::logic_error {
  public:
    using std::logic_error::logic_error;
};

class UiModelRenderer : public engine::UIWidget {
  public:
    // ---- fields, in declaration order -----------------------------------------------------
    // Change the model's shared materials directly instead of private copies.
    bool allowSharedMaterial = false;
    // The model's renderer on the same object, looked up once.
    mutable engine::Ref<engine::MeshRenderer> cachedRenderer;
    // The render queue last applied.
    int renderQueue = -1;
    // Private copies of the model's materials.
    mutable std::vector<engine::MaterialRef> mMats;

    // The material shown: the first shared one with allowSharedMaterial, else the first private
    // copy (made on first use and handed to the renderer). Null without usable materials.
    engine::MaterialRef material() const override;
    // Refused: throws NotImplementedError("UiModelRenderer has no material setter").
    void setMaterial(engine::MaterialRef material) override;
    std::shared_ptr<const engine::Shader> shader() const override;
    // Refused: throws NotImplementedError("UiModelRenderer has no shader setter").
    void setShader(std::shared_ptr<const engine::Shader> shader) override;

    // Applies the draw call's render queue to the materials.
    void onDrawCall(const engine::UIDrawCall& call) override;
    // One invisible quad far outside the view, so the widget gets a draw call.
    void onFill(std::vector<engine::Vec3>& vertices, std::vector<engine::Vec2>& uvs,
                std::vector<engine::Color>& colors) override;

    void onDestroy() override;

    // Exists, is not empty and has no missing entry.
    static bool usable(const std::vector<engine::MaterialRef>& mats);

  private:
    engine::MeshRenderer* renderer() const;
};

/*
 * Passes the render queue of a widget's draw call on to the materials of a mesh renderer. By
 * default it works on private copies, which material() builds and onDrawCall() requests when they
 * are absent; with allowSharedMaterial it writes to the shared materials themselves. onFill()
 * supplies the geometry that earns the draw call, and onDestroy() takes the copies back from the
 * renderer.
 */
#include "game/core/widgets/ui_model_renderer.h"

#include <algorithm>

namespace {
constexpr const char* kClassName = "UiModelRenderer";
}

bool UiModelRenderer::usable(const std::vector<engine::MaterialRef>& mats) {
    if (mats.empty()) return false;
    return std::none_of(mats.begin(), mats.end(), [](const auto& m) { return m == nullptr; });
}

engine::MeshRenderer* UiModelRenderer::renderer() const {
    // A failed lookup is not remembered, so a renderer added later is still found.
    if (!cachedRenderer) cachedRenderer = getComponent<engine::MeshRenderer>();
    return cachedRenderer.get();
}

engine::MaterialRef UiModelRenderer::material() const {
    engine::MeshRenderer* r = renderer();
    if (!r || !usable(r->sharedMaterials())) return nullptr;
    if (allowSharedMaterial) return r->sharedMaterials().front();
    // The copies are rebuilt only when the list is empty or has a null entry; a later change of
    // the shared list alone does not refresh them.
    if (!usable(mMats)) {
        mMats.clear();
        for (const auto& source : r->sharedMaterials()) {
            auto copy = std::make_shared<engine::Material>(*source);
            copy->setName(source->name() + " (Copy)");
            mMats.push_back(std::move(copy));
        }
    }
    if (r->materials() != mMats) r->setMaterials(mMats);
    return mMats.front();
}

void UiModelRenderer::setMaterial(engine::MaterialRef) {
    throw NotImplementedError(std::string(kClassName) + " has no material setter");
}

std::shared_ptr<const engine::Shader> UiModelRenderer::shader() const {
    if (allowSharedMaterial) {
        engine::MeshRenderer* r = renderer();
        if (!r || !usable(r->sharedMaterials())) return nullptr;
        return r->sharedMaterials().front()->shader();
    }
    // Unlike material(), this makes no copies, so it returns null until they exist.
    if (!usable(mMats)) return nullptr;
    return mMats.front()->shader();
}

void UiModelRenderer::setShader(std::shared_ptr<const engine::Shader>) {
    throw NotImplementedError(std::string(kClassName) + " has no shader setter");
}

void UiModelRenderer::onDrawCall(const engine::UIDrawCall& call) {
    if (allowSharedMaterial) {
        engine::MeshRenderer* r = renderer();
        if (!r || !usable(r->sharedMaterials())) return;
        renderQueue = call.renderQueue;
        // These materials may be used by other models too, whose queue then changes with this one.
        for (const auto& m : r->sharedMaterials()) m->setRenderQueue(renderQueue);
        return;
    }
    // The toolkit asks a widget for its material when it batches it; our ordering pass does
    // not, so the copies are made here on first use.
    if (!usable(mMats)) material();
    if (!usable(mMats)) return;
    renderQueue = call.renderQueue;
    for (const auto& m : mMats)
        if (m->renderQueue() != renderQueue) m->setRenderQueue(renderQueue);
}

void UiModelRenderer::onFill(std::vector<engine::Vec3>& vertices, std::vector<engine::Vec2>& uvs,
                             std::vector<engine::Color>& colors) {
    // All four corners share one point, so the quad covers no area, yet vertices, uvs and colours
    // still number four each.
    const engine::Vec3 far(10000.0f, 10000.0f, 0.0f);
    for (int i = 0; i < 4; ++i) vertices.push_back(far);
    uvs.push_back({0.0f, 0.0f});
    uvs.push_back({0.0f, 1.0f});
    uvs.push_back({1.0f, 1.0f});
    uvs.push_back({1.0f, 0.0f});
    for (int i = 0; i < 4; ++i) colors.push_back(color());
}

// Reads the cached reference directly, so teardown starts no new lookup, and leaves the renderer
// alone if it holds a different list by now.
void UiModelRenderer::onDestroy() {
    // The copies are owned here alone once the renderer lets go of them.
    if (engine::MeshRenderer* r = cachedRenderer.get(); r && r->materials() == mMats)
        r->setMaterials({});
    mMats.clear();
}

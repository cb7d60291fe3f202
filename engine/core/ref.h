#pragma once
// Every scene object and component is an Object. A Ref<T> is a weak reference to one: it reads
// as null from the moment the target is destroyed, so fields that point at other scene objects
// never dangle.
//
// Copies of objects (Templates::instantiate of a live object, see templates.h) point the Refs
// of the copied components at the copies: a Ref whose target lies inside the copied tree (the
// object itself, a child, one of their components) is turned to the target's copy; a Ref to
// anything outside keeps its target.

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace engine {

class Object;

namespace detail {
// Shared between an object and the references to it; outlives the object while referenced.
struct Life {
    std::uint32_t refs = 1;
    bool alive = true;
};
inline void retain(Life* life) {
    if (life) ++life->refs;
}
// Out of line on purpose: inlined, some compilers mistake the shared count for a use after
// free.
void release(Life* life);

// Originals and their copies while an object is being copied. copyOf answers, for a target
// (known by its life and the address a Ref holds) inside the copied tree, the same address in
// its copy and the copy's life; null outside the tree.
struct CopyMap;
void* copyOf(const CopyMap& map, const Life* life, const void* target, Life** copyLife);
// While a component is copied, every Ref its copy makes (by copy, move or assignment) is noted
// with the function that points it at the target's copy; a Ref that ends within the copy is
// forgotten. Outside a copy `copyingRefs` is false and Refs note nothing.
using RefRemap = void (*)(void* ref, const CopyMap& map);
inline bool copyingRefs = false;
void noteRef(void* ref, RefRemap remap);
void forgetRef(void* ref);
}  // namespace detail

class Object {
  public:
    Object();
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    // False once the object has been destroyed (it may still be in memory until the frame ends).
    bool isAlive() const { return life_->alive; }
    // Unique per object for the whole process; never reused.
    std::uint64_t instanceId() const { return id_; }

    detail::Life* life() const { return life_; }

  protected:
    // A copy is a new object with an identity of its own (copies of components, see
    // Component::clone).
    Object(const Object&) : Object() {}
    // Turns every Ref to this object null. Called by the engine when the object is destroyed.
    void markDestroyed() { life_->alive = false; }
    friend class Engine;
    friend struct EngineAccess;

  private:
    detail::Life* life_;
    std::uint64_t id_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : ptr_(target), life_(target ? lifeOf(target) : nullptr) {
        detail::retain(life_);
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}

    Ref(const Ref& other) : ptr_(other.ptr_), life_(other.life_) {
        detail::retain(life_);
        noteCopy();
    }
    Ref(Ref&& other) noexcept : ptr_(other.ptr_), life_(other.life_) {
        other.ptr_ = nullptr;
        other.life_ = nullptr;
        noteCopy();
    }
    Ref& operator=(const Ref& other) {
        if (this != &other) {
            detail::retain(other.life_);
            detail::release(life_);
            ptr_ = other.ptr_;
            life_ = other.life_;
        }
        noteCopy();
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            detail::release(life_);
            ptr_ = other.ptr_;
            life_ = other.life_;
            other.ptr_ = nullptr;
            other.life_ = nullptr;
        }
        noteCopy();
        return *this;
    }
    ~Ref() {
        if (detail::copyingRefs) [[unlikely]]
            detail::forgetRef(this);
        detail::release(life_);
    }

    // The target, or null when there is none or it was destroyed.
    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { *this = Ref(); }

  private:
    static detail::Life* lifeOf(T* target) { return static_cast<const Object*>(target)->life(); }
    void noteCopy() {
        if (detail::copyingRefs) [[unlikely]]
            detail::noteRef(this, &Ref::remap);
    }
    // Works on incomplete types too: a Ref to a class only declared may be copied.
    static void remap(void* self, const detail::CopyMap& map) {
        Ref& r = *static_cast<Ref*>(self);
        if (!r.ptr_ || !r.life_) return;
        detail::Life* life = nullptr;
        void* copy = detail::copyOf(map, r.life_, static_cast<const void*>(r.ptr_), &life);
        if (!copy) return;
        detail::retain(life);
        detail::release(r.life_);
        r.ptr_ = static_cast<T*>(copy);
        r.life_ = life;
    }
    T* ptr_ = nullptr;
    detail::Life* life_ = nullptr;
};

}  // namespace engine

#pragma once
// Every scene object and component is an Object. A Ref<T> is a weak reference to one: it reads
// as null from the moment the target is destroyed, so fields that point at other scene objects
// never dangle.

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace engine {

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
}  // namespace detail

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // False once the object has been destroyed (it may still be in memory until the frame ends).
    bool isAlive() const { return life_->alive; }
    // Unique per object for the whole process; never reused.
    std::uint64_t instanceId() const { return id_; }

    detail::Life* life() const { return life_; }

  protected:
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

    Ref(const Ref& other) : ptr_(other.ptr_), life_(other.life_) { detail::retain(life_); }
    Ref(Ref&& other) noexcept : ptr_(other.ptr_), life_(other.life_) {
        other.ptr_ = nullptr;
        other.life_ = nullptr;
    }
    Ref& operator=(const Ref& other) {
        if (this != &other) {
            detail::retain(other.life_);
            detail::release(life_);
            ptr_ = other.ptr_;
            life_ = other.life_;
        }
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
        return *this;
    }
    ~Ref() { detail::release(life_); }

    // The target, or null when there is none or it was destroyed.
    T* get() const { return (life_ && life_->alive) ? ptr_ : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() { *this = Ref(); }

  private:
    static detail::Life* lifeOf(T* target) { return static_cast<const Object*>(target)->life(); }
    T* ptr_ = nullptr;
    detail::Life* life_ = nullptr;
};

}  // namespace engine

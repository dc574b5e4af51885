#pragma once
// Intrusive reference counting. A new object starts with one reference owned by its creator;
// RefPtr is the everyday owner, raw pointers are non-owning views (parents, targets, callbacks).
#include <cstdint>
#include <utility>

namespace engine {

class Ref {
public:
    Ref() = default;
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref() = default;

    void retain() { ++referenceCount_; }
    // Deletes the object when the last reference goes.
    void release();
    uint32_t getReferenceCount() const { return referenceCount_; }

private:
    uint32_t referenceCount_ = 1;
};

// Owning smart pointer. Adopting a freshly made object (count 1) does not add a reference;
// copying does. Converting a temporary RefPtr to a raw pointer is refused at compile time,
// because the object could die at the end of the expression.
template <class T>
class RefPtr {
public:
    // As for the standard smart pointers, so generic code can name what a RefPtr holds.
    using element_type = T;

    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    static RefPtr adopt(T* p) { RefPtr r; r.p_ = p; return r; }
    static RefPtr share(T* p) { if (p) p->retain(); return adopt(p); }

    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : p_(o.get()) { if (p_) p_->retain(); }
    template <class U>
    RefPtr(RefPtr<U>&& o) noexcept : p_(o.detach()) {}
    ~RefPtr() { if (p_) p_->release(); }

    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const& { return p_; }
    operator T*() const&& = delete;
    T* detach() { return std::exchange(p_, nullptr); }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

template <class T, class U>
bool operator==(const RefPtr<T>& a, const U* b) { return a.get() == b; }

// Builds a T and hands it over to a RefPtr.
template <class T, class... Args>
RefPtr<T> makeRef(Args&&... args) { return RefPtr<T>::adopt(new T(std::forward<Args>(args)...)); }

// Two-phase construction: make a T, call its init(args...), keep it only if that succeeds.
template <class T, class... Args>
RefPtr<T> createWith(Args&&... args)
{
    auto p = makeRef<T>();
    if (!p->init(std::forward<Args>(args)...)) return nullptr;
    return p;
}

} // namespace engine

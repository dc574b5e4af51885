/*
 * Keeps pointers in a heap array whose slots below count_ are in use. init and clear delete the
 * objects still listed, removeObj and clearData do so only on request, and the destructor frees
 * just the array. Objects that must outlive the list have to be taken out with deleteIt false
 * before init or clear runs.
 */
#pragma once
// A growable array of non-owning pointers, packed from slot 0 in insertion order. It only
// grows (8 slots first, then doubling), so a post over it never allocates.
#include <cstddef>
#include <cstdint>

namespace base {

template <class T>
class UTStaticList {
public:
    UTStaticList() = default;
    UTStaticList(const UTStaticList&) = delete;
    UTStaticList& operator=(const UTStaticList&) = delete;
    ~UTStaticList() { delete[] items_; }

    void init(int32_t slots)
    {
        // Asking for the current capacity keeps the array and only empties it; another size
        // replaces the array.
        if (slots == capacity_) {
            clearData(true);
            return;
        }
        clear();
        if (slots <= 0) return;
        items_ = new T*[static_cast<size_t>(slots)]();
        capacity_ = slots;
    }

    int32_t addObj(T* p)
    {
        if (capacity_ == 0) init(8);
        if (count_ == capacity_) {
            T** bigger = new T*[static_cast<size_t>(capacity_) * 2]();
            for (int32_t i = 0; i < count_; ++i) bigger[i] = items_[i];
            delete[] items_;
            items_ = bigger;
            capacity_ *= 2;
        }
        items_[count_++] = p;
        return count_;
    }

    void removeObj(T* p, bool deleteIt)
    {
        if (p == nullptr || items_ == nullptr) return;
        for (int32_t i = 0; i < count_; ++i) {
            if (items_[i] != p) continue;
            if (deleteIt) delete p;
            // Shifting down keeps the insertion order without gaps; only the first match is
            // removed.
            for (int32_t j = i + 1; j < count_; ++j) items_[j - 1] = items_[j];
            items_[--count_] = nullptr;
            return;
        }
    }

    void clearData(bool deleteIt)
    {
        for (int32_t i = 0; i < count_; ++i) {
            if (deleteIt) delete items_[i];
            items_[i] = nullptr;
        }
        count_ = 0;
    }

    void clear()
    {
        clearData(true);
        delete[] items_;
        items_ = nullptr;
        capacity_ = 0;
    }

    int32_t count() const { return count_; }
    int32_t capacity() const { return capacity_; }
    // The caller keeps index between 0 and count_ - 1.
    T* at(int32_t index) const { return items_[index]; }

private:
    T** items_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

} // namespace base

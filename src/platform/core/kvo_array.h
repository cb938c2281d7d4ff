// Growable arrays of the platform layer: TKvoArray<T> for plain values,
// TKvoClassArray<T> for objects with constructors and destructors, and
// TKvoCountedPtrArray<T> for counted-object pointers. They share one header
// (count, capacity, control word, storage), one growth policy and the C
// allocator.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

// Bits of the control word.
inline constexpr UInt32 kKvoArrayIncrementMask = 0x07FFFFFF;      // growth increment, in elements
inline constexpr UInt32 kKvoArrayFixedStorage = 0x08000000;       // the slots may not be reallocated
inline constexpr UInt32 kKvoArrayZeroNewSlots = 0x10000000;       // zero new slots when the storage grows
inline constexpr UInt32 kKvoArrayOwnsStorage = 0x20000000;        // free storage and elements when destroyed
inline constexpr UInt32 kKvoArrayProportionalGrowth = 0x80000000; // step grows with the count

namespace KvoArrayDetail {

// Growth step for the current count: the increment, or with proportional
// growth the smaller of the increment and trunc(count x 0.2) + 1 (the product
// formed in single precision). 0 means the array cannot grow.
inline UInt32 GrowthStep(UInt32 control, UInt32 count) {
    const UInt32 increment = control & kKvoArrayIncrementMask;
    if (!(control & kKvoArrayProportionalGrowth)) return increment;
    const UInt32 proportional = UInt32(float(count) * 0.2f) + 1;
    return proportional < increment ? proportional : increment;
}

// Capacity for newCount rounded up to a multiple of step; false on overflow.
inline bool RoundedCapacity(UInt32 newCount, UInt32 step, UInt32& capacity) {
    if (newCount % step == 0) {
        capacity = newCount;
        return true;
    }
    const uint64_t rounded = (uint64_t(newCount) / step + 1) * step;
    if (rounded > UINT32_MAX) return false;
    capacity = UInt32(rounded);
    return true;
}

// Default control word: as many elements as fit in 128 KiB per step,
// proportional growth, zero new slots, owned storage.
template <class T>
constexpr UInt32 DefaultControlWord() {
    constexpr size_t fit = 131072 / sizeof(T);
    constexpr UInt32 increment = fit == 0 ? 1 : UInt32(fit > kKvoArrayIncrementMask ? kKvoArrayIncrementMask : fit);
    return kKvoArrayProportionalGrowth | kKvoArrayOwnsStorage | kKvoArrayZeroNewSlots | increment;
}

// The shared header and the reallocation all three templates use. Elements
// are relocated bitwise when their type allows it; a type that cannot be
// moved bitwise (one holding a pointer into itself) is move-constructed.
template <class T>
class Storage {
public:
    UInt32 GetElemCount() const { return fCount; }
    UInt32 GetElemSpace() const { return fSpace; }
    UInt32 GetControlWord() const { return fControl; }
    void SetControlWord(UInt32 control) { fControl = control; }
    T* GetData() const { return fData; }
    bool IsEmpty() const { return fCount == 0; }
    // Element i, unchecked (the counted-pointer array gives its own checked
    // forms).
    T& operator[](UInt32 i) { return fData[i]; }
    const T& operator[](UInt32 i) const { return fData[i]; }
    T& GetElem(UInt32 i) { return fData[i]; }
    const T& GetElem(UInt32 i) const { return fData[i]; }

protected:
    Storage() = default;
    explicit Storage(UInt32 control) : fControl(control) {}

    UInt32 Step() const { return GrowthStep(fControl, fCount); }

    // Reallocates to exactly n slots. The caller has already dealt with the
    // elements at or beyond n. New slots are zeroed when zeroNew is set.
    bool Reallocate(UInt32 n, bool zeroNew) {
        if (n == fSpace) return true;
        if (fControl & kKvoArrayFixedStorage) return false;
        if (n == 0) {
            std::free(fData);
            fData = nullptr;
            fSpace = 0;
            return true;
        }
        if (size_t(n) > SIZE_MAX / sizeof(T)) return false;
        T* grown = static_cast<T*>(std::malloc(size_t(n) * sizeof(T)));
        if (!grown) return false;
        const UInt32 kept = fSpace < n ? fSpace : n;
        if constexpr (std::is_trivially_copyable_v<T>) {
            if (kept) std::memcpy(static_cast<void*>(grown), static_cast<const void*>(fData), size_t(kept) * sizeof(T));
        } else {
            const UInt32 live = fCount < kept ? fCount : kept;
            for (UInt32 i = 0; i < live; ++i) {
                ::new (static_cast<void*>(grown + i)) T(std::move(fData[i]));
                fData[i].~T();
            }
        }
        if (zeroNew && n > fSpace)
            std::memset(static_cast<void*>(grown + fSpace), 0, size_t(n - fSpace) * sizeof(T));
        std::free(fData);
        fData = grown;
        fSpace = n;
        return true;
    }

    // Growth of a full array by one step for a single append (capacity +
    // step); with a step of 0, exactly one more slot when allowStepZero.
    bool GrowForAppend(bool zeroNew, bool allowStepZero) {
        if (fCount < fSpace) return true;
        const UInt32 step = Step();
        uint64_t capacity;
        if (step)
            capacity = uint64_t(fSpace) + step;
        else if (allowStepZero)
            capacity = uint64_t(fCount) + 1;
        else
            return false;
        if (capacity > UINT32_MAX) return false;
        return Reallocate(UInt32(capacity), zeroNew);
    }

    // The capacity AddElemCount needs for n more elements; false when the
    // array cannot grow.
    bool CapacityForAdd(UInt32 n, UInt32& newCount, UInt32& capacity) const {
        if (n > UINT32_MAX - fCount) return false;
        newCount = fCount + n;
        capacity = fSpace;
        if (newCount <= fSpace) return true;
        const UInt32 step = Step();
        if (step == 0) return false;
        return RoundedCapacity(newCount, step, capacity);
    }

    // Adds n elements at the end of `array` (a template built on this
    // storage), growing it through the array's own SetElemSpace.
    template <class Array> static bool AddCount(Array& array, UInt32 n) {
        Storage& storage = array;
        UInt32 newCount, capacity;
        if (!storage.CapacityForAdd(n, newCount, capacity)) return false;
        if (capacity != storage.fSpace && !array.SetElemSpace(capacity)) return false;
        storage.fCount = newCount;
        return true;
    }

    UInt32 fCount = 0;   // elements in use
    UInt32 fSpace = 0;   // slots allocated
    UInt32 fControl = 0; // growth increment and flags
    T* fData = nullptr;  // the slots; null when the capacity is 0
};

} // namespace KvoArrayDetail

// ---- plain values ----

template <class T>
class TKvoArray : public KvoArrayDetail::Storage<T> {
    static_assert(std::is_trivially_copyable_v<T>, "TKvoArray holds plain values");
    using Base = KvoArrayDetail::Storage<T>;

public:
    TKvoArray() : Base(KvoArrayDetail::DefaultControlWord<T>()) {}
    explicit TKvoArray(UInt32 control) : Base(control) {}
    TKvoArray(const TKvoArray& other) : Base((other.fControl & ~kKvoArrayFixedStorage) | kKvoArrayOwnsStorage) {
        CopyFrom(other);
    }
    TKvoArray& operator=(const TKvoArray& other) {
        if (this != &other) {
            this->fCount = 0;
            CopyFrom(other);
        }
        return *this;
    }
    ~TKvoArray() { ArrayFree(); }

    // Sets the number of slots; a capacity below the count shortens it.
    bool SetElemSpace(UInt32 n) {
        if (n == this->fSpace) return true;
        if (this->fControl & kKvoArrayFixedStorage) return false;
        if (!this->Reallocate(n, this->fControl & kKvoArrayZeroNewSlots)) return false;
        if (this->fCount > n) this->fCount = n;
        return true;
    }

    // Adds n elements at the end (zeroed only when the storage grew with the
    // zero flag set).
    bool AddElemCount(UInt32 n) { return Base::AddCount(*this, n); }

    bool SetElemCount(UInt32 n) {
        if (n > this->fSpace && !SetElemSpace(n)) return false;
        this->fCount = n;
        return true;
    }

    // Appends one value; a full array grows by one step first.
    bool AppendElem(const T& value) {
        const T copy = value; // value may live in the storage that moves
        if (!this->GrowForAppend(this->fControl & kKvoArrayZeroNewSlots, false)) return false;
        this->fData[this->fCount++] = copy;
        return true;
    }

    // Appends the value unless it is already there; a full array grows by one
    // step (or by exactly one slot when the step is 0). False when it could
    // not be added.
    bool AppendIfAbsent(const T& value) {
        for (UInt32 i = 0; i < this->fCount; ++i)
            if (this->fData[i] == value) return true;
        const T copy = value;
        if (!this->GrowForAppend(this->fControl & kKvoArrayZeroNewSlots, true)) return false;
        this->fData[this->fCount++] = copy;
        return true;
    }

    // Removes count elements from index, moving the rest down; the storage stays.
    void RemoveElem(UInt32 index, UInt32 count = 1) {
        if (index >= this->fCount) return;
        if (count > this->fCount - index) count = this->fCount - index;
        std::memmove(static_cast<void*>(this->fData + index), static_cast<const void*>(this->fData + index + count),
                     size_t(this->fCount - index - count) * sizeof(T));
        this->fCount -= count;
    }

    // Uses caller memory of capacity slots as fixed storage (never freed by
    // the array); any owned storage is freed first.
    void AttachFixedStorage(T* storage, UInt32 capacity) {
        ArrayFree();
        this->fData = storage;
        this->fSpace = storage ? capacity : 0;
        this->fCount = 0;
        this->fControl = (this->fControl & ~kKvoArrayOwnsStorage) | kKvoArrayFixedStorage;
    }

private:
    void CopyFrom(const TKvoArray& other) {
        if (other.fCount > this->fSpace && !SetElemSpace(other.fCount)) return;
        if (other.fCount)
            std::memcpy(static_cast<void*>(this->fData), static_cast<const void*>(other.fData),
                        size_t(other.fCount) * sizeof(T));
        this->fCount = other.fCount;
    }

    void ArrayFree() {
        if (!(this->fControl & kKvoArrayOwnsStorage)) return;
        if (this->fControl & kKvoArrayFixedStorage) {
            this->fCount = 0;
        } else {
            std::free(this->fData);
            this->fData = nullptr;
            this->fCount = this->fSpace = 0;
        }
        this->fControl &= ~kKvoArrayOwnsStorage;
    }
};

// ---- objects with constructors and destructors ----

template <class T>
class TKvoClassArray : public KvoArrayDetail::Storage<T> {
    using Base = KvoArrayDetail::Storage<T>;

public:
    TKvoClassArray() : Base(KvoArrayDetail::DefaultControlWord<T>()) {}
    explicit TKvoClassArray(UInt32 control) : Base(control) {}
    TKvoClassArray(const TKvoClassArray& other)
        : Base((other.fControl & ~kKvoArrayFixedStorage) | kKvoArrayOwnsStorage) {
        CopyFrom(other);
    }
    TKvoClassArray& operator=(const TKvoClassArray& other) {
        if (this != &other) {
            DestroyFrom(0);
            CopyFrom(other);
        }
        return *this;
    }
    ~TKvoClassArray() {
        if (!(this->fControl & kKvoArrayOwnsStorage)) return;
        DestroyFrom(0);
        if (!(this->fControl & kKvoArrayFixedStorage)) {
            std::free(this->fData);
            this->fData = nullptr;
            this->fSpace = 0;
        }
        this->fControl &= ~kKvoArrayOwnsStorage;
    }

    // Sets the number of slots; elements at or beyond n are destroyed first.
    bool SetElemSpace(UInt32 n) {
        if (n == this->fSpace) return true;
        if (this->fControl & kKvoArrayFixedStorage) return false;
        if (n < this->fCount) DestroyFrom(n);
        return this->Reallocate(n, this->fControl & kKvoArrayZeroNewSlots);
    }

    // Destroys the elements from n up, or grows to exactly n slots and
    // constructs the new elements as copies of one default-constructed one.
    bool SetElemCount(UInt32 n) {
        if (n < this->fCount) DestroyFrom(n);
        if (this->fSpace < n) {
            if (this->fControl & kKvoArrayFixedStorage) return false;
            if (!this->Reallocate(n, this->fControl & kKvoArrayZeroNewSlots)) return false;
        }
        ConstructUpTo(n);
        return true;
    }

    // Adds n default elements at the end, growing by the step policy.
    bool AddElemCount(UInt32 n) {
        UInt32 newCount, capacity;
        if (!this->CapacityForAdd(n, newCount, capacity)) return false;
        if (capacity != this->fSpace && !SetElemSpace(capacity)) return false;
        ConstructUpTo(newCount);
        return true;
    }

    // Appends a copy; a full array grows by one step first.
    bool AppendElem(const T& value) {
        T copy(value); // value may live in the storage that moves
        if (!this->GrowForAppend(this->fControl & kKvoArrayZeroNewSlots, false)) return false;
        ::new (static_cast<void*>(this->fData + this->fCount)) T(std::move(copy));
        ++this->fCount;
        return true;
    }

    // Removes count elements from index, moving the rest down.
    void RemoveElem(UInt32 index, UInt32 count = 1) {
        if (index >= this->fCount) return;
        if (count > this->fCount - index) count = this->fCount - index;
        for (UInt32 i = index; i + count < this->fCount; ++i) this->fData[i] = std::move(this->fData[i + count]);
        DestroyFrom(this->fCount - count);
    }

private:
    void DestroyFrom(UInt32 n) {
        for (UInt32 i = n; i < this->fCount; ++i) this->fData[i].~T();
        if (n < this->fCount) this->fCount = n;
    }

    void ConstructUpTo(UInt32 n) {
        if (n <= this->fCount) return;
        const T prototype{};
        for (UInt32 i = this->fCount; i < n; ++i) ::new (static_cast<void*>(this->fData + i)) T(prototype);
        this->fCount = n;
    }

    void CopyFrom(const TKvoClassArray& other) {
        if (other.fCount > this->fSpace && !SetElemSpace(other.fCount)) return;
        for (UInt32 i = 0; i < other.fCount; ++i) ::new (static_cast<void*>(this->fData + i)) T(other.fData[i]);
        this->fCount = other.fCount;
    }
};

// ---- counted-object pointers ----

template <class T>
class TKvoCountedPtrArray : public KvoArrayDetail::Storage<T*> {
    using Base = KvoArrayDetail::Storage<T*>;

public:
    // Starts empty with control word 0xB0004000.
    TKvoCountedPtrArray() {
        if (ArrayAlloc(0, 0, 1)) this->fControl |= kKvoArrayZeroNewSlots;
        this->fControl = (this->fControl & 0x78000000u) | kKvoArrayProportionalGrowth | 0x4000u;
    }
    TKvoCountedPtrArray(const TKvoCountedPtrArray& other) : TKvoCountedPtrArray() { CopyFrom(other); }
    TKvoCountedPtrArray& operator=(const TKvoCountedPtrArray& other) {
        if (this != &other) {
            TKvoCountedPtrArray copy(other); // other's objects stay alive while ours are released
            SetElemCount(0);
            CopyFrom(copy);
        }
        return *this;
    }
    ~TKvoCountedPtrArray() {
        ArrayFree();
        this->fControl &= ~kKvoArrayOwnsStorage;
    }

    T* operator[](UInt32 i) const { return this->fData[i]; }
    T* GetElem(UInt32 i) const { return i < this->fCount ? this->fData[i] : nullptr; }

    // Sets up an owning array: count elements (null) in space slots.
    bool ArrayAlloc(UInt32 count, UInt32 space, UInt32 increment) {
        ArrayFree(); // an owning array gives up what it held before starting again
        this->fCount = this->fSpace = 0;
        this->fData = nullptr;
        this->fControl = kKvoArrayOwnsStorage;
        if (count > space) {
            this->fControl = 0;
            return false;
        }
        this->fControl = (increment & kKvoArrayIncrementMask) | kKvoArrayOwnsStorage;
        SetElemSpace(space);
        if (!SetElemCount(count)) {
            this->fControl &= ~kKvoArrayOwnsStorage;
            return false;
        }
        return true;
    }

    // Releases every element and, unless the storage is fixed, frees it.
    void ArrayFree() {
        if (!(this->fControl & kKvoArrayOwnsStorage)) return;
        ReleaseFrom(0);
        SetElemCount(0);
        if (!(this->fControl & kKvoArrayFixedStorage)) SetElemSpace(0);
    }

    // Sets the number of slots (new slots are null); objects at or beyond n
    // are released first.
    bool SetElemSpace(UInt32 n) {
        if (n == this->fSpace) return true;
        if (this->fControl & kKvoArrayFixedStorage) return false;
        if (n < this->fCount) ReleaseFrom(n);
        return this->Reallocate(n, true);
    }

    bool AddElemCount(UInt32 n) { return Base::AddCount(*this, n); }

    // Releases the objects from the last one down to index n, or grows with
    // null slots.
    bool SetElemCount(UInt32 n) {
        ReleaseFrom(n);
        if (this->fSpace < n && !SetElemSpace(n)) return false;
        this->fCount = n;
        return true;
    }

    // Stores p at index i (below the count), holding a reference to it.
    bool SetElem(UInt32 i, T* p) {
        if (i >= this->fCount) return false;
        T*& slot = this->fData[i];
        if (p != slot) {
            if (p) p->AddRef();
            T* old = slot;
            slot = p;
            if (old) old->Release();
        }
        return true;
    }

    // Inserts p at index i; beyond the count the slots in between stay null.
    bool InsertElem(UInt32 i, T* p) {
        if (i >= this->fCount) {
            if (!AddElemCount(i - this->fCount + 1)) return false;
            return SetElem(i, p);
        }
        if (!AddElemCount(1)) return false;
        std::memmove(static_cast<void*>(this->fData + i + 1), static_cast<const void*>(this->fData + i),
                     size_t(this->fCount - 1 - i) * sizeof(T*));
        this->fData[i] = nullptr;
        return SetElem(i, p);
    }

    bool AppendElem(T* p) { return InsertElem(this->fCount, p); }

    // Releases and removes the element at index, moving the rest down.
    void RemoveElem(UInt32 index) {
        if (index >= this->fCount) return;
        T* old = this->fData[index];
        std::memmove(static_cast<void*>(this->fData + index), static_cast<const void*>(this->fData + index + 1),
                     size_t(this->fCount - index - 1) * sizeof(T*));
        this->fData[--this->fCount] = nullptr;
        if (old) old->Release();
    }

private:
    // Releases and clears the slots from count - 1 down to n; count becomes n.
    void ReleaseFrom(UInt32 n) {
        while (this->fCount > n) {
            T*& slot = this->fData[this->fCount - 1];
            T* old = slot;
            slot = nullptr;
            --this->fCount;
            if (old) old->Release();
        }
    }

    void CopyFrom(const TKvoCountedPtrArray& other) {
        if (!SetElemCount(other.fCount)) return;
        for (UInt32 i = 0; i < other.fCount; ++i) SetElem(i, other.fData[i]);
    }
};

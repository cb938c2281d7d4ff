// The value holder of the typed preference framework: one value of any
// supported type kept as raw bytes beside a type-information object that knows
// how to copy, destroy, size and recognise it. Every text conversion takes its
// input as a holder and returns its result as one.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace QzvPref {

namespace Detail {

// What the holder needs to know about its value's type; no data of its own.
class ITypeInfo {
public:
    virtual ~ITypeInfo() = default;
    // Copy-constructs the value stored in source into destination's storage
    // (which must already have GetSize() bytes); nothing when it has none.
    virtual void Construct(std::vector<char>& destination, const std::vector<char>& source) const = 0;
    // Runs the value's destructor in place; never frees the bytes.
    virtual void Destroy(std::vector<char>& bytes) const = 0;
    virtual std::size_t GetSize() const = 0;
    // True exactly when the given type is the described one; never throws.
    virtual bool AssertType(const std::type_info& type) const = 0;
    // A new object of the same kind, owned by the caller.
    virtual ITypeInfo* Clone() const = 0;
};

template <typename T>
class TypeInfo final : public ITypeInfo {
    static_assert(!std::is_reference_v<T> && !std::is_array_v<T> && !std::is_const_v<T>,
                  "holders keep plain object values");
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                  "heap byte storage must suit the value's alignment");

public:
    void Construct(std::vector<char>& destination, const std::vector<char>& source) const override {
        if (destination.size() < sizeof(T) || source.size() < sizeof(T)) return;
        ::new (static_cast<void*>(destination.data()))
            T(*std::launder(reinterpret_cast<const T*>(source.data())));
    }
    void Destroy(std::vector<char>& bytes) const override {
        if constexpr (!std::is_trivially_destructible_v<T>) {
            if (bytes.size() >= sizeof(T)) std::launder(reinterpret_cast<T*>(bytes.data()))->~T();
        }
    }
    std::size_t GetSize() const override { return sizeof(T); }
    bool AssertType(const std::type_info& type) const override { return type == typeid(T); }
    ITypeInfo* Clone() const override { return new TypeInfo<T>(); }
};

} // namespace Detail

// One value of any type. Never empty: it is made from a value and may later
// take the value (and type) of another holder by assignment or copy.
class ObjectHolder {
public:
    template <typename T, typename = std::enable_if_t<!std::is_same_v<std::decay_t<T>, ObjectHolder>>>
    explicit ObjectHolder(const T& value)
        : mBytes(sizeof(T), 0), mTypeInfo(std::make_unique<Detail::TypeInfo<T>>()) {
        Construct(value);
    }

    ObjectHolder(const ObjectHolder& other) : mTypeInfo(other.mTypeInfo->Clone()) {
        mBytes.assign(mTypeInfo->GetSize(), 0);
        if (other.mLive && other.mBytes.size() == mBytes.size()) {
            mTypeInfo->Construct(mBytes, other.mBytes);
            mLive = true;
        }
    }

    ObjectHolder& operator=(const ObjectHolder& other);

    ~ObjectHolder() { destroyValue(); }

    // Stores a copy of value when T is the held type, replacing the value
    // held so far; writes nothing for any other type.
    template <typename T>
    void Construct(const T& value) {
        if (!mTypeInfo->AssertType(typeid(T)) || mBytes.size() < sizeof(T)) return;
        if (!mLive) {
            ::new (static_cast<void*>(mBytes.data())) T(value);
        } else {
            // Copied before the old value goes: value may be the held one.
            T copy(value);
            destroyValue();
            ::new (static_cast<void*>(mBytes.data())) T(std::move(copy));
        }
        mLive = true;
    }

    // The held value. Asking for a type other than the held one (or a holder
    // whose value could not be constructed) throws std::bad_cast.
    template <typename T>
    T& Get() {
        checkType(typeid(T));
        return *std::launder(reinterpret_cast<T*>(mBytes.data()));
    }
    template <typename T>
    const T& Get() const {
        checkType(typeid(T));
        return *std::launder(reinterpret_cast<const T*>(mBytes.data()));
    }

    // Whether T is the held type.
    template <typename T>
    bool Holds() const {
        return mTypeInfo->AssertType(typeid(T));
    }

    const Detail::ITypeInfo& GetTypeInfo() const { return *mTypeInfo; }
    // The byte count, the held type's size.
    std::size_t GetByteCount() const { return mBytes.size(); }

private:
    void checkType(const std::type_info& type) const {
        if (!mLive || !mTypeInfo->AssertType(type)) throw std::bad_cast();
    }
    void destroyValue() {
        if (mLive) mTypeInfo->Destroy(mBytes);
        mLive = false;
    }

    std::vector<char> mBytes;
    std::unique_ptr<Detail::ITypeInfo> mTypeInfo;
    bool mLive = false; // whether mBytes hold a constructed value
};

inline ObjectHolder& ObjectHolder::operator=(const ObjectHolder& other) {
    if (&other == this) return *this;
    // Build the new state first so that a failed allocation leaves this
    // holder as it was.
    std::unique_ptr<Detail::ITypeInfo> typeInfo(other.mTypeInfo->Clone());
    std::vector<char> bytes(typeInfo->GetSize(), 0);
    // A source whose bytes do not match its type's size has no value to copy.
    const bool live = other.mLive && other.mBytes.size() == bytes.size();
    if (live) typeInfo->Construct(bytes, other.mBytes);
    destroyValue();
    mBytes.swap(bytes);
    mTypeInfo = std::move(typeInfo);
    mLive = live;
    return *this;
}

} // namespace QzvPref

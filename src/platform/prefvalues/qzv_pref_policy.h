// Conversion policies of the typed preference framework: the text form of one
// value type, written from a holder and read back into a new holder. Value
// types without a text form (every pointer type) get the unsupported-type
// policy; a subsystem adds the policy of a type of its own by specialising
// ConversionPolicy<T> (ToString, FromString, Clone).
#pragma once

#include "platform/prefvalues/qzv_pref_bad_conversion.h"
#include "platform/prefvalues/qzv_pref_holder.h"

#include <string>

namespace QzvPref::Detail {

class IConversionPolicy {
public:
    virtual ~IConversionPolicy() = default;
    // The text of the held value; never throws BadConversion.
    virtual std::wstring ToString(const ObjectHolder& holder) const = 0;
    // A new holder of the value read from text; BadConversion when the text
    // is not a valid form of the type.
    virtual ObjectHolder FromString(const std::wstring& text) const = 0;
    // A new policy of the same kind, owned (and deleted) by the caller; null
    // for types without a text form.
    virtual IConversionPolicy* Clone() const = 0;
    virtual bool IsSerializable() const { return true; }
};

// The policy of one value type. Only its specialisations exist: the plain
// types, the compound values and the location map of this library, the
// string classes, every pointer type, and the types other subsystems add.
template <typename T>
class ConversionPolicy;

// Types without a text form: the text is empty, the value read is a
// value-initialised T (null for pointers), nothing is cloned, and values are
// not serializable.
template <typename T>
class UnsupportedTypePolicy : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder&) const override { return std::wstring(); }
    ObjectHolder FromString(const std::wstring&) const override { return ObjectHolder(T{}); }
    IConversionPolicy* Clone() const override { return nullptr; }
    bool IsSerializable() const override { return false; }
};

template <typename T>
class ConversionPolicy<T*> : public UnsupportedTypePolicy<T*> {};

// String classes that convert to a wide string and can be made from one. Any
// text reads, the empty one included.
template <typename T>
class ConversionPolicyString : public IConversionPolicy {
public:
    std::wstring ToString(const ObjectHolder& holder) const override {
        return static_cast<std::wstring>(holder.Get<T>());
    }
    ObjectHolder FromString(const std::wstring& text) const override { return ObjectHolder(T(text)); }
    IConversionPolicy* Clone() const override { return new ConversionPolicyString<T>(); }
};

} // namespace QzvPref::Detail

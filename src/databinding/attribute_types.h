// Attribute-type descriptors that give bindable attributes their XML Schema
// type names, and the interface of an attribute that can be set from text.
#pragma once

#include <string>

namespace Zantiq::Orvella::DataBinding {

// Describes the type of an attribute.
class IAttributeType {
public:
    virtual ~IAttributeType() = default;
    // The XML Schema type name ("xs:string", "xs:float", ...).
    virtual std::string getTypeName() const = 0;
    virtual bool isBaseType() const = 0;
    // The descriptor of a custom type; null for a base type.
    virtual const IAttributeType* getCustomType() const = 0;
};

// A base type; its name is "xs:string" unless a specialisation says otherwise.
template <class T> class BaseAttributeType : public IAttributeType {
public:
    std::string getTypeName() const override { return "xs:string"; }
    bool isBaseType() const override { return true; }
    const IAttributeType* getCustomType() const override { return nullptr; }
};

// The attribute types the program uses; only the value types below have one.
template <class T> class AttributeType;

template <> class AttributeType<float> : public BaseAttributeType<float> {
public:
    std::string getTypeName() const override { return "xs:float"; }
};

template <> class AttributeType<bool> : public BaseAttributeType<bool> {
public:
    std::string getTypeName() const override { return "xs:boolean"; }
};

// An attribute that takes its value from text and reports its type.
class IAttribute {
public:
    virtual ~IAttribute() = default;
    virtual void fromString(const std::wstring& text) = 0;
    virtual void fromString(const std::string& text) = 0;
    virtual const IAttributeType* getType() const = 0;
};

} // namespace Zantiq::Orvella::DataBinding

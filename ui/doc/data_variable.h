// How bound program data is reached from a document: each C++ type that a
// model binds gets a definition that reads scalars, counts and indexes
// arrays, and finds struct members by name.
#ifndef UI_DOC_DATA_VARIABLE_H
#define UI_DOC_DATA_VARIABLE_H

#include <map>
#include <memory>
#include <type_traits>
#include <variant>

#include "ui/doc/types.h"

namespace doc {

// What an expression works with.
using DataValue = std::variant<std::monostate, bool, double, String>;

enum class DataVariableType { Scalar, Array, Struct };

class DataVariable;

// One step of an address: a member name or an array index.
struct DataAddressEntry {
  String name;
  int index = -1;  // used when name is empty
  bool operator==(const DataAddressEntry&) const = default;
};
using DataAddress = std::vector<DataAddressEntry>;

class VariableDefinition {
 public:
  explicit VariableDefinition(DataVariableType type) : type_(type) {}
  virtual ~VariableDefinition() = default;
  DataVariableType Type() const { return type_; }

  virtual bool Get(void* ptr, DataValue& out) const;
  virtual bool Set(void* ptr, const DataValue& in) const;
  virtual int Size(void* ptr) const;
  virtual DataVariable Child(void* ptr, const DataAddressEntry& address) const;

 private:
  DataVariableType type_;
};

// A definition together with the data it describes; empty when either is
// missing.
class DataVariable {
 public:
  DataVariable() = default;
  DataVariable(const VariableDefinition* definition, void* ptr) : definition_(definition), ptr_(ptr) {}

  explicit operator bool() const { return definition_ && ptr_; }
  DataVariableType Type() const { return definition_->Type(); }
  bool Get(DataValue& out) const { return definition_->Get(ptr_, out); }
  bool Set(const DataValue& in) const { return definition_->Set(ptr_, in); }
  int Size() const { return definition_->Size(ptr_); }
  DataVariable Child(const DataAddressEntry& address) const { return definition_->Child(ptr_, address); }

 private:
  const VariableDefinition* definition_ = nullptr;
  void* ptr_ = nullptr;
};

using FamilyId = const void*;

// A distinct id per C++ type, the same in every translation unit.
template <typename T>
FamilyId GetFamilyId() {
  static const char tag = 0;
  return &tag;
}

template <typename T>
class ScalarDefinition final : public VariableDefinition {
 public:
  ScalarDefinition() : VariableDefinition(DataVariableType::Scalar) {}

  bool Get(void* ptr, DataValue& out) const override {
    const T& value = *static_cast<const T*>(ptr);
    if constexpr (std::is_same_v<T, bool>) {
      out = value;
    } else if constexpr (std::is_arithmetic_v<T>) {
      out = static_cast<double>(value);
    } else {
      out = String(value);
    }
    return true;
  }

  bool Set(void* ptr, const DataValue& in) const override {
    T& value = *static_cast<T*>(ptr);
    if constexpr (std::is_same_v<T, bool>) {
      if (const bool* b = std::get_if<bool>(&in)) value = *b;
      else return false;
    } else if constexpr (std::is_arithmetic_v<T>) {
      if (const double* d = std::get_if<double>(&in)) value = static_cast<T>(*d);
      else return false;
    } else {
      if (const String* s = std::get_if<String>(&in)) value = *s;
      else return false;
    }
    return true;
  }
};

template <typename Container>
class ArrayDefinition final : public VariableDefinition {
 public:
  explicit ArrayDefinition(const VariableDefinition* element)
      : VariableDefinition(DataVariableType::Array), element_(element) {}

  int Size(void* ptr) const override { return static_cast<int>(static_cast<Container*>(ptr)->size()); }

  DataVariable Child(void* ptr, const DataAddressEntry& address) const override {
    auto& container = *static_cast<Container*>(ptr);
    if (!address.name.empty() || address.index < 0 || address.index >= static_cast<int>(container.size()))
      return {};
    return DataVariable(element_, &container[static_cast<size_t>(address.index)]);
  }

 private:
  const VariableDefinition* element_;
};

class MemberAccessor {
 public:
  virtual ~MemberAccessor() = default;
  virtual DataVariable Get(void* object) const = 0;
};

template <typename Object, typename Member>
class MemberObjectAccessor final : public MemberAccessor {
 public:
  MemberObjectAccessor(Member Object::*member, const VariableDefinition* definition)
      : member_(member), definition_(definition) {}
  DataVariable Get(void* object) const override {
    return DataVariable(definition_, &(static_cast<Object*>(object)->*member_));
  }

 private:
  Member Object::*member_;
  const VariableDefinition* definition_;
};

class StructDefinition final : public VariableDefinition {
 public:
  StructDefinition() : VariableDefinition(DataVariableType::Struct) {}
  void AddMember(const String& name, std::unique_ptr<MemberAccessor> accessor);
  DataVariable Child(void* ptr, const DataAddressEntry& address) const override;

 private:
  std::map<String, std::unique_ptr<MemberAccessor>> members_;
};

// The definitions of one data model's types. Scalars (bool, int, float,
// double, String) are known from the start; structs and arrays are
// registered before they are bound or used as members.
class DataTypeRegister {
 public:
  DataTypeRegister();
  ~DataTypeRegister();

  template <typename T>
  const VariableDefinition* Find() const {
    auto it = definitions_.find(GetFamilyId<T>());
    return it == definitions_.end() ? nullptr : it->second.get();
  }

  // Keeps the first definition of a type; returns the one registered.
  const VariableDefinition* Add(FamilyId id, std::unique_ptr<VariableDefinition> definition);

 private:
  std::map<FamilyId, std::unique_ptr<VariableDefinition>> definitions_;
};

}  // namespace doc

#endif

// SPDX-License-Identifier: GPL-3.0-or-later
// Data models: program variables bound by name into the documents of a
// context (data-model="name"), and the constructor used to bind them.
#ifndef UI_DOC_DATA_MODEL_H
#define UI_DOC_DATA_MODEL_H

#include <set>

#include "ui/doc/data_variable.h"
#include "ui/doc/log.h"

namespace doc {

class DataModel {
 public:
  explicit DataModel(const String& name);
  ~DataModel();

  const String& GetName() const { return name_; }
  DataTypeRegister& GetTypeRegister() { return types_; }

  // False (and a log line) when the name is empty or taken.
  bool BindVariable(const String& name, DataVariable variable);
  // Follows an address from a bound name; empty when any step fails.
  DataVariable GetVariable(const DataAddress& address) const;

  void DirtyVariable(const String& name);
  void DirtyAllVariables();
  bool IsVariableDirty(const String& name) const;
  bool AnyDirty() const { return all_dirty_ || !dirty_.empty(); }
  void ClearDirty();

 private:
  String name_;
  DataTypeRegister types_;
  std::map<String, DataVariable> variables_;
  std::set<String> dirty_;
  bool all_dirty_ = true;
};

class DataModelHandle {
 public:
  DataModelHandle() = default;
  explicit DataModelHandle(DataModel* model) : model_(model) {}

  explicit operator bool() const { return model_ != nullptr; }
  bool IsVariableDirty(const String& name) const { return model_ && model_->IsVariableDirty(name); }
  void DirtyVariable(const String& name) {
    if (model_) model_->DirtyVariable(name);
  }
  // Every binding of the model is evaluated again at the next update.
  void DirtyAllVariables() {
    if (model_) model_->DirtyAllVariables();
  }

 private:
  DataModel* model_ = nullptr;
};

template <typename Object>
class StructHandle {
 public:
  StructHandle() = default;
  StructHandle(DataTypeRegister* types, StructDefinition* definition) : types_(types), definition_(definition) {}

  explicit operator bool() const { return definition_ != nullptr; }

  // The member's type must be a scalar or registered already.
  template <typename Member>
  StructHandle& RegisterMember(const String& name, Member Object::*member) {
    if (!definition_) return *this;
    const VariableDefinition* member_definition = types_->Find<Member>();
    if (!member_definition) {
      Log::Message(Log::LT_ERROR, "data member '" + name + "' has a type that is not registered");
      return *this;
    }
    definition_->AddMember(name, std::make_unique<MemberObjectAccessor<Object, Member>>(member, member_definition));
    return *this;
  }

 private:
  DataTypeRegister* types_ = nullptr;
  StructDefinition* definition_ = nullptr;
};

class DataModelConstructor {
 public:
  DataModelConstructor() = default;
  explicit DataModelConstructor(DataModel* model) : model_(model) {}

  // False when the model could not be made (the name was taken).
  explicit operator bool() const { return model_ != nullptr; }
  DataModelHandle GetModelHandle() const { return DataModelHandle(model_); }

  // Binds a program variable, which must outlive the model. Its type must
  // be a scalar or registered.
  template <typename T>
  bool Bind(const String& name, T* ptr) {
    if (!model_ || !ptr) return false;
    const VariableDefinition* definition = model_->GetTypeRegister().Find<T>();
    if (!definition) {
      Log::Message(Log::LT_ERROR, "cannot bind '" + name + "': its type is not registered");
      return false;
    }
    return model_->BindVariable(name, DataVariable(definition, ptr));
  }

  template <typename Object>
  StructHandle<Object> RegisterStruct() {
    if (!model_) return {};
    auto definition = std::make_unique<StructDefinition>();
    StructDefinition* raw = definition.get();
    auto* kept = model_->GetTypeRegister().Add(GetFamilyId<Object>(), std::move(definition));
    if (kept != raw) {
      Log::Message(Log::LT_ERROR, "struct type registered twice");
      return {};
    }
    return StructHandle<Object>(&model_->GetTypeRegister(), raw);
  }

  // A standard vector (or alike) whose element type is a scalar or
  // registered already.
  template <typename Container>
  bool RegisterArray() {
    if (!model_) return false;
    const VariableDefinition* element = model_->GetTypeRegister().Find<typename Container::value_type>();
    if (!element) {
      Log::Message(Log::LT_ERROR, "array of a type that is not registered");
      return false;
    }
    model_->GetTypeRegister().Add(GetFamilyId<Container>(), std::make_unique<ArrayDefinition<Container>>(element));
    return true;
  }

 private:
  DataModel* model_ = nullptr;
};

}  // namespace doc

#endif

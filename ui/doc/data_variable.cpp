// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/data_variable.h"

namespace doc {

// These defaults cover kinds that lack an operation. A struct or array reads and writes no value,
// and a scalar has size 0 and no children.
bool VariableDefinition::Get(void*, DataValue&) const { return false; }
bool VariableDefinition::Set(void*, const DataValue&) const { return false; }
int VariableDefinition::Size(void*) const { return 0; }
DataVariable VariableDefinition::Child(void*, const DataAddressEntry&) const { return {}; }

// Adding a member under a name already in use replaces the earlier accessor.
void StructDefinition::AddMember(const String& name, std::unique_ptr<MemberAccessor> accessor) {
  members_[name] = std::move(accessor);
}

DataVariable StructDefinition::Child(void* ptr, const DataAddressEntry& address) const {
  auto it = members_.find(address.name);
  return it == members_.end() ? DataVariable() : it->second->Get(ptr);
}

// Scalars are in every register, so they can be bound, or used as members or elements, without
// registering.
DataTypeRegister::DataTypeRegister() {
  Add(GetFamilyId<bool>(), std::make_unique<ScalarDefinition<bool>>());
  Add(GetFamilyId<int>(), std::make_unique<ScalarDefinition<int>>());
  Add(GetFamilyId<float>(), std::make_unique<ScalarDefinition<float>>());
  Add(GetFamilyId<double>(), std::make_unique<ScalarDefinition<double>>());
  Add(GetFamilyId<String>(), std::make_unique<ScalarDefinition<String>>());
}

DataTypeRegister::~DataTypeRegister() = default;

// When id is already present, the earlier definition is kept and returned. RegisterStruct compares
// the result with its own pointer to detect a second registration.
const VariableDefinition* DataTypeRegister::Add(FamilyId id, std::unique_ptr<VariableDefinition> definition) {
  auto [it, added] = definitions_.emplace(id, std::move(definition));
  return it->second.get();
}

}  // namespace doc

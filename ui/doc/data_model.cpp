// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/data_model.h"

namespace doc {

DataModel::DataModel(const String& name) : name_(name) {}
DataModel::~DataModel() = default;

// A taken name is never rebound; the first variable stays. A new name is marked dirty so its
// bindings run at the next update.
bool DataModel::BindVariable(const String& name, DataVariable variable) {
  if (name.empty() || !variable) {
    Log::Message(Log::LT_ERROR, "data model '" + name_ + "': cannot bind an empty name or variable");
    return false;
  }
  if (!variables_.emplace(name, variable).second) {
    Log::Message(Log::LT_ERROR, "data model '" + name_ + "': '" + name + "' is bound already");
    return false;
  }
  DirtyVariable(name);
  return true;
}

// The first entry is looked up among the bound names, and each later entry goes through Child.
// Once a step yields an empty variable, the loop stops and returns it.
DataVariable DataModel::GetVariable(const DataAddress& address) const {
  if (address.empty()) return {};
  auto it = variables_.find(address.front().name);
  if (it == variables_.end()) return {};
  DataVariable variable = it->second;
  for (size_t i = 1; i < address.size() && variable; ++i) variable = variable.Child(address[i]);
  return variable;
}

void DataModel::DirtyVariable(const String& name) { dirty_.insert(name); }
void DataModel::DirtyAllVariables() { all_dirty_ = true; }

// all_dirty_ starts true, so every name counts as dirty until the first ClearDirty.
bool DataModel::IsVariableDirty(const String& name) const { return all_dirty_ || dirty_.count(name) > 0; }

void DataModel::ClearDirty() {
  all_dirty_ = false;
  dirty_.clear();
}

}  // namespace doc

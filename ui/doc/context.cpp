/*
 * Holds a set of documents and named data models and drives their update each frame. Documents are
 * owned here in load order, and data models are owned by name and applied to each document through
 * DataBinder. Update unloads closed documents, pushes model changes into documents and clears the
 * models' dirty flags. It then lays documents out, recomputes hover and lays them out again so
 * hover styles show in the same frame.
 */
#include "ui/doc/context.h"

#include <algorithm>

#include "ui/doc/core.h"
#include "ui/doc/data_binding.h"
#include "ui/doc/file_interface.h"
#include "ui/doc/log.h"

namespace doc {

Context::Context(const String& name, Vector2i dimensions, RenderInterface* render_interface)
    : name_(name), dimensions_(dimensions), render_interface_(render_interface) {}

Context::~Context() {
  // hover_ is cleared before the documents it may point into are destroyed, and documents go
  // before data models.
  hover_ = nullptr;
  documents_.clear();
  data_models_.clear();
}

void Context::SetDimensions(Vector2i dimensions) {
  if (dimensions == dimensions_) return;
  dimensions_ = dimensions;
  // Only marks layout as dirty; the new size is laid out at the next update.
  for (auto& document : documents_) document->layout_dirty_ = true;
}

void Context::SetDensityIndependentPixelRatio(float dp_ratio) {
  // Rejects zero, negative and NaN ratios, since NaN fails the > test.
  if (dp_ratio == dp_ratio_ || !(dp_ratio > 0.0f)) return;
  dp_ratio_ = dp_ratio;
  for (auto& document : documents_) document->DirtyAllStyle();
}

ElementDocument* Context::LoadDocument(const String& document_path) {
  String rml;
  if (!GetFileInterface()->LoadFile(document_path, rml)) {
    Log::Message(Log::LT_ERROR, "cannot read document '" + document_path + "'");
    return nullptr;
  }
  return LoadDocumentFromMemory(rml, document_path);
}

ElementDocument* Context::LoadDocumentFromMemory(const String& document_rml, const String& source_url) {
  AdoptDocument(ElementDocument::FromMarkup(this, document_rml, source_url));
  // AdoptDocument appends, so the new document is the last one.
  ElementDocument* document = documents_.back().get();
  // Bindings are applied before the first layout, so bound values show from the start.
  DataBinder::Update(*document);
  document->UpdateDocument();
  return document;
}

void Context::AdoptDocument(std::unique_ptr<ElementDocument> document) { documents_.push_back(std::move(document)); }

void Context::UnloadDocument(ElementDocument* document) {
  auto it = std::find_if(documents_.begin(), documents_.end(), [&](const auto& d) { return d.get() == document; });
  if (it == documents_.end()) return;
  // Detaching first lets the context drop its references into the document before the document is
  // destroyed.
  OnElementDetached(**it);
  if (rendered_alone_ == document) rendered_alone_ = nullptr;
  documents_.erase(it);
}

void Context::UnloadAllDocuments() {
  hover_ = nullptr;
  rendered_alone_ = nullptr;
  documents_.clear();
}

ElementDocument* Context::GetDocument(int index) const {
  if (index < 0 || index >= GetNumDocuments()) return nullptr;
  return documents_[static_cast<size_t>(index)].get();
}

bool Context::Update() {
  // Walks backwards because UnloadDocument erases, and going forward would skip the entry after
  // each erased one.
  for (size_t i = documents_.size(); i-- > 0;)
    if (documents_[i]->IsClosed()) UnloadDocument(documents_[i].get());
  for (auto& document : documents_) DataBinder::Update(*document);
  // Dirty flags are cleared only after every document has taken the changes.
  for (auto& [name, model] : data_models_) model->ClearDirty();
  for (auto& document : documents_) document->UpdateDocument();
  // What lies under a still pointer may have moved (a wheel turn, a new
  // layout); a :hover style that this changes is applied before drawing.
  SetHover(pointer_inside_ ? GetElementAtPoint({static_cast<float>(pointer_.x), static_cast<float>(pointer_.y)})
                           : nullptr);
  for (auto& document : documents_) document->UpdateDocument();
  return true;
}

DataModelConstructor Context::CreateDataModel(const String& name) {
  // An empty or already used name gives an empty constructor and leaves any existing model
  // untouched.
  if (name.empty() || data_models_.count(name)) {
    Log::Message(Log::LT_ERROR, "data model '" + name + "' exists already or has no name");
    return {};
  }
  auto& model = data_models_[name];
  model = std::make_unique<DataModel>(name);
  return DataModelConstructor(model.get());
}

DataModelConstructor Context::GetDataModel(const String& name) {
  auto it = data_models_.find(name);
  return it == data_models_.end() ? DataModelConstructor() : DataModelConstructor(it->second.get());
}

bool Context::RemoveDataModel(const String& name) { return data_models_.erase(name) > 0; }

DataModel* Context::FindDataModel(const String& name) const {
  auto it = data_models_.find(name);
  return it == data_models_.end() ? nullptr : it->second.get();
}

bool Context::AnyDataModelDirty() const {
  for (const auto& [name, model] : data_models_)
    if (model->AnyDirty()) return true;
  return false;
}

}  // namespace doc

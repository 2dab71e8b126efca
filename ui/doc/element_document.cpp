/*
 * Root element of a loaded document. It builds itself from markup together with its `<style>`
 * blocks and linked sheets, and it holds the dirty flags that `Element`'s methods set.
 * `UpdateDocument` consumes those flags in order: style, then pictures, then layout. It also keeps
 * the query answers that stay good while `tree_version_` is unchanged, and the list of repainted
 * elements, which falls back to a whole-document repaint.
 */
#include "ui/doc/element_document.h"

#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/file_interface.h"
#include "ui/doc/kept_drawing.h"
#include "ui/doc/layout_engine.h"
#include "ui/doc/log.h"
#include "ui/doc/markup_parser.h"
#include "ui/doc/private/engine_state.h"
#include "ui/doc/style_cascade.h"
#include "ui/doc/system_interface.h"

namespace doc {
namespace {

// A linked sheet, parsed once per path until the cache is cleared.
std::shared_ptr<const StyleSheet> LoadLinkedSheet(const String& document_url, const String& href) {
  // The href is joined to the document's path, and the cache is keyed by the joined path. A sheet
  // that fails to read is not cached, so it is tried again next time.
  String path;
  GetSystemInterface()->JoinPath(path, document_url, href);
  auto& cache = GetEngineState().style_sheet_cache;
  if (auto it = cache.find(path); it != cache.end()) return it->second;
  String text;
  if (!GetFileInterface()->LoadFile(path, text)) {
    Log::Message(Log::LT_ERROR, document_url + ": cannot read style sheet '" + path + "'");
    return nullptr;
  }
  auto sheet = std::make_shared<const StyleSheet>(ParseStyleSheet(text, path));
  cache[path] = sheet;
  return sheet;
}

}  // namespace

// Owning itself makes inserted children inherit this document as owner, and lets queries recognise
// the document by `owner_document_ == this`.
ElementDocument::ElementDocument(Context* context) : Element("body"), context_(context) {
  SetOwnerDocument(this);
}

ElementDocument::~ElementDocument() = default;

// Zero before any layout engine exists.
int ElementDocument::GetLayoutCount() const { return layout_ ? layout_->layout_count() : 0; }

void ElementDocument::ForgetStaleAnswers() {
  // A document whose queries vary without end would otherwise keep them all.
  constexpr std::size_t most_kept = 64;
  // The check runs before the new answer is stored, so either map may reach 65 entries before the
  // next call clears both.
  if (answers_version_ != tree_version_ || selector_answers_.size() > most_kept || id_answers_.size() > most_kept) {
    selector_answers_.clear();
    id_answers_.clear();
    answers_version_ = tree_version_;
  }
}

std::unique_ptr<ElementDocument> ElementDocument::FromMarkup(Context* context, StringView rml,
                                                             const String& source_url) {
  auto document = std::make_unique<ElementDocument>(context);
  document->source_url_ = source_url;
  MarkupResult result;
  ParseMarkup(rml, source_url, *document, MarkupMode::Document, result);
  document->title_ = result.title;
  StyleSheet sheet;
  // Sheets are appended in the order their sources appear; a linked sheet that cannot be read is
  // skipped.
  for (const StyleSource& source : result.styles) {
    if (source.is_link) {
      if (auto linked = LoadLinkedSheet(source_url, source.text)) sheet.Append(*linked);
    } else {
      sheet.Append(ParseStyleSheet(source.text, source_url + " <style>"));
    }
  }
  document->SetStyleSheet(std::move(sheet));
  return document;
}

// The flags are not used; showing only forces a new layout.
void ElementDocument::Show(ModalFlag, FocusFlag, ScrollFlag) {
  shown_ = true;
  closed_ = false;
  layout_dirty_ = true;
}

void ElementDocument::Hide() { shown_ = false; }

void ElementDocument::Close() {
  shown_ = false;
  closed_ = true;
}

void ElementDocument::SetStyleSheet(StyleSheet sheet) {
  style_sheet_ = std::move(sheet);
  DirtyAllStyle();
}

void ElementDocument::DirtyAllStyle() {
  style_dirty_ = true;
  restyle_all_ = true;
}

void ElementDocument::UpdateDocument() {
  // Style runs first because layout uses computed values. A picture change always repaints
  // everything, but lays out again only when the layout engine reports a changed size.
  if (style_dirty_) StyleCascade::Apply(*this);
  if (pictures_dirty_) {
    pictures_dirty_ = false;
    repaint_dirty_ = true;
    repaint_all_ = true;
    if (layout_ && layout_->PictureSizesChanged(*this)) layout_dirty_ = true;
  }
  if (layout_dirty_) LayoutEngine::LayoutDocument(*this);
}

void ElementDocument::NoteRepainted(Element& element) {
  if (repaint_all_) return;
  // The version is recorded at the first note, so `TakeRepainted` can tell whether the tree
  // changed since.
  if (repainted_.empty()) repainted_version_ = tree_version_;
  // Many changes at once are as well found by one walk of the whole.
  if (repainted_.size() >= 64) {
    repaint_all_ = true;
    repainted_.clear();
    return;
  }
  repainted_.push_back(&element);
}

std::optional<std::vector<Element*>> ElementDocument::TakeRepainted() {
  // An element that came or went since (or a class that changed) may leave
  // a noted one gone, or change paint the list does not show.
  const bool whole = repaint_all_ || (!repainted_.empty() && repainted_version_ != tree_version_);
  std::vector<Element*> taken;
  taken.swap(repainted_);
  repaint_all_ = false;
  if (whole) return std::nullopt;
  return taken;
}

float ElementDocument::GetDensityIndependentPixelRatio() const {
  return context_ ? context_->GetDensityIndependentPixelRatio() : 1.0f;
}

}  // namespace doc

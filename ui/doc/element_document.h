// The root element of a loaded document: its style sheet, its context and
// the bookkeeping of what must be styled or laid out again.
#ifndef UI_DOC_ELEMENT_DOCUMENT_H
#define UI_DOC_ELEMENT_DOCUMENT_H

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

#include "ui/doc/element.h"
#include "ui/doc/style_sheet.h"

namespace doc {
class KeptDrawing;
class LayoutEngine;
}

namespace doc {

enum class ModalFlag { None, Modal, Keep };
enum class FocusFlag { None, Document, Keep, Auto };
enum class ScrollFlag { None, Auto };

class ElementDocument : public Element {
 public:
  // The document element stands for <body>. context may be null for a
  // document that is only parsed and styled.
  explicit ElementDocument(Context* context);
  ~ElementDocument() override;

  // Parses a whole document: markup, its <style> blocks and the sheets its
  // <link> elements name (read through the file interface, cached by path).
  // Problems are logged; the document holds what could be read.
  static std::unique_ptr<ElementDocument> FromMarkup(Context* context, StringView rml, const String& source_url);

  Context* GetContext() const { return context_; }
  const String& GetSourceURL() const { return source_url_; }
  const String& GetTitle() const { return title_; }

  void Show(ModalFlag modal_flag = ModalFlag::None, FocusFlag focus_flag = FocusFlag::Auto,
            ScrollFlag scroll_flag = ScrollFlag::Auto);
  void Hide();
  bool IsShown() const { return shown_; }
  // Asks the context to unload the document at its next update.
  void Close();
  bool IsClosed() const { return closed_; }

  const StyleSheet& GetStyleSheet() const { return style_sheet_; }
  void SetStyleSheet(StyleSheet sheet);

  // Styles (and lays out) again whatever changed since the last call;
  // does nothing when nothing changed.
  void UpdateDocument();
  // The context's ratio, or 1 without a context.
  float GetDensityIndependentPixelRatio() const;

  bool IsStyleDirty() const { return style_dirty_; }
  bool IsLayoutDirty() const { return layout_dirty_; }
  // Every element is styled again (its rules matched anew) at the next update.
  void DirtyAllStyle();

  // Grows with every change that can change what a selector or an id finds
  // in the document: an element added or removed, an attribute, a class or
  // a pseudo-class changed.
  std::uint64_t GetTreeVersion() const { return tree_version_; }
  // How many times the document has been laid out.
  int GetLayoutCount() const;

 private:
  friend class Context;
  friend class Element;
  friend class StyleCascade;
  friend class LayoutEngine;
  friend class DataBinder;
  friend class KeptDrawing;

  Context* context_ = nullptr;
  String source_url_;
  String title_;
  StyleSheet style_sheet_;
  bool shown_ = false;
  bool closed_ = false;
  bool style_dirty_ = true;
  bool restyle_all_ = true;
  bool layout_dirty_ = true;
  // Something changed how an element looks but not where anything lies.
  bool repaint_dirty_ = true;
  // The elements whose own paint alone changed since the last drawing, when
  // nothing else changed paint (repaint_all_ false) and the tree is as it
  // was when the first of them came (repainted_version_): a drawing then
  // brings only them and what they hold up to date.
  std::vector<Element*> repainted_;
  std::uint64_t repainted_version_ = 0;
  bool repaint_all_ = true;
  // Notes an element whose paint alone changed.
  void NoteRepainted(Element& element);
  // The elements to bring up to date, or null when the whole document must
  // be; empties the list either way.
  std::optional<std::vector<Element*>> TakeRepainted();
  // A scroll moved what is drawn.
  bool positions_dirty_ = true;
  // A picture's source changed; its size decides whether to lay out again.
  bool pictures_dirty_ = false;
  // Elements were added since the bindings last ran: they may hold some.
  bool bindings_dirty_ = true;
  std::uint64_t tree_version_ = 0;
  // Answers of queries from the document itself, good while tree_version_
  // is what answers_version_ says: a window asks the same few queries on
  // every pass, and an unchanged document need not be walked for them.
  std::uint64_t answers_version_ = 0;
  std::unordered_map<String, ElementList> selector_answers_;
  std::unordered_map<String, Element*> id_answers_;
  // Drops the kept answers when the tree changed since they were found.
  void ForgetStaleAnswers();
  std::unique_ptr<LayoutEngine> layout_;
  // What the document was last drawn with.
  std::unique_ptr<KeptDrawing> drawing_;
};

}  // namespace doc

#endif

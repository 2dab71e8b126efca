#ifndef UI_DOC_LAYOUT_ENGINE_H
#define UI_DOC_LAYOUT_ENGINE_H

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/doc/element.h"
#include "ui/doc/element_document.h"
#include "ui/doc/font_engine.h"
#include "ui/doc/line_breaker.h"

namespace doc {

// Places a document's elements: block boxes stacked downwards, inline text
// and inline-blocks in greedily broken lines, relative and absolute
// positioning, min and max sizes, and the scroll ranges of overflowing
// boxes. Results land in the elements (box, offset, scroll size) and, for
// text, in the words kept here for drawing.
class LayoutEngine {
 public:
  // One placed word: the pen position on the baseline, relative to the
  // border-box origin of its text element.
  struct Word {
    std::string text;
    Vector2f pen;
    float width = 0;
    bool operator==(const Word&) const = default;
  };
  // The intrinsic size of a picture element in output pixels; zero when
  // the picture cannot be loaded.
  using PictureSize = std::function<Vector2f(const Element& picture)>;

  LayoutEngine(FontEngine& fonts, PictureSize picture_size);

  // Lays a document out in its context's dimensions when its layout is
  // dirty (or styles changed); pictures get their sizes through the
  // context's render interface.
  static void LayoutDocument(ElementDocument& document);
  // The layout of a document, nullptr before its first one.
  static LayoutEngine* Of(const ElementDocument& document);
  // Marks the document for a new layout at its next update.
  static void Invalidate(ElementDocument& document);

  // Lays out the tree under root inside a viewport of the given size.
  void Layout(Element& root, Vector2f viewport);

  // Words of a text element at the last layout (nullptr when it has none).
  const std::vector<Word>* WordsOf(const Element& text) const;
  // The face that draws the text of an element (its font family, in
  // whole pixels); 0 when the family has no face.
  FaceHandle FaceOf(const Element& element);
  // The height of an element's lines: its line-height, or for "normal"
  // the line spacing of its face, rounded.
  float LineHeightOf(const Element& element);
  // How many times Layout ran.
  int layout_count() const { return layout_count_; }
  // Whether a picture of the document now has another size than the one
  // it was laid out with.
  bool PictureSizesChanged(Element& root);

 private:
  struct Pending {
    Element* element = nullptr;
    Vector2f static_position;  // margin-box corner in the parent's content box
  };
  struct Inline {
    std::vector<InlineItem> items;
    std::vector<Element*> owners;  // by item source
    std::vector<Element*> spans;   // inline elements crossed
  };

  void LayoutBox(Element& element, float available_width, Vector2f containing, bool shrink, float forced_height = -1);
  // Lays out the children in the content box; returns the content height
  // and widens extent to the right and bottom edges of what they hold.
  float LayoutChildren(Element& element, float width, float definite_height, Vector2f& extent);
  float LayoutInline(Element& container, const std::vector<Element*>& children, float top, float width,
                     float definite_height, Vector2f& extent);
  void Gather(Element& parent, const std::vector<Element*>& children, Inline& out, float width, float definite_height,
              bool measuring);
  void Flush(Element& containing_block, std::vector<Pending>& pending);
  float PreferredWidth(Element& element);
  void Hide(Element& element);

  FontEngine& fonts_;
  PictureSize picture_size_;
  std::unordered_map<const Element*, std::vector<Word>> words_;
  // The sizes pictures had at the last layout.
  std::unordered_map<const Element*, Vector2f> picture_sizes_;
  std::vector<std::vector<Pending>*> positioned_;
  int layout_count_ = 0;
};

}  // namespace doc

#endif

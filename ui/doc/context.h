// A context: documents drawn into one output, with their data models and
// the pointer input that reaches them.
#ifndef UI_DOC_CONTEXT_H
#define UI_DOC_CONTEXT_H

#include <memory>

#include "ui/doc/data_model.h"
#include "ui/doc/element_document.h"
#include "ui/doc/types.h"

namespace doc {

class RenderInterface;

class Context {
 public:
  Context(const String& name, Vector2i dimensions, RenderInterface* render_interface);
  ~Context();
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  const String& GetName() const { return name_; }
  RenderInterface* GetRenderInterface() const { return render_interface_; }

  Vector2i GetDimensions() const { return dimensions_; }
  void SetDimensions(Vector2i dimensions);
  // Output pixels per dp; lengths in dp and font sizes follow it.
  void SetDensityIndependentPixelRatio(float dp_ratio);
  float GetDensityIndependentPixelRatio() const { return dp_ratio_; }

  // Reads the document through the file interface. Null (with a log line)
  // when it cannot be read; bad markup inside is logged and skipped.
  ElementDocument* LoadDocument(const String& document_path);
  ElementDocument* LoadDocumentFromMemory(const String& document_rml,
                                          const String& source_url = "[document from memory]");
  void UnloadDocument(ElementDocument* document);
  void UnloadAllDocuments();
  int GetNumDocuments() const { return static_cast<int>(documents_.size()); }
  ElementDocument* GetDocument(int index) const;

  // Runs the data bindings, then styles, then layout, then finds the hover
  // element again from the last pointer position. Closed documents go.
  bool Update();
  // Draws every shown document through the render interface.
  bool Render();
  // Lets Render keep a picture of what it drew and draw a frame in which
  // nothing moved from it, drawing again only what changed its paint. Only
  // for a host that puts the same under the documents every frame (one
  // clear colour, say); it takes effect while one document is shown and
  // the render interface can save what the output shows. Off at first.
  void SetKeptDrawing(bool keep) { keep_drawing_ = keep; }
  // True when Render, called now, would draw what it drew the last time:
  // kept drawing is on, the one shown document is the one it drew alone, and
  // nothing in it moved or changed its paint since. An output that still
  // shows the last frame need not be drawn then.
  bool RendersUnchanged() const;
  // True when Render, called now, would paint every pixel of the output
  // itself, from the kept picture: a host may leave out what it puts under
  // the documents (its clear) for that frame.
  bool CoversOutput() const;
  // Lets go of the kept pictures (their memory) while nothing changes; the
  // next frame that changes paint draws its document whole and keeps a new
  // one.
  void DropKeptPictures();

  // An invalid constructor when the name is taken.
  DataModelConstructor CreateDataModel(const String& name);
  DataModelConstructor GetDataModel(const String& name);
  bool RemoveDataModel(const String& name);
  // The model itself, or null.
  DataModel* FindDataModel(const String& name) const;
  bool AnyDataModelDirty() const;

  // The deepest element under the pointer, or null. Boxes whose overflow
  // is not visible hide what lies outside them.
  Element* GetHoverElement() const { return hover_; }
  // The element that a point (output pixels) hits in the shown documents,
  // topmost first, at the last layout.
  Element* GetElementAtPoint(Vector2f point) const;

  // Pointer input in output pixels; each returns true when no element took
  // the event (nothing here consumes events, so always true). A wheel turn
  // scrolls the nearest element under the pointer with overflow auto that
  // has room to scroll, by three lines of its text per step, at once.
  bool ProcessMouseMove(int x, int y, int key_modifier_state);
  bool ProcessMouseButtonDown(int button_index, int key_modifier_state);
  bool ProcessMouseButtonUp(int button_index, int key_modifier_state);
  bool ProcessMouseWheel(Vector2f wheel_delta, int key_modifier_state);
  bool ProcessMouseLeave();

 private:
  friend class Element;

  void AdoptDocument(std::unique_ptr<ElementDocument> document);
  // Moves the hover (and the :hover marks on it and its ancestors).
  void SetHover(Element* element);
  // An element and what it holds leave the tree.
  void OnElementDetached(Element& element);
  // The one shown document, when kept drawing is on and the last Render
  // drew it alone, laid out.
  const ElementDocument* KeptAlone() const;

  String name_;
  Vector2i dimensions_;
  RenderInterface* render_interface_ = nullptr;
  float dp_ratio_ = 1.0f;
  std::vector<std::unique_ptr<ElementDocument>> documents_;
  std::map<String, std::unique_ptr<DataModel>> data_models_;
  Element* hover_ = nullptr;
  bool keep_drawing_ = false;
  // The document the last Render drew, when it drew one alone.
  const ElementDocument* rendered_alone_ = nullptr;
  bool pointer_inside_ = false;
  Vector2i pointer_;
};

}  // namespace doc

#endif

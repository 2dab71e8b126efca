// Runs the data bindings of a document against its context's data models:
// {{ }} in text, data-for, data-if, data-visible, data-attr-*, data-class-*
// and data-style-*. A binding that cannot be parsed or evaluated is logged
// and skipped; the rest of the document goes on.
#ifndef UI_DOC_DATA_BINDING_H
#define UI_DOC_DATA_BINDING_H

#include "ui/doc/element_document.h"

namespace doc {

class DataBinder {
 public:
  // Evaluates the bindings whose variables are dirty (and those that never
  // ran). Copies made by data-for are kept from one update to the next, so
  // what the program set on them stays; a list that grows gains copies at
  // its end and one that shrinks loses them there. Does nothing when no
  // model is dirty and the tree did not change.
  static void Update(ElementDocument& document);
};

}  // namespace doc

#endif

#ifndef TESTS_UI_DOC_DOC_FIXTURE_H
#define TESTS_UI_DOC_DOC_FIXTURE_H

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/element_document.h"
#include "ui/doc/recording_render.h"

namespace doc {
inline void PrintTo(const Rectanglef& r, std::ostream* out) {
  *out << "(" << r.p0.x << ", " << r.p0.y << ") " << r.Width() << " x " << r.Height();
}
inline void PrintTo(const Vector2f& v, std::ostream* out) { *out << "(" << v.x << ", " << v.y << ")"; }
}  // namespace doc

// A running engine with DejaVu Sans Mono as "mono" and DejaVu Sans as
// "sans", one context drawing into a recording render interface.
class DocFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Loads a document from a style sheet and body markup, shows it and
  // updates the context once.
  doc::ElementDocument* Load(const std::string& style, const std::string& body);
  doc::Element* Get(const std::string& id);
  // The border box of an element in output pixels.
  doc::Rectanglef BorderBox(const std::string& id);
  int LayoutCount();

  RecordingRender render;
  doc::Context* context = nullptr;
  doc::ElementDocument* document = nullptr;
  // Width of one character of "mono" at 20 px.
  static constexpr float cell = 12;
};

#endif

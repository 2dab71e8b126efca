/*
 * Implements the DocFixture helpers: starting the engine with two test fonts and one context,
 * loading documents wrapped in a base style, and looking up elements, their border boxes and the
 * layout count. SetUp must run before any other helper, since each uses the context or the
 * document it prepares.
 */
#include "ui/doc/doc_fixture.h"

#include "ui/doc/font_test_files.h"
#include "ui/doc/layout_engine.h"

namespace {
// Reinterprets the font bytes as the engine's byte type in place, without copying them.
doc::Span<const doc::byte> Bytes(std::span<const std::byte> bytes) {
  return {reinterpret_cast<const doc::byte*>(bytes.data()), bytes.size()};
}
}  // namespace

void DocFixture::SetUp() {
  ASSERT_TRUE(doc::Initialise());
  ASSERT_TRUE(doc::LoadFontFace(Bytes(test_fonts::mono()), "mono", doc::Style::FontStyle::Normal,
                                doc::Style::FontWeight::Normal));
  ASSERT_TRUE(doc::LoadFontFace(Bytes(test_fonts::sans()), "sans", doc::Style::FontStyle::Normal,
                                doc::Style::FontWeight::Normal));
  context = doc::CreateContext("test", {400, 300}, &render);
  ASSERT_NE(context, nullptr);
}

void DocFixture::TearDown() {
  // Render managers tied to the recording interface are released before the engine shuts down.
  doc::ReleaseRenderManagers(&render);
  doc::Shutdown();
}

doc::ElementDocument* DocFixture::Load(const std::string& style, const std::string& body) {
  // The base style sets mono at 20 px with 24 px lines, which sizes the layouts tests check; the
  // test's own style comes after it, so it can override these rules.
  const std::string rml = "<rml><head><style>body { font-family: mono; font-size: 20px; line-height: 24px; } " + style +
                          "</style></head><body>" + body + "</body></rml>";
  document = context->LoadDocumentFromMemory(rml);
  // Markup that fails to load gives a null document, returned without being shown or updated.
  if (document) {
    document->Show(doc::ModalFlag::None, doc::FocusFlag::None);
    context->Update();
  }
  return document;
}

doc::Element* DocFixture::Get(const std::string& id) {
  doc::Element* element = document ? document->GetElementById(id) : nullptr;
  // A missing id records a test failure but still returns null for the caller to handle.
  EXPECT_NE(element, nullptr) << id;
  return element;
}

doc::Rectanglef DocFixture::BorderBox(const std::string& id) {
  doc::Element* element = Get(id);
  if (!element) return {};
  return doc::Rectanglef::FromPositionSize(element->GetAbsoluteOffset(doc::BoxArea::Border),
                                           element->GetBox().GetSize(doc::BoxArea::Border));
}

int DocFixture::LayoutCount() {
  // Reads zero when no document is loaded or it has no layout engine.
  doc::LayoutEngine* layout = document ? doc::LayoutEngine::Of(*document) : nullptr;
  return layout ? layout->layout_count() : 0;
}

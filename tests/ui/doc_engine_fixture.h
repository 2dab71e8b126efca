#ifndef TESTS_UI_DOC_ENGINE_FIXTURE_H
#define TESTS_UI_DOC_ENGINE_FIXTURE_H

#include "ui/doc/rml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace uitest {

// The bytes of a file; empty when it cannot be read.
std::vector<Rml::byte> read_bytes(const std::string& path);

// Debian's DejaVu fonts, read once per test program.
const std::vector<Rml::byte>& dejavu_sans();
const std::vector<Rml::byte>& dejavu_sans_mono();

// DejaVu Sans with a space a twentieth of an em wide, made with fonttools;
// empty (with a test failure) when that cannot be done.
const std::vector<Rml::byte>& narrow_space_sans();

// A running document engine with one context of 854 x 480 and no renderer.
// Families are loaded by each test.
class DocEngine : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads a face for a family; the bytes must outlive the test.
    void load_family(const std::vector<Rml::byte>& bytes, const std::string& family);
    // Loads a document from a style sheet and body markup, shows it and
    // updates the context once.
    Rml::ElementDocument* load(const std::string& style, const std::string& body);
    Rml::Element* get(const std::string& id);

    Rml::Context* context = nullptr;
    Rml::ElementDocument* document = nullptr;
};

} // namespace uitest

#endif

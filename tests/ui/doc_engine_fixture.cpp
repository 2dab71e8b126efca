/*
 * Supplies font bytes and a document-engine fixture for layout tests. Each font getter reads its
 * file once into a function-local static, so a missing file stays an empty vector for the whole
 * test program. narrow_space_sans instead builds its bytes by running a Python script on DejaVu
 * Sans. DocEngine starts the engine and an 854 x 480 context in SetUp and shuts it down in
 * TearDown. load wraps the test's style and body in one document and updates the context, so
 * layout exists before get looks elements up.
 */
#include "doc_engine_fixture.h"

#include "tests/support/build_paths.h"
#include "tests/support/ui_test_support.h"

#include "tests/support/run_program.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace uitest {

namespace {

const std::string dejavu_folder = "/usr/share/fonts/truetype/dejavu/";

std::vector<Rml::byte> make_narrow_space_sans()
{
    // The generated font is read back while the scratch folder is still in scope.
    Scratch scratch;
    const std::string out = (scratch.path() / "narrow.ttf").string();
    // Debian's interpreter carries fonttools even where another python3 comes
    // first on the path.
    const std::string python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string tool = kv3test::test_tools() + "/narrow_space_font.py";
    const int code = kv3test::run_program({python, tool, dejavu_folder + "DejaVuSans.ttf", out, "100"});
    EXPECT_EQ(code, 0) << "narrow_space_font.py failed";
    return read_bytes(out);
}

} // namespace

std::vector<Rml::byte> read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty stream and so an empty vector.
    return std::vector<Rml::byte>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const std::vector<Rml::byte>& dejavu_sans()
{
    static const std::vector<Rml::byte> bytes = read_bytes(dejavu_folder + "DejaVuSans.ttf");
    return bytes;
}

const std::vector<Rml::byte>& dejavu_sans_mono()
{
    static const std::vector<Rml::byte> bytes = read_bytes(dejavu_folder + "DejaVuSansMono.ttf");
    return bytes;
}

const std::vector<Rml::byte>& narrow_space_sans()
{
    static const std::vector<Rml::byte> bytes = make_narrow_space_sans();
    // Checked on every call, because the static is built only once and the script's failure is
    // reported only to the first test that asked for it.
    EXPECT_FALSE(bytes.empty());
    return bytes;
}

void DocEngine::SetUp()
{
    ASSERT_TRUE(Rml::Initialise());
    context = Rml::CreateContext("test", {854, 480});
    ASSERT_NE(context, nullptr);
}

void DocEngine::TearDown()
{
    Rml::Shutdown();
}

void DocEngine::load_family(const std::vector<Rml::byte>& bytes, const std::string& family)
{
    ASSERT_FALSE(bytes.empty()) << family;
    ASSERT_TRUE(Rml::LoadFontFace(Rml::Span<const Rml::byte>(bytes.data(), bytes.size()), family,
                                  Rml::Style::FontStyle::Normal, Rml::Style::FontWeight::Normal))
        << family;
}

Rml::ElementDocument* DocEngine::load(const std::string& style, const std::string& body)
{
    // The base body rule comes first so that the test's own rules, placed after it, can override
    // it.
    const std::string rml = "<rml><head><style>body { margin: 0; font-family: title; font-size: 16px; } " + style +
                            "</style></head><body>" + body + "</body></rml>";
    document = context->LoadDocumentFromMemory(rml);
    if (document != nullptr) {
        document->Show(Rml::ModalFlag::None, Rml::FocusFlag::None);
        context->Update();
    }
    return document;
}

Rml::Element* DocEngine::get(const std::string& id)
{
    Rml::Element* element = document != nullptr ? document->GetElementById(id) : nullptr;
    EXPECT_NE(element, nullptr) << id;
    return element;
}

} // namespace uitest

/*
 * Checks MappedFile, which exposes a file's bytes, and FontEngine::load_face_file, which registers
 * a face straight from such a file. A face read from its file must give the same metrics, widths
 * and glyph placement as one loaded from a copy of the same bytes. Empty files, folders, FIFOs,
 * devices, missing files and an empty path give neither a mapping nor a face.
 */
#include "ui/doc/font_engine.h"
#include "ui/doc/mapped_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"
#include "ui/doc/font_test_files.h"

namespace {

using doc::FontFaceStyle;

// The same file test_fonts reads, so the mapped bytes can be compared with its copy.
const std::string sans_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

void write_file(const std::filesystem::path& path, std::size_t size, char fill) {
  // The temporary stream is closed at the end of the statement, so the file is complete before it
  // is opened again; size 0 leaves an empty file.
  std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

TEST(MappedFile, HoldsTheFileBytes) {
  std::optional<doc::MappedFile> mapped = doc::MappedFile::open(sans_path);
  ASSERT_TRUE(mapped);
  const std::span<const std::byte> want = test_fonts::sans();
  ASSERT_EQ(mapped->bytes().size(), want.size());
  EXPECT_TRUE(std::equal(want.begin(), want.end(), mapped->bytes().begin()));

  // Moved, the mapping goes with it and is unmapped once.
  doc::MappedFile moved = std::move(*mapped);
  EXPECT_EQ(moved.bytes().size(), want.size());
  // The moved-from object reports no bytes, showing the mapping was handed over rather than
  // shared.
  EXPECT_TRUE(mapped->bytes().empty());
}

TEST(MappedFile, NothingForWhatIsNoReadableFile) {
  const kv3test::TempFolder temp;
  write_file(temp.path() / "empty.ttf", 0, 'x');
  std::filesystem::create_directory(temp.path() / "folder.ttf");
  // A FIFO with no writer: opening it must not wait for one.
  ASSERT_EQ(mkfifo((temp.path() / "fifo.ttf").c_str(), 0600), 0);
  // None of these paths may yield a mapping, and the test getting past the FIFO at all shows that
  // opening it did not block.
  for (const std::string& path : {(temp.path() / "missing.ttf").string(), (temp.path() / "empty.ttf").string(),
                                  (temp.path() / "folder.ttf").string(), (temp.path() / "fifo.ttf").string(),
                                  std::string("/dev/zero"), std::string()}) {
    EXPECT_FALSE(doc::MappedFile::open(path)) << path;
  }
}

// A face registered from its file measures and places glyphs exactly as the
// same face registered from a copy of its bytes.
TEST(FontEngineFile, FaceFromFileMatchesFaceFromBytes) {
  doc::FontEngine from_file;
  doc::FontEngine from_bytes;
  ASSERT_TRUE(from_file.load_face_file(sans_path, "Sans", FontFaceStyle::Normal, 400, false));
  ASSERT_TRUE(from_bytes.load_face(test_fonts::sans(), "Sans", FontFaceStyle::Normal, 400, false));
  for (const int size : {9, 16, 41}) {
    const doc::FaceHandle a = from_file.face("sans", FontFaceStyle::Normal, 400, size);
    const doc::FaceHandle b = from_bytes.face("sans", FontFaceStyle::Normal, 400, size);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(from_file.metrics(a).line_spacing, from_bytes.metrics(b).line_spacing);
    // Kerning pairs, a two-byte character and digits, so any difference in glyph lookup or kerning
    // between the two engines would show.
    const std::string text = "AVATAR Wy\xc3\xa9 0123";
    EXPECT_EQ(from_file.string_width(a, text), from_bytes.string_width(b, text));
    std::vector<doc::GlyphQuad> quads_a, quads_b;
    from_file.place_string(a, text, 3, 20, quads_a);
    from_bytes.place_string(b, text, 3, 20, quads_b);
    ASSERT_EQ(quads_a.size(), quads_b.size());
    for (std::size_t i = 0; i < quads_a.size(); ++i) {
      EXPECT_EQ(quads_a[i].x0, quads_b[i].x0);
      EXPECT_EQ(quads_a[i].y1, quads_b[i].y1);
      EXPECT_EQ(quads_a[i].u1, quads_b[i].u1);
    }
  }
}

TEST(FontEngineFile, RefusesFilesThatAreNoFont) {
  const kv3test::TempFolder temp;
  write_file(temp.path() / "junk.ttf", 1000, '\x07');
  write_file(temp.path() / "empty.ttf", 0, 'x');
  doc::FontEngine engine;
  for (const std::string name : {"junk.ttf", "empty.ttf", "missing.ttf"}) {
    EXPECT_FALSE(engine.load_face_file((temp.path() / name).string(), "junk", FontFaceStyle::Normal, 400, false))
        << name;
  }
  // No failed file load leaves the family registered.
  EXPECT_EQ(engine.face("junk", FontFaceStyle::Normal, 400, 16), 0u);
}

}  // namespace

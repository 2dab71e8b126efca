#ifndef TESTS_ORVEX_SDL_KIT_FACES_H
#define TESTS_ORVEX_SDL_KIT_FACES_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kittest {

// Debian's fonts the text layer is tested with.
inline const std::string dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const std::string dejavu_bold = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
inline const std::string heros = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheros-regular.otf";

// What fontTools reads in one face made by tests/tools/kit_test_faces.py.
struct FaceReading {
    std::string file;
    bool loads = false;
    int units_per_em = 0;
    int ascent = 0;
    int descent = 0;
    int line_gap = 0;
    // Advances of A, V, T, o, W, a.
    std::vector<int> advances;
    // Kerning of AV, To, Wa.
    std::vector<int> kerning;
};

// The folder of the made faces, made once per test program.
const std::filesystem::path& made_faces();
// Its expect.txt, line by line.
const std::vector<FaceReading>& face_readings();

std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path);

} // namespace kittest

#endif

// The one place stb_image's code is compiled, for the kit and the launcher
// alike; everything else includes the header for its declarations only, and
// decodes through load_png. Only PNG is read.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>

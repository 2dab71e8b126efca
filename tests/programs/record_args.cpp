// Stands in for a game's program: writes every word of its command line,
// its own path first, one a line, into the file named by KV3_TEST_RECORD.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const char* record = std::getenv("KV3_TEST_RECORD");
    if (record == nullptr) {
        return 3;
    }
    std::FILE* out = std::fopen(record, "wb");
    if (out == nullptr) {
        return 4;
    }
    for (int i = 0; i < argc; ++i) {
        std::fprintf(out, "%s\n", argv[i]);
    }
    return std::fclose(out) == 0 ? 0 : 5;
}

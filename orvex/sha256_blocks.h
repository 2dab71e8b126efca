#ifndef ORVEX_SHA256_BLOCKS_H
#define ORVEX_SHA256_BLOCKS_H

#include <cstddef>
#include <cstdint>

// The SHA-256 compression function in its two forms: the CPU's SHA
// instructions where the processor has them, plain C++ everywhere else.
// orvex::Sha256 picks one; tests and the benchmark reach both directly.
namespace orvex::detail {

// Compresses `blocks` whole 64-byte blocks starting at `data` into `state`.
void sha256_blocks_portable(std::uint32_t state[8], const unsigned char* data,
                            std::size_t blocks);

// Same with the x86 SHA extensions; call only when sha256_fast_path_available().
void sha256_blocks_sha_ni(std::uint32_t state[8], const unsigned char* data,
                          std::size_t blocks);

// True when this CPU has the SHA extensions (and SSE4.1 that the code uses).
bool sha256_fast_path_available();

// Makes every orvex::Sha256 in the process use the portable rounds even on a
// CPU with the SHA extensions (for tests and measurements); false restores
// the automatic choice.
void sha256_force_portable(bool portable);

// Whichever of the two the process uses now.
void sha256_blocks(std::uint32_t state[8], const unsigned char* data, std::size_t blocks);

} // namespace orvex::detail

#endif

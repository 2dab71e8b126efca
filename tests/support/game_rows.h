// The rows of the launcher's built-in games table that the tests name.
#ifndef TESTS_SUPPORT_GAME_ROWS_H
#define TESTS_SUPPORT_GAME_ROWS_H

namespace kv3test::game_rows {

inline constexpr int kv3 = 0;
inline constexpr int qm = 1;
inline constexpr int kv1 = 2;
inline constexpr int kv1r = 3;
inline constexpr int osr = 4;  // a catalog game
inline constexpr int vdr = 6;  // a catalog game

} // namespace kv3test::game_rows

#endif

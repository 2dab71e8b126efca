// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's log: every message goes to the host's SystemInterface.
#ifndef UI_DOC_LOG_H
#define UI_DOC_LOG_H

#include "ui/doc/types.h"

namespace doc {

class Log {
 public:
  enum Type { LT_ALWAYS = 0, LT_ERROR, LT_ASSERT, LT_WARNING, LT_INFO, LT_DEBUG, LT_MAX };

  // Hands the message to the current system interface (or the built-in one
  // when the host has set none).
  static void Message(Type type, const String& message);
};

}  // namespace doc

#endif

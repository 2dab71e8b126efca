// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/log.h"

#include "ui/doc/core.h"
#include "ui/doc/system_interface.h"

namespace doc {

// No message type is filtered here; the type is passed to the interface together with the text.
void Log::Message(Type type, const String& message) { GetSystemInterface()->LogMessage(type, message); }

}  // namespace doc

// SPDX-License-Identifier: GPL-3.0-or-later
// Records what the document engine logs while a test runs.
#ifndef TESTS_UI_DOC_LOG_CAPTURE_H
#define TESTS_UI_DOC_LOG_CAPTURE_H

#include "ui/doc/core.h"
#include "ui/doc/system_interface.h"

// Installs itself as the engine's system interface for as long as it exists, so a test that
// creates one on the stack captures everything logged during its scope and unhooks on exit.
class LogCapture : public doc::SystemInterface {
 public:
  LogCapture() { doc::SetSystemInterface(this); }
  ~LogCapture() override { doc::SetSystemInterface(nullptr); }

  bool LogMessage(doc::Log::Type type, const doc::String& message) override {
    // Only types that compare at or below LT_WARNING are counted; every other type is ignored.
    if (type <= doc::Log::LT_WARNING) {
      ++problems;
      // At most 200 messages are kept, but `problems` goes on counting past that.
      if (messages.size() < 200) messages.push_back(message);
    }
    return true;
  }

  doc::String All() const {
    doc::String all;
    for (const auto& m : messages) all += m + "\n";
    return all;
  }

  void Clear() {
    problems = 0;
    messages.clear();
  }

  int problems = 0;
  std::vector<doc::String> messages;
};

#endif

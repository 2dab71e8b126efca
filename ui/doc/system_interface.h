// SPDX-License-Identifier: GPL-3.0-or-later
// Clock, log and path services the host gives the engine.
#ifndef UI_DOC_SYSTEM_INTERFACE_H
#define UI_DOC_SYSTEM_INTERFACE_H

#include <chrono>

#include "ui/doc/log.h"
#include "ui/doc/types.h"

namespace doc {

class SystemInterface {
 public:
  SystemInterface();
  virtual ~SystemInterface();

  // Seconds since some fixed start; the default counts from construction.
  virtual double GetElapsedTime();
  // Default: the input unchanged; returns the number of replacements made.
  virtual int TranslateString(String& translated, const String& input);
  // Default: a relative path is taken relative to the folder of the document
  // that names it; an absolute one stands for itself.
  virtual void JoinPath(String& translated_path, const String& document_path, const String& path);
  // Default: errors, assertions and warnings go to standard error. Returns
  // whether execution should go on.
  virtual bool LogMessage(Log::Type type, const String& message);
  virtual void SetMouseCursor(const String& cursor_name);
  virtual void SetClipboardText(const String& text);
  virtual void GetClipboardText(String& text);
  virtual void ActivateKeyboard(Vector2f caret_position, float line_height);
  virtual void DeactivateKeyboard();

 private:
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace doc

#endif

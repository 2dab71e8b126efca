// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/doc/system_interface.h"

#include <cstdio>
#include <filesystem>

namespace doc {

SystemInterface::SystemInterface() = default;
SystemInterface::~SystemInterface() = default;

// Uses the steady clock from start_, set at construction, so the result never goes backwards.
double SystemInterface::GetElapsedTime() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

int SystemInterface::TranslateString(String& translated, const String& input) {
  translated = input;
  return 0;
}

void SystemInterface::JoinPath(String& translated_path, const String& document_path, const String& path) {
  std::filesystem::path target(path);
  // An empty document_path gives no base folder, so the path is returned as given.
  if (target.is_absolute() || document_path.empty()) {
    translated_path = path;
    return;
  }
  // The folder is joined and normalized: document ui/a.rml naming ../img/x.png gives img/x.png.
  translated_path = (std::filesystem::path(document_path).parent_path() / target).lexically_normal().string();
}

bool SystemInterface::LogMessage(Log::Type type, const String& message) {
  // Only types whose value is at most LT_WARNING are printed, and true is returned either way.
  if (type <= Log::LT_WARNING) std::fprintf(stderr, "doc: %s\n", message.c_str());
  return true;
}

void SystemInterface::SetMouseCursor(const String&) {}
void SystemInterface::SetClipboardText(const String&) {}
void SystemInterface::GetClipboardText(String& text) { text.clear(); }
void SystemInterface::ActivateKeyboard(Vector2f, float) {}
void SystemInterface::DeactivateKeyboard() {}

}  // namespace doc

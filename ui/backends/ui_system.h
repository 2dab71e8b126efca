#ifndef UI_BACKENDS_UI_SYSTEM_H
#define UI_BACKENDS_UI_SYSTEM_H

#include "ui/doc/rml.h"

#include <cstdint>

namespace sdlfe {

// The document engine's clock and log.
class System final : public Rml::SystemInterface {
public:
    System();

    // Seconds since this object was made.
    double GetElapsedTime() override;
    // Paths in documents and style sheets are taken as written, never made
    // relative to the document that names them.
    void JoinPath(Rml::String& translated_path, const Rml::String& document_path,
                  const Rml::String& path) override;
    // Errors, assertions, warnings and "always" messages become one line on
    // standard error, "kv3: launcher: ui: <message>"; info and debug are
    // dropped. Always true, so the engine goes on.
    bool LogMessage(Rml::Log::Type type, const Rml::String& message) override;

private:
    std::uint64_t start = 0;
};

} // namespace sdlfe

#endif

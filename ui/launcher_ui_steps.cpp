// The document steps that the button markup and the fitted text provide.
#include "ui/model/button_markup.h"
#include "ui/text/fit_pass.h"
#include "ui/text/prepared_texts.h"
#include "ui/private/launcher_ui_impl.h"
#include "ui/text/space_widening.h"

namespace sdlfe {

void LauncherUi::Impl::prepare_texts()
{
    sdlfe::prepare_texts(model, ratio);
}

void LauncherUi::Impl::fill_buttons()
{
    if (document != nullptr) {
        fill_button_groups(*document, model.button_groups);
    }
}

bool LauncherUi::Impl::fit()
{
    if (document == nullptr)
        return false;
    // The pass runs again whenever the document, its tree version, its layout count or the ratio
    // differs from the state kept after the last pass that changed nothing.
    const FitState now{document, document->GetTreeVersion(), document->GetLayoutCount(), ratio};
    if (fitted == now)
        return false;
    const bool changed = fit_pass(*document, ratio);
    // A pass that changed something keeps no state, so the next call fits again, until a pass
    // leaves the document as it found it.
    fitted = changed ? std::nullopt : std::optional<FitState>(now);
    return changed;
}

std::string LauncherUi::Impl::widen(Rml::FontFaceHandle face, const std::string& text) const
{
    return widen_spaces(face, text);
}

} // namespace sdlfe

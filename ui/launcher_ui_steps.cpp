// The document steps that the button markup and the fitted text provide.
// Until those exist the steps leave the model and the document as they are:
// no prepared texts, no button markup in the group elements, nothing fitted
// and texts measured as written.
#include "ui/private/launcher_ui_impl.h"

namespace sdlfe {

void LauncherUi::Impl::prepare_texts() {}

void LauncherUi::Impl::fill_buttons() {}

bool LauncherUi::Impl::fit()
{
    return false;
}

std::string LauncherUi::Impl::widen(Rml::FontFaceHandle, const std::string& text) const
{
    return text;
}

} // namespace sdlfe

/*
 * Always returns an empty note, because paths are handled as bytes.
 */
#include "orvex/code_page.h"

namespace orvex {

std::string code_page_note()
{
    return {};
}

} // namespace orvex

// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher's UI code is written against the names it would use with
// the document library this engine mirrors; this header maps them here.
#ifndef UI_DOC_RML_H
#define UI_DOC_RML_H

#include "ui/doc/context.h"
#include "ui/doc/core.h"
#include "ui/doc/data_model.h"
#include "ui/doc/element.h"
#include "ui/doc/element_document.h"
#include "ui/doc/file_interface.h"
#include "ui/doc/font_engine_interface.h"
#include "ui/doc/input.h"
#include "ui/doc/log.h"
#include "ui/doc/render_interface.h"
#include "ui/doc/string_utilities.h"
#include "ui/doc/system_interface.h"
#include "ui/doc/types.h"

namespace Rml = doc;

#endif

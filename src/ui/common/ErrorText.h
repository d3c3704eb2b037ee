#pragma once

// A failure of the core as the window words it: `Cannot open file "/x.log". No such file or
// directory`, through the translations.

#include "core/platform/Error.h"

#include <QString>
#include <vector>

namespace harvix {

QString ErrorText(const Error& error);
// Several, one a line, for one box.
QString ErrorsText(const std::vector<Error>& errors);

} // namespace harvix

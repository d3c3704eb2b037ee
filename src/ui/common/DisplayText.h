#pragma once

// Texts are bytes everywhere below the window; these convert for display and from typing.

#include <QString>
#include <string>

namespace harvix {

QString ToDisplay(const std::string& bytes);
std::string ToBytes(const QString& text);

} // namespace harvix

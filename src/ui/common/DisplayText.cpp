/*
 * Converts between byte strings and QString in the local 8-bit encoding, passing explicit lengths
 * so that embedded NULs survive.
 */
#include "ui/common/DisplayText.h"

namespace harvix {

QString ToDisplay(const std::string& bytes)
{
    return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace harvix

#include "Signatures.h"

#include "platform/KeyNotation.h"

namespace config {

QString signatureValue(const QString& text)
{
    QString keys = platform::escapeKeystrokes(text);
    if (keys == QLatin1String("?"))
        return QStringLiteral("{?}");
    auto braced = [](QChar c) { return QLatin1Char('{') + c + QLatin1Char('}'); };
    if (!keys.isEmpty() && keys.back().isSpace())
        keys = keys.chopped(1) + braced(keys.back());
    if (!keys.isEmpty() && keys.front().isSpace())
        keys = braced(keys.front()) + keys.mid(1);
    return keys;
}

std::optional<QString> signatureText(const QString& value)
{
    if (value.isEmpty() || value == QLatin1String("?"))
        return QString();
    const std::optional<QString> text = platform::typedText(value);
    if (!text || signatureValue(*text) != value)
        return std::nullopt;
    return text;
}

} // namespace config

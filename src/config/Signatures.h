#pragma once

#include <QString>

#include <optional>

// The write window's five signatures as the settings file holds them ("Signature1" to
// "Signature5"): each a keystroke string. The preferences write a plain text so that it types
// that text back exactly; a signature written by hand in the notation stays as it is.
namespace config {

inline constexpr int SignatureCount = 5;

// The settings value of a plain-text signature: the text in the keystroke notation, a blank at
// either end in braces (a setting loses its outer blanks), and a lone "?" in braces (a setting
// "?" reads as missing). Empty for an empty text.
QString signatureValue(const QString& text);

// The plain text of a stored signature that is what signatureValue writes for that text, ""
// for none; nullopt for a signature written otherwise in the notation, which is shown as it
// stands.
std::optional<QString> signatureText(const QString& value);

} // namespace config

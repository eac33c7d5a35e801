#pragma once

#include <QString>

// The mail text rules' program-wide state: the service's mail domain that the reply
// rules cut out of addresses. resetMailTextState gives it its start value; the start-up
// calls it, and so do the tests.
namespace mailtext {

// The service's Internet mail domain suffix, an at-sign and the domain in lower
// case. "@aol.com" unless the user's settings section holds a
// "service mail suffix" key (loadServiceMailSuffix).
inline const QString DefaultServiceMailSuffix = QStringLiteral("@aol.com");
inline QString ServiceMailSuffix = DefaultServiceMailSuffix;

void resetMailTextState();

} // namespace mailtext

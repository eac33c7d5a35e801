#pragma once

#include <QDateTime>
#include <QString>

namespace lettertool {

// The moment that a letter's date text names, read in the layouts that letters carry:
// Postlyne's general date and time (its write windows and the archive's "Date/Time
// Archived" line), the client's "Mon, Mar 4, 1996 9:12 AM", the Internet form of
// received mail and ISO 8601. A text without a time zone is local time. Invalid when
// the text is in none of these layouts.
QDateTime parseLetterDate(const QString& text);

} // namespace lettertool

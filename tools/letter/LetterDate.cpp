#include "LetterDate.h"

#include "archive/Archive.h"

#include <QLocale>

namespace lettertool {

namespace {

    // Years written with two digits: 69 to 99 are the 1900s, 00 to 68 the 2000s, as
    // the C library reads them. Qt alone puts every such year in the 1900s.
    QDateTime withCentury(QDateTime moment, const QString& format)
    {
        const bool twoDigitYear
            = format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
        if (twoDigitYear && moment.date().year() < 1969)
            moment = moment.addYears(100);
        return moment;
    }

    QDateTime inFormat(const QLocale& locale, const QString& text, const QString& format)
    {
        const QDateTime moment = locale.toDateTime(text, format);
        return moment.isValid() ? withCentury(moment, format) : moment;
    }

} // namespace

QDateTime parseLetterDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QDateTime moment = inFormat(QLocale::system(), trimmed, archive::GeneralDateTimeFormat());
    if (moment.isValid())
        return moment;
    // Letters written under another locale, and the client's own layout, which always
    // names days and months in English.
    static const char* const EnglishFormats[] = {
        "M/d/yy h:mm:ss AP",
        "M/d/yyyy h:mm:ss AP",
        "M/d/yy h:mm AP",
        "ddd, MMM d, yyyy h:mm AP",
        "ddd, MMM d, yyyy h:mm:ss AP",
    };
    const QLocale english = QLocale::c();
    for (const char* format : EnglishFormats) {
        moment = inFormat(english, trimmed, QLatin1String(format));
        if (moment.isValid())
            return moment;
    }
    moment = QDateTime::fromString(trimmed, Qt::RFC2822Date);
    if (moment.isValid())
        return moment;
    return QDateTime::fromString(trimmed, Qt::ISODate);
}

} // namespace lettertool

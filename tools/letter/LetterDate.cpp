#include "LetterDate.h"

#include "archive/ArchiveEntries.h"

#include <QLocale>

namespace lettertool {

namespace {

    // The zone names that the client puts after its times, and the Internet's own.
    struct Zone {
        const char* name;
        int hours;
    };
    constexpr Zone ZoneNames[] = {
        { "UT", 0 },
        { "UTC", 0 },
        { "GMT", 0 },
        { "EST", -5 },
        { "EDT", -4 },
        { "CST", -6 },
        { "CDT", -5 },
        { "MST", -7 },
        { "MDT", -6 },
        { "PST", -8 },
        { "PDT", -7 },
    };

    // The layouts with English names of days and months, which the client always writes.
    constexpr const char* EnglishFormats[] = {
        "d-MMM-yy HH:mm:ss",
        "d-MMM-yyyy HH:mm:ss",
        "ddd, MMM d, yyyy h:mm AP",
        "ddd, MMM d, yyyy h:mm:ss AP",
        "M/d/yy h:mm:ss AP",
        "M/d/yyyy h:mm:ss AP",
        "M/d/yy h:mm AP",
    };

    // Years written with two digits: 69 to 99 are the 1900s, 00 to 68 the 2000s, as
    // the C library reads them. Qt alone puts every such year in the 1900s.
    QDateTime withCentury(QDateTime moment, const QString& format)
    {
        const bool twoDigitYear
            = format.contains(QLatin1String("yy")) && !format.contains(QLatin1String("yyyy"));
        if (moment.isValid() && twoDigitYear && moment.date().year() < 1969)
            moment = moment.addYears(100);
        return moment;
    }

    QDateTime inFormat(const QLocale& locale, const QString& text, const QString& format)
    {
        return withCentury(locale.toDateTime(text, format), format);
    }

    QDateTime inEnglishFormats(const QString& text)
    {
        const QLocale english = QLocale::c();
        for (const char* format : EnglishFormats) {
            const QDateTime moment = inFormat(english, text, QLatin1String(format));
            if (moment.isValid())
                return moment;
        }
        return {};
    }

    // A text that ends in one of the zone names, read in the English layouts at that zone.
    QDateTime withZoneName(const QString& text)
    {
        const qsizetype space = text.lastIndexOf(QLatin1Char(' '));
        if (space < 0)
            return {};
        const QStringView name = QStringView(text).sliced(space + 1);
        for (const Zone& zone : ZoneNames) {
            if (name.compare(QLatin1String(zone.name), Qt::CaseInsensitive) != 0)
                continue;
            const QDateTime local = inEnglishFormats(text.left(space).trimmed());
            if (!local.isValid())
                return {};
            return QDateTime(local.date(), local.time(), Qt::OffsetFromUTC, zone.hours * 3600);
        }
        return {};
    }

} // namespace

QDateTime parseLetterDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // The system's locale does not change while the tool runs.
    static const QLocale system = QLocale::system();
    static const QString general = archive::generalDateTimeFormat();
    for (const auto& read : {
             // First, as it looks at the last word before it reads anything.
             +[](const QString& t) { return withZoneName(t); },
             +[](const QString& t) { return inFormat(system, t, general); },
             +[](const QString& t) { return inEnglishFormats(t); },
             +[](const QString& t) { return QDateTime::fromString(t, Qt::RFC2822Date); },
             +[](const QString& t) { return QDateTime::fromString(t, Qt::ISODate); },
         }) {
        const QDateTime moment = read(trimmed);
        if (moment.isValid())
            return moment;
    }
    return {};
}

} // namespace lettertool

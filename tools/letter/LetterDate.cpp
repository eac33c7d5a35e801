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

    // The separators of a date text or layout: a layout whose separators are not the
    // text's cannot read it, and is not tried (reading a date costs more than a letter).
    QByteArray separators(QStringView text)
    {
        QByteArray found;
        for (const QChar c : text) {
            if (c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char('/')
                || c == QLatin1Char(':'))
                found += char(c.unicode());
        }
        return found;
    }

    QDateTime inEnglishFormats(const QString& text)
    {
        const QLocale english = QLocale::c();
        const QByteArray textSeparators = separators(text);
        for (const char* format : EnglishFormats) {
            if (separators(QString::fromLatin1(format)) != textSeparators)
                continue;
            const QDateTime moment = inFormat(english, text, QLatin1String(format));
            if (moment.isValid())
                return moment;
        }
        return {};
    }

    // Digits at `at`, exactly `count` of them; -1 when they are not there.
    int digitsAt(QStringView text, qsizetype at, qsizetype count)
    {
        if (at + count > text.size())
            return -1;
        int value = 0;
        for (qsizetype i = at; i < at + count; ++i) {
            if (!text[i].isDigit() || text[i].unicode() > '9')
                return -1;
            value = value * 10 + (text[i].unicode() - '0');
        }
        return value;
    }

    // The client's own layout, "06-Dec-96 16:27:15" (or with the year's four digits), read
    // without Qt's date parser: the layout of nearly every received letter, and a parse
    // that costs more than the rest of the letter's export. Invalid for any other text,
    // which the general reading takes.
    QDateTime inClientLayout(QStringView text, int offsetSeconds)
    {
        static const char* const Months[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul",
            "Aug", "Sep", "Oct", "Nov", "Dec" };
        const qsizetype dash = text.indexOf(QLatin1Char('-'));
        if (dash < 1 || dash > 2 || text.size() < dash + 5 || text[dash + 4] != QLatin1Char('-'))
            return {};
        const int day = digitsAt(text, 0, dash);
        int month = 0;
        while (month < 12 && text.sliced(dash + 1, 3) != QLatin1String(Months[month]))
            ++month;
        const qsizetype yearAt = dash + 5;
        const qsizetype space = text.indexOf(QLatin1Char(' '), yearAt);
        const qsizetype yearDigits = space - yearAt;
        int year = yearDigits == 2 || yearDigits == 4 ? digitsAt(text, yearAt, yearDigits) : -1;
        if (day < 0 || month == 12 || year < 0 || text.size() != space + 9
            || text[space + 3] != QLatin1Char(':') || text[space + 6] != QLatin1Char(':'))
            return {};
        if (yearDigits == 2)
            year += year < 69 ? 2000 : 1900;
        const QDate date(year, month + 1, day);
        const QTime time(digitsAt(text, space + 1, 2), digitsAt(text, space + 4, 2),
            digitsAt(text, space + 7, 2));
        if (!date.isValid() || !time.isValid())
            return {};
        return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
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
            const QString moment = text.left(space).trimmed();
            if (const QDateTime client = inClientLayout(moment, zone.hours * 3600);
                client.isValid())
                return client;
            const QDateTime local = inEnglishFormats(moment);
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

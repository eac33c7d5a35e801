#include "Reply.h"

#include "config/Ini.h"
#include "config/Settings.h"
#include "config/SettingsKeys.h"

namespace mailtext {

namespace {

    QString withoutLeadingSpaces(const QString& text)
    {
        qsizetype i = 0;
        while (i < text.size() && text.at(i) == QLatin1Char(' '))
            ++i;
        return text.mid(i);
    }

    bool isOwnName(const QString& item)
    {
        return withoutLeadingSpaces(item).compare(config::CurrentScreenName, Qt::CaseInsensitive)
            == 0;
    }

} // namespace

void LoadServiceMailSuffix()
{
    QString value = config::GetIni(config::CurrentScreenName, config::ServiceMailSuffixKey);
    ServiceMailSuffix = value == QLatin1String("?") ? DefaultServiceMailSuffix : value.toLower();
}

QString StripDomain(const QString& list)
{
    // An empty suffix would never stop being "contained"; it strips nothing.
    if (ServiceMailSuffix.isEmpty())
        return list;
    QString result = list;
    qsizetype at;
    while ((at = result.indexOf(ServiceMailSuffix, 0, Qt::CaseSensitive)) >= 0)
        result = result.left(at) + result.mid(at + ServiceMailSuffix.size());
    return result;
}

QString RemoveOwnName(const QString& list)
{
    QString rest = list;
    if (!ServiceMailSuffix.isEmpty() && rest.contains(ServiceMailSuffix, Qt::CaseSensitive))
        rest = StripDomain(rest);

    QString result;
    for (;;) {
        qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            if (!isOwnName(rest))
                result += rest;
            break;
        }
        QString item = rest.left(comma);
        if (isOwnName(item)) {
            // Only the first occurrence of the own name goes.
            result += rest.mid(comma + 1);
            break;
        }
        result += item + QLatin1Char(',');
        rest = rest.mid(comma + 1);
    }
    if (result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

bool AddressedToUserAlone(const QString& to)
{
    const QString& own = config::CurrentScreenName;
    return to.left(own.size()).compare(own, Qt::CaseInsensitive) == 0
        && !to.contains(QLatin1Char(','));
}

ReplyRecipients ReplyRecipientsFor(const QString& from, const QString& to, const QString& cc)
{
    ReplyRecipients reply;
    if (AddressedToUserAlone(to)) {
        reply.To = StripDomain(from);
        reply.CC = StripDomain(cc);
    } else {
        reply.To = StripDomain(from) + QLatin1Char(',') + RemoveOwnName(to);
        reply.CC = cc.isEmpty() ? QString() : RemoveOwnName(cc);
    }
    if (reply.To.endsWith(QLatin1Char(',')))
        reply.To.chop(1);
    return reply;
}

QString ReplyCaption(const QString& to, const QString& subject)
{
    return QStringLiteral("Reply to: ") + to.left(10) + QStringLiteral(" Re: ") + subject.left(19);
}

} // namespace mailtext

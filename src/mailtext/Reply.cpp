/*
 * Works out a reply's recipients and caption from the fields of a received letter.
 * replyRecipientsFor picks one of two cases by the To field, then builds both lists with
 * StripDomain and RemoveOwnName. The functions share no state; the user's name and suffix come in
 * as arguments.
 */
#include "Reply.h"

namespace mailtext {

namespace {

    QString withoutLeadingSpaces(const QString& text)
    {
        qsizetype i = 0;
        while (i < text.size() && text.at(i) == QLatin1Char(' '))
            ++i;
        return text.mid(i);
    }

    bool isOwnName(const QString& item, const QString& screenName)
    {
        return withoutLeadingSpaces(item).compare(screenName, Qt::CaseInsensitive) == 0;
    }

} // namespace

QString StripDomain(const QString& list, const QString& suffix)
{
    // An empty suffix would never stop being "contained"; it strips nothing.
    if (suffix.isEmpty())
        return list;
    QString result = list;
    qsizetype at;
    while ((at = result.indexOf(suffix, 0, Qt::CaseSensitive)) >= 0)
        result = result.left(at) + result.mid(at + suffix.size());
    return result;
}

QString RemoveOwnName(const QString& list, const ReplyUser& user)
{
    // The suffix goes first, so that an own name written with it still matches.
    QString rest = list;
    if (!user.mailSuffix.isEmpty() && rest.contains(user.mailSuffix, Qt::CaseSensitive))
        rest = StripDomain(rest, user.mailSuffix);

    QString result;
    for (;;) {
        qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma < 0) {
            if (!isOwnName(rest, user.screenName))
                result += rest;
            break;
        }
        QString item = rest.left(comma);
        if (isOwnName(item, user.screenName)) {
            // Only the first occurrence of the own name goes.
            result += rest.mid(comma + 1);
            break;
        }
        // Items before the own name are copied with their commas: for Bob, "Ann,Bob,Cy" gives
        // "Ann," and then "Cy".
        result += item + QLatin1Char(',');
        rest = rest.mid(comma + 1);
    }
    // When the own name was the last item, the comma of the item before it is left over.
    if (result.endsWith(QLatin1Char(',')))
        result.chop(1);
    return result;
}

bool addressedToUserAlone(const QString& to, const QString& screenName)
{
    return to.left(screenName.size()).compare(screenName, Qt::CaseInsensitive) == 0
        && !to.contains(QLatin1Char(','));
}

ReplyRecipients replyRecipientsFor(
    const QString& from, const QString& to, const QString& cc, const ReplyUser& user)
{
    ReplyRecipients reply;
    if (addressedToUserAlone(to, user.screenName)) {
        reply.To = StripDomain(from, user.mailSuffix);
        reply.CC = StripDomain(cc, user.mailSuffix);
    } else {
        reply.To = StripDomain(from, user.mailSuffix) + QLatin1Char(',') + RemoveOwnName(to, user);
        reply.CC = cc.isEmpty() ? QString() : RemoveOwnName(cc, user);
    }
    // An empty remainder of To leaves the sender followed by a bare comma.
    if (reply.To.endsWith(QLatin1Char(',')))
        reply.To.chop(1);
    return reply;
}

QString replyCaption(const QString& to, const QString& subject)
{
    return QStringLiteral("Reply to: ") + to.left(10) + QStringLiteral(" Re: ") + subject.left(19);
}

} // namespace mailtext

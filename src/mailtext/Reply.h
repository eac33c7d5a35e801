#pragma once

#include "config/Settings.h"

#include <QString>

// The address rules of a reply: which recipients a reply to a received letter
// gets. Pure text rules over comma-separated address lists; the window part of
// the reply lives with the read window.
namespace mailtext {

// Whom a reply is written by: the screen name in use and the service's mail suffix.
struct ReplyUser {
    QString screenName;
    QString mailSuffix = config::DefaultServiceMailSuffix;
};

// The list with every occurrence of `suffix` cut out (exact letter case).
QString StripDomain(const QString& list, const QString& suffix);

// The list without the first item that equals the user's screen name (letter case
// ignored, leading spaces of the item ignored), after StripDomain when the list
// contains the suffix. A trailing comma of the result is dropped.
QString RemoveOwnName(const QString& list, const ReplyUser& user);

// True when the To field begins with the screen name (compared over the name's
// length, letter case ignored) and holds no comma.
bool addressedToUserAlone(const QString& to, const QString& screenName);

struct ReplyRecipients {
    QString To;
    QString CC;
};

// The reply's To and CC from the received letter's From, To and CC fields.
ReplyRecipients replyRecipientsFor(
    const QString& from, const QString& to, const QString& cc, const ReplyUser& user);

// "Reply to: " + the first 10 characters of To + " Re: " + the first 19 of the subject.
QString replyCaption(const QString& to, const QString& subject);

} // namespace mailtext

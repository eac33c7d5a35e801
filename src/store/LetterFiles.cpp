/*
 * Turns letter numbers into file names and a letter record into the bytes of its file, without
 * touching the disk itself. The four name functions share one range check, so a number out of
 * range gives an empty name; archiveFile adds the directory without testing for that.
 */
#include "LetterFiles.h"

#include "LetterText.h"
#include "config/Settings.h"
#include "platform/Files.h"

namespace store {

bool isLetterNumber(int number) { return number >= 0 && number <= HighestLetterNumber; }

QString letterNumber(int number)
{
    if (!isLetterNumber(number))
        return QString();
    // Pads with zeros to three digits: 5 gives "005", 42 gives "042".
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

namespace {

    QString numberedName(const QString& prefix, int number, const QString& extension)
    {
        // Without this check a bad number would still give a name, such as "~in.bby".
        if (!isLetterNumber(number))
            return QString();
        return prefix + letterNumber(number) + extension;
    }

} // namespace

QString queueFileName(int number)
{
    return numberedName(QStringLiteral("~o$t"), number, QStringLiteral(".bby"));
}

QString incomingFileName(int number)
{
    return numberedName(QStringLiteral("~in"), number, QStringLiteral(".bby"));
}

QString nextSessionFileName(NextSessionKind kind, int number)
{
    return numberedName(
        kind == NextSessionKind::Archived ? QStringLiteral("~in$a") : QStringLiteral("~in$n"),
        number, QStringLiteral(".bby"));
}

QString recoveryFileName(int number)
{
    return numberedName(QStringLiteral("~in"), number, QStringLiteral(".byy"));
}

QString archiveFile(const QString& name)
{
    return platform::joinPath(config::User.ArchivePath, name);
}

QByteArray letterFileBytes(const LetterRecord& letter, LetterLayout layout)
{
    static const QByteArray crlf("\r\n");
    QByteArray bytes;
    // Each keyword brings its own colon and spacing: two spaces after "Subj:" and "Date:", one
    // after the others.
    auto line = [&](const char* keyword, const QString& value) {
        bytes += keyword;
        bytes += letterBytes(value);
        bytes += crlf;
    };
    // A value counts as empty only when it has no characters: spaces are written.
    if (!letter.Subject.isEmpty())
        line("Subj:  ", letter.Subject);
    if (!letter.Date.isEmpty())
        line("Date:  ", letter.Date);
    // This line is written even when CurrentScreenName is empty.
    if (layout == LetterLayout::WriteWindow)
        line("From: ", config::CurrentScreenName);
    else if (!letter.From.isEmpty())
        line("From: ", letter.From);
    if (!letter.To.isEmpty())
        line("To: ", letter.To);
    if (!letter.CC.isEmpty())
        line("CC: ", letter.CC);
    if (layout == LetterLayout::WriteWindow && !letter.AttachedFile.isEmpty())
        line("Attached File: ", letter.AttachedFile);
    bytes += crlf;
    // Line breaks in the body are not converted here; letterOf has already made them CR LF for a
    // write window.
    bytes += letterBytes(letter.Body);
    bytes += crlf;
    return bytes;
}

} // namespace store

/*
 * Turns the bytes of an address file into a list of strings and back, and keeps such lists in
 * order for the editor. A load runs from loadAddressList through readAddressList to
 * parseAddressList; a save runs from saveAddressList through writeAddressList to
 * formatAddressList. The inner functions just pass error numbers up, while the outer ones loop
 * over them, ask the user and try again. Paths are built from config::User.ArchivePath, so the
 * settings must be in place first.
 */
#include "AddressLists.h"

#include "config/ErrorPrompts.h"
#include "config/Settings.h"
#include "platform/ErrorNumbers.h"
#include "platform/Platform.h"

#include <QStringDecoder>

#include <algorithm>

namespace addresses {

QString addressListPath(const QString& listName)
{
    // The ending is added in lower case, so for a listed "Friends.ADR" this gives "Friends.adr",
    // another file where case matters.
    return platform::joinPath(config::User.ArchivePath, listName + QStringLiteral(".adr"));
}

QString listNameOfFile(const QString& fileName)
{
    // "Friends.ADR" has 11 characters, so the first 7 stay. The clamp to 0 matters because left()
    // returns the whole string for a negative length; a name under four characters gives an empty
    // one instead.
    return fileName.left(std::max<qsizetype>(fileName.size() - 4, 0));
}

int listAddressFiles(QStringList& fileNames)
{
    fileNames.clear();
    return platform::files().list(config::User.ArchivePath, AddressListPattern, fileNames);
}

namespace {

    QString textOfLine(const QByteArray& line)
    {
        // Stateless makes a character cut off at the end of the line count as an error instead of
        // being held back for a next call.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() converts only when its result is assigned to a QString, so hasError() must be
        // asked after this line.
        QString text = utf8.decode(line);
        // The fallback is chosen line by line: a lone byte E9 makes its own line Latin-1 ("é") and
        // leaves its neighbours as UTF-8.
        if (utf8.hasError())
            return QString::fromLatin1(line);
        return text;
    }

} // namespace

QStringList parseAddressList(const QByteArray& bytes)
{
    QStringList entries;
    qsizetype start = 0;
    const qsizetype size = bytes.size();
    while (start < size) {
        qsizetype end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        entries.append(textOfLine(bytes.mid(start, end - start)));
        // CR LF must be skipped as one line end, or it would add an empty entry. "a\r\n\r\nb"
        // moves start from 0 to 3, 5 and 7 and gives "a", "" and "b"; after the last line start
        // passes size and the loop ends.
        if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n')
            start = end + 2;
        else
            start = end + 1;
    }
    return entries;
}

QByteArray formatAddressList(const QStringList& entries)
{
    QByteArray bytes;
    for (const QString& entry : entries) {
        // An entry must hold no CR or LF of its own, since parseAddressList would read it back as
        // two.
        bytes += entry.toUtf8();
        bytes += "\r\n";
    }
    return bytes;
}

bool entryLessThan(const QString& a, const QString& b)
{
    // The sort and the insert position share this order and must keep doing so. It compares
    // case-folded character values, not the locale's alphabet, so "é" comes after "z".
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

QStringList sortedEntries(QStringList entries)
{
    std::stable_sort(entries.begin(), entries.end(), entryLessThan);
    return entries;
}

int sortedInsertPosition(const QStringList& entries, const QString& entry)
{
    // The binary search is only right if entries are already sorted by entryLessThan. "BOB" put
    // into "Al", "bob", "Cy" gets position 2, behind its equal.
    return int(
        std::upper_bound(entries.begin(), entries.end(), entry, entryLessThan) - entries.begin());
}

int readAddressList(const QString& path, QStringList& entries)
{
    // Cleared before the read, so a failure leaves no entries of an earlier list with the caller.
    entries.clear();
    QByteArray bytes;
    if (int error = platform::files().readAll(path, bytes))
        return error;
    entries = parseAddressList(bytes);
    return platform::ErrNone;
}

int writeAddressList(const QString& path, const QStringList& entries)
{
    return platform::files().writeAtomic(path, formatAddressList(entries));
}

QString joinPicked(const QStringList& picked) { return picked.join(QLatin1Char(',')); }

QString appendToField(const QString& to, const QString& picked)
{
    if (to.isEmpty())
        return picked;
    return to + QLatin1Char(',') + picked;
}

bool addressListsExist()
{
    for (;;) {
        QStringList names;
        const int error = listAddressFiles(names);
        if (error == platform::ErrNone)
            return !names.isEmpty();
        // A directory that has gone holds no lists; ending the program over a menu
        // would lose the letters still open in write windows.
        if (error == platform::ErrPathNotFound)
            return false;
        const config::DriveAction action = config::DriveErrorAction(error);
        if (action == config::DriveAction::Retry)
            continue;
        // Cancelling the drive prompt does not quit yet: only Yes to this second question does,
        // and No lists the directory again.
        if (action == config::DriveAction::Cancelled) {
            const platform::Answer answer = platform::message(
                QStringLiteral("Are you sure you wish to quit the program? If not put the disk "
                               "with your archive dir in the drive before clicking on 'No'"),
                config::MsgTitle, platform::Icon::Warning, platform::Buttons::YesNo);
            if (answer == platform::Answer::Yes)
                config::shutDownWith(config::ShuttingDown);
            continue;
        }
        config::unexpectedError(error, QStringLiteral("SetMenu"));
    }
}

QStringList loadAddressList(const QString& path)
{
    for (;;) {
        QStringList entries;
        const int error = readAddressList(path, entries);
        if (error == platform::ErrNone)
            return entries;
        // The file was listed a moment ago; if it has gone since, the list is empty
        // rather than a reason to end the program.
        if (error == platform::ErrFileNotFound)
            return {};
        // FileErrorAction's answer picks the way on: a retry reads the file from the start, and
        // what is neither a retry nor a choice to quit goes to unexpectedError with the number of
        // this last attempt.
        const config::FileAction action = config::FileErrorAction(error);
        if (action == config::FileAction::Retry)
            continue;
        if (config::choseToQuit(action))
            config::shutDownWith(config::ShuttingDown);
        config::unexpectedError(error, QStringLiteral("Addresses Load"));
    }
}

bool saveAddressList(const QString& path, const QStringList& entries)
{
    for (;;) {
        const int error = writeAddressList(path, entries);
        if (error == platform::ErrNone)
            return true;
        const config::FileAction action = config::FileErrorAction(error);
        if (action == config::FileAction::Retry)
            continue;
        if (action == config::FileAction::DiskFull) {
            // The old file is untouched (the list is written to a new file first), and
            // the open letters must not go down with an address list: report and let
            // the user make room or cancel.
            platform::message(config::DiskIsFullText, config::MsgTitle, platform::Icon::Warning);
            return false;
        }
        if (config::choseToQuit(action))
            config::shutDownWith(config::ShuttingDown);
        config::unexpectedError(error, QStringLiteral("Addresses Okay"));
    }
}

void deleteAddressList(const QString& path)
{
    bool found = false;
    // When the lookup itself fails, found says nothing, so the file is left alone.
    if (platform::files().exists(path, found) == platform::ErrNone && found)
        platform::files().remove(path);
}

} // namespace addresses

// The settings store, from any file and any one write:
//  - a value written is read back trimmed, by the store and by GetIni;
//  - a write changes only its own key: every other value reads as before, and every
//    line of the file but the one rewritten is still there, byte for byte, in order;
//  - a removed section has no keys left;
//  - every value read converts to a number within the bounds asked for, or to none.
#include "Check.h"

#include "config/Ini.h"
#include "platform/Platform.h"
#include "platform/ProfileStore.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringDecoder>

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace {

// A directory of the run's own on a memory file system where there is one, removed
// when the run ends.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        const char* base = QDir(QStringLiteral("/dev/shm")).exists() ? "/dev/shm" : "/tmp";
        QByteArray dir = QByteArray(base) + "/postlyne-fuzz-XXXXXX";
        FUZZ_CHECK(mkdtemp(dir.data()));
        m_path = QFile::decodeName(dir);
    }
    ~ScratchDirectory() { QDir(m_path).removeRecursively(); }
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

QString settingsPath()
{
    static const ScratchDirectory dir;
    return dir.path() + QStringLiteral("/postlyne.ini");
}

QByteArray fileBytes()
{
    QFile file(settingsPath());
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

void setFileBytes(const QByteArray& bytes)
{
    QFile file(settingsPath());
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// The lines of a file without their line ends: LF or CR LF, or a lone CR in a file that
// has no LF at all, and a CR at the very end, whose LF was never written. A write keeps
// the file's own line ends, which are not what is checked here.
QList<QByteArray> linesOf(const QByteArray& bytes)
{
    const char separator = bytes.contains('\n') ? '\n' : '\r';
    // The CR at the very end ends the last line, an empty one too ("a\r\n\r"); in a
    // file with LF line ends, CRs before it go with it.
    QByteArray text = bytes;
    if (separator == '\n' && text.endsWith('\r')) {
        text.chop(1);
        while (!bytes.contains("\r\n") && text.endsWith('\r'))
            text.chop(1);
        text += '\n';
    } else if (text.endsWith('\r')) {
        text.chop(1);
    }
    QList<QByteArray> lines = text.split(separator);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

// Text from UTF-8 with a U+FEFF in front kept: only a file's first bytes are a byte-order
// mark, and those are taken off before its lines are read.
QString textOf(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// The names of the sections that the file's "[name]" lines give, as a reader of the
// file would take them (after the byte-order mark of a file in UTF-8 that has one).
QStringList sectionsOf(const QByteArray& bytes)
{
    QStringList names;
    const qsizetype bom = bytes.startsWith("\xef\xbb\xbf") ? 3 : 0;
    for (const QByteArray& line : linesOf(bytes.mid(bom))) {
        const QByteArray t = line.trimmed();
        if (t.startsWith('[') && t.contains(']'))
            names.append(textOf(t.mid(1, t.indexOf(']') - 1)).trimmed());
    }
    return names;
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Every value of every section, by section and key as the store lists them.
using Values = QList<std::pair<std::pair<QString, QString>, QString>>;
Values valuesOf(platform::ProfileStore& store, const QStringList& sections)
{
    Values values;
    for (const QString& section : sections) {
        for (const QString& key : store.keys(section))
            values.append({ { section, key }, store.read(section, key) });
    }
    return values;
}

// A name as a file can hold one: no line end, no bracket or "=" that would make its
// line something else, no blanks around it, no ";" in front that makes a key line a
// comment.
QString nameFrom(const std::string& raw, const char* fallback)
{
    QString name = textOf(raw);
    name.remove(QRegularExpression(QStringLiteral("[\\r\\n\\[\\]=]")));
    for (name = name.trimmed(); name.startsWith(u';');)
        name = name.mid(1).trimmed();
    return name.isEmpty() ? QString::fromLatin1(fallback) : name;
}

// Whether `after` holds the lines of `before` byte for byte and in order, with the one
// line of the key rewritten when it was there, or else with the key's line put in (after
// an empty line and a section line when the section is new).
bool linesKept(const QByteArray& before, const QByteArray& after, bool keyWasThere)
{
    // A byte-order mark is no part of the first line.
    const auto withoutBom = [](const QByteArray& bytes) {
        return bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes;
    };
    const QList<QByteArray> old = linesOf(withoutBom(before));
    const QList<QByteArray> now = linesOf(withoutBom(after));
    if (keyWasThere) {
        if (old.size() != now.size())
            return false;
        qsizetype changed = 0;
        for (qsizetype i = 0; i < old.size(); ++i)
            changed += old[i] != now[i];
        return changed <= 1;
    }
    if (now.size() <= old.size() || now.size() > old.size() + 3)
        return false;
    qsizetype j = 0;
    for (const QByteArray& line : old) {
        while (j < now.size() && now[j] != line)
            ++j;
        if (j++ == now.size())
            return false;
    }
    return true;
}

void checkNumbers(const QString& value)
{
    constexpr qint64 wide[][2] = {
        { std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() },
        { 1, 999999999 },
        { 0, 7 },
    };
    for (const auto& range : wide) {
        if (auto number = config::numericValue(value, range[0], range[1]))
            FUZZ_CHECK(*number >= range[0] && *number <= range[1]);
    }
    const int boolean = config::booleanValue(value);
    FUZZ_CHECK(boolean >= -1 && boolean <= 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = nameFrom(input.ConsumeRandomLengthString(40), "Guest");
    const QString key = nameFrom(input.ConsumeRandomLengthString(40), "archive path");
    std::string rawValue = input.ConsumeRandomLengthString(300);
    QString value = textOf(rawValue);
    value.remove(QRegularExpression(QStringLiteral("[\\r\\n]")));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray before(rest.data(), qsizetype(rest.size()));

    setFileBytes(before);
    const std::unique_ptr<platform::ProfileStore> store
        = platform::createProfileFile(settingsPath());
    platform::setProfile(store.get());
    QStringList sections = sectionsOf(before);
    sections << QStringLiteral("Users") << section;

    const Values old = valuesOf(*store, sections);
    for (const auto& entry : old)
        checkNumbers(entry.second);
    (void)config::readUserList();

    const QStringList keysBefore = store->keys(section);
    const bool keyWasThere = std::any_of(keysBefore.begin(), keysBefore.end(),
        [&](const QString& name) { return sameName(name, key); });
    store->write(section, key, value);
    const QByteArray written = fileBytes();
    if (qEnvironmentVariableIsSet("POSTLYNE_FUZZ_VERBOSE")) {
        std::fprintf(stderr, "section %s\nkey %s\nvalue %s\nbefore %s\nafter %s\n",
            section.toUtf8().toPercentEncoding(" ").constData(),
            key.toUtf8().toPercentEncoding(" ").constData(),
            value.toUtf8().toPercentEncoding(" ").constData(),
            before.toPercentEncoding(" []=").constData(),
            written.toPercentEncoding(" []=").constData());
    }
    FUZZ_CHECK(store->read(section, key) == value.trimmed());
    const QString expected = value.trimmed().isEmpty() ? QStringLiteral("?") : value.trimmed();
    FUZZ_CHECK(config::GetIni(section, key) == expected.left(254));
    // The lines are compared as bytes, which fits every file but one in UTF-16.
    if (!before.startsWith("\xff\xfe") && !before.startsWith("\xfe\xff"))
        FUZZ_CHECK(linesKept(before, written, keyWasThere));
    for (const auto& [where, was] : old) {
        if (!(sameName(where.first, section) && sameName(where.second, key)))
            FUZZ_CHECK(store->read(where.first, where.second) == was);
    }

    // The same through the program's own calls, and then the section goes.
    config::WriteIni(section, key, value);
    FUZZ_CHECK(fileBytes() == written);
    const QStringList sectionsWritten = sectionsOf(written);
    if (std::count_if(sectionsWritten.begin(), sectionsWritten.end(),
            [&](const QString& name) { return sameName(name, section); })
        == 1) {
        // Only the section written lies in the file under this name.
        config::deleteIniSection(section);
        FUZZ_CHECK(store->keys(section).isEmpty());
        FUZZ_CHECK(config::GetIni(section, key) == QLatin1String("?"));
        for (const auto& [where, was] : old) {
            if (!sameName(where.first, section))
                FUZZ_CHECK(store->read(where.first, where.second) == was);
        }
    }
    platform::setProfile(nullptr);
    return 0;
}

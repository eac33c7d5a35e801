/*
 * Tests the JSON escaping in layers. Single bytes on the plain path are compared with written-out
 * escapes; those plain results then serve as the reference for the block-wise paths, so an error
 * in the plain path shows first in singleBytes. Finally Qt's own JSON reader decodes an escaped
 * text as an independent check. Most calls go through escaped(), which provides the output buffer.
 */
#include "JsonEscape.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using lettertool::EscapePath;
using lettertool::HighBytes;

// Qt Test keeps column values as QVariant, so both enums must be known as metatypes before
// addColumn and QFETCH use them.
Q_DECLARE_METATYPE(HighBytes)
Q_DECLARE_METATYPE(EscapePath)

namespace {

QByteArray escaped(const QByteArray& bytes, HighBytes high, EscapePath path = EscapePath::Plain)
{
    // escapeJson is given no buffer size, so the space must cover the worst case beforehand: the
    // longest escape for every byte, plus the slack. The returned end then tells how much of it to
    // keep.
    QByteArray out(bytes.size() * lettertool::MaxEscapeLength + lettertool::EscapeSlack, '\0');
    char* end = lettertool::escapeJson(bytes.constData(), bytes.size(), out.data(), high, path);
    out.truncate(end - out.constData());
    return out;
}

// A row for each way of escaping and each treatment of the eight-bit bytes; a path
// that this processor lacks is left out and named in the log.
void addPathRows()
{
    QTest::addColumn<EscapePath>("path");
    QTest::addColumn<HighBytes>("high");
    const struct {
        const char* name;
        EscapePath path;
    } paths[] = {
        { "plain", EscapePath::Plain },
        { "sse2", EscapePath::Sse2 },
        { "avx2", EscapePath::Avx2 },
        { "avx512", EscapePath::Avx512 },
    };
    for (const auto& path : paths) {
        // The check comes before the row is made, because running instructions that the processor
        // lacks would end the whole test program.
        if (!lettertool::escapePathAvailable(path.path)) {
            qInfo("the %s path is not available here and is not tested", path.name);
            continue;
        }
        QTest::addRow("%s-latin1", path.name) << path.path << HighBytes::Latin1;
        QTest::addRow("%s-utf8", path.name) << path.path << HighBytes::AsIs;
    }
}

} // namespace

// The JSON escaping of the letter tool: each byte's escape, and the block-wise copy
// agreeing with those escapes wherever a byte stands.
class JsonEscapeTest : public QObject {
    Q_OBJECT

private slots:
    void singleBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<HighBytes>("high");
        QTest::addColumn<QByteArray>("result");
        const HighBytes latin1 = HighBytes::Latin1;
        QTest::newRow("quote") << QByteArray("\"") << latin1 << QByteArray("\\\"");
        QTest::newRow("backslash") << QByteArray("\\") << latin1 << QByteArray("\\\\");
        QTest::newRow("backspace") << QByteArray("\b") << latin1 << QByteArray("\\b");
        QTest::newRow("form-feed") << QByteArray("\f") << latin1 << QByteArray("\\f");
        QTest::newRow("line-feed") << QByteArray("\n") << latin1 << QByteArray("\\n");
        QTest::newRow("carriage-return") << QByteArray("\r") << latin1 << QByteArray("\\r");
        QTest::newRow("tab") << QByteArray("\t") << latin1 << QByteArray("\\t");
        // Built from a count and a character, since a "\0" literal would be taken as an empty
        // string.
        QTest::newRow("nul") << QByteArray(1, '\0') << latin1 << QByteArray("\\u0000");
        QTest::newRow("vertical-tab") << QByteArray("\v") << latin1 << QByteArray("\\u000b");
        QTest::newRow("unit-separator") << QByteArray("\x1f") << latin1 << QByteArray("\\u001f");
        QTest::newRow("delete") << QByteArray("\x7f") << latin1 << QByteArray("\\u007f");
        QTest::newRow("space-stays") << QByteArray(" ") << latin1 << QByteArray(" ");
        QTest::newRow("slash-stays") << QByteArray("/") << latin1 << QByteArray("/");
        QTest::newRow("tilde-stays") << QByteArray("~") << latin1 << QByteArray("~");
        // As Latin-1, a byte from 0x80 up is the character of that number and is written as two
        // bytes of UTF-8: 0xe9 becomes c3 a9.
        QTest::newRow("latin1-0x80") << QByteArray("\x80") << latin1 << QByteArray("\xc2\x80");
        QTest::newRow("latin1-e-acute") << QByteArray("\xe9") << latin1 << QByteArray("\xc3\xa9");
        QTest::newRow("latin1-0xff") << QByteArray("\xff") << latin1 << QByteArray("\xc3\xbf");
        QTest::newRow("utf8-copied") << QByteArray("\xc3\xa9\xe2\x98\x83") << HighBytes::AsIs
                                     << QByteArray("\xc3\xa9\xe2\x98\x83");
        // AsIs changes the treatment of the eight-bit bytes alone; controls, delete and quotes are
        // escaped as before.
        QTest::newRow("utf8-controls-escaped")
            << QByteArray("\x01\x7f\"") << HighBytes::AsIs << QByteArray("\\u0001\\u007f\\\"");
        QTest::newRow("empty") << QByteArray() << latin1 << QByteArray();
    }
    void singleBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(HighBytes, high);
        QTEST(escaped(bytes, high), "result");
    }

    // Every byte value at every place of the first blocks, and the line ends that
    // are escaped in one step, also where they straddle two blocks.
    void blocksAgreeWithSingleBytes_data() { addPathRows(); }
    void blocksAgreeWithSingleBytes()
    {
        QFETCH(EscapePath, path);
        QFETCH(HighBytes, high);
        // With places up to 199 in 300 bytes, at least 100 ordinary bytes follow the tested one,
        // so it is met in whole blocks and not just in the rest at the end.
        const QByteArray filler(300, 'a');
        for (int value = 0; value < 256; ++value) {
            const QByteArray byte(1, char(value));
            // The byte's escape comes from the plain path and is set between untouched filler. A
            // line feed at place 5 must give five letters, the two characters of \n and 294
            // letters.
            const QByteArray one = escaped(byte, high);
            for (int at = 0; at < 200; ++at) {
                QByteArray bytes = filler;
                bytes[at] = char(value);
                const QByteArray expected = filler.left(at) + one + filler.mid(at + 1);
                // A plain comparison with QFAIL names the byte and its place, which the long texts
                // themselves would not show.
                if (escaped(bytes, high, path) != expected)
                    QFAIL(qPrintable(QStringLiteral("byte %1 at %2").arg(value).arg(at)));
            }
        }
        // Besides the usual line end there are near misses: a doubled carriage return, the
        // reversed pair, and a carriage return followed by another byte that needs care. Each must
        // equal the escapes of its bytes put together.
        const QByteArray ends[] = { "\r\n", "\r\r\n", "\n\r", "\r\"", "\r\xe9" };
        for (const QByteArray& end : ends) {
            QByteArray one;
            for (char c : end)
                one += escaped(QByteArray(1, c), high);
            for (int at = 0; at < 200; ++at) {
                // The pair is inserted here, not written over the filler, so both halves of the
                // filler must come back whole around it.
                const QByteArray bytes = filler.left(at) + end + filler.mid(at);
                if (escaped(bytes, high, path) != filler.left(at) + one + filler.mid(at))
                    QFAIL(qPrintable(
                        QStringLiteral("%1 at %2").arg(QString::fromLatin1(end.toHex())).arg(at)));
            }
        }
    }

    // Long texts with escapes from none to every byte, in runs that cross the blocks
    // of every path: each path gives what the byte-by-byte one gives.
    void pathsAgreeOnLongTexts_data() { addPathRows(); }
    void pathsAgreeOnLongTexts()
    {
        QFETCH(EscapePath, path);
        QFETCH(HighBytes, high);
        const char special[]
            = { '\r', '\n', '"', '\\', '\t', '\0', '\x7f', '\x80', '\xe9', '\xff' };
        // The fixed seed gives the same texts on every run, so a failure can be repeated. The low
        // bits of such a generator repeat after few steps, so they are shifted out.
        quint32 state = 12345;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return state >> 8;
        };
        // On average one byte in this many is special: 1 makes every byte special, 1000 leaves
        // about five in the 5000.
        for (const int oneIn : { 1, 2, 3, 24, 100, 1000 }) {
            QByteArray bytes;
            for (int i = 0; i < 5000; ++i)
                bytes += next() % oneIn == 0 ? special[next() % sizeof special]
                                             : char('a' + next() % 26);
            // Leaving out the first bytes moves each special byte to another place in its block
            // and changes the length of the rest: 5000, 4999, 4969 and 4937 bytes.
            for (const int skip : { 0, 1, 31, 63 }) {
                const QByteArray part = bytes.mid(skip);
                QCOMPARE(escaped(part, high, path), escaped(part, high, EscapePath::Plain));
            }
        }
    }

    // What a JSON reader makes of the escapes is the bytes, each as its character.
    void jsonGivesTheBytesBack()
    {
        QByteArray bytes;
        // 7 and 256 have no common factor, so any 256 bytes in a row hold each value once, and the
        // 1000 bytes hold each at least three times.
        for (int i = 0; i < 1000; ++i)
            bytes += char((i * 7) % 256);
        QByteArray out(bytes.size() * lettertool::MaxEscapeLength + lettertool::EscapeSlack, '\0');
        out.truncate(
            lettertool::escapeJson(bytes.constData(), bytes.size(), out.data(), HighBytes::Latin1)
            - out.constData());
        // The string is wrapped in an array because a QJsonDocument holds an array or an object.
        const QByteArray json = "[\"" + out + "\"]";
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(json, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        // fromLatin1 gives each byte the character of the same number, which is what
        // HighBytes::Latin1 promises to a reader.
        QCOMPARE(document.array().at(0).toString(), QString::fromLatin1(bytes));
    }
};

int runJsonEscapeTests(int argc, char** argv)
{
    JsonEscapeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_jsonescape.moc"

// Bytes of a text file to the window's text and back.
#include "windows/text/TextFileContent.h"

#include "platform/ErrorNumbers.h"

#include <QTest>

using windows::decodeTextFile;
using windows::encodeTextFile;
using windows::LineEnd;
using windows::TextEncoding;
using windows::TextFileContent;

// Qt Test runs a slot once for each row that the slot of the same name with _data has added.
class TextContentTest : public QObject {
    Q_OBJECT
private slots:
    void decode_data();
    void decode();
    void unchangedTextSavesTheSameBytes_data();
    void unchangedTextSavesTheSameBytes();
    void oneLineEndAtTheEnd_data();
    void oneLineEndAtTheEnd();
    void latin1FileGetsUtf8WhenTextLeavesLatin1();
};

void TextContentTest::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("lineEnd");
    // The expected text has a plain newline for each line end. Which kind the file used is kept
    // apart in lineEnd, so that encoding can put it back.
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << 0 << "a\nb\n"
                          << int(TextEncoding::Utf8) << int(LineEnd::CrLf);
    QTest::newRow("lf") << QByteArray("a\nb\n") << 0 << "a\nb\n"
                        << int(TextEncoding::Utf8) << int(LineEnd::Lf);
    QTest::newRow("cr") << QByteArray("a\rb") << 0 << "a\nb" << int(TextEncoding::Utf8)
                        << int(LineEnd::Cr);
    QTest::newRow("no-line-end-is-crlf")
        << QByteArray("abc") << 0 << "abc" << int(TextEncoding::Utf8) << int(LineEnd::CrLf);
    QTest::newRow("utf8") << QByteArray("J\xc3\xb6rg\r\n") << 0 << QStringLiteral("Jörg\n")
                          << int(TextEncoding::Utf8) << int(LineEnd::CrLf);
    // 0xF6 cannot start a UTF-8 sequence, so the file is read as Latin-1 and gives the same text
    // as the row above.
    QTest::newRow("not-utf8-is-latin1")
        << QByteArray("J\xf6rg\r\n") << 0 << QStringLiteral("Jörg\n") << int(TextEncoding::Latin1)
        << int(LineEnd::CrLf);
    QTest::newRow("line-of-a-quarter-megabyte-is-text")
        << QByteArray(256 * 1024, 'a') << 0 << QString(256 * 1024, QLatin1Char('a'))
        << int(TextEncoding::Utf8) << int(LineEnd::CrLf);
    // The limit is on a line and not on the file: 262,144 characters pass in the row above, one
    // more behind a short first line is refused. The zeros for encoding and line end are not
    // looked at, because decode() stops after an error.
    QTest::newRow("longer-line-is-not-text")
        << QByteArray("a\r\n") + QByteArray(256 * 1024 + 1, 'a')
        << int(platform::ErrIllegalFunctionCall) << "" << 0 << 0;
    // The length is given because the constructor would otherwise stop at the zero byte and keep
    // only "ab".
    QTest::newRow("nul-byte-is-not-text")
        << QByteArray("ab\0cd", 5) << int(platform::ErrIllegalFunctionCall) << "" << 0 << 0;
}

void TextContentTest::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(int, lineEnd);
    TextFileContent content;
    QCOMPARE(decodeTextFile(bytes, content), error);
    if (error)
        return;
    QCOMPARE(content.text, text);
    QCOMPARE(int(content.encoding), encoding);
    QCOMPARE(int(content.lineEnd), lineEnd);
}

void TextContentTest::unchangedTextSavesTheSameBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The rows that are not empty all end with a line end, because encodeTextFile adds a missing
    // one and the bytes would then differ.
    QTest::newRow("crlf-archive") << QByteArray("From: a\r\nTo: b\r\n\r\nHello\r\n");
    QTest::newRow("lf-file") << QByteArray("one\ntwo\n");
    QTest::newRow("latin1") << QByteArray("Gr\xfc\xdf Gott\r\n");
    QTest::newRow("utf8") << QByteArray("\xe6\x9d\x8e\r\n");
    // Only text, encoding and line end go back into encodeTextFile, so the mark has to survive in
    // one of them.
    QTest::newRow("utf8-with-byte-order-mark") << QByteArray("\xef\xbb\xbfhello\r\n");
    // Bytes 0x80 to 0x9F have to come back as they were, and 0x85, a line break in Unicode, must
    // not be taken for a line end.
    QTest::newRow("latin1-control-range") << QByteArray("a\x85\x9f\xff\n");
    QTest::newRow("ends-with-empty-line") << QByteArray("a\r\n\r\n");
    QTest::newRow("empty") << QByteArray();
}

void TextContentTest::unchangedTextSavesTheSameBytes()
{
    QFETCH(QByteArray, bytes);
    TextFileContent content;
    QCOMPARE(decodeTextFile(bytes, content), 0);
    QCOMPARE(encodeTextFile(content.text, content.encoding, content.lineEnd), bytes);
}

void TextContentTest::oneLineEndAtTheEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ends-with-line-end-gets-no-second") << "a\nb\n" << QByteArray("a\r\nb\r\n");
    QTest::newRow("without-line-end-gets-one") << "a\nb" << QByteArray("a\r\nb\r\n");
    QTest::newRow("empty-text-empty-file") << "" << QByteArray();
}

void TextContentTest::oneLineEndAtTheEnd()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QByteArray once = encodeTextFile(text, TextEncoding::Utf8, LineEnd::CrLf);
    QCOMPARE(once, bytes);
    // Saving again what was saved changes nothing.
    TextFileContent back;
    QCOMPARE(decodeTextFile(once, back), 0);
    QCOMPARE(encodeTextFile(back.text, back.encoding, back.lineEnd), bytes);
}

void TextContentTest::latin1FileGetsUtf8WhenTextLeavesLatin1()
{
    QCOMPARE(encodeTextFile(QStringLiteral("\u00fc\n"), TextEncoding::Latin1, LineEnd::CrLf),
        QByteArray("\xfc\r\n"));
    // The euro sign has no place in Latin-1, so the whole text goes out as UTF-8: the letter that
    // was the one byte FC above becomes C3 BC.
    QCOMPARE(encodeTextFile(QStringLiteral("\u00fc\u20ac\n"), TextEncoding::Latin1, LineEnd::CrLf),
        QByteArray("\xc3\xbc\xe2\x82\xac\r\n"));
}

int runTextContentTests(int argc, char** argv)
{
    TextContentTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_textcontent.moc"

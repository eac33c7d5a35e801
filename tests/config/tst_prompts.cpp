/*
 * Checks which message boxes four error routines show for an error number and which action code
 * they return, with scripted answers in place of a user. Each data row gives the routine, the
 * error, the answers in order, the expected code and the expected boxes as text; prompts() plays
 * the row and compares code and boxes. The codes belong to each routine separately: 3 is a silent
 * result for known errors in File but the result for an unknown error in Rename. A last test
 * covers the error that ends the program.
 */
#include "ConfigFixture.h"

#include "config/ErrorPrompts.h"

using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

// Selects the function that prompts() calls, so that one table can serve all four.
enum class Routine { File, OpenSave, Rename, Drive };

// One shown box as "title|icon|buttons|default|text".
QString describe(const platform::MessageBox& box)
{
    // Indexed with the integer value of box.icon, so the order must follow platform::Icon; a value
    // past the end would read outside the array.
    static const char* icons[] = { "none", "information", "warning", "question", "stop" };
    // Must follow the order of platform::Buttons in the same way.
    static const char* buttons[]
        = { "ok", "okcancel", "yesno", "yesnocancel", "retrycancel", "abortretryignore" };
    // The text is put in last because arg() replaces the lowest place marker still present: a "%1"
    // inside an earlier inserted text could be taken for one. The default button appears as its
    // bare number.
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(box.title, QLatin1String(icons[int(box.icon)]),
            QLatin1String(buttons[int(box.buttons)]))
        .arg(int(box.defaultButton))
        .arg(box.text);
}

} // namespace

// Lets QTest keep a Routine in a data column. The macro has to stand outside any namespace and
// before the first use of the type in a column.
Q_DECLARE_METATYPE(Routine)

class PromptsTest : public QObject {
    Q_OBJECT

private slots:
    void prompts_data()
    {
        QTest::addColumn<Routine>("routine");
        QTest::addColumn<int>("error");
        QTest::addColumn<QList<Answer>>("answers");
        QTest::addColumn<int>("code");
        QTest::addColumn<QStringList>("boxes");

        // The routines use two different titles. As the title is part of the compared text, a box
        // with the right words under the wrong title fails.
        const QString msg = QStringLiteral("Postlyne! Message");
        const QString prog = QStringLiteral("Postlyne!");
        const QString bfe
            = msg + "|warning|retrycancel|0|Unable to write to disk--possibly write protected.BFE";
        // The adjacent literals form one text without a line break, and it must match to the
        // letter.
        const QString quit70 = msg
            + "|warning|yesno|1|Are you sure you want to quit the program? If not take the "
              "write-protection off the "
              "disk before clicking on 'No'";
        const QString door = msg
            + "|warning|retrycancel|0|Insert the disk with your archive dir in the drive and close "
              "the door.";
        const QString quit71 = msg
            + "|warning|yesno|1|Are you sure you want to quit the program? If not put the disk "
              "with your archive dir "
              "in the drive before clicking on 'No'";
        // The same words under both titles: Rename and Drive show this one for error 71, OpenSave
        // shows the one below.
        const QString insertMsg
            = msg + "|warning|retrycancel|0|Insert a disk in the drive and close the door.";
        const QString insertProg
            = prog + "|warning|retrycancel|0|Insert a disk in the drive and close the door.";

        QTest::newRow("file-5-silent")
            << Routine::File << 5 << QList<Answer> {} << 3 << QStringList {};
        QTest::newRow("file-14-silent")
            << Routine::File << 14 << QList<Answer> {} << 3 << QStringList {};
        QTest::newRow("file-62-silent")
            << Routine::File << 62 << QList<Answer> {} << 3 << QStringList {};
        // Also without a box, but with a code of its own, so the caller can tell error 61 from the
        // silent errors above.
        QTest::newRow("file-61-caller-reports")
            << Routine::File << 61 << QList<Answer> {} << 4 << QStringList {};
        QTest::newRow("file-70-retry")
            << Routine::File << 70 << QList<Answer> { Answer::Retry } << 1 << QStringList { bfe };
        // Cancel does not decide anything yet: it leads to a second box, and only Yes there gives
        // 5.
        QTest::newRow("file-70-cancel-yes-quits")
            << Routine::File << 70 << QList<Answer> { Answer::Cancel, Answer::Yes } << 5
            << QStringList { bfe, quit70 };
        // No at the second box gives 1, the same code as Retry at the first.
        QTest::newRow("file-70-cancel-no-retries")
            << Routine::File << 70 << QList<Answer> { Answer::Cancel, Answer::No } << 1
            << QStringList { bfe, quit70 };
        QTest::newRow("file-71-retry")
            << Routine::File << 71 << QList<Answer> { Answer::Retry } << 1 << QStringList { door };
        // Quitting after error 71 gives 2, where error 70 gives 5; a caller that handles quitting
        // must know both.
        QTest::newRow("file-71-cancel-yes-quits")
            << Routine::File << 71 << QList<Answer> { Answer::Cancel, Answer::Yes } << 2
            << QStringList { door, quit71 };
        QTest::newRow("file-71-cancel-no-retries")
            << Routine::File << 71 << QList<Answer> { Answer::Cancel, Answer::No } << 1
            << QStringList { door, quit71 };
        // A number that File does not know gives 0 and shows nothing.
        QTest::newRow("file-unknown-53")
            << Routine::File << 53 << QList<Answer> {} << 0 << QStringList {};

        // Errors 5 and 14 are reported here, while File passes over them silently.
        QTest::newRow("opensave-5-too-large")
            << Routine::OpenSave << 5 << QList<Answer> {} << 2
            << QStringList { prog
                   + "|warning|ok|0|File too large or not a text file.\nUse another editor." };
        QTest::newRow("opensave-14-too-large")
            << Routine::OpenSave << 14 << QList<Answer> {} << 2
            << QStringList { prog
                   + "|warning|ok|0|File too large or not a text file.\nUse another editor." };
        QTest::newRow("opensave-52-illegal-name")
            << Routine::OpenSave << 52 << QList<Answer> {} << 2
            << QStringList { prog + "|warning|ok|0|Illegal file name" };
        QTest::newRow("opensave-64-illegal-name")
            << Routine::OpenSave << 64 << QList<Answer> {} << 2
            << QStringList { prog + "|warning|ok|0|Illegal file name" };
        // Silent, but not the same as unknown: 53 has its own code 5, whereas an unknown number
        // gives 0.
        QTest::newRow("opensave-53-silent")
            << Routine::OpenSave << 53 << QList<Answer> {} << 5 << QStringList {};
        QTest::newRow("opensave-61-full") << Routine::OpenSave << 61 << QList<Answer> {} << 2
                                          << QStringList { prog + "|warning|ok|0|Disk is Full" };
        QTest::newRow("opensave-62-non-text")
            << Routine::OpenSave << 62 << QList<Answer> {} << 2
            << QStringList { prog
                   + "|warning|ok|0|Unable to open this file--possibly a non-text file." };
        QTest::newRow("opensave-70-retry")
            << Routine::OpenSave << 70 << QList<Answer> { Answer::Retry } << 1
            << QStringList { prog
                   + "|warning|retrycancel|0|Unable to write to disk--please verify that it's not "
                     "write protected." };
        // One box is enough here: Cancel gives 4 at once, without the question about quitting that
        // File asks.
        QTest::newRow("opensave-70-cancel")
            << Routine::OpenSave << 70 << QList<Answer> { Answer::Cancel } << 4
            << QStringList { prog
                   + "|warning|retrycancel|0|Unable to write to disk--please verify that it's not "
                     "write protected." };
        QTest::newRow("opensave-71-retry")
            << Routine::OpenSave << 71 << QList<Answer> { Answer::Retry } << 1
            << QStringList { insertProg };
        // Cancel gives 2, the code that also follows the boxes with only an OK button, and not the
        // 4 of error 70.
        QTest::newRow("opensave-71-cancel")
            << Routine::OpenSave << 71 << QList<Answer> { Answer::Cancel } << 2
            << QStringList { insertProg };
        QTest::newRow("opensave-76-invalid-path")
            << Routine::OpenSave << 76 << QList<Answer> {} << 2
            << QStringList { prog + "|warning|ok|0|Invalid Path." };
        QTest::newRow("opensave-unknown-58")
            << Routine::OpenSave << 58 << QList<Answer> {} << 0 << QStringList {};

        QTest::newRow("rename-53-silent")
            << Routine::Rename << 53 << QList<Answer> {} << 5 << QStringList {};
        QTest::newRow("rename-58-silent")
            << Routine::Rename << 58 << QList<Answer> {} << 4 << QStringList {};
        QTest::newRow("rename-71-retry") << Routine::Rename << 71 << QList<Answer> { Answer::Retry }
                                         << 1 << QStringList { insertMsg };
        QTest::newRow("rename-71-cancel")
            << Routine::Rename << 71 << QList<Answer> { Answer::Cancel } << 2
            << QStringList { insertMsg };
        // Error 76 can be retried in Rename; OpenSave only reports it, and Drive returns 4 without
        // a box.
        QTest::newRow("rename-76-retry")
            << Routine::Rename << 76 << QList<Answer> { Answer::Retry } << 1
            << QStringList { prog
                   + "|warning|retrycancel|0|Check to make sure the disk isn't write protected." };
        QTest::newRow("rename-76-cancel")
            << Routine::Rename << 76 << QList<Answer> { Answer::Cancel } << 2
            << QStringList { prog
                   + "|warning|retrycancel|0|Check to make sure the disk isn't write protected." };
        // Rename has no case for 70, although File and OpenSave both ask about it. Its code for an
        // unknown error is 3, not 0.
        QTest::newRow("rename-unknown-70")
            << Routine::Rename << 70 << QList<Answer> {} << 3 << QStringList {};

        QTest::newRow("drive-71-retry") << Routine::Drive << 71 << QList<Answer> { Answer::Retry }
                                        << 1 << QStringList { insertMsg };
        QTest::newRow("drive-71-cancel") << Routine::Drive << 71 << QList<Answer> { Answer::Cancel }
                                         << 2 << QStringList { insertMsg };
        QTest::newRow("drive-76-silent")
            << Routine::Drive << 76 << QList<Answer> {} << 4 << QStringList {};
        // Unknown errors give 3 here as in Rename.
        QTest::newRow("drive-unknown-53")
            << Routine::Drive << 53 << QList<Answer> {} << 3 << QStringList {};
    }
    void prompts()
    {
        QFETCH(Routine, routine);
        QFETCH(int, error);
        QFETCH(QList<Answer>, answers);
        QFETCH(int, code);
        QFETCH(QStringList, boxes);

        // A new fixture for each row, so the boxes shown in an earlier row are not counted.
        ConfigFixture fixture;
        // The answers are queued one at a time in the order of the boxes: with { Cancel, No } the
        // first box gets Cancel and the second No.
        for (Answer a : answers)
            fixture.boxes.script({ a });
        // No row expects -1, so a routine that the switch does not handle fails at the comparison.
        int result = -1;
        switch (routine) {
        case Routine::File:
            result = int(config::FileErrorAction(error));
            break;
        case Routine::OpenSave:
            result = int(config::OpenSaveErrorAction(error));
            break;
        case Routine::Rename:
            result = int(config::RenameErrorAction(error));
            break;
        case Routine::Drive:
            result = int(config::DriveErrorAction(error));
            break;
        }
        QCOMPARE(result, code);
        QStringList shown;
        for (const auto& box : fixture.boxes.shown())
            shown << describe(box);
        // Compares the whole list, so a missing box, an extra one or a wrong order fails. For
        // silent errors the list must be empty.
        QCOMPARE(shown, boxes);
    }

    void unexpectedErrorEndsAtOnce()
    {
        ConfigFixture fixture;
        bool ended = false;
        try {
            // Error 71, which the routines above let the user retry, leaves no choice here: one
            // stop box with an OK button, then the end. The number and the name passed in both
            // appear in its text.
            config::unexpectedError(71, QStringLiteral("AddQueue"));
        } catch (const platform::ProgramEnded&) {
            // The test's process double reports the end of the program as an exception, so the
            // test can go on; without one, ended stays false and the check below fails.
            ended = true;
        }
        QVERIFY(ended);
        QCOMPARE(fixture.process.endCount, 1);
        // Checked before first() is used, which needs a list that is not empty; a failed QCOMPARE
        // leaves the function.
        QCOMPARE(fixture.boxes.shown().size(), 1);
        QCOMPARE(describe(fixture.boxes.shown().first()),
            QStringLiteral(
                "Postlyne! Message|stop|ok|0|Unexpected Error # 71 in AddQueue. Shutting down."));
    }
};

// Called by main() after the rules tests, with the same arguments, so command-line options reach
// every test object.
int runPromptsTests(int argc, char** argv)
{
    PromptsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_prompts.moc"

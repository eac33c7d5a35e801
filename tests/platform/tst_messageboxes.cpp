/*
 * Shows a real modal message box, clicks it from within its own event loop, then checks the
 * answer, the caption and the width. The click has to be queued before platform::message is
 * called, because that call returns only once the box is answered. What the queued lambda sees
 * goes into locals of the test, which are compared after the call is over.
 */
#include "platform/Platform.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using platform::Answer;
using platform::Buttons;
using platform::DefaultButton;
using platform::Icon;

// The production message boxes, shown for real and answered by a click.
class MessageBoxesTest : public QObject {
    Q_OBJECT

private slots:
    void init() { platform::setMessageBoxes(nullptr); }

    void titleShownWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("short-question") << "Discard this letter?"
                                        << "Postlyne! Message";
        QTest::newRow("one-word") << "Shutting down."
                                  << "Postlyne! Message";
        QTest::newRow("long-text") << QString(
            "Can't write to /home/someone/letters/a-long-name.txt! "
            "File NOT Saved.") << "Postlyne!";
    }
    void titleShownWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Stays -1 if the lambda finds no box, so the width check below then fails.
        int boxWidth = -1;
        QString shownTitle;
        // The zero timer fires once an event loop runs, which here is the box's own.
        QTimer::singleShot(0, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            boxWidth = box->width();
            shownTitle = box->windowTitle();
            // The click closes the box, so width and title are read first.
            box->button(QMessageBox::No)->click();
        });
        const Answer answer
            = platform::message(text, title, Icon::Question, Buttons::YesNo, DefaultButton::Second);
        QCOMPARE(answer, Answer::No);
        QCOMPARE(shownTitle, title);
        QFont bold = QApplication::font();
        bold.setBold(true);
        // The title in the window manager's bold, with room beside it for the caption's icon
        // and its three buttons.
        QVERIFY2(boxWidth >= QFontMetrics(bold).horizontalAdvance(title) + 90,
            qPrintable(QString::number(boxWidth)));
    }
};

int runMessageBoxesTests(int argc, char** argv)
{
    MessageBoxesTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_messageboxes.moc"

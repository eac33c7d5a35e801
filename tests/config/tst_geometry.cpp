/*
 * Checks how the main window's place is turned from stored twips into pixels, moved onto the
 * screen and written back. The table-driven restore and fit tests hand plain values to the
 * conversion functions, while the memorising tests build a ConfigFixture and go through a real
 * settings file. Both directions use the same rule, pixels times twips per pixel, so 100 pixels at
 * 15 are stored as 1500.
 */
#include "ConfigFixture.h"

#include "config/Ini.h"
#include "config/WindowGeometry.h"

using namespace config;

class GeometryTest : public QObject {
    Q_OBJECT

private slots:
    void restoreRules_data()
    {
        // Screen 1024 x 768 pixels at 15 twips per pixel: 15360 x 11520 twips.
        QTest::addColumn<QStringList>("stored"); // Left, Top, Width, Height, State
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<int>("state");
        // 1024 x 0.9 = 921.6 gives 922 and 768 x 0.85 = 652.8 gives 653. The space left over,
        // 102.4 and 115.2, is halved to 51.2 and 57.6, which round to 51 and 58.
        const QRect centred(51, 58, 922, 653); // 0.9 x 0.85 of the screen
        QTest::newRow("nothing-stored") << QStringList { "?", "?", "?", "?", "?" } << centred << 0;
        QTest::newRow("all-applied") << QStringList { " 1500", " 750", " 7500", " 6000", "0" }
                                     << QRect(100, 50, 500, 400) << 0;
        // Each value is judged by itself: Left is dropped because it is not below 15360, but Top
        // still gives 750 / 15 = 50.
        QTest::newRow("left-equal-to-screen-width-ignored")
            << QStringList { " 15360", " 750", "?", "?", "?" } << QRect(51, 50, 922, 653) << 0;
        QTest::newRow("left-just-inside")
            << QStringList { " 15345", "?", "?", "?", "?" } << QRect(1023, 58, 922, 653) << 0;
        QTest::newRow("top-equal-to-screen-height-ignored")
            << QStringList { "?", " 11520", "?", "?", "?" } << centred << 0;
        QTest::newRow("negative-left-applied")
            << QStringList { "-150", "?", "?", "?", "?" } << QRect(-10, 58, 922, 653) << 0;
        QTest::newRow("zero-width-ignored")
            << QStringList { "?", "?", " 0", "-15", "?" } << centred << 0;
        QTest::newRow("unreadable-keys-skipped")
            << QStringList { "abc", "1e99", "12x", "", "?" } << centred << 0;
        // The minimum in Top must not pass as one more negative position, as -150 does for Left
        // above.
        QTest::newRow("int64-max-skipped")
            << QStringList { "9223372036854775807", "-9223372036854775808", "9223372036854775807",
                   "9223372036854775807", "9223372036854775807" }
            << centred << 0;
        // A maximised window still gets its normal rectangle in outer; the state is reported
        // beside it.
        QTest::newRow("state-2-maximises") << QStringList { " 1500", " 750", " 7500", " 6000", "2" }
                                           << QRect(100, 50, 500, 400) << 2;
        QTest::newRow("state-1-minimises")
            << QStringList { "?", "?", "?", "?", "1" } << centred << 1;
        QTest::newRow("state-3-is-no-state")
            << QStringList { "?", "?", "?", "?", "3" } << centred << 0;
        QTest::newRow("state-text-is-normal")
            << QStringList { "?", "?", "?", "?", "max" } << centred << 0;
    }
    void restoreRules()
    {
        QFETCH(QStringList, stored);
        QFETCH(QRect, outer);
        QFETCH(int, state);
        StoredGeometry values { stored[0], stored[1], stored[2], stored[3], stored[4] };
        const MainWindowGeometry g = restoredGeometry(values, 1024, 768, 15, 15);
        QCOMPARE(g.outer, outer);
        QCOMPARE(int(g.state), state);
    }

    // A screen whose factor is not known yet (0) is taken for one of 15 twips per pixel.
    void unknownFactorCountsAsFifteen()
    {
        const StoredGeometry values { " 1500", " 750", " 7500", " 6000", "0" };
        QCOMPARE(restoredGeometry(values, 1024, 768, 0, 0).outer, QRect(100, 50, 500, 400));
        QCOMPARE(
            restoredGeometry(StoredGeometry { "?", "?", "?", "?", "?" }, 1024, 768, 0, 0).outer,
            QRect(51, 58, 922, 653));
        QCOMPARE(windowPositionValues(false, QRect(100, 50, 500, 400), 0, 0),
            windowPositionValues(false, QRect(100, 50, 500, 400), 15, 15));
    }

    void fitOnScreen_data()
    {
        QTest::addColumn<QRect>("outer");
        QTest::addColumn<QRect>("fitted");
        const QRect inside(100, 50, 500, 400);
        QTest::newRow("inside-unchanged") << inside << inside;
        QTest::newRow("whole-screen-unchanged") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768);
        // Remembered at scale 1 on a screen twice as high, shown at scale 2.
        QTest::newRow("taller-than-the-screen")
            << QRect(40, 60, 1150, 857) << QRect(0, 0, 1024, 768);
        // 500 + 400 = 900 passes the bottom at 768, so the top becomes 768 - 400 = 368 and the
        // size is kept.
        QTest::newRow("bottom-edge-off-moves-up")
            << QRect(100, 500, 500, 400) << QRect(100, 368, 500, 400);
        QTest::newRow("right-edge-off-moves-left")
            << QRect(1023, 58, 922, 653) << QRect(102, 58, 922, 653);
        QTest::newRow("negative-left-moves-in")
            << QRect(-10, 58, 922, 653) << QRect(0, 58, 922, 653);
        QTest::newRow("far-off-comes-back")
            << QRect(-5000, 9000, 300, 200) << QRect(0, 568, 300, 200);
    }
    void fitOnScreen()
    {
        QFETCH(QRect, outer);
        QFETCH(QRect, fitted);
        // The qualifier is needed because inside the class the slot of the same name hides the
        // function in config.
        QCOMPARE(config::fitOnScreen(outer, QRect(0, 0, 1024, 768)), fitted);
    }

    void memorize_data()
    {
        QTest::addColumn<bool>("maximised");
        QTest::addColumn<QString>("file");
        QTest::newRow("normal-writes-all-five")
            << false << "[Jo]\nLeft= 1500\nTop= 750\nWidth= 7500\nHeight= 6000\nState=0\n";
        // The four older values stay as they were, so the normal size outlives a session that ends
        // maximised.
        QTest::newRow("maximised-writes-only-state")
            << true << "[Jo]\nLeft= 15\nTop= 30\nWidth= 45\nHeight= 60\nState=2\n";
    }
    void memorize()
    {
        QFETCH(bool, maximised);
        QFETCH(QString, file);
        ConfigFixture fixture;
        fixture.writeSettings("[Jo]\nLeft= 15\nTop= 30\nWidth= 45\nHeight= 60\nState=0\n");
        // The section that is written takes its name from CurrentScreenName, so this must be set
        // before the call.
        CurrentScreenName = QStringLiteral("Jo");
        memorizeWindowPosition(maximised, QRect(100, 50, 500, 400));
        QFile f(fixture.settingsPath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), file);
    }

    void memorizedValuesComeBack()
    {
        ConfigFixture fixture;
        CurrentScreenName = QStringLiteral("Jo");
        memorizeWindowPosition(false, QRect(-4, 20, 640, 480));
        // The full-screen rectangle passed here must not replace the one stored by the call
        // before. The restored left edge is still -4, which shows that restoring does not itself
        // apply fitOnScreen, as that would move it to 0.
        memorizeWindowPosition(true, QRect(0, 0, 1024, 768));
        const MainWindowGeometry g = restoreMainWindowGeometry();
        QCOMPARE(g.outer, QRect(-4, 20, 640, 480));
        QCOMPARE(g.state, WindowState::Maximised);
    }
};

// qExec returns the number of failed tests, which main adds to its total for the exit code.
int runGeometryTests(int argc, char** argv)
{
    GeometryTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_geometry.moc"

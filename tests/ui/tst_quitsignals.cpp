// A quit signal at each moment of the start, in a process of its own: before the event loop
// runs it ends the process at once, as SIGTERM's default action would; once the loop reads the
// pipe it ends the loop with status 0. And the rule for a further signal, as a table.
#include "desktop/linux/QuitSignals.h"

#include <QtTest>

#include <csignal>

namespace {

// How the child raises SIGTERM.
enum class When {
    BeforeTheLoop,   // after the handlers and the pipe reader are set up, before exec()
    AsTheLoopStarts, // from an event queued before the reader: the loop is being entered
    OnceTheLoopRuns, // from an event queued after it
};

int child(When when)
{
    int argc = 1;
    char name[] = "tst_quitsignals";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const auto raiseTerm = [] { ::raise(SIGTERM); };
    if (when == When::AsTheLoopStarts)
        QMetaObject::invokeMethod(&app, raiseTerm, Qt::QueuedConnection);
    QuitSignals quitSignals;
    if (when == When::BeforeTheLoop)
        raiseTerm();
    if (when == When::OnceTheLoopRuns)
        QMetaObject::invokeMethod(&app, raiseTerm, Qt::QueuedConnection);
    // Ended by nothing else: a loop that outlives the signal shows as status 3.
    QTimer::singleShot(10000, &app, [] { QCoreApplication::exit(3); });
    return app.exec();
}

} // namespace

class TestQuitSignals : public QObject
{
    Q_OBJECT
private slots:
    void endsAtEachMoment_data();
    void endsAtEachMoment();
    void quitSignalEndsAtOnce_data();
    void quitSignalEndsAtOnce();
};

void TestQuitSignals::endsAtEachMoment_data()
{
    QTest::addColumn<int>("when");
    QTest::addColumn<bool>("byTheSignal");
    QTest::newRow("before the loop runs: at once") << int(When::BeforeTheLoop) << true;
    QTest::newRow("as the loop is entered: at once") << int(When::AsTheLoopStarts) << true;
    QTest::newRow("once the loop runs: status 0") << int(When::OnceTheLoopRuns) << false;
}

void TestQuitSignals::endsAtEachMoment()
{
    QFETCH(int, when);
    QFETCH(bool, byTheSignal);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QString::number(when)});
    QVERIFY(process.waitForFinished(30000));
    if (byTheSignal) {
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        // QProcess gives the signal's number as the exit code of a crash.
        QCOMPARE(process.exitCode(), SIGTERM);
    } else {
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
    }
}

void TestQuitSignals::quitSignalEndsAtOnce_data()
{
    QTest::addColumn<bool>("loopRunning");
    QTest::addColumn<bool>("first");
    QTest::addColumn<int>("msSinceFirst");
    QTest::addColumn<bool>("atOnce");
    QTest::newRow("first, before the event loop: nothing to lose") << false << true << 0 << true;
    QTest::newRow("first, the loop running: ends the loop") << true << true << 0 << false;
    QTest::newRow("a burst: at once after the first") << true << false << 0 << false;
    QTest::newRow("a burst: just inside the repeat time") << true << false << QuitSignals::RepeatAfterMs - 1 << false;
    QTest::newRow("a repeat: at the repeat time") << true << false << QuitSignals::RepeatAfterMs << true;
    QTest::newRow("a repeat: long after") << true << false << 60000 << true;
}

void TestQuitSignals::quitSignalEndsAtOnce()
{
    QFETCH(bool, loopRunning);
    QFETCH(bool, first);
    QFETCH(int, msSinceFirst);
    QFETCH(bool, atOnce);
    QCOMPARE(::quitSignalEndsAtOnce(loopRunning, first, msSinceFirst), atOnce);
}

int main(int argc, char *argv[])
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return child(When(QByteArray(argv[2]).toInt()));
    QCoreApplication app(argc, argv);
    TestQuitSignals test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_quitsignals.moc"

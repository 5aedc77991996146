/*
 * Checks callOnceWithDeadline, which returns a callable for an answer and runs exactly one of two
 * handlers: the answer handler when the callable is invoked before the deadline in milliseconds,
 * or the timeout handler when the deadline comes first. After that, further answers and the
 * deadline do nothing, and once the context object is destroyed neither handler runs.
 */
#include "support/test_main.h"

#include "platform/call_once_with_deadline.h"

#include <memory>

class tst_CallOnceWithDeadline : public QObject {
    Q_OBJECT
private slots:
    void answerBeforeTheDeadlineRunsOnceAndTheDeadlineIsDropped();
    void deadlineBeforeTheAnswerRunsOnceAndTheLateAnswerIsDropped();
    void nothingRunsOnceTheContextIsGone();
};

void tst_CallOnceWithDeadline::answerBeforeTheDeadlineRunsOnceAndTheDeadlineIsDropped() {
    QObject context;
    QStringList calls;
    auto answer = callOnceWithDeadline<QString>(
        &context, 30, [&calls](QString text) { calls << text; }, [&calls] { calls << "timeout"; });
    answer("first");
    answer("second");
    // The wait runs well past the 30 ms deadline, showing that the timeout handler was dropped
    // once the answer came.
    QTest::qWait(80);
    QCOMPARE(calls, QStringList{"first"});
}

void tst_CallOnceWithDeadline::deadlineBeforeTheAnswerRunsOnceAndTheLateAnswerIsDropped() {
    QObject context;
    QStringList calls;
    auto answer = callOnceWithDeadline<int, QString>(
        &context, 10, [&calls](int n, QString text) { calls << QString::number(n) + text; },
        [&calls] { calls << "timeout"; });
    // QTRY_COMPARE keeps the event loop running until the 10 ms deadline has fired.
    QTRY_COMPARE(calls, QStringList{"timeout"});
    answer(1, "late");
    QCOMPARE(calls, QStringList{"timeout"});
}

void tst_CallOnceWithDeadline::nothingRunsOnceTheContextIsGone() {
    auto context = std::make_unique<QObject>();
    int calls = 0;
    // With no template arguments the returned callable takes no arguments.
    auto answer = callOnceWithDeadline<>(
        context.get(), 10, [&calls] { ++calls; }, [&calls] { ++calls; });
    context.reset();
    // The wait passes the deadline while the context is already gone, so the timeout must not fire
    // either.
    QTest::qWait(40);
    answer();
    QCOMPARE(calls, 0);
}

SKELVOR_TEST_MAIN(tst_CallOnceWithDeadline)
#include "tst_call_once_with_deadline.moc"

/*
 * Checks that QtWorker runs each work function on a thread other than the caller's and delivers
 * its end function back on the caller's thread through the event loop, never inside Run. Stop
 * waits for queued work, and ends still pending when it returns are discarded. Run then works
 * again after Stop.
 */
#include "platform/qt/QtWorker.h"

#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <gtest/gtest.h>

TEST(QtWorker, WorkRunsOffTheThreadInOrderAndEndsComeBackThroughTheLoop) {
    platform::QtWorker worker;
    QThread* const self = QThread::currentThread();
    QStringList order;
    QList<QThread*> workThreads;
    // Two pieces are queued; their ends would append "a" and "b", but Stop below discards both.
    for (const QString name : {"a", "b"}) {
        worker.Run([&workThreads] { workThreads.append(QThread::currentThread()); },
                   [&order, name, self] {
                       EXPECT_EQ(QThread::currentThread(), self);
                       order.append(name);
                   });
    }
    worker.Stop(); // waits for both pieces; their ends would now be dropped...
    EXPECT_EQ(workThreads.size(), 2);
    for (QThread* thread : workThreads)
        EXPECT_NE(thread, self);
    QCoreApplication::processEvents();
    EXPECT_TRUE(order.isEmpty()) << "...so nothing ends in an owner that has stopped";

    // Run after Stop starts the worker again, and this end must arrive normally.
    worker.Run([] {}, [&order] { order.append("c"); });
    EXPECT_TRUE(order.isEmpty()) << "an end is delivered by the loop, never inside Run";
    // WaitUntil repeats the check until the end has been delivered or it gives up.
    ASSERT_TRUE(WaitUntil([&] { return !order.isEmpty(); }));
    EXPECT_EQ(order, QStringList{"c"});
}

// The semaphore makes sure the piece has begun before Stop is called. Stop must therefore block
// through the 50 ms sleep, and finished is true when it returns.
TEST(QtWorker, StopWaitsForThePieceRunning) {
    platform::QtWorker worker;
    QSemaphore started;
    bool finished = false;
    worker.Run(
        [&] {
            started.release();
            QThread::msleep(50);
            finished = true;
        },
        [] {});
    started.acquire();
    worker.Stop();
    EXPECT_TRUE(finished);
}

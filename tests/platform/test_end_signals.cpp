#include "platform/EndSignals.h"
#include "platform/Time.h"

#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// Each ending signal reaches the program's shutdown on the event loop, once however many arrive,
// and only after an operation in progress has ended; the handlers before come back afterwards.
TEST(EndSignals, EachSignalRunsTheShutdownOnceOnTheEventLoop)
{
    for (const int signo : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signo);
        struct sigaction before {};
        ::sigaction(signo, nullptr, &before);
        {
            int ends = 0;
            platform::EndSignals ending([&ends] { ++ends; });
            ::raise(signo);
            ::raise(SIGTERM);
            EXPECT_EQ(ends, 0) << "the handler itself ran the shutdown";
            EXPECT_FALSE(ending.ended());
            EXPECT_TRUE(QTest::qWaitFor([&] { return ends > 0; }, 2000));
            QTest::qWait(50);
            EXPECT_EQ(ends, 1);
            EXPECT_EQ(ending.received(), signo);
            EXPECT_TRUE(ending.ended());
        }
        struct sigaction after {};
        ::sigaction(signo, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler);
    }
}

TEST(EndSignals, AnOperationInProgressEndsFirst)
{
    int ends = 0;
    platform::EndSignals ending([&ends] { ++ends; });
    {
        platform::Operation operation;
        ::raise(SIGTERM);
        QTest::qWait(200);
        EXPECT_EQ(ends, 0) << "the shutdown ran inside an operation";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ends == 1; }, 2000));
}

} // namespace

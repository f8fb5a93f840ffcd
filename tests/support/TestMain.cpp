#include <QCoreApplication>

#include <gtest/gtest.h>

// Every suite runs inside a Qt application so event-loop tests (signals, timers, coroutines) work.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

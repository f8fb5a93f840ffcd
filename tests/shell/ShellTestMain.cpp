#include <QApplication>

#include <gtest/gtest.h>

// The shell's windows need a GUI application, on the offscreen platform unless another is asked
// for; this main takes the place of the support library's.
int main(int argc, char** argv)
{
    // Also when the test list is read at build time, which sets no platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include <QApplication>

#include <gtest/gtest.h>

// The shell's windows need a GUI application (the offscreen platform under ctest); this main
// takes the place of the support library's.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

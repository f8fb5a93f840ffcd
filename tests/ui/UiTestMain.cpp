#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

// The view tests need a widget application; without a display they draw offscreen (test
// discovery runs without the environment the tests get).
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Times are shown in the user's short form; the tests read them in the Chinese one.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "platform/base/format.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // ctest sets the offscreen platform; a test binary started by hand gets it too.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qz::setUserLocale(QLocale(QLocale::Italian, QLocale::Italy));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

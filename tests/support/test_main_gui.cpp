#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Discovery and CI run without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests never read or make the per-user cipher phrase file.
    if (qEnvironmentVariableIsEmpty("CORVANE_SECRET_PHRASE"))
        qputenv("CORVANE_SECRET_PHRASE", "test-only phrase, not used by any installation");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

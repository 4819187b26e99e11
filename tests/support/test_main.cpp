#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Tests never read or make the per-user cipher phrase file.
    if (qEnvironmentVariableIsEmpty("CORVANE_SECRET_PHRASE"))
        qputenv("CORVANE_SECRET_PHRASE", "test-only phrase, not used by any installation");
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

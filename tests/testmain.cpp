#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // As the programs do (pinLocalTimeZone): local time read once, not at every conversion.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // What the code under test leaves in the temporary folder (exports handed
    // to the spreadsheet program, workers' files) goes with the test program.
    QTemporaryDir scratch(QDir::temp().filePath(QStringLiteral("velmora-test-XXXXXX")));
    if (scratch.isValid())
        qputenv("TMPDIR", QFile::encodeName(scratch.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

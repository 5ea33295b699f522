// The entry of every test program: an application object on the offscreen platform, with one screen
// of an office monitor's size (1280 x 1024), so that the program's windows open as they would there.

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" ORVELA_TEST_SCREEN);
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        const QByteArray runtime =
            QDir::tempPath().toUtf8() + "/orvela-runtime-" + QByteArray::number(getuid());
        QDir().mkpath(QString::fromUtf8(runtime));
        QFile::setPermissions(QString::fromUtf8(runtime),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarvis"));
    QApplication::setApplicationName(QStringLiteral("Orvela"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "framework/ProgramFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sets (or with a null value removes) an environment variable for one scope.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name))
    {
        m_old = qgetenv(name);
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

struct FolderCase
{
    const char* name;
    bool orvelaHome;
    bool xdgDataHome;
    const char* expected; // below the temporary folder
};

} // namespace

// An installed program started from the menu has no ORVELA_HOME: its folder is "orvela" in the
// user's data folder, so that every user of the machine gets one of their own.
TEST(ProgramFolder, IsOrvelaHomeElseOrvelaInTheUsersDataFolder)
{
    const FolderCase cases[] = {
        {"ORVELA_HOME wins", true, true, "/home-folder"},
        {"XDG_DATA_HOME", false, true, "/data/orvela"},
        {"the home folder's data folder", false, false, "/home/.local/share/orvela"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ScopedEnv home("HOME", (root.path() + QStringLiteral("/home")).toUtf8());
        ScopedEnv orvelaHome("ORVELA_HOME", c.orvelaHome
                                                ? (root.path() + QStringLiteral("/home-folder")).toUtf8()
                                                : QByteArray());
        ScopedEnv xdg("XDG_DATA_HOME",
                      c.xdgDataHome ? (root.path() + QStringLiteral("/data")).toUtf8() : QByteArray());
        EXPECT_EQ(ConfiguredProgramFolder(), root.path() + QString::fromLatin1(c.expected));
    }
}

// A first start copies the assets a user may change into the program folder; the user guide is read
// from where the program was installed and stays there.
TEST(ProgramFolder, FirstStartCopiesTheAssetsButNotTheGuide)
{
    QTemporaryDir root;
    const QString assets = root.path() + QStringLiteral("/assets");
    for (const QString& name : {QStringLiteral("Orvela.udl"), QStringLiteral("templates/rep1.xlsx"),
                                QStringLiteral("help/index.html"), QStringLiteral("help/images/main.png")}) {
        QDir().mkpath(QFileInfo(assets + QLatin1Char('/') + name).absolutePath());
        QFile file(assets + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ScopedEnv assetsEnv("ORVELA_ASSETS", assets.toUtf8());
    ScopedEnv home("ORVELA_HOME", (root.path() + QStringLiteral("/home")).toUtf8());

    ProvisionProgramFolder();

    const QDir folder(root.path() + QStringLiteral("/home"));
    EXPECT_TRUE(folder.exists(QStringLiteral("Orvela.udl")));
    EXPECT_TRUE(folder.exists(QStringLiteral("templates/rep1.xlsx")));
    EXPECT_FALSE(folder.exists(QStringLiteral("help")));
    EXPECT_EQ(GuideFolder(), assets + QStringLiteral("/help"));
}

// The program's file dialogs: types told by names alone (no file of the folder is ever opened, which
// would drop SQLite's locks on the database), Russian type names, dates and sizes whatever the
// system's locale (the test machines run with C.UTF-8).

#include "framework/ui/FileDialogs.h"
#include "shell/RussianLocale.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The fixture builds a folder named "shown" inside a TestProgramFolder, holding one subfolder and
// five files of known sizes; each test opens a ProgramFileDialog on it.
class FileDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkpath also creates the "shown" folder itself, above the subfolder.
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Отчеты"))));
        // The sizes are chosen for the size column: 10, 100, 3 and 4 bytes, and 2000 bytes, which
        // reads as "2,0 КБ".
        write(QStringLiteral("compl_2412.xml"), QByteArray(10, 'x'));
        write(QStringLiteral("Orvela.db"), QByteArray(2000, '\0'));
        write(QStringLiteral("Orvela.db-wal"), QByteArray(100, '\0'));
        write(QStringLiteral("notes.abc"), "abc");
        write(QStringLiteral("README"), "text");
        // Only this file gets a fixed modification time, so its row can be expected literally; the
        // other rows take their dates from modified(). setFileTime works on an open file, hence
        // the ReadWrite open.
        QFile file(path(QStringLiteral("compl_2412.xml")));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2024, 12, 13), QTime(10, 5)),
                                     QFileDevice::FileModificationTime));
    }

    // The folder the dialogs show.
    QString path(const QString& name = {}) const
    {
        // With no name it returns the folder itself, without a trailing slash.
        return folder.file(QStringLiteral("shown")) + (name.isEmpty() ? QString() : QLatin1Char('/') + name);
    }
    void write(const QString& name, const QByteArray& content) const
    {
        folder.writeFile(QStringLiteral("shown/") + name, content);
    }
    // "dd.MM.yyyy HH:mm" of a file's modification time.
    QString modified(const QString& name) const
    {
        return QFileInfo(path(name)).lastModified().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }

    // The detail view's rows once `expected` entries are listed with their types, sorted: the name,
    // size, type and date columns separated by " | ".
    static QStringList rows(QFileDialog& dialog, int expected)
    {
        // The detail view is looked up by its object name. If no such view exists, an empty list
        // comes back and the caller's comparison fails.
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!view)
            return {};
        QStringList result;
        // The rows and their type and date texts may not be filled in yet, so the check is polled
        // for up to 10 s. A timeout is ignored here and shows up as a mismatch in the caller.
        static_cast<void>(QTest::qWaitFor(
            [&] {
                // The list is rebuilt on every poll, so rows from an earlier, incomplete pass
                // don't pile up.
                result.clear();
                const QAbstractItemModel* model = view->model();
                const QModelIndex root = view->rootIndex();
                for (int row = 0; row < model->rowCount(root); ++row) {
                    QStringList texts;
                    for (int column = 0; column < 4; ++column)
                        texts << model->index(row, column, root).data().toString();
                    // An empty type or date means that row isn't ready yet, so the whole check
                    // waits again.
                    if (texts[2].isEmpty() || texts[3].isEmpty())
                        return false;
                    result << texts.join(QStringLiteral(" | "));
                }
                // The wait ends only at exactly `expected` rows; here that is six: five files and
                // one folder.
                return result.size() == expected;
            },
            10000));
        // Sorting makes the result independent of the order the view shows.
        result.sort();
        return result;
    }

    TestProgramFolder folder;
};

TEST_F(FileDialogs, ShowTypesDatesAndSizesInRussian)
{
    ProgramFileDialog dialog(nullptr, QStringLiteral("Открыть"), path(), QStringLiteral("Все файлы (*)"));
    dialog.setViewMode(QFileDialog::Detail);
    dialog.show();
    // The folder's size column is empty, so its row has two spaces between the separators.
    QStringList expected{
        QStringLiteral("Orvela.db | 2,0 КБ | База данных SQLite | ") + modified(QStringLiteral("Orvela.db")),
        QStringLiteral("Orvela.db-wal | 100 байт | Журнал базы данных | ") +
            modified(QStringLiteral("Orvela.db-wal")),
        QStringLiteral("README | 4 байт | Файл | ") + modified(QStringLiteral("README")),
        QStringLiteral("compl_2412.xml | 10 байт | Файл XML | 13.12.2024 10:05"),
        QStringLiteral("notes.abc | 3 байт | Файл ABC | ") + modified(QStringLiteral("notes.abc")),
        QStringLiteral("Отчеты |  | Папка | ") + modified(QStringLiteral("Отчеты")),
    };
    expected.sort();
    // Both sides are joined into one string so that a mismatch prints every row.
    EXPECT_EQ(rows(dialog, 6).join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
    dialog.reject();
}

TEST_F(FileDialogs, ColumnTitlesSpeakRussianWithTheProgramsTranslations)
{
    const QLocale before;
    // The Russian locale and translations are installed on the application, which makes them
    // global to the process.
    ASSERT_TRUE(InstallRussianLocale(*qApp));
    // Restore's destructor runs on every exit after this point, including a failed ASSERT. It
    // removes and deletes every QTranslator child of qApp and sets the default locale back to the
    // one saved at 263.
    struct Restore
    {
        QLocale locale;
        ~Restore()
        {
            for (QTranslator* translator : qApp->findChildren<QTranslator*>()) {
                QCoreApplication::removeTranslator(translator);
                delete translator;
            }
            QLocale::setDefault(locale);
        }
    } restore{before};
    // The dialog is never shown; the header texts are read straight from its view's model.
    ProgramFileDialog dialog(nullptr, QStringLiteral("Открыть"), path());
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(view, nullptr);
    QStringList titles;
    for (int column = 0; column < 4; ++column)
        titles << view->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(titles, QStringList({QStringLiteral("Имя"), QStringLiteral("Размер"), QStringLiteral("Тип"),
                                   QStringLiteral("Дата изменения")}));
}

TEST_F(FileDialogs, ListAFolderWithoutOpeningAnyOfItsFiles)
{
    // The inotify queue is non-blocking, so the read loop below ends once no events are left
    // instead of waiting.
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Only the "shown" folder is watched, for IN_OPEN. An open of any file directly inside it is
    // reported with that file's name.
    ASSERT_GE(inotify_add_watch(watch, QFile::encodeName(path()).constData(), IN_OPEN), 0);
    {
        // The dialog lives in its own block, so opens made while it is destroyed are also in the
        // queue before it is read.
        ProgramFileDialog dialog(nullptr, QStringLiteral("Открыть"), path(), QStringLiteral("Все файлы (*)"));
        dialog.show();
        ASSERT_EQ(rows(dialog, 6).size(), 6);
        dialog.reject();
    }
    QStringList opened;
    alignas(inotify_event) char buffer[4096];
    // Each read returns whole events. The loop stops when read returns 0, or -1 once the queue is
    // empty.
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char* at = buffer; at < buffer + got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(at);
            // Events with no name concern the watched folder itself, and IN_ISDIR ones the
            // subfolder; only files count as opened.
            if (event->len > 0 && !(event->mask & IN_ISDIR))
                opened << QFile::decodeName(event->name);
            // Each event takes its header plus len bytes of name, so the next event starts right
            // after them.
            at += sizeof(inotify_event) + event->len;
        }
    }
    ::close(watch);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(QStringLiteral(", ")).toStdString();
}

TEST_F(FileDialogs, OpenFileNameChoosesAnExistingFile)
{
    QString chosen;
    // OpenFileName does not return until its dialog is closed. A zero timer therefore runs inside
    // the dialog's loop: it finds the active modal dialog, types the name and presses Return.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        QTest::keyClicks(name, QStringLiteral("Orvela.db"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    // The result is the full path of the chosen file, not just the typed name.
    chosen = ProgramFileDialog::OpenFileName(nullptr, QStringLiteral("Файл базы данных"), path(),
                                             QStringLiteral("Все файлы (*)"));
    EXPECT_EQ(chosen, path(QStringLiteral("Orvela.db")));
}

} // namespace

/*
 * Builds and runs an archiver command from a template chosen by the archive's extension. kindFor
 * picks the templates and switch texts, and splitTemplate cuts a template into words.
 * fillPlaceholder puts each value into its word as a separate part, so later placeholders are
 * searched for in template text only. BuildArchiveCommand fills the placeholders in a fixed order
 * and turns the words into a program, an argument list and two printable lines, one with the
 * password masked. Archive logs the masked line, then starts the program either detached or
 * waiting for its exit code.
 */
#include "framework/sArc.h"

#include "framework/sLog.h"
#include "framework/sSettings.h"

#include <QFileInfo>
#include <QProcess>

namespace {

// The two templates and the switch texts of one extension. An empty switch adds nothing, because
// BuildArchiveCommand skips empty items.
struct ArchiverKind
{
    QString add;
    QString addRecursive;
    QString selfExtractingSwitch;
    QString noPathsSwitch;
};

// A first word equal to this is replaced by ArchiverProgram() when the command is built.
const QString GenericProgramMarker = QStringLiteral("[arc]");

ArchiverKind kindFor(const QString& archivePath)
{
    // The extension is lowered, so "ARJ" and "arj" give the same kind. A name with no extension
    // gets the generic template.
    const QString extension = QFileInfo(archivePath).suffix().toLower();
    if (extension == QLatin1String("arj"))
        return {QStringLiteral("arj a -+ -y -a1 {-g%%P} -p {%%S} -- %%A %%b %%L"),
                QStringLiteral("arj a -+ -r -y -a1 {-g%%P} -p {%%S} -- %%A %%b %%L"), QStringLiteral("-je"),
                QStringLiteral("-e1")};
    if (extension == QLatin1String("rar"))
        return {QStringLiteral("rar a -y {-p%%P} {%%S} %%A %%B%%L"),
                QStringLiteral("rar a -r0 -y {-p%%P} {%%S} %%A %%B%%L"), QStringLiteral("-sfx"),
                QStringLiteral("-ep1")};
    if (extension == QLatin1String("zip"))
        return {QStringLiteral("pkzip -a -whs {-s%%P} {%%S} %%a %%b%%l"),
                QStringLiteral("pkzip -a -r -P -whs {-s%%P} {%%S} %%a %%b%%l"), QString(),
                QStringLiteral("-p")};
    return {QStringLiteral("[arc] a -y {-p%%P} {%%S} %%A %%B%%L"),
            QStringLiteral("[arc] a -r0 -y {-p%%P} {%%S} %%A %%B%%L"), QStringLiteral("-sfx"),
            QStringLiteral("-ep1")};
}

// A word of the command: template text and the values put into it. Placeholders are looked for in
// the template text only, so a value that happens to contain "%%L" is never filled again.
struct Part
{
    QString text;
    // Set for text inserted from a value. Such parts are never searched for placeholders and never
    // lose braces.
    bool isValue = false;
    bool quoted = false;   // shown in double quotes in the command line
    bool isSecret = false; // hidden in the log
};

struct Word
{
    QList<Part> parts;
    bool splitIntoSwitches = false; // the switches value gives one argument per switch

    // Only template parts count: a value part is skipped even when its text holds the placeholder.
    bool contains(const QString& placeholder) const
    {
        for (const Part& part : parts) {
            if (!part.isValue && part.text.contains(placeholder))
                return true;
        }
        return false;
    }
};

QList<Word> splitTemplate(const QString& text)
{
    QList<Word> words;
    // Each blank-separated token becomes one word made of a single template part. Runs of blanks
    // give no empty words.
    for (const QString& token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        words << Word{{Part{token}}};
    return words;
}

int findWord(const QList<Word>& words, const QString& placeholder)
{
    for (int i = 0; i < words.size(); ++i) {
        if (words[i].contains(placeholder))
            return i;
    }
    return -1;
}

void fillPlaceholder(QList<Word>& words, QChar letter, const QString& value)
{
    const QString upper = QStringLiteral("%%") + letter.toUpper();
    const QString lower = QStringLiteral("%%") + letter.toLower();
    // The lower-case form asks for the short form of the folder part, which this file system does
    // not have: both forms take the value as it is.
    QString placeholder = upper;
    // Only the first word holding the placeholder is filled, and the upper-case form is preferred
    // when both forms appear.
    int index = findWord(words, upper);
    if (index < 0) {
        placeholder = lower;
        index = findWord(words, lower);
    }
    if (index < 0)
        return;
    // An empty value drops the whole word, so an optional piece such as "{-p%%P}" disappears when
    // there is no password.
    if (value.isEmpty()) {
        words.removeAt(index);
        return;
    }
    Word& word = words[index];
    // Braces mark the optional piece. They are removed from template text only, so values stay as
    // given.
    for (Part& part : word.parts) {
        if (!part.isValue)
            part.text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    }
    const QChar kind = letter.toUpper();
    for (int i = 0; i < word.parts.size(); ++i) {
        // This is a copy, because the replace and the inserts below change the list the part came
        // from.
        const Part part = word.parts[i];
        const int at = part.isValue ? -1 : part.text.indexOf(placeholder);
        if (at < 0)
            continue;
        Part filled{value, true};
        filled.quoted = (kind == QLatin1Char('A') || kind == QLatin1Char('B') || kind == QLatin1Char('L')) &&
                        value.contains(QLatin1Char(' '));
        filled.isSecret = kind == QLatin1Char('P');
        // The template part is split into the text before, the value and the text after. For
        // "-p%%P" this gives "-p", the secret value and "", so the argument is "-p" plus the
        // password and the log shows "-p***". Only the first occurrence in the word is filled.
        word.parts.replace(i, Part{part.text.left(at)});
        word.parts.insert(i + 1, filled);
        word.parts.insert(i + 2, Part{part.text.mid(at + placeholder.size())});
        break;
    }
    // The switches value holds several switches joined by blanks. This flag makes
    // BuildArchiveCommand split them back into separate arguments.
    if (kind == QLatin1Char('S'))
        word.splitIntoSwitches = true;
}

QString wordText(const Word& word, bool forLog)
{
    QString text;
    for (const Part& part : word.parts) {
        // Used for commandLine with forLog false and for loggedLine with forLog true. The quotes
        // are for reading only and never reach the process.
        if (part.isValue && part.isSecret && forLog)
            text += QStringLiteral("***");
        else if (part.isValue && part.quoted)
            text += QLatin1Char('"') + part.text + QLatin1Char('"');
        else
            text += part.text;
    }
    return text;
}

QString wordArgument(const Word& word)
{
    // The argument handed to the process: the parts are joined without quotes, since no shell
    // reads it.
    QString text;
    for (const Part& part : word.parts)
        text += part.text;
    return text;
}

QString withTrailingSeparator(const QString& folder)
{
    // "/data" becomes "/data/". An empty folder stays empty.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

QString ArchiverProgram()
{
    // Returns the configured program, or the default given here when the setting is missing.
    return RegReadString(QStringLiteral("Archiver"), QStringLiteral("Program"), QStringLiteral("7z"));
}

ArchiveCommand BuildArchiveCommand(const QString& archivePath, const QString& sourceFolder,
                                   const QString& fileList, const QString& password,
                                   const QString& extraSwitches, int flags)
{
    const ArchiverKind kind = kindFor(archivePath);
    QStringList switches;
    // The caller's extra switches come first, then the kind's self-extracting and no-paths
    // switches. Empty ones are left out, so the zip kind's empty self-extracting switch adds
    // nothing.
    for (const QString& item :
         {extraSwitches.trimmed(), (flags & afSelfExtracting) ? kind.selfExtractingSwitch : QString(),
          (flags & afNoPaths) ? kind.noPathsSwitch : QString()}) {
        if (!item.isEmpty())
            switches << item;
    }

    QList<Word> words = splitTemplate((flags & afRecursive) ? kind.addRecursive : kind.add);
    // The order matters where two placeholders share a word. In "%%b%%l" the list is filled first
    // and the folder then goes into the remaining template text: folder "/data" and list
    // "files.lst" give "/data/files.lst".
    fillPlaceholder(words, QLatin1Char('A'), archivePath);
    fillPlaceholder(words, QLatin1Char('L'), fileList);
    fillPlaceholder(words, QLatin1Char('S'), switches.join(QLatin1Char(' ')));
    fillPlaceholder(words, QLatin1Char('P'), password);
    fillPlaceholder(words, QLatin1Char('B'), withTrailingSeparator(sourceFolder));

    ArchiveCommand command;
    QStringList shown;
    QStringList logged;
    for (int i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        // Only the first word can name the program. The generic marker is replaced by the
        // configured program, which is shown quoted in both lines.
        const bool genericProgram = i == 0 && wordArgument(word) == GenericProgramMarker;
        if (genericProgram) {
            command.program = ArchiverProgram();
            shown << QLatin1Char('"') + command.program + QLatin1Char('"');
            logged << shown.last();
            continue;
        }
        shown << wordText(word, false);
        logged << wordText(word, true);
        // Word 0 is the program, never an argument. A switches word is split on blanks into one
        // argument per switch.
        if (i == 0)
            command.program = wordArgument(word);
        else if (word.splitIntoSwitches)
            command.arguments << wordArgument(word).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        else
            command.arguments << wordArgument(word);
    }
    command.commandLine = shown.join(QLatin1Char(' '));
    command.loggedLine = logged.join(QLatin1Char(' '));
    return command;
}

int Archive(const QString& archivePath, const QString& sourceFolder, const QString& fileList,
            ArchiveWindow window, bool wait, const QString& password, const QString& extraSwitches, int flags)
{
    // The window mode is accepted and ignored.
    Q_UNUSED(window);
    const ArchiveCommand command =
        BuildArchiveCommand(archivePath, sourceFolder, fileList, password, extraSwitches, flags);
    const QString log = ArchiverLogPath();
    // The masked line is logged before anything runs, so a failed start still leaves the command
    // in the log.
    AppendLog2(log, command.loggedLine);

    if (!wait) {
        // Without wait, the result only tells whether the process started; its exit code is never
        // read.
        const bool started = QProcess::startDetached(command.program, command.arguments);
        if (!started)
            AppendLog2(log, QStringLiteral("Не удалось запустить архиватор ") + command.program);
        return started ? 0 : -1;
    }

    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    // Nobody answers the archiver's questions: its input is empty, its output is not kept.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    // waitForStarted uses Qt's default timeout of 30 seconds.
    if (!process.waitForStarted()) {
        AppendLog2(log, QStringLiteral("Не удалось запустить архиватор ") + command.program +
                            QStringLiteral(": ") + process.errorString());
        return -1;
    }
    // Polls in 100 ms steps with no overall limit, so this returns only after the process has
    // ended.
    while (process.state() != QProcess::NotRunning)
        process.waitForFinished(100);
    // A crash counts as exit code -1, and any nonzero code gives the result -1.
    const int exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    AppendLog2(log, QStringLiteral("Код возврата: ") + QString::number(exitCode));
    return exitCode == 0 ? 0 : -1;
}

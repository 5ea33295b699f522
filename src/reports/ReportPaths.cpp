/*
 * Computes where report templates and results lie. A name is placed under subfolder below a
 * program folder, may be stripped of characters, and may be replaced by a value in the ini section
 * ReportXls. The folder of the final path is created.
 */
#include "reports/ReportPaths.h"

#include "framework/ProgramFolder.h"
#include "framework/sSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

const QString IniSection = QStringLiteral("ReportXls");
const QString Extension = QStringLiteral(".xlsx");

bool allowedPathChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u <= 0x7E)
        return !QStringView(u"\"*+<=>?|").contains(c);
    // The range А..я covers the basic Cyrillic capitals and small letters; Ё and ё lie outside it
    // and are listed separately.
    return (u >= u'А' && u <= u'я') || u == u'Ё' || u == u'ё';
}

} // namespace

QString FilterPathChars(const QString& text)
{
    QString kept;
    kept.reserve(text.size());
    for (QChar c : text)
        if (allowedPathChar(c))
            kept += c;
    return kept;
}

QString PathInside(const QString& folder, const QString& relative)
{
    QString normalised = relative;
    normalised.replace(u'\\', u'/');
    QStringList parts;
    // For example, "..\a\.\b" becomes "../a/./b", then the parts a and b, so the result is
    // folder/a/b.
    for (const QString& part : normalised.split(u'/', Qt::SkipEmptyParts))
        if (part != u"." && part != u"..")
            parts << part;
    return QDir::cleanPath(folder + u'/' + parts.join(u'/'));
}

QString ReportFilePath(const QString& folderName, const QString& key, const QString& subfolder, bool store,
                       bool filterChars)
{
    QString relative = subfolder + u'/' + key + Extension;
    if (filterChars)
        relative = FilterPathChars(relative);
    const QString computed = PathInside(ProgramPath(folderName), relative);
    QString path = IniReadString(IniSection, key, computed);
    // The computed path is already filtered, so only an ini value that differs from it is filtered
    // here.
    if (filterChars && path != computed)
        path = FilterPathChars(path);
    if (store)
        IniWriteString(IniSection, key, path);
    // The folder is created whether the path was computed or read from the ini file.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

/*
 * Names a temporary file beside a target by adding ".part", and renames it over the target with
 * std::rename, raising Error when the rename fails.
 */
#include "framework/FileReplace.h"

#include "framework/Error.h"

#include <QFile>

#include <cstdio>

QString TemporaryFileName(const QString& target)
{
    return target + QStringLiteral(".part");
}

void ReplaceFile(const QString& temporary, const QString& target)
{
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0)
        throw Error(QStringLiteral("Не удалось переименовать файл %1 в %2").arg(temporary, target));
}

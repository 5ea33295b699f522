#pragma once

// Small dBASE tables for the directory tests, written with shapelib.

#include "support/TestEnv.h"

#include <QFile>
#include <QStringEncoder>
#include <QVariantList>
#include <gtest/gtest.h>

#include <shapefil.h>

struct DbfField
{
    const char* name;
    DBFFieldType type;
    int width;
    int decimals;
};

// Writes a dBASE table with shapelib: `codePage` is "LDID/n" for the language-driver byte, or the
// text of a ".cpg" file; numbers are written as numbers, every other value as text encoded in `encoding`
// (NULL for a null QVariant); the records of `deleted` (from 0) are marked deleted.
inline void WriteDbf(const QString& path, const char* codePage, const char* encoding,
                     const QList<DbfField>& fields, const QList<QVariantList>& rows,
                     const QList<int>& deleted = {})
{
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), codePage);
    ASSERT_NE(dbf, nullptr);
    for (const DbfField& field : fields)
        ASSERT_GE(DBFAddField(dbf, field.name, field.type, field.width, field.decimals), 0);
    QStringEncoder encoder(encoding);
    for (int r = 0; r < rows.size(); ++r) {
        for (int f = 0; f < fields.size(); ++f) {
            const QVariant value = rows[r].value(f);
            if (value.isNull()) {
                DBFWriteNULLAttribute(dbf, r, f);
                continue;
            }
            switch (fields[f].type) {
            case FTInteger:
                DBFWriteIntegerAttribute(dbf, r, f, value.toInt());
                break;
            case FTDouble:
                DBFWriteDoubleAttribute(dbf, r, f, value.toDouble());
                break;
            case FTString: {
                const QByteArray bytes = encoder.encode(value.toString());
                DBFWriteStringAttribute(dbf, r, f, bytes.constData());
                break;
            }
            default: {
                // Dates (yyyyMMdd) and logicals (T, F) as the file holds them.
                QByteArray bytes = value.toString().toLatin1();
                DBFWriteAttributeDirectly(dbf, r, f, bytes.data());
            }
            }
        }
        if (deleted.contains(r))
            DBFMarkRecordDeleted(dbf, r, 1);
    }
    DBFClose(dbf);
}

inline const QList<DbfField> DistrictFields{
    {"REG", FTString, 2, 0}, {"REGION", FTString, 50, 0}, {"MRAYON", FTString, 100, 0}};

// Districts in cp866, marked by the language-driver byte 38; the second record is deleted.
inline void WriteDistricts(const QString& path)
{
    WriteDbf(path, "LDID/38", "IBM866", DistrictFields,
             {{QStringLiteral("01"), QStringLiteral("Велмарская область"), QStringLiteral("Заречный район")},
              {QStringLiteral("01"), QStringLiteral("Велмарская область"), QStringLiteral("Удаленный район")},
              {QStringLiteral("02"), QStringLiteral("Озерный край"), QStringLiteral("Ёлкинский район")}},
             {1});
}

inline const QList<DbfField> QuestionFields{
    {"QUEST_ID", FTInteger, 6, 0}, {"F_TYPE", FTInteger, 2, 0},  {"NUMB", FTInteger, 4, 0},
    {"NAME", FTString, 200, 0},    {"SUBNAME", FTString, 50, 0}, {"ALLANSW", FTString, 200, 0},
    {"DEFANSW", FTString, 50, 0},  {"DELETED", FTInteger, 1, 0}, {"DB", FTDate, 8, 0},
    {"DE", FTDate, 8, 0},          {"ENABLED", FTLogical, 1, 0}, {"WEIGHT", FTDouble, 10, 4},
};

// Questions in cp1251, named by a ".cpg" file; an extra numeric column the question load does not
// read, which the directory file must still carry exactly.
inline void WriteQuestions(const QString& path)
{
    WriteDbf(path, "1251", "windows-1251", QuestionFields,
             {{8001, 10, 10, QStringLiteral("1. Удовлетворены ли Вы?"), QVariant(),
               QStringLiteral("1. Да|2. Нет|99. Затрудняюсь ответить"), QStringLiteral("1. Да"), 0,
               QStringLiteral("20160101"), QStringLiteral("20991231"), QStringLiteral("T"),
               QStringLiteral("0.1000")},
              {8002, 10, 20, QStringLiteral("2. Снятый вопрос"), QVariant(), QStringLiteral("1. Да|2. Нет"),
               QStringLiteral("1. Да"), 1, QStringLiteral("20160101"), QStringLiteral("20161231"),
               QStringLiteral("F"), QStringLiteral("12345.6789")}});
}

// Both directory tables in the program folder: the districts in cp866, the questions in cp1251.
inline void WriteDbaseDirectories(const TestProgramFolder& folder)
{
    WriteDistricts(folder.file(QStringLiteral("mareas.dbf")));
    WriteQuestions(folder.file(QStringLiteral("quests.dbf")));
}

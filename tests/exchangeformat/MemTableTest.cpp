/*
 * Checks that MemTable keeps null, empty and filled text apart, matches column names without
 * regard to case and pads short rows with nulls. It also checks how FieldText and FieldInt read
 * the current row.
 */
#include "exchangeformat/MemTable.h"

#include <gtest/gtest.h>

namespace {

TEST(MemTable, KeepsNullsEmptyTextsAndValuesApart)
{
    MemTable table;
    for (const char* name : {"a", "b", "c", "d", "e"})
        table.addColumn(QString::fromLatin1(name));
    EXPECT_EQ(table.addColumn(QStringLiteral("C")), 2) << "names are compared without regard to case";
    const QVector<QString> values = {QString(), QStringLiteral(""), QStringLiteral(" 42 "), QString(),
                                     QStringLiteral("последний")};
    table.appendRow(values);
    // A row shorter than the column list; its missing columns read as null.
    table.appendRow({QStringLiteral("x")});
    table.first();
    for (int c = 0; c < values.size(); ++c) {
        EXPECT_EQ(table.isNull(0, c), values[c].isNull()) << c;
        EXPECT_EQ(table.value(0, c), values[c]) << c;
    }
    // FieldText trims the blanks, and FieldInt of text that is not a number gives 0.
    EXPECT_EQ(FieldText(QStringLiteral("C"), table), QStringLiteral("42"));
    EXPECT_EQ(FieldInt(QStringLiteral("c"), table), 42);
    EXPECT_EQ(FieldInt(QStringLiteral("e"), table), 0);
    EXPECT_TRUE(FieldText(QStringLiteral("missing"), table).isEmpty());
    ASSERT_TRUE(table.next());
    EXPECT_EQ(table.fieldValue(QStringLiteral("a")), QStringLiteral("x"));
    EXPECT_TRUE(table.fieldIsNull(QStringLiteral("e")));
    EXPECT_FALSE(table.next());
    EXPECT_TRUE(table.eof());
}

} // namespace

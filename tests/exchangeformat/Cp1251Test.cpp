/*
 * Checks DecodeCp1251 against the encoder: each byte 0x01..0xFF except the unassigned 0x98 decodes
 * to one character that Cp1251Byte maps back to that byte, and a sample of Cyrillic text decodes
 * as expected.
 */
#include "exchangeformat/Cp1251.h"

#include <gtest/gtest.h>

namespace {

TEST(Cp1251, EveryAssignedByteDecodesToTheCharacterTheEncoderWritesAsThatByte)
{
    for (int byte = 0x01; byte <= 0xFF; ++byte) {
        if (byte == 0x98) // unassigned
            continue;
        const char raw = char(byte);
        const QString decoded = DecodeCp1251(QByteArrayView(&raw, 1));
        ASSERT_EQ(decoded.size(), 1) << byte;
        EXPECT_EQ(Cp1251Byte(decoded.at(0).unicode()), byte) << byte;
    }
}

TEST(Cp1251, DecodesRussianText)
{
    EXPECT_EQ(DecodeCp1251("\xCE\xF2\xE4\xE5\xEB \xB9 2, \xA8\xEB\xEA\xE8\xED\xE0"),
              QStringLiteral("Отдел № 2, Ёлкина"));
}

} // namespace

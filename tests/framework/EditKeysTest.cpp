#include "framework/EditKeys.h"

#include <gtest/gtest.h>

namespace {

struct MaskCase
{
    const char* text;
    const char* expected;
};

TEST(DateMaskText, NormalisesToTheDatePattern)
{
    const MaskCase cases[] = {
        {"", "__.__.____"},
        {"12.03.2024", "12.03.2024"},
        {"12.03.2024 10:15:00", "12.03.2024"}, // a date-time keeps its date part
        {"1203", "12.3_.____"},                // the 3rd character is forced to a dot
        {"12/03/2024", "12.03.2024"},
        {"ab.cd.efgh", "__.__.____"},
        {"1_.0_.20_4", "1_.0_.20_4"},
        {"2024-03-12", "12.03.2024"}, // a stored ISO date
        {"2024-03-12 08:30:00", "12.03.2024"},
    };
    for (const MaskCase& c : cases)
        EXPECT_EQ(DateMaskText(QString::fromUtf8(c.text)), QString::fromUtf8(c.expected)) << c.text;
}

} // namespace

#include "imager/core/NaturalOrder.h"

#include <gtest/gtest.h>

namespace {

struct OrderCase {
    QStringList given;
    QStringList expected;
};

class NaturalOrderTest : public testing::TestWithParam<OrderCase> {};

} // namespace

TEST_P(NaturalOrderTest, SortsNumbersByValueAndLettersWithoutCase) {
    QStringList names = GetParam().given;
    SortNaturally(names);
    EXPECT_EQ(names, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NaturalOrderTest,
    testing::Values(OrderCase{{"Pat1000.bmp", "Pat10.bmp", "Pat100.bmp", "Pat2.bmp", "Pat1.bmp",
                               "pat11.bmp", "Pat12.bmp", "Pat3.bmp", "Pat9.bmp"},
                              {"Pat1.bmp", "Pat2.bmp", "Pat3.bmp", "Pat9.bmp", "Pat10.bmp",
                               "pat11.bmp", "Pat12.bmp", "Pat100.bmp", "Pat1000.bmp"}},
                    // Patient folders: case never decides before the letters do.
                    OrderCase{{"smith", "Anna", "Guest", "bob", "Backup"},
                              {"Anna", "Backup", "bob", "Guest", "smith"}},
                    // Leading zeros and numbers longer than any integer type.
                    OrderCase{
                        {"a007", "a10", "a8", "a99999999999999999999", "a100000000000000000000"},
                        {"a007", "a8", "a10", "a99999999999999999999", "a100000000000000000000"}},
                    // A shorter name that is the start of a longer one comes first; names equal but
                    // for case or zeros keep a fixed order.
                    OrderCase{{"Pat1b", "Pat1", "pat1", "Pat01", "Pat", "Pat1a2", "Pat1a10"},
                              {"Pat", "Pat01", "Pat1", "pat1", "Pat1a2", "Pat1a10", "Pat1b"}}));

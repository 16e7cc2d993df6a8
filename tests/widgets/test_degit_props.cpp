#include "widgets/M_Degit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

// Setter normalisation: a row per property and value with what is stored.
struct NormCase {
    const char *property;
    int keta;
    int value;
    int stored;
};

class DegitNormalisation : public ::testing::TestWithParam<NormCase> {};

TEST_P(DegitNormalisation, StoresTheNormalisedValue)
{
    const NormCase &c = GetParam();
    M_Degit d;
    d.setKeta(static_cast<qint16>(c.keta));
    const std::string p = c.property;
    const auto v = static_cast<qint16>(c.value);
    int got = -9999;
    if (p == "FillZero") {
        d.setFillZero(v);
        got = d.FillZero();
    } else if (p == "Shift") {
        d.setShift(v);
        got = d.Shift();
    } else if (p == "ZeroMode") {
        d.setZeroMode(v);
        got = d.ZeroMode();
    } else if (p == "Keta") {
        d.setKeta(v);
        got = d.Keta();
    } else if (p == "DegitSize") {
        d.setDegitSize(v);
        got = d.DegitSize();
    } else if (p == "DegitStyle") {
        d.setDegitStyle(v);
        got = d.DegitStyle();
    }
    EXPECT_EQ(got, c.stored);
}

INSTANTIATE_TEST_SUITE_P(Table, DegitNormalisation,
                         ::testing::Values(NormCase{"FillZero", 3, 9, 3}, NormCase{"FillZero", 3, 3, 3},
                                           NormCase{"FillZero", 3, -2, -2}, NormCase{"Shift", 3, 5, 2},
                                           NormCase{"Shift", 3, 2, 2}, NormCase{"Shift", 3, -2, 0},
                                           NormCase{"Shift", 1, 1, 0}, NormCase{"ZeroMode", 4, 7, 0},
                                           NormCase{"ZeroMode", 4, 4, 0}, NormCase{"ZeroMode", 4, 3, 3},
                                           NormCase{"ZeroMode", 4, -1, -1}, NormCase{"Keta", 4, 0, 4},
                                           NormCase{"Keta", 4, 16, 4}, NormCase{"Keta", 4, -3, 4},
                                           NormCase{"Keta", 4, 15, 15}, NormCase{"Keta", 4, 1, 1},
                                           NormCase{"DegitSize", 4, 5, 0}, NormCase{"DegitSize", 4, -1, 0},
                                           NormCase{"DegitSize", 4, 3, 3}, NormCase{"DegitStyle", 4, 7, 7},
                                           NormCase{"DegitStyle", 4, -5, -5}),
                         [](const ::testing::TestParamInfo<NormCase> &p) {
                             return std::string(p.param.property) + "_" + std::to_string(p.index);
                         });

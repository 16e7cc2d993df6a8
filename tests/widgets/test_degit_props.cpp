/*
 * Gives the M_Degit setters values inside and outside their ranges and checks what each getter
 * returns afterwards. Every table row is one run of a single parameterised test, which sets the
 * row's Keta first because the limits of FillZero and Shift follow it, then picks the setter by
 * the property's name. No image is compared here; the stored number is the whole result.
 */
#include "widgets/M_Degit.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

// Setter normalisation: a row per property and value with what is stored.
struct NormCase {
    // Compared as text to pick the setter, and reused at the start of the test's name.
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
    // No row expects -9999, so a property name that matches no branch fails the comparison.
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

// Shift stops at Keta - 1 (5 becomes 2 at Keta 3, 1 becomes 0 at Keta 1), while FillZero stops at
// Keta itself. Below zero they part: FillZero keeps -2, Shift turns it into 0. A Keta outside 1 to
// 15 is ignored, not clamped: 16 leaves the 4 already there.
INSTANTIATE_TEST_SUITE_P(
    Table, DegitNormalisation,
    ::testing::Values(NormCase{.property = "FillZero", .keta = 3, .value = 9, .stored = 3},
                      NormCase{.property = "FillZero", .keta = 3, .value = 3, .stored = 3},
                      NormCase{.property = "FillZero", .keta = 3, .value = -2, .stored = -2},
                      NormCase{.property = "Shift", .keta = 3, .value = 5, .stored = 2},
                      NormCase{.property = "Shift", .keta = 3, .value = 2, .stored = 2},
                      NormCase{.property = "Shift", .keta = 3, .value = -2, .stored = 0},
                      NormCase{.property = "Shift", .keta = 1, .value = 1, .stored = 0},
                      NormCase{.property = "ZeroMode", .keta = 4, .value = 7, .stored = 0},
                      NormCase{.property = "ZeroMode", .keta = 4, .value = 4, .stored = 0},
                      NormCase{.property = "ZeroMode", .keta = 4, .value = 3, .stored = 3},
                      NormCase{.property = "ZeroMode", .keta = 4, .value = -1, .stored = -1},
                      NormCase{.property = "Keta", .keta = 4, .value = 0, .stored = 4},
                      NormCase{.property = "Keta", .keta = 4, .value = 16, .stored = 4},
                      NormCase{.property = "Keta", .keta = 4, .value = -3, .stored = 4},
                      NormCase{.property = "Keta", .keta = 4, .value = 15, .stored = 15},
                      NormCase{.property = "Keta", .keta = 4, .value = 1, .stored = 1},
                      NormCase{.property = "DegitSize", .keta = 4, .value = 5, .stored = 0},
                      NormCase{.property = "DegitSize", .keta = 4, .value = -1, .stored = 0},
                      NormCase{.property = "DegitSize", .keta = 4, .value = 3, .stored = 3},
                      NormCase{.property = "DegitStyle", .keta = 4, .value = 7, .stored = 7},
                      NormCase{.property = "DegitStyle", .keta = 4, .value = -5, .stored = -5}),
    [](const ::testing::TestParamInfo<NormCase> &p) {
        // The index keeps the names unique, since a property has several rows.
        return std::string(p.param.property) + "_" + std::to_string(p.index);
    });

/*
 * Tests the kv angle helpers. DtoR must turn degrees into radians after dropping whole turns. cos,
 * sin and sinCos must track the standard library closely, be exact at quarter turns and keep the
 * right sign in each quadrant. Most tests pass DtoR results into the trig functions, so DtoR's
 * reduction is exercised throughout.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "controls/KvAngle.h"

namespace {

TEST(Angle, DegreesToRadiansTakesOffWholeTurnsOnly)
{
    // Whole turns must reduce to exactly zero, so the test compares with EXPECT_EQ rather than a
    // tolerance.
    EXPECT_EQ(kv::DtoR(360), 0);
    EXPECT_EQ(kv::DtoR(720), 0);
    // 725 is 720 plus 5; after two turns are removed the result must match DtoR(5) bit for bit.
    EXPECT_EQ(kv::DtoR(725), kv::DtoR(5));
    EXPECT_DOUBLE_EQ(kv::DtoR(-30), -kv::kPi / 6);
    EXPECT_EQ(kv::DtoR(180), (kv::kPi * 180) / 180);
    // kPi must equal this literal exactly, which is the value the exact checks in this file rely
    // on.
    EXPECT_EQ(kv::kPi, 3.14159265358979);
}

TEST(Angle, HugeAndNonFiniteAnglesAreReducedInOneStep)
{
    // 360e6 + 5 is exactly representable, and every one of the million turns must be removed to
    // leave 5.
    EXPECT_EQ(kv::DtoR(360.0 * 1e6 + 5), kv::DtoR(5));
    const double huge = kv::DtoR(1e300);
    EXPECT_GE(huge, 0);
    EXPECT_LT(huge, 2 * kv::kPi);
    // Infinities and NaN must stay non-finite through DtoR and cos.
    for (double bad : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
        EXPECT_FALSE(std::isfinite(kv::DtoR(bad))) << bad;
        EXPECT_FALSE(std::isfinite(kv::cos(kv::DtoR(bad)))) << bad;
    }
}

TEST(Angle, ExactAtTheQuarterTurns)
{
    struct Case {
        double degrees, cosine, sine;
    } cases[] = {{0, 1, 0}, {90, 0, 1}, {180, -1, 0}, {270, 0, -1}, {360, 1, 0}};
    for (const auto& c : cases) {
        const double r = kv::DtoR(c.degrees);
        EXPECT_EQ(kv::cos(r), c.cosine) << c.degrees;
        EXPECT_EQ(kv::sin(r), c.sine) << c.degrees;
    }
    // The direction vector of angled text at 90 and 180 degrees.
    EXPECT_EQ(100 * kv::cos(kv::DtoR(90)), 0);
    EXPECT_EQ(100 * kv::sin(kv::DtoR(90)), 100);
    EXPECT_EQ(100 * kv::cos(kv::DtoR(180)), -100);
    EXPECT_EQ(100 * kv::sin(kv::DtoR(180)), 0);
}

TEST(Angle, SignsByQuadrant)
{
    // Whole degrees from 1 to 359; the axis angles where cos or sin is zero are skipped below.
    for (double a = 1; a < 360; a += 1) {
        const double r = kv::DtoR(a);
        if (a > 90 && a < 270) {
            EXPECT_LT(kv::cos(r), 0) << a;
        } else if (a != 90 && a != 270) {
            EXPECT_GT(kv::cos(r), 0) << a;
        }
        if (a > 180) {
            EXPECT_LT(kv::sin(r), 0) << a;
        } else if (a != 180) {
            EXPECT_GT(kv::sin(r), 0) << a;
        }
    }
}

TEST(Angle, CloseToTheTrueValuesOverOneTurn)
{
    EXPECT_NEAR(kv::cos(kv::DtoR(60)), 0.5, 2e-12);
    EXPECT_NEAR(kv::sin(kv::DtoR(30)), 0.5, 2e-12);
    double worst = 0;
    // 36001 samples in 0.01-degree steps, from 0 through 360 inclusive.
    for (int i = 0; i <= 36000; ++i) {
        const double a = i / 100.0, r = kv::DtoR(a);
        worst = std::max(worst, std::fabs(kv::cos(r) - std::cos(r)));
        worst = std::max(worst, std::fabs(kv::sin(r) - std::sin(r)));
    }
    EXPECT_LT(worst, 2e-10);
}

TEST(Angle, SinCosIsSineThenCosine)
{
    for (double x : {0.0, 0.3, 1.0, 1.5707963267948966, 2.0, 3.14159265358979, 4.0, 5.5, 6.2}) {
        const auto sc = kv::sinCos(x);
        EXPECT_EQ(sc[0], kv::sin(x)) << x;
        EXPECT_EQ(sc[1], kv::cos(x)) << x;
    }
}

TEST(Angle, ArgumentsOutsideOneTurnGiveTheTrueValues)
{
    // Negative angles (DtoR keeps them) and several turns are brought into one turn first.
    for (double x : {-0.5, -3.5, -10.0, 7.0, 20.0}) {
        EXPECT_NEAR(kv::cos(x), std::cos(x), 2e-10) << x;
        EXPECT_NEAR(kv::sin(x), std::sin(x), 2e-10) << x;
    }
    EXPECT_FALSE(std::isnan(kv::sin(-3.2)));
}

}  // namespace

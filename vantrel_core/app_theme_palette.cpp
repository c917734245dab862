/*
 * Converts colours between sRGB and CAM16 and searches for the sRGB colour of a wanted hue, chroma
 * and tone. Going forward, a colour is made linear, taken through XYZ to adapted and compressed
 * cone responses, and reduced to hue, chroma and J; Cam16::rgbFromJch undoes these steps.
 * Hct::toRgb bisects over chroma and, for a chroma it tries, findByJ bisects over J. Both
 * directions share the constants of ViewingConditions::standard(), so a change to a formula must
 * be made in both.
 */
#include "app_theme_palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <optional>

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// The middle row gives Y; its weights add up to 1, so white gets Y = 100.
constexpr Mat3 srgbToXyz{{{0.41233895, 0.35762064, 0.18051042},
                          {0.2126, 0.7152, 0.0722},
                          {0.01932141, 0.11916382, 0.95034478}}};
// The inverse of srgbToXyz up to rounding; the two must change together. The same holds for the
// CAM16 pair below.
constexpr Mat3 xyzToSrgb{{{3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
                          {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
                          {0.05562093689691305, -0.20395524564742123, 1.0571799111220335}}};
constexpr Mat3 xyzToCam16Rgb{{{0.401288, 0.650173, -0.051461},
                              {-0.250268, 1.204414, 0.045854},
                              {-0.002079, 0.048952, 0.953127}}};
constexpr Mat3 cam16RgbToXyz{{{1.8620678, -1.0112547, 0.14918678},
                              {0.38752654, 0.62144744, -0.00897398},
                              {-0.0158415, -0.03412294, 1.0499644}}};
constexpr Vec3 whitePointD65{95.047, 100.0, 108.883};

Vec3 mul(const Mat3& m, const Vec3& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Maps 0..255 to linear light on a scale of 0..100. Components up to 10 take the straight segment
// (10 / 255 = 0.039), and from 11 the power curve applies.
double linearized(int component)
{
    const double n = component / 255.0;
    return (n <= 0.040449936 ? n / 12.92 : std::pow((n + 0.055) / 1.055, 2.4)) * 100.0;
}

int delinearized(double component)
{
    const double n = component / 100.0;
    const double d = n <= 0.0031308 ? n * 12.92 : 1.055 * std::pow(n, 1.0 / 2.4) - 0.055;
    // Clamping here is what clips a colour outside the gamut. Negative input takes the linear
    // branch above, so pow never sees it.
    return std::clamp(static_cast<int>(std::lround(d * 255.0)), 0, 255);
}

Vec3 xyzFromRgb(QRgb rgb) { return mul(srgbToXyz, {linearized(qRed(rgb)), linearized(qGreen(rgb)), linearized(qBlue(rgb))}); }

QRgb rgbFromXyz(const Vec3& xyz)
{
    const Vec3 lin = mul(xyzToSrgb, xyz);
    return qRgb(delinearized(lin[0]), delinearized(lin[1]), delinearized(lin[2]));
}

// The two branches meet at t = 216/24389, where both give 24/116, so the curve has no step.
double labF(double t)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

double labInvF(double ft)
{
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft3 = ft * ft * ft;
    return ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa;
}

// Tone 50 gives (66/116)^3 * 100, about 18.4, and tone 100 gives 100.
double yFromLstar(double lstar) { return 100.0 * labInvF((lstar + 16.0) / 116.0); }

QRgb rgbFromLstar(double lstar)
{
    const int c = delinearized(yFromLstar(lstar));
    return qRgb(c, c, c);
}

double sanitizeDegrees(double d)
{
    // fmod keeps the sign of its input: 390 becomes 30, but -30 stays -30 and needs the extra turn
    // to reach 330.
    d = std::fmod(d, 360.0);
    return d < 0 ? d + 360.0 : d;
}

double signum(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }

struct ViewingConditions {
    double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
    Vec3 rgbD;

    static const ViewingConditions& standard()
    {
        // Computed on first use and shared afterwards; C++ makes this initialisation thread-safe.
        static const ViewingConditions vc = make();
        return vc;
    }

private:
    static ViewingConditions make()
    {
        const double adaptingLuminance = 200.0 / std::numbers::pi * yFromLstar(50.0) / 100.0;
        const double backgroundLstar = 50.0;
        const double surround = 2.0;
        const Vec3 rgbW = mul(xyzToCam16Rgb, whitePointD65);
        // With surround 2 this is 1.0, which makes c below 0.69.
        const double f = 0.8 + surround / 10.0;
        const double c = f >= 0.9 ? 0.59 + (0.69 - 0.59) * ((f - 0.9) * 10.0) : 0.525 + (0.59 - 0.525) * ((f - 0.8) * 10.0);
        double d = f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0));
        d = std::clamp(d, 0.0, 1.0);
        // Per-channel gains that pull the white point towards 100: d = 1 would adapt fully, d = 0
        // would leave the gains at 1.
        const Vec3 rgbD{d * (100.0 / rgbW[0]) + 1.0 - d, d * (100.0 / rgbW[1]) + 1.0 - d, d * (100.0 / rgbW[2]) + 1.0 - d};
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        const double fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        const double n = yFromLstar(backgroundLstar) / whitePointD65[1];
        const double z = 1.48 + std::sqrt(n);
        const double nbb = 0.725 / std::pow(n, 0.2);
        Vec3 rgbA;
        for (int i = 0; i < 3; ++i) {
            const double af = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbA[i] = 400.0 * af / (af + 27.13);
        }
        const double aw = (2.0 * rgbA[0] + rgbA[1] + 0.05 * rgbA[2]) * nbb;
        // Filled by position in field order: ncb takes the same value as nbb, and nc takes f.
        return {n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
    }
};

struct Cam16Full {
    double hue, chroma, j, m, s, q, jstar, astar, bstar;
};

Cam16Full cam16FromXyz(const Vec3& xyz)
{
    const auto& vc = ViewingConditions::standard();
    const Vec3 rgbC = mul(xyzToCam16Rgb, xyz);
    Vec3 rgbA;
    for (int i = 0; i < 3; ++i) {
        const double dd = vc.rgbD[i] * rgbC[i];
        const double af = std::pow(vc.fl * std::abs(dd) / 100.0, 0.42);
        // The power is taken of the absolute value and the sign put back, because a negative base
        // would give NaN. The result stays within -400 and 400.
        rgbA[i] = signum(dd) * 400.0 * af / (af + 27.13);
    }
    const double a = (11.0 * rgbA[0] - 12.0 * rgbA[1] + rgbA[2]) / 11.0;
    const double b = (rgbA[0] + rgbA[1] - 2.0 * rgbA[2]) / 9.0;
    const double u = (20.0 * rgbA[0] + 20.0 * rgbA[1] + 21.0 * rgbA[2]) / 20.0;
    const double p2 = (40.0 * rgbA[0] + 20.0 * rgbA[1] + rgbA[2]) / 20.0;
    const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
    const double hueRadians = hue * std::numbers::pi / 180.0;
    const double ac = p2 * vc.nbb;
    // ac has the same form as aw, so the white point itself gets J = 100.
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double q = 4.0 / vc.c * std::sqrt(j / 100.0) * (vc.aw + 4.0) * vc.fLRoot;
    // Adding 360 does not alter the cosine, so rgbFromJch gets the same eHue from the plain hue.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * std::numbers::pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // The constant in the divisor keeps black, where the responses are zero, at t = 0 instead of 0
    // / 0.
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
    const double chroma = alpha * std::sqrt(j / 100.0);
    const double m = chroma * vc.fLRoot;
    const double s = 50.0 * std::sqrt(alpha * vc.c / (vc.aw + 4.0));
    const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    return {hue, chroma, j, m, s, q, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
}

Cam16Full cam16FromJch(double j, double chroma, double hue)
{
    // Only the fields used for distances are needed here.
    const auto& vc = ViewingConditions::standard();
    const double m = chroma * vc.fLRoot;
    const double hueRadians = hue * std::numbers::pi / 180.0;
    const double jstar = (1.0 + 100.0 * 0.007) * j / (1.0 + 0.007 * j);
    const double mstar = 1.0 / 0.0228 * std::log1p(0.0228 * m);
    return {hue, chroma, j, m, 0, 0, jstar, mstar * std::cos(hueRadians), mstar * std::sin(hueRadians)};
}

// The power flattens large differences: a result of 1.0 corresponds to a straight-line distance of
// about 0.58.
double distance(const Cam16Full& a, const Cam16Full& b)
{
    const double dJ = a.jstar - b.jstar;
    const double dA = a.astar - b.astar;
    const double dB = a.bstar - b.bstar;
    return 1.41 * std::pow(std::sqrt(dJ * dJ + dA * dA + dB * dB), 0.63);
}

// Searches J for a colour of the hue and chroma whose L* is the tone, within
// small tolerances; nothing when the gamut holds none.
std::optional<QRgb> findByJ(double hue, double chroma, double lstar)
{
    double low = 0.0, high = 100.0;
    double bestDl = 1000.0, bestDe = 1000.0;
    std::optional<QRgb> best;
    // The interval halves from 100 until it is at most 0.01 wide, which takes no more than 14
    // passes.
    while (std::abs(low - high) > 0.01) {
        const double mid = low + (high - low) / 2.0;
        const QRgb clipped = Cam16::rgbFromJch(mid, chroma, hue);
        const double clippedLstar = lstarFromRgb(clipped);
        const double dL = std::abs(lstar - clippedLstar);
        if (dL < 0.2) {
            const Cam16Full camClipped = cam16FromXyz(xyzFromRgb(clipped));
            // The clipped colour is compared with one of its own J and chroma but the wanted hue,
            // so dE measures only the hue shift from clipping, not lost chroma.
            const double dE = distance(camClipped, cam16FromJch(camClipped.j, camClipped.chroma, hue));
            // Among candidates close enough in tone the smallest hue shift wins; dL is recorded
            // only for the early exit below.
            if (dE <= 1.0 && dE <= bestDe) {
                bestDl = dL;
                bestDe = dE;
                best = clipped;
            }
        }
        if (bestDl == 0 && bestDe == 0)
            break;
        // Relies on L* rising with J at fixed hue and chroma: too dark a colour moves the search
        // to the upper half.
        if (clippedLstar < lstar)
            low = mid;
        else
            high = mid;
    }
    return best;
}

} // namespace

Cam16 Cam16::fromRgb(QRgb rgb)
{
    const Cam16Full c = cam16FromXyz(xyzFromRgb(rgb));
    return {c.hue, c.chroma, c.j};
}

QRgb Cam16::rgbFromJch(double j, double chroma, double hue)
{
    const auto& vc = ViewingConditions::standard();
    // The guard avoids dividing by zero at J = 0. With alpha 0, t and gamma are 0 too, which
    // leaves a neutral colour.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * std::numbers::pi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    // Solves the forward equations for p2, a and b back into the three compressed responses.
    const Vec3 rgbA{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                    (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 rgbF;
    for (int i = 0; i < 3; ++i) {
        // Inverts x = 400 * af / (af + 27.13). A response beyond 400 makes the quotient negative,
        // and max() then keeps pow from returning NaN.
        const double base = std::max(0.0, 27.13 * std::abs(rgbA[i]) / (400.0 - std::abs(rgbA[i])));
        const double cc = signum(rgbA[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42);
        rgbF[i] = cc / vc.rgbD[i];
    }
    return rgbFromXyz(mul(cam16RgbToXyz, rgbF));
}

double lstarFromRgb(QRgb rgb) { return 116.0 * labF(xyzFromRgb(rgb)[1] / 100.0) - 16.0; }

Hct Hct::fromRgb(QRgb rgb)
{
    const Cam16 cam = Cam16::fromRgb(rgb);
    return {cam.hue, cam.chroma, lstarFromRgb(rgb)};
}

QRgb Hct::toRgb(double hue, double chroma, double tone)
{
    // Near-greys and tones that round to 0 or 100 have no useful chroma to search for, so the grey
    // of the tone is returned directly.
    if (chroma < 1.0 || std::lround(tone) <= 0 || std::lround(tone) >= 100)
        return rgbFromLstar(tone);
    hue = sanitizeDegrees(hue);
    // Binary search for the largest chroma that the gamut allows at this tone.
    double high = chroma, mid = chroma, low = 0.0;
    bool firstLoop = true;
    std::optional<QRgb> answer;
    while (std::abs(low - high) >= 0.4) {
        const auto possible = findByJ(hue, mid, tone);
        // The first pass tries the full chroma and returns at once if it fits. Otherwise halving
        // starts: 48 is followed by 24, then 36 or 12, until the interval is narrower than 0.4.
        if (firstLoop) {
            if (possible)
                return *possible;
            firstLoop = false;
            mid = low + (high - low) / 2.0;
            continue;
        }
        if (possible) {
            answer = possible;
            low = mid;
        } else {
            high = mid;
        }
        mid = low + (high - low) / 2.0;
    }
    // When no tried chroma fits, the grey of the same tone keeps the lightness right.
    return answer ? *answer : rgbFromLstar(tone);
}

#pragma once

#include <QRgb>

// Colour science behind the app's theme: the CAM16 colour appearance model
// and the hue-chroma-tone space built on it, in which a tonal palette keeps
// hue and chroma and varies only the perceived lightness (tone, L*).

/// A colour in CAM16 under the default viewing conditions (sRGB, D65, average surround).
struct Cam16 {
    double hue = 0;
    double chroma = 0;
    double j = 0; // lightness

    static Cam16 fromRgb(QRgb rgb);
    /// The sRGB colour of the appearance (hue, chroma, J), clipped into the gamut.
    static QRgb rgbFromJch(double j, double chroma, double hue);
};

/// L* of an sRGB colour (0 black .. 100 white).
double lstarFromRgb(QRgb rgb);

/// A colour in hue, chroma and tone.
struct Hct {
    double hue = 0;
    double chroma = 0;
    double tone = 0;

    static Hct fromRgb(QRgb rgb);
    /// The sRGB colour closest to the wanted hue and chroma at exactly the tone
    /// (chroma is reduced where the gamut has no room for it).
    static QRgb toRgb(double hue, double chroma, double tone);
};

/// Colours of one hue and chroma across tones 0 to 100.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}
    QRgb tone(int tone) const { return Hct::toRgb(m_hue, m_chroma, tone); }
    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }

private:
    double m_hue;
    double m_chroma;
};

/*
 * Renders the symbols into images and judges them by their pixels, then checks that theme colours
 * follow the palette they are derived from. The helpers count drawn pixels, build palettes from
 * one window and one text colour, and measure how far apart two colours are. Sizes are fixed in
 * each test, so the pixel limits hold only for those sizes.
 */
#include "ui/SymbolIcons.h"
#include "ui/Theme.h"
#include "ui/ThemedLabel.h"

#include <QApplication>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

using namespace Qt::StringLiterals;

// How many pixels of the picture are drawn at all.
int drawnPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

// Gives the three background roles one colour and the three text roles another; the remaining
// roles keep the default palette's values.
QPalette paletteWith(const QColor& window, const QColor& text)
{
    QPalette palette;
    for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
        palette.setColor(role, window);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, text);
    return palette;
}

// Difference in HSL lightness from 0 to 1, not a contrast ratio. Grey 0xf5 against 0x10 gives (245
// - 16) / 255, about 0.9.
double contrast(const QColor& a, const QColor& b)
{
    return std::abs(a.lightnessF() - b.lightnessF());
}

TEST(SymbolIcons, EverySymbolHasAThemeNameAndADrawingOfItsOwn)
{
    const QStringList names = SymbolIcons::names();
    // Adding or removing a symbol means changing this number as well.
    EXPECT_EQ(names.size(), 53);
    // The set drops duplicates, so equal sizes prove that every name is unique.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(SymbolIcons::themeName(name).isEmpty());
        EXPECT_TRUE(QFile::exists(SymbolIcons::fallbackPath(name)));
        const QImage drawing = QIcon(SymbolIcons::fallbackPath(name)).pixmap(QSize(24, 24)).toImage();
        ASSERT_FALSE(drawing.isNull()) << "the bundled drawing must render";
        // Together the two limits rule out a nearly blank drawing and one that fills all 576
        // pixels as a solid square.
        EXPECT_GT(drawnPixels(drawing), 20);
        EXPECT_LT(drawnPixels(drawing), 24 * 24);
    }
    EXPECT_TRUE(SymbolIcons::themeName(u"no.such.symbol"_s).isEmpty());
}

TEST(SymbolIcons, ATintedSymbolIsDrawnInTheGivenColourAndKeepsItsWhiteMarks)
{
    const QColor orange(0xb8, 0x5c, 0x00);
    const QImage check = SymbolIcons::tinted(u"checkmark.circle.fill"_s, 48, orange, 1.0).toImage();
    ASSERT_FALSE(check.isNull());
    bool sawOrange = false;
    bool sawWhite = false;
    for (int y = 0; y < check.height(); ++y)
        for (int x = 0; x < check.width(); ++x) {
            const QColor pixel = check.pixelColor(x, y);
            // Smoothed edges are partly transparent and have no certain colour; only opaque pixels
            // must be exactly orange or white.
            if (pixel.alpha() < 255)
                continue;
            sawOrange |= pixel.rgb() == orange.rgb();
            sawWhite |= pixel.rgb() == QColor(Qt::white).rgb();
            EXPECT_TRUE(pixel.rgb() == orange.rgb() || pixel.rgb() == QColor(Qt::white).rgb());
        }
    // Without both flags, a picture of a single colour, or one with no opaque pixel, would pass
    // the loop.
    EXPECT_TRUE(sawOrange);
    EXPECT_TRUE(sawWhite);
}

TEST(SymbolIcons, ThePausedStatusIconIsDrawnAtFiftyFivePercent)
{
    const QImage full = SymbolIcons::statusIcon(false).pixmap(QSize(32, 32)).toImage();
    const QImage paused = SymbolIcons::statusIcon(true).pixmap(QSize(32, 32)).toImage();
    ASSERT_FALSE(full.isNull());
    ASSERT_EQ(full.size(), paused.size());
    int compared = 0;
    for (int y = 0; y < full.height(); ++y)
        for (int x = 0; x < full.width(); ++x) {
            // Only pixels opaque in the full icon have a known target when paused: 0.55 * 255 =
            // 140.25, so alpha values 139 to 142 pass.
            if (qAlpha(full.pixel(x, y)) != 255)
                continue;
            EXPECT_NEAR(qAlpha(paused.pixel(x, y)), 0.55 * 255, 2.0);
            ++compared;
        }
    // Guards against a loop that skipped nearly every pixel and so compared almost nothing.
    EXPECT_GT(compared, 100);
    EXPECT_FALSE(SymbolIcons::applicationIcon().pixmap(QSize(64, 64)).isNull());
    // Readable at 16 pixels: the drawing covers a good part of the square.
    EXPECT_GT(drawnPixels(SymbolIcons::statusIcon(false).pixmap(QSize(16, 16)).toImage()), 16 * 16 / 3);
}

TEST(Theme, TheVariantFollowsTheWindowAndKeepsTextReadable)
{
    struct Row
    {
        const char* title;
        QColor window;
        QColor text;
        bool dark;
    };
    // The last row shows that the window alone decides the variant. Its text has a lightness of
    // about 0.19 on a window of about 0.13, so passing the palette's text colour through would
    // miss the 0.2 demanded below.
    const QList<Row> rows = {
        {"light", QColor(0xf5, 0xf5, 0xf5), QColor(0x10, 0x10, 0x10), false},
        {"dark", QColor(0x20, 0x20, 0x22), QColor(0xee, 0xee, 0xee), true},
        {"dark window with dark text", QColor(0x20, 0x20, 0x22), QColor(0x30, 0x30, 0x30), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        const Theme theme = Theme::from(paletteWith(row.window, row.text));
        EXPECT_EQ(theme.isDark, row.dark);
        for (Theme::Tone tone : {Theme::Tone::primary, Theme::Tone::secondary, Theme::Tone::tertiary,
                                 Theme::Tone::warning, Theme::Tone::running, Theme::Tone::quit}) {
            SCOPED_TRACE(int(tone));
            EXPECT_GT(contrast(theme.color(tone), row.window), 0.2) << "every tone stands out from the window";
        }
        // Both tones may stand out from the window and still be the same colour, so they are
        // compared with each other.
        EXPECT_NE(theme.warning, theme.running);
    }
}

TEST(Theme, ALabelRecoloursItselfWhenThePaletteTurnsDark)
{
    QWidget window;
    window.setPalette(paletteWith(QColor(0xf5, 0xf5, 0xf5), QColor(0x10, 0x10, 0x10)));
    auto* label = new ThemedLabel(u"自动整理已暂停"_s, Typography::Style::caption, Theme::Tone::secondary, &window);
    const QColor light = label->textColor();
    EXPECT_EQ(light, Theme::from(window.palette()).secondary);

    // The label inherits the window's palette as its child. No event loop runs before the next
    // read, so the new colour must be there at once.
    window.setPalette(paletteWith(QColor(0x20, 0x20, 0x22), QColor(0xee, 0xee, 0xee)));
    const QColor dark = label->textColor();
    EXPECT_EQ(dark, Theme::from(window.palette()).secondary);
    EXPECT_GT(dark.lightnessF(), 0.5) << "no dark text on the dark window";

    // A new tone has to be resolved against the dark palette now in force, not the one the label
    // was created with.
    label->setTone(Theme::Tone::warning);
    EXPECT_EQ(label->textColor(), Theme::from(window.palette()).warning);
}

} // namespace
} // namespace quorvel

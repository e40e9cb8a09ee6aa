// What the editor paints under its controls, read back from a rendered snapshot: the header band,
// pilot lamp and its glow, title texts, the three panels with the amplifier panel's outline, and the
// sag meter whose fill follows sagDb (empty at 0 dB or for a value that is not a number, 65 px at
// -2.25 dB, full from -4.5 dB). Each snapshot is also written as a PNG into the working directory.
#include "support/JucePrinters.h"
#include "support/PixelChecks.h"
#include "support/TarnelEditorUnderTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using emberlode_test::colourDistance;
using emberlode_test::describePixel;
using emberlode_test::TarnelEditorUnderTest;

const juce::Colour header { 0xff0f1115 };
const juce::Colour background { 0xff171210 };
const juce::Colour accent { 0xffff7a24 };
const juce::Colour meterTrack { 0xff20242c };

// The meter's middle row, clear of its rounded corners.
constexpr int meterRow = 33, meterLeft = 500, meterWidth = 130;

juce::Image snapshotWithSag (TarnelEditorUnderTest& underTest, float sagDb, const juce::String& pngName)
{
    underTest.processor.sagDb.store (sagDb);
    auto image = underTest.editor->createComponentSnapshot (underTest.editor->getLocalBounds(), true, 1.0f);

    if (pngName.isNotEmpty())
    {
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile (pngName);
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    return image;
}

/** Whether some pixel of the area is within the tolerance of the colour. */
bool areaContains (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (colourDistance (image.getPixelAt (x, y), colour) <= tolerance)
                return true;

    return false;
}

TEST (AmpEditorBasePaint, FillsHeaderLampAndPanelsWithTheirColours)
{
    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);
    const auto image = snapshotWithSag (underTest, 0.0f, "AmpEditorBase_paint.png");
    ASSERT_EQ (image.getWidth(), 940);
    ASSERT_EQ (image.getHeight(), 560);

    // The glow at 10.5 px from the lamp's centre: the gradient from the lamp's brightened accent
    // (0xffffa66d) to a transparent one 22 px out, over the header.
    const auto glowInner = juce::Colour (0xffffa66d);
    const auto glowShare = std::hypot (0.5f, 10.5f) / 22.0f;
    const auto glow = header.overlaidWith (glowInner.interpolatedWith (accent.withAlpha (0.0f), glowShare));

    const struct
    {
        const char* what;
        int x, y;
        juce::Colour expected;
        int tolerance;
    } pixels[] = {
        { "header band, left of the title", 3, 3, header, 0 },
        { "header band, below the oversampling boxes", 640, 58, header, 0 },
        { "pilot lamp", 26, 32, accent, 0 },
        { "pilot lamp glow", 26, 42, glow, 6 },
        { "header band outside the glow", 26, 60, header, 0 },
        { "background between header and amplifier panel", 5, 70, background, 0 },
        { "background between amplifier and frame panels", 470, 280, background, 0 },
        { "background between frame and cabinet panels", 470, 410, background, 0 },
        { "background below the cabinet panel", 470, 553, background, 0 },
        { "amplifier panel between caption and box", 100, 150, juce::Colour (0xff3d1d16), 0 },
        { "amplifier panel outline (2 px on its edge)", 470, 76, juce::Colour (0xffd4a24c), 0 },
        { "amplifier panel outline, bottom", 470, 273, juce::Colour (0xffd4a24c), 0 },
        { "frame panel left of the first knob", 25, 350, juce::Colour (0xff181b21), 0 },
        { "cabinet panel below the switches", 470, 535, juce::Colour (0xff130f0e), 0 },
        { "cabinet panel right of the heading", 600, 430, juce::Colour (0xff130f0e), 0 },
        { "meter track", 620, meterRow, meterTrack, 0 },
        { "no outline on the GAIN value box's left edge", 214, 245, juce::Colour (0xff3d1d16), 0 },
        { "no outline on the INPUT value box's left edge", 82, 385, juce::Colour (0xff181b21), 0 },
        { "no outline on the blend value box's left edge", 438, 489, juce::Colour (0xff130f0e), 0 },
    };

    for (const auto& row : pixels)
    {
        const auto found = image.getPixelAt (row.x, row.y);
        EXPECT_LE (colourDistance (found, row.expected), row.tolerance) << row.what << ": " << describePixel (row.x, row.y, found, row.expected);
    }

    EXPECT_TRUE (areaContains (image, { 52, 10, 420, 26 }, juce::Colours::white, 8)) << "title";
    EXPECT_TRUE (areaContains (image, { 52, 36, 448, 18 }, juce::Colour (0xff9aa5b1), 24)) << "subtitle";
    EXPECT_TRUE (areaContains (image, { 500, 8, 130, 13 }, juce::Colour (0xff9aa5b1), 24)) << "meter caption";
    EXPECT_TRUE (areaContains (image, { 30, 424, 520, 18 }, juce::Colour (0xffcfd8e3), 24)) << "cabinet heading";
}

TEST (AmpEditorBasePaint, MeterFillFollowsTheSag)
{
    const struct
    {
        float sagDb;
        int filledPixels;
        const char* pngName;
    } cases[] = {
        { 0.0f, 0, "AmpEditorBase_sag_0dB.png" },
        { -2.25f, 65, "AmpEditorBase_sag_-2.25dB.png" },
        { -4.5f, 130, "AmpEditorBase_sag_-4.5dB.png" },
        { -6.0f, 130, "" },
        { 1.0f, 0, "" },
        { std::numeric_limits<float>::quiet_NaN(), 0, "" },
    };

    TarnelEditorUnderTest underTest;
    ASSERT_NE (underTest.editor, nullptr);

    for (const auto& row : cases)
    {
        SCOPED_TRACE ("sag " + std::to_string (row.sagDb) + " dB");
        const auto image = snapshotWithSag (underTest, row.sagDb, row.pngName);
        int filled = 0, wrong = 0;
        std::string firstWrong;

        for (int x = meterLeft; x < meterLeft + meterWidth; ++x)
        {
            const auto found = image.getPixelAt (x, meterRow);
            const auto expected = x < meterLeft + row.filledPixels ? accent : meterTrack;
            filled += found == accent ? 1 : 0;

            if (found != expected && wrong++ == 0)
                firstWrong = describePixel (x, meterRow, found, expected);
        }

        EXPECT_EQ (filled, row.filledPixels);
        EXPECT_EQ (wrong, 0) << "first: " << firstWrong;
    }
}
} // namespace

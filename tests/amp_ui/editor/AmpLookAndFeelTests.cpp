// The editor's look-and-feel: the other controls as drawn, which are V4's drawing in the colours it
// sets (and the V4 scheme's where it sets none), and its knob as drawn: track and value arc radii, the value arc's sweep, cap, shadow, gradient and
// pointer colours, and a disabled knob that changes only its value arc to grey.
#include "amp_ui/editor/AmpLookAndFeel.h"
#include "support/JucePrinters.h"
#include "support/PixelChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace
{
using emberlode_test::colourDistance;
using emberlode_test::describePixel;

const amp_ui::AmpTheme theme {
    juce::Colour (0xff171210),
    juce::Colour (0xff3d1d16),
    juce::Colour (0xffd4a24c),
    juce::Colour (0xffe0a84b),
    juce::Colour (0xffff7a24),
    juce::Colour (0xff241512),
    juce::Colour (0xffd4a24c),
    juce::Colour (0xfffef0cc),
    juce::Colour (0xfff7e8ce),
    juce::Colour (0xffc9b091),
    juce::Colour (0xff130f0e),
};

// A knob in the amplifier panel: 135 px wide, 116 px of rotary area above its value box.
constexpr int knobWidth = 135, knobHeight = 116;
constexpr float centreX = 67.5f, centreY = 58.0f;
constexpr float trackRadius = 52.5f; // R = (116 - 8) / 2 = 54, less 1.5
constexpr float capRadius = 41.04f; // 0.76 R

const juce::Colour accent = theme.accent;

juce::Image renderKnob (const amp_ui::AmpTheme& themeToDraw, juce::Slider& slider, float position, juce::Colour background)
{
    amp_ui::AmpLookAndFeel lookAndFeel (themeToDraw);
    juce::Image image (juce::Image::ARGB, knobWidth, knobHeight, true);
    juce::Graphics g (image);
    g.fillAll (background);
    const auto rotary = slider.getRotaryParameters();
    lookAndFeel.drawRotarySlider (g, 0, 0, knobWidth, knobHeight, position, rotary.startAngleRadians, rotary.endAngleRadians, slider);
    return image;
}

/** The pixel nearest to the point at a radius and angle (clockwise from twelve o'clock). */
juce::Point<int> pixelAt (float radius, float angle)
{
    return { (int) std::floor (centreX + radius * std::sin (angle)), (int) std::floor (centreY - radius * std::cos (angle)) };
}

/** Whether any pixel of the 3 x 3 block around a point is the given colour. */
bool blockContains (const juce::Image& image, juce::Point<int> centre, juce::Colour colour)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (colourDistance (image.getPixelAt (centre.x + dx, centre.y + dy), colour) <= 10)
                return true;

    return false;
}

/** Where a stroke crosses a line of pixels: the centre of the pixels that differ between the two
    images between first and last, each weighted by how much it differs. */
float strokeCentre (const juce::Image& drawn, const juce::Image& without, bool alongRow, int line, int first, int last)
{
    double weighted = 0.0, total = 0.0;

    for (int index = first; index <= last; ++index)
    {
        const auto x = alongRow ? index : line;
        const auto y = alongRow ? line : index;
        const auto a = drawn.getPixelAt (x, y), b = without.getPixelAt (x, y);
        const auto difference = std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue());
        weighted += (index + 0.5) * difference;
        total += difference;
    }

    return total > 0.0 ? (float) (weighted / total) : -1.0f;
}

/** The colours the editor's controls are to have, set on a plain V4 look-and-feel. */
void setAmpColours (juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xff23272e));
    lookAndFeel.setColour (juce::ComboBox::textColourId, juce::Colours::white);
    lookAndFeel.setColour (juce::ComboBox::outlineColourId, juce::Colour (0xff4a5260));
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff2b303a));
    lookAndFeel.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xffdd6a1f)); // the accent darkened by 0.15
    lookAndFeel.setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    lookAndFeel.setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

/** A component drawn with its children, as the editor shows it, in a look-and-feel. */
juce::Image drawnWith (juce::Component& component, juce::LookAndFeel& lookAndFeel)
{
    component.setLookAndFeel (&lookAndFeel);
    auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    component.setLookAndFeel (nullptr);
    return image;
}

/** The first pixel where two images of one size differ, or an empty text. */
std::string firstDifference (const juce::Image& found, const juce::Image& wanted)
{
    for (int y = 0; y < wanted.getHeight(); ++y)
        for (int x = 0; x < wanted.getWidth(); ++x)
            if (found.getPixelAt (x, y) != wanted.getPixelAt (x, y))
                return describePixel (x, y, found.getPixelAt (x, y), wanted.getPixelAt (x, y));

    return {};
}

/** The colour most pixels of an image have. */
juce::Colour commonestColour (const juce::Image& image)
{
    std::map<juce::uint32, int> counts;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            ++counts[image.getPixelAt (x, y).getARGB()];

    const auto commonest = std::max_element (counts.begin(), counts.end(), [] (const auto& a, const auto& b) { return a.second < b.second; });
    return juce::Colour (commonest->first);
}

/** The brightest pixel of an image, by the sum of its red, green and blue weighted by its alpha. */
juce::Colour brightestColour (const juce::Image& image)
{
    auto brightest = juce::Colours::transparentBlack;
    const auto sum = [] (juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) * c.getAlpha(); };

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (sum (image.getPixelAt (x, y)) > sum (brightest))
                brightest = image.getPixelAt (x, y);

    return brightest;
}

std::unique_ptr<juce::TextButton> textButton (bool toggled)
{
    auto button = std::make_unique<juce::TextButton> ("Load IR");
    button->setBounds (0, 0, 120, 30);
    button->setToggleState (toggled, juce::dontSendNotification);
    return button;
}

std::unique_ptr<juce::ComboBox> comboBox()
{
    auto box = std::make_unique<juce::ComboBox>();
    box->addItemList ({ "Pentode", "Dual Triode" }, 1);
    box->setSelectedId (2, juce::dontSendNotification);
    box->setBounds (0, 0, 160, 26);
    return box;
}

// Every control the editor shows but does not draw itself: drawn with the amplifier's look, each is
// what V4 draws with the amplifier's colours, pixel for pixel; what the look leaves alone (slider
// thumb and track, text-box background, labels, arrows, menus, windows) keeps the V4 scheme's colours.
TEST (AmpLookAndFeel, DrawsTheOtherControlsAsV4DoesInTheAmplifiersColours)
{
    amp_ui::AmpLookAndFeel lookAndFeel (theme);
    juce::LookAndFeel_V4 reference;
    setAmpColours (reference);

    const struct
    {
        const char* what;
        std::function<std::unique_ptr<juce::Component>()> make;
    } controls[] = {
        { "untoggled text button", [] { return textButton (false); } },
        { "toggled text button", [] { return textButton (true); } },
        { "combo box", [] { return comboBox(); } },
        { "linear slider with its text box",
          [] {
              auto slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
              slider->setRange (0.0, 1.0, 0.001);
              slider->setValue (0.25, juce::dontSendNotification);
              slider->setBounds (0, 0, 200, 60);
              return slider;
          } },
        { "label",
          [] {
              auto label = std::make_unique<juce::Label> ("", "Gain");
              label->setBounds (0, 0, 80, 20);
              return label;
          } },
        { "window background",
          [] {
              auto window = std::make_unique<juce::ResizableWindow> ("", false);
              window->setBounds (0, 0, 40, 30);
              return window;
          } },
    };

    for (const auto& control : controls)
    {
        SCOPED_TRACE (control.what);
        const auto ours = control.make(), theirs = control.make();
        const auto drawn = drawnWith (*ours, lookAndFeel), wanted = drawnWith (*theirs, reference);
        ASSERT_EQ (drawn.getBounds(), wanted.getBounds());
        EXPECT_EQ (firstDifference (drawn, wanted), "");
    }

    juce::Image menu (juce::Image::ARGB, 100, 60, true), wantedMenu (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (menu), wantedG (wantedMenu);
        lookAndFeel.drawPopupMenuBackground (g, 100, 60);
        reference.drawPopupMenuBackground (wantedG, 100, 60);
    }
    EXPECT_EQ (firstDifference (menu, wantedMenu), "") << "pop-up menu";
}

// What a listener sees of them: white text on a button that is the accent darkened when toggled
// and dark grey otherwise (V4 shades a button's colour a little), a dark combo box with a lighter
// outline, and a slider's text box with no outline.
TEST (AmpLookAndFeel, ButtonsComboBoxesAndTextBoxesShowTheirColours)
{
    amp_ui::AmpLookAndFeel lookAndFeel (theme);
    constexpr int shading = 24; // V4 draws a button at 0.9 of its colour's saturation

    for (const auto& [toggled, fill] : { std::pair { false, juce::Colour (0xff2b303a) }, std::pair { true, juce::Colour (0xffdd6a1f) } })
    {
        SCOPED_TRACE (toggled ? "toggled" : "untoggled");
        const auto button = textButton (toggled);
        const auto drawn = drawnWith (*button, lookAndFeel);
        EXPECT_LE (colourDistance (commonestColour (drawn), fill), shading) << commonestColour (drawn).toDisplayString (true);
        EXPECT_LE (colourDistance (brightestColour (drawn), juce::Colours::white), 10) << brightestColour (drawn).toDisplayString (true);
    }

    const auto combo = comboBox();
    const auto drawnBox = drawnWith (*combo, lookAndFeel);
    EXPECT_EQ (commonestColour (drawnBox), juce::Colour (0xff23272e));
    EXPECT_EQ (drawnBox.getPixelAt (80, 0), juce::Colour (0xff4a5260)) << "top edge";
    EXPECT_LE (colourDistance (brightestColour (drawnBox), juce::Colours::white), 10) << brightestColour (drawnBox).toDisplayString (true);

    // Nothing is drawn along the text box's edge, where V4 draws its outline.
    juce::Slider slider (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow);
    slider.setBounds (0, 0, 200, 60);
    const auto drawnSlider = drawnWith (slider, lookAndFeel);
    const auto* textBox = slider.getChildComponent (0);
    ASSERT_NE (textBox, nullptr);
    const auto box = textBox->getBounds();
    int drawnOnTheEdge = 0;

    for (int x = box.getX(); x < box.getRight(); ++x)
        for (const auto y : { box.getY(), box.getBottom() - 1 })
            drawnOnTheEdge += drawnSlider.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    for (int y = box.getY(); y < box.getBottom(); ++y)
        for (const auto x : { box.getX(), box.getRight() - 1 })
            drawnOnTheEdge += drawnSlider.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_EQ (drawnOnTheEdge, 0) << "of the text box's edge at " << box.toString();
    const auto text = brightestColour (drawnSlider.getClippedImage (box));
    EXPECT_LE (colourDistance (text, juce::Colours::white), 10) << "text box text " << text.toDisplayString (true);
}

TEST (AmpLookAndFeel, DrawsTrackAndCapAtTheRadiiOfA135By116Area)
{
    // The rim colour draws both the track and the cap's rim: without it only those two strokes vanish.
    auto withoutRim = theme;
    withoutRim.knobRim = juce::Colours::transparentBlack;
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    const auto drawn = renderKnob (theme, knob, 0.0f, juce::Colours::black);
    const auto bare = renderKnob (withoutRim, knob, 0.0f, juce::Colours::black);

    const auto row = (int) centreY - 1; // its lower edge is the centre line
    const auto column = (int) centreX; // its middle is the centre line
    constexpr float tolerance = 0.3f;

    EXPECT_NEAR (strokeCentre (drawn, bare, true, row, 3, 22), centreX - trackRadius, tolerance) << "track, left";
    EXPECT_NEAR (strokeCentre (drawn, bare, true, row, 113, 132), centreX + trackRadius, tolerance) << "track, right";
    EXPECT_NEAR (strokeCentre (drawn, bare, false, column, 0, 11), centreY - trackRadius, tolerance) << "track, top";
    EXPECT_NEAR (strokeCentre (drawn, bare, true, row, 20, 33), centreX - capRadius, tolerance) << "rim, left";
    EXPECT_NEAR (strokeCentre (drawn, bare, false, column, 11, 23), centreY - capRadius, tolerance) << "rim, top";
}

TEST (AmpLookAndFeel, ValueArcSweepsFromTheStartToTheKnobsAngle)
{
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    const auto rotary = knob.getRotaryParameters();
    const auto start = rotary.startAngleRadians, end = rotary.endAngleRadians;

    const struct
    {
        float position;
        float probeShare; // where along the whole track to look, 0 to 1
        bool expectArc;
    } cases[] = {
        { 0.0f, 0.2f, false },
        { 0.0f, 0.8f, false }, //
        { 0.25f, 0.1f, true },
        { 0.25f, 0.2f, true },
        { 0.25f, 0.35f, false },
        { 0.25f, 0.9f, false },
        { 0.6f, 0.5f, true },
        { 0.6f, 0.7f, false },
        { 1.0f, 0.5f, true },
        { 1.0f, 0.95f, true },
    };

    for (const auto& row : cases)
    {
        const auto image = renderKnob (theme, knob, row.position, juce::Colours::black);
        const auto probe = pixelAt (trackRadius, start + row.probeShare * (end - start));
        EXPECT_EQ (blockContains (image, probe, accent), row.expectArc) << "position " << row.position << ", probe at " << row.probeShare;
    }

    const auto full = renderKnob (theme, knob, 1.0f, juce::Colours::black);
    EXPECT_EQ (full.getPixelAt ((int) centreX, (int) (centreY - trackRadius)), accent) << "the arc is opaque where it covers a pixel";
}

TEST (AmpLookAndFeel, CapShadowGradientAndPointerHaveTheirColours)
{
    juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    const auto white = juce::Colours::white;
    const auto image = renderKnob (theme, knob, 0.5f, white); // the pointer stands straight up

    const struct
    {
        const char* what;
        int x, y;
        juce::Colour expected;
        int tolerance;
    } pixels[] = {
        { "pointer", 67, 33, theme.knobPointer, 2 },
        { "light spot up-left of the centre", 46, 37, juce::Colour (0xff4b3f3c), 6 },
        { "dark spot down-right of the centre", 92, 82, juce::Colour (0xff1a0f0d), 6 },
        { "shadow just below the cap", 67, 100, white.overlaidWith (juce::Colours::black.withAlpha (0.45f)), 3 },
        { "no shadow just above the cap", 67, 15, white, 0 },
        { "track beyond the value arc", 120, 57, white.overlaidWith (theme.knobRim.withAlpha (0.28f)), 3 },
    };

    for (const auto& row : pixels)
    {
        const auto found = image.getPixelAt (row.x, row.y);
        EXPECT_LE (colourDistance (found, row.expected), row.tolerance) << row.what << ": " << describePixel (row.x, row.y, found, row.expected);
    }

    const auto belowPointer = image.getPixelAt (67, 48);
    EXPECT_GT (colourDistance (belowPointer, theme.knobPointer), 100) << "the pointer starts 0.36 cap radii out, not at the centre";
}

TEST (AmpLookAndFeel, DisablingAKnobOrItsParentTurnsOnlyTheValueArcGrey)
{
    constexpr float position = 0.6f;

    for (const bool disableParent : { false, true })
    {
        SCOPED_TRACE (disableParent ? "parent disabled" : "knob disabled");
        juce::Component parent;
        juce::Slider knob { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
        parent.addAndMakeVisible (knob);
        const auto rotary = knob.getRotaryParameters();
        const auto angle = rotary.startAngleRadians + position * (rotary.endAngleRadians - rotary.startAngleRadians);

        const auto enabled = renderKnob (theme, knob, position, juce::Colours::black);
        (disableParent ? static_cast<juce::Component&> (parent) : knob).setEnabled (false);
        ASSERT_FALSE (knob.isEnabled());
        const auto disabled = renderKnob (theme, knob, position, juce::Colours::black);

        int changed = 0;

        for (int y = 0; y < knobHeight; ++y)
        {
            for (int x = 0; x < knobWidth; ++x)
            {
                if (enabled.getPixelAt (x, y) == disabled.getPixelAt (x, y))
                    continue;

                ++changed;
                const auto dx = (float) x + 0.5f - centreX, dy = (float) y + 0.5f - centreY;
                auto pixelAngle = std::atan2 (dx, -dy);

                while (pixelAngle < rotary.startAngleRadians - 0.1f)
                    pixelAngle += juce::MathConstants<float>::twoPi;

                EXPECT_NEAR (std::hypot (dx, dy), trackRadius, 2.0f) << "pixel (" << x << ", " << y << ") changed off the arc";
                EXPECT_LE (pixelAngle, angle + 0.06f) << "pixel (" << x << ", " << y << ") changed beyond the knob's angle";
            }
        }

        EXPECT_GT (changed, 100);
        const auto top = disabled.getPixelAt ((int) centreX, (int) (centreY - trackRadius));
        EXPECT_EQ (top, juce::Colour (0xff808080)) << describePixel ((int) centreX, (int) (centreY - trackRadius), top, juce::Colour (0xff808080));
    }
}
} // namespace

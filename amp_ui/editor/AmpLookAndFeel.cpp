/*
 * Sets the default colours for combo boxes, buttons and slider value boxes, and paints the rotary
 * knobs itself. The colours are set once at construction; a knob is worked out afresh on each
 * paint from the bounds, position and angles passed in, with no state kept between paints.
 * Painting runs back to front, so the order of the steps in drawRotarySlider decides what covers
 * what.
 */
#include "amp_ui/editor/AmpLookAndFeel.h"

namespace amp_ui
{
namespace
{
const juce::Colour comboBackground { 0xff23272e };
const juce::Colour comboOutline { 0xff4a5260 };
const juce::Colour buttonOff { 0xff2b303a };
constexpr float buttonOnDarkening = 0.15f;

// Knob geometry, relative to the radius R of the largest circle in the inset area.
constexpr float knobInset = 4.0f;
// In pixels at any knob size; it exceeds half the thicker arc stroke (2.6 / 2 = 1.3), so the arcs
// stay within the knob radius.
constexpr float trackInset = 1.5f;
constexpr float trackAlpha = 0.28f;
constexpr float trackThickness = 2.4f;
// Slightly wider than the track, so the value arc covers the track beneath it.
constexpr float valueArcThickness = 2.6f;
// At a knob radius of 40 the cap radius is 30.4 and the arcs run at 38.5, which leaves a clear
// ring between them.
constexpr float capToKnobRadius = 0.76f;
constexpr float shadowOffsetX = 1.5f, shadowOffsetY = 2.5f;
constexpr float shadowAlpha = 0.45f;
constexpr float highlightOffset = 0.5f; // light spot up and left of the centre, in cap radii
constexpr float lowlightOffset = 0.6f; // dark spot down and right of the centre, in cap radii
constexpr float highlightBrightening = 0.22f;
constexpr float lowlightDarkening = 0.35f;
constexpr float rimThickness = 1.3f;
constexpr float rimAlpha = 0.75f;
constexpr float pointerWidth = 3.2f;
constexpr float pointerOuterEnd = 0.88f; // in cap radii from the centre
// Measured inward from the outer end, so the pointer stops at 0.88 - 0.52 = 0.36 cap radii from
// the centre.
constexpr float pointerLength = 0.52f; // in cap radii
constexpr float pointerCorner = 1.4f;

// Angles are in radians, clockwise from twelve o'clock, as JUCE passes them for rotary sliders.
juce::Path centredArc (float cx, float cy, float radius, float fromAngle, float toAngle)
{
    juce::Path arc;
    arc.addCentredArc (cx, cy, radius, radius, 0.0f, fromAngle, toAngle, true);
    return arc;
}

juce::PathStrokeType roundedStroke (float thickness)
{
    return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
}
} // namespace

AmpLookAndFeel::AmpLookAndFeel (const AmpTheme& themeToUse) : theme (themeToUse)
{
    // Only a default: a colour set on a slider itself takes precedence, as the editor's addKnob
    // does for its knobs.
    setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::ComboBox::backgroundColourId, comboBackground);
    setColour (juce::ComboBox::textColourId, juce::Colours::white);
    setColour (juce::ComboBox::outlineColourId, comboOutline);
    setColour (juce::TextButton::buttonColourId, buttonOff);
    // Computed from the accent here and stored, so changing the theme later would recolour the
    // knobs but not this.
    setColour (juce::TextButton::buttonOnColourId, theme.accent.darker (buttonOnDarkening));
    setColour (juce::TextButton::textColourOffId, juce::Colours::white);
    setColour (juce::TextButton::textColourOnId, juce::Colours::white);
}

AmpLookAndFeel::~AmpLookAndFeel() = default;

void AmpLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                                       float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto insetWidth = juce::jmax ((float) width - 2.0f * knobInset, 0.0f);
    const auto insetHeight = juce::jmax ((float) height - 2.0f * knobInset, 0.0f);
    // The shorter side sets the size and the knob is centred in the longer one: 100 x 62 insets to
    // 92 x 54, giving radius 27 around (50, 31).
    const auto radius = juce::jmin (insetWidth, insetHeight) / 2.0f;
    const auto cx = (float) x + knobInset + insetWidth / 2.0f;
    const auto cy = (float) y + knobInset + insetHeight / 2.0f;
    // Linear between the end angles: a sweep from 1.2 pi to 2.8 pi at position 0.5 gives 2 pi,
    // which is straight up.
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);
    const auto arcRadius = radius - trackInset;

    g.setColour (theme.knobRim.withAlpha (trackAlpha));
    g.strokePath (centredArc (cx, cy, arcRadius, rotaryStartAngle, rotaryEndAngle), roundedStroke (trackThickness));

    // Being disabled shows only in this arc; the cap and pointer keep their theme colours.
    g.setColour (slider.isEnabled() ? theme.accent : juce::Colours::grey);
    g.strokePath (centredArc (cx, cy, arcRadius, rotaryStartAngle, angle), roundedStroke (valueArcThickness));

    const auto capRadius = capToKnobRadius * radius;
    const juce::Rectangle<float> cap (cx - capRadius, cy - capRadius, 2.0f * capRadius, 2.0f * capRadius);

    // Drawn before the cap, which then hides all but a sliver at the lower right.
    g.setColour (juce::Colours::black.withAlpha (shadowAlpha));
    g.fillEllipse (cap.translated (shadowOffsetX, shadowOffsetY));

    // Radial, centred on the light spot and fully dark at the distance of the dark spot, 1.1 *
    // sqrt(2), or about 1.56 cap radii. The cap's far edge lies about 1.71 away, so its lower
    // right rim is evenly dark.
    g.setGradientFill (juce::ColourGradient (theme.knobBody.brighter (highlightBrightening),
                                             cx - highlightOffset * capRadius,
                                             cy - highlightOffset * capRadius,
                                             theme.knobBody.darker (lowlightDarkening),
                                             cx + lowlightOffset * capRadius,
                                             cy + lowlightOffset * capRadius,
                                             true));
    g.fillEllipse (cap);

    g.setColour (theme.knobRim.withAlpha (rimAlpha));
    g.drawEllipse (cap, rimThickness);

    juce::Path pointer;
    // Built around the origin pointing up, since negative y is upward.
    pointer.addRoundedRectangle (-pointerWidth / 2.0f, -pointerOuterEnd * capRadius, pointerWidth, pointerLength * capRadius,
                                 pointerCorner, pointerCorner, true, true, true, true);
    g.setColour (theme.knobPointer);
    // Rotation must come before translation, or the pointer would swing around the component's
    // origin instead of the knob's centre. It uses the same angle as the end of the value arc, so
    // the two line up.
    g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (cx, cy));
}
} // namespace amp_ui

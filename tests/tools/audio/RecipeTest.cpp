// The recipe readers and the synthesiser: errors are reported, output is deterministic and clean.
#include "Analysis.h"
#include "Composer.h"
#include "Recipe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace audiogen;

TEST(SoundRecipe, RejectsBadLinesWithTheirNumber) {
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"length 0.1\nwobble 3\n", "line 2: unknown word wobble"},
        {"tone wave=buzz f=440\n", "line 1: unknown wave buzz"},
        {"tone f=h4\n", "line 1: bad frequency h4"},
        {"tone f=440 colour=3\n", "line 1: unknown tone setting colour"},
        {"length -1\ntone f=440\n", "line 1: bad length"},
        {"length 0.2\n", "no tone"},
    };
    for (const Case& c : cases) {
        SoundRecipe recipe;
        std::string error;
        EXPECT_FALSE(buildSoundRecipe(parseRecipe(c.text), &recipe, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(SoundRecipe, NoteNamesAreEqualTemperedFrequencies) {
    SoundRecipe recipe;
    std::string error;
    ASSERT_TRUE(buildSoundRecipe(parseRecipe("tone f=a4 to=c#5\ntone f=c4\n"), &recipe, &error)) << error;
    EXPECT_NEAR(recipe.tones[0].freqStart, 440.0, 1e-9);
    EXPECT_NEAR(recipe.tones[0].freqEnd, 554.365, 1e-3);
    EXPECT_NEAR(recipe.tones[1].freqStart, 261.626, 1e-3);
    EXPECT_EQ(recipe.tones[1].freqEnd, recipe.tones[1].freqStart);  // no sweep unless asked
}

TEST(SoundRecipe, RenderIsDeterministicNormalisedAndFaded) {
    SoundRecipe recipe;
    std::string error;
    ASSERT_TRUE(buildSoundRecipe(parseRecipe("length 0.2\npeak -3\ntone wave=noise dur=0.2 amp=0.9\n"),
                                 &recipe, &error));
    std::vector<float> a = renderSound(recipe);
    std::vector<float> b = renderSound(recipe);
    ASSERT_EQ(a, b);
    ASSERT_EQ(a.size(), static_cast<size_t>(0.2 * kSampleRate));
    double peak = 0;
    for (float s : a) peak = std::max(peak, static_cast<double>(std::fabs(s)));
    EXPECT_NEAR(20 * std::log10(peak), -3.0, 0.01);
    EXPECT_EQ(a.front(), 0.0f);  // faded ends: no click
    EXPECT_EQ(a.back(), 0.0f);
}

TEST(SoundRecipe, LoopedSoundWrapsSeamlessly) {
    // 0.5 s of 220 Hz holds whole cycles: the last sample leads smoothly into the first.
    SoundRecipe recipe;
    std::string error;
    ASSERT_TRUE(buildSoundRecipe(parseRecipe("length 0.5\nloop\ntone wave=sine f=220 dur=0.5 attack=0 decay=0 sustain=1 release=0\n"),
                                 &recipe, &error));
    std::vector<float> s = renderSound(recipe);
    double maxStep = 0;
    for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, static_cast<double>(std::fabs(s[i] - s[i - 1])));
    EXPECT_LE(std::fabs(s.front() - s.back()), maxStep * 1.01);
}

std::vector<float> render(const char* text) {
    SoundRecipe recipe;
    std::string error;
    EXPECT_TRUE(buildSoundRecipe(parseRecipe(text), &recipe, &error)) << error;
    return renderSound(recipe);
}

// A loop's voices keep their filter state round the seam: a low-passed saw with a tremolo (the
// speed-up hum) ends where its start begins, instead of its filter starting again from zero.
TEST(SoundRecipe, LoopedFilteredVoicesJoinAtTheSeam) {
    const char* loops[] = {
        "length 0.5\nloop\ntone wave=saw f=220 dur=0.5 attack=0 decay=0 sustain=1 release=0 lowpass=1600 tremolo=8 tremdepth=0.4\n",
        "length 0.5\nloop\ntone wave=square f=330 dur=0.5 attack=0 decay=0 sustain=1 release=0 lowpass=900 highpass=200 duty=0.3\n",
        "length 0.25\nloop\ntone wave=triangle f=440 dur=0.25 attack=0 decay=0 sustain=1 release=0 lowpass=700\n",
    };
    for (const char* text : loops) {
        std::vector<float> s = render(text);
        EXPECT_LE(joinStep(s), largestStep(s)) << text;
    }
}

// The level of one frequency in a signal (a Hann-windowed single-bin transform), as an amplitude.
double levelAt(const std::vector<float>& s, double hz) {
    std::complex<double> sum = 0.0;
    double weight = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        double w = 0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * i / (s.size() - 1));
        sum += w * static_cast<double>(s[i]) * std::polar(1.0, -2.0 * 3.14159265358979 * hz * i / kSampleRate);
        weight += w;
    }
    return 2.0 * std::abs(sum) / weight;
}

// A 2.5 kHz saw or square has harmonics far past the Nyquist rate: drawn naively they fold back
// as tones between the harmonics (the 12th harmonic, 30 kHz, folds to 14.1 kHz at about a twelfth
// of the fundamental). Band-limited, what folds back stays 40 dB under the fundamental.
TEST(SoundRecipe, SquaresAndSawsDoNotAlias) {
    struct Case { const char* text; double alias; };
    const Case cases[] = {
        {"length 0.2\ntone wave=saw f=2500 dur=0.2 attack=0 decay=0 sustain=1 release=0\n", 44100.0 - 12 * 2500.0},
        {"length 0.2\ntone wave=square f=2500 dur=0.2 attack=0 decay=0 sustain=1 release=0\n", 44100.0 - 11 * 2500.0},
    };
    for (const Case& c : cases) {
        std::vector<float> s = render(c.text);
        EXPECT_LT(toDb(levelAt(s, c.alias) / levelAt(s, 2500.0)), -40.0) << c.text;
    }
}

// A 0.3-duty square swings a third of its height off centre; the synthesiser takes the DC out.
TEST(SoundRecipe, SquaresAndSawsCarryNoDc) {
    const char* texts[] = {
        "length 0.4\ntone wave=square f=620 to=560 dur=0.3 amp=0.3 attack=0.01 decay=0.2 sustain=0.5 release=0.08 duty=0.3\n",
        "length 0.4\ntone wave=saw f=110 dur=0.35 amp=0.5 attack=0.005 decay=0.2 sustain=0.5 release=0.05\n",
    };
    for (const char* text : texts) EXPECT_LE(dcDb(render(text)), -50.0) << text;
}

TEST(MusicRecipe, RejectsBadValues) {
    const char* bad[] = {"tempo 5\n", "bars 0\n", "progression I IX\n", "output ogg\n", "rate 8000\n", "rate 22050\n",
                         "arp pattern=0,x\n", "melody wave=harp\n", "pad volume=3\n"};
    for (const char* text : bad) {
        MusicRecipe recipe;
        std::string error;
        EXPECT_FALSE(buildMusicRecipe(parseRecipe(text), &recipe, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST(MusicRecipe, PieceHasTheLengthOfItsBarsAndRingsAcrossTheLoop) {
    MusicRecipe recipe;
    std::string error;
    ASSERT_TRUE(buildMusicRecipe(parseRecipe("tempo 120\nbars 2\nprogression I V\npad\nmelody\n"), &recipe, &error));
    std::vector<float> s = renderMusic(recipe);
    EXPECT_EQ(s.size(), static_cast<size_t>(4.0 * kSampleRate));  // 2 bars of 4 beats at 2 beats/s
    // The pad of the last bar rings past the end and is wrapped into the start: no silent gap.
    double startEnergy = 0;
    for (size_t i = 0; i < 200; ++i) startEnergy += std::fabs(s[i]);
    EXPECT_GT(startEnergy, 0.0);
    EXPECT_EQ(renderMusic(recipe), s);
}

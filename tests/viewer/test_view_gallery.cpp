// Gallery, move rows and view-setting tables, driven through a recording host.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "viewer/view_gallery.h"
#include "viewer/view_settings.h"

namespace {

// Keeps enabled flags and float values per component and logs every call.
class TRecordingHost : public TEffectHost {
 public:
  // Holds one entry per call, in call order, except for disabling, which logs nothing. The
  // move-row tests compare whole sequences against it, so the text of each entry is what their
  // expected strings rebuild.
  std::vector<std::string> Log;
  // Tests seed this set with stale components before choosing an entry, to check that choosing
  // turns them off.
  std::set<std::string> Enabled;
  // Keyed by "component.property". Because GetFloat reads through operator[], an unset key reads
  // as 0, so the hue test's first value counts as non-negative.
  std::map<std::string, float> Floats;

  // Turning a component off removes it from the set but leaves Log unchanged, so logs only ever
  // show components being enabled.
  void SetEnabled(const std::string& c, bool on) override {
    if (on) {
      Enabled.insert(c);
      Log.push_back(c + ".Enabled");
    } else {
      Enabled.erase(c);
    }
  }
  // operator[] inserts a 0 for a missing key rather than failing.
  float GetFloat(const std::string& c, const std::string& p) override {
    return Floats[c + "." + p];
  }
  // Stores the value as well as logging it, so the hue test can read the result back from Floats
  // after each row.
  void SetFloat(const std::string& c, const std::string& p, float v) override {
    Floats[c + "." + p] = v;
    Log.push_back(c + "." + p + "=" + Text(v));
  }
  // Points are logged as "(x,y)" but not stored.
  void SetPoint(const std::string& c, const std::string& p, TfxPoint v) override {
    Log.push_back(c + "." + p + "=(" + Text(v.X) + "," + Text(v.Y) + ")");
  }
  void SetTargetToPicture(const std::string& c) override { Log.push_back(c + ".Target=D"); }
  // Logged as "comp.prop->to/seconds+delay". For example, "RippleEffect1.Amplitude->0/0.5+0.5"
  // goes to 0 over 0.5 s after a 0.5 s delay. The doubles are narrowed to float so one formatter
  // serves all three.
  void AnimateFloat(const std::string& c, const std::string& p, float to, double s,
                    double delay) override {
    Log.push_back(c + "." + p + "->" + Text(to) + "/" + Text(float(s)) + "+" + Text(float(delay)));
  }

  // Uses default stream formatting: up to six significant digits and no trailing zeros, so 20
  // prints "20" and 0.1f prints "0.1". Expected strings use this same function, so both sides
  // format alike.
  static std::string Text(float v) {
    std::ostringstream o;
    o << v;
    return o.str();
  }
};

// Indices -1 and kGalleryCount are out of range and give null; entry 0 exists but has no
// component.
TEST(Gallery, EntriesMatchTheirComponents) {
  EXPECT_EQ(GalleryEntry(-1), nullptr);
  EXPECT_EQ(GalleryEntry(kGalleryCount), nullptr);
  EXPECT_STREQ(GalleryEntry(0)->Caption, "Nenhum");
  EXPECT_EQ(GalleryComponent(0), nullptr);
  EXPECT_STREQ(GalleryEntry(29)->Caption, "Sharpen ");
  EXPECT_STREQ(GalleryEntry(kGalleryStartIndex)->Caption, "SmoothMagnify");
  EXPECT_STREQ(GalleryEntry(44)->Caption, "Disolve");
  EXPECT_STREQ(GalleryEntry(51)->Caption, "Rotate Crumble");

  // Every entry 1..57 names a distinct component of the picture; each component's
  // class is "Tvx" + its name without the trailing "1".
  std::set<std::string> names;
  // Every name must end in '1', and its class must be "Tvx" plus the name without that '1'. For
  // example, "RippleEffect1" must have the class "TvxRippleEffect".
  for (const TEffectComponentRec& c : EffectComponents()) {
    std::string n = c.Name;
    ASSERT_EQ(n.back(), '1') << n;
    EXPECT_EQ(std::string(c.ClassName), "Tvx" + n.substr(0, n.size() - 1));
    names.insert(n);
  }
  // A set size equal to kEffectCount shows that no component name repeats.
  EXPECT_EQ(names.size(), size_t(kEffectCount));
  std::set<std::string> chosen;
  // Every entry from 1 up has a component, and "chosen == names" means each component is reached
  // by some entry; two entries may still share one.
  for (int i = 1; i < kGalleryCount; ++i) {
    ASSERT_NE(GalleryComponent(i), nullptr) << i;
    EXPECT_TRUE(names.count(GalleryComponent(i))) << GalleryComponent(i);
    chosen.insert(GalleryComponent(i));
  }
  EXPECT_EQ(chosen, names);
}

TEST(Gallery, ChoosingEnablesExactlyTheEntrysComponent) {
  TRecordingHost host;
  // Runs from -1 to kGalleryCount inclusive, so both out-of-range ends are tried as well.
  for (int i = -1; i <= kGalleryCount; ++i) {
    host.Enabled = {"SmoothMagnifyEffect1", "RippleEffect1"};  // left over from before
    ChooseGalleryEntry(i, host);
    const char* comp = GalleryComponent(i);
    // For a null component (entry 0 or out of range), every component must end up off.
    if (comp)
      EXPECT_EQ(host.Enabled, std::set<std::string>{comp}) << i;
    else
      EXPECT_TRUE(host.Enabled.empty()) << i;
  }
}

// PointerCentre subtracts (400,150): (400,150) gives (0,0) and (0,0) gives (-400,-150).
TEST(MoveRows, CentreIsThePointerLessTheFixedOffsets) {
  const TfxPoint a = PointerCentre(400, 150), b = PointerCentre(0, 0);
  EXPECT_EQ(a.X, 0);
  EXPECT_EQ(a.Y, 0);
  EXPECT_EQ(b.X, -400);
  EXPECT_EQ(b.Y, -150);
}

TEST(MoveRows, EntriesWithoutARowChangeNothing) {
  // Includes entry 0 and the out-of-range indices -1 and 58 next to entries that have no row.
  for (int i : {-1, 0, 8, 11, 12, 16, 18, 19, 20, 23, 58}) {
    TRecordingHost host;
    TRandom random(1);
    EXPECT_FALSE(HasMoveRow(i));
    // Both the by-hand and the automatic mode must leave the log empty.
    ApplyMoveRow(i, MakePoint(5, 6), false, random, host);
    ApplyMoveRow(i, MakePoint(5, 6), true, random, host);
    EXPECT_TRUE(host.Log.empty()) << i;
  }
}

// The steps of a row, drawn in order: each R(n) is its own draw, so a twin
// generator with the same seed predicts every value.
TEST(MoveRows, StepsAndDrawOrder) {
  struct TCase {
    int Index;
    // In "Rn", n is the bound handed to one R draw; "/10" divides that draw by ten; "(Rn,Rn)" is
    // two draws, x then y; "P" is the pointer centre.
    std::vector<std::string> Steps;  // "Prop=P", "Prop=Rn", "Prop=Rn/10", "Prop=(Rn,Rn)", "Target"
  };
  const std::vector<TCase> cases = {
      {1, {"Center=P", "Rotation=R180"}},
      {2, {"Center=P", "Bands=R20", "Strength=R70", "AspectRatio=R20/10"}},
      {4, {"BloomIntensity=R10/10", "BaseIntensity=R10/10", "BloomSaturation=R10/10",
           "BaseSaturation=R10/10"}},
      {7, {"Brightness=R10/10", "Contrast=R20/10"}},
      {13, {"BlurAmount=R10"}},
      {26, {"BlurAmount=R100/10"}},
      {30, {"Enabled", "Center=P"}},
      {37, {"Center=P", "Target", "Progress=R100"}},
      {54, {"SlideAmount=(R65535,R65535)", "Target", "Progress=R100"}},
      {55, {"Strength=R70", "Target", "Progress=R100"}},
      {56, {"RandomSeed=R10/10", "Target", "Progress=R100"}},
      {57, {"Target", "Progress=R100"}},
  };
  const TfxPoint p = PointerCentre(123, 45);
  for (const TCase& c : cases) {
    // Three seeds make it unlikely that a wrong draw order matches by chance.
    for (uint64_t seed : {7u, 8u, 9u}) {
      TRecordingHost host;
      // The twin replays the same draws in the order the expected steps consume them.
      TRandom random(seed), twin(seed);
      ApplyMoveRow(c.Index, p, false, random, host);
      const std::string comp = GalleryComponent(c.Index);
      std::vector<std::string> expected;
      for (const std::string& s : c.Steps) {
        const auto eq = s.find('=');
        // "Enabled" and "Target" have no '=', so how is empty for them and they are matched by
        // their whole text.
        const std::string prop = s.substr(0, eq), how = eq == std::string::npos ? "" : s.substr(eq + 1);
        if (s == "Enabled") {
          expected.push_back(comp + ".Enabled");
        } else if (s == "Target") {
          expected.push_back(comp + ".Target=D");
        } else if (how == "P") {
          expected.push_back(comp + "." + prop + "=(" + TRecordingHost::Text(p.X) + "," +
                             TRecordingHost::Text(p.Y) + ")");
        } else if (how.front() == '(') {
          // For "(R65535,R65535)", substr(2) skips "(R" and stoi stops at the comma, giving 65535.
          const int n = std::stoi(how.substr(2));
          const float x = float(twin.R(n)), y = float(twin.R(n));
          expected.push_back(comp + "." + prop + "=(" + TRecordingHost::Text(x) + "," +
                             TRecordingHost::Text(y) + ")");
        } else {
          // For "R10/10", stoi reads 10 from "10/10"; a draw of 7 then gives 0.7.
          const bool tenth = how.find("/10") != std::string::npos;
          const int r = twin.R(std::stoi(how.substr(1)));
          const float v = tenth ? float(r / 10.0) : float(r);
          expected.push_back(comp + "." + prop + "=" + TRecordingHost::Text(v));
        }
      }
      // Compares the whole log, so an extra call or a changed order fails as surely as a wrong
      // value.
      EXPECT_EQ(host.Log, expected) << "entry " << c.Index;
    }
  }
}

// Phase is reset to 0 and then animated to 20 over 1 s. Amplitude rises to 0.1 in 0.5 s, then
// falls back to 0 after a 0.5 s delay.
TEST(MoveRows, RippleRestartsItsPhaseAndStartsThreeAnimations) {
  TRecordingHost host;
  TRandom random(3);
  ApplyMoveRow(27, MakePoint(1, 2), false, random, host);
  EXPECT_EQ(host.Log, (std::vector<std::string>{
                          "RippleEffect1.Center=(1,2)", "RippleEffect1.Phase=0",
                          "RippleEffect1.Phase->20/1+0", "RippleEffect1.Amplitude->0.1/0.5+0",
                          "RippleEffect1.Amplitude->0/0.5+0.5"}));
}

TEST(MoveRows, HueFlipsSignByHandAndSweepsInAutomaticMode) {
  TRandom random(11);
  TRecordingHost host;
  const std::string hue = "HueAdjustEffect1.Hue";
  // By hand: a value of 0 or more goes to -(R(10)/10), a negative one to R(10)/10.
  int flips = 0;
  for (int i = 0; i < 200; ++i) {
    // Floats starts empty, so the first value read is 0 and takes the non-negative branch.
    const float before = host.Floats[hue];
    ApplyMoveRow(15, MakePoint(0, 0), false, random, host);
    const float after = host.Floats[hue];
    if (before >= 0) {
      EXPECT_LE(after, 0);
      EXPECT_GE(after, -0.9f);
    } else {
      EXPECT_GE(after, 0);
      EXPECT_LE(after, 0.9f);
    }
    // A draw of 0 leaves the value at 0, which is not a sign change, so not every round flips; the
    // test only needs more than half of the 200 to flip.
    flips += (after < 0) != (before < 0);
    // Always a tenth.
    EXPECT_NEAR(after * 10, std::round(after * 10), 1e-5);
  }
  EXPECT_GT(flips, 100);
  // Automatic: set to -1 then a one-second sweep to 1, whatever the value was.
  host.Log.clear();
  // The value is preset to -0.5 to show that automatic mode ignores whatever value was there.
  host.Floats[hue] = -0.5f;
  ApplyMoveRow(15, MakePoint(0, 0), true, random, host);
  EXPECT_EQ(host.Log, (std::vector<std::string>{hue + "=-1", hue + "->1/1+0"}));
}

// An unknown tag (3 or -1) returns false and leaves the output argument as it was.
TEST(ViewSettings, TagsMapToQualityAndWrapMode) {
  TViewQuality q = vqHigh;
  ASSERT_TRUE(QualityForTag(0, q));
  EXPECT_EQ(q, vqLow);
  ASSERT_TRUE(QualityForTag(2, q));
  EXPECT_EQ(q, vqSuperHigh);
  EXPECT_FALSE(QualityForTag(3, q));
  EXPECT_FALSE(QualityForTag(-1, q));
  EXPECT_EQ(q, vqSuperHigh);  // untouched

  // Fit, Original, Stretch, Tile by tag: not the order of the mode numbers.
  const TViewWrapMode byTag[] = {vwFit, vwOriginal, vwStretch, vwTile};
  for (int tag = 0; tag < 4; ++tag) {
    TViewWrapMode m = vwTile;
    ASSERT_TRUE(WrapModeForTag(tag, m));
    EXPECT_EQ(m, byTag[tag]) << tag;
  }
  // The mode numbers differ from the tags: tag 0 is Fit, but vwFit is 1 and vwOriginal is 0.
  EXPECT_EQ(int(vwOriginal), 0);
  EXPECT_EQ(int(vwFit), 1);
  TViewWrapMode m = vwTile;
  EXPECT_FALSE(WrapModeForTag(4, m));
  EXPECT_EQ(m, vwTile);
}

}  // namespace

// The catalogue's declarations and what is generated from them: unique names,
// complete passes, and each program's preamble (samplers, named constants).
#include <gtest/gtest.h>

#include <set>

#include "effects/fx_catalogue.h"

namespace {
bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}
}  // namespace

TEST(Catalogue, DeclarationsAreCompleteAndNamedOnce) {
  std::set<std::string> names, classes;
  for (const TfxEffectDecl& d : Catalogue()) {
    EXPECT_TRUE(names.insert(d.Name).second) << d.Name;
    EXPECT_TRUE(classes.insert(d.ClassName).second) << d.ClassName;
    EXPECT_FALSE(d.Category.empty()) << d.Name;
    EXPECT_LE(d.Values.size(), 16u) << d.Name;  // one constant register each
    ASSERT_FALSE(d.Passes.empty()) << d.Name;
    for (const TfxProgramCode& p : d.Passes) {
      EXPECT_NE(p.Glsl, nullptr) << p.Name;
      EXPECT_NE(p.CpuRow, nullptr) << p.Name;
      // The program file holds the body alone; the preamble comes from the declaration.
      const char* body = FindGlslSource(p.Name);
      ASSERT_NE(body, nullptr) << p.Name;
      EXPECT_FALSE(Has(body, "#version")) << p.Name;
      EXPECT_FALSE(Has(body, "uniform ")) << p.Name;
      EXPECT_EQ(std::string(p.Glsl), GlslPreamble(d) + body) << p.Name;
    }
  }
  EXPECT_EQ(names.size(), 57u);
  EXPECT_EQ(FindEffectDecl("sWIRL"), FindEffectDecl("Swirl"));
  EXPECT_EQ(FindEffectDecl("NoSuchEffect"), nullptr);
}

TEST(Catalogue, PreambleDeclaresWhatTheEffectUses) {
  for (const TfxEffectDecl& d : Catalogue()) {
    const std::string pre = GlslPreamble(d);
    EXPECT_EQ(pre.rfind("#version 330 core\n", 0), 0u) << d.Name;  // first line, always
    EXPECT_EQ(Has(pre, "uniform sampler2D Texture1;"), d.HasTarget()) << d.Name;
    EXPECT_EQ(Has(pre, "uniform sampler2D Texture2;"), d.Noise) << d.Name;
  }
  const struct {
    const char* Effect;
    const char* Line;
    bool Present;
  } cases[] = {
      {"Ripple", "#define Center c[0].xy\n", true},
      {"Ripple", "#define Amplitude c[1].x\n", true},
      {"Ripple", "#define AspectRatio c[4].x\n", true},
      {"Fill", "#define Color c[0]\n", true},
      {"LineTransition", "#define Progress c[0].x\n", true},
      {"LineTransition", "#define FuzzyAmount c[4].x\n", true},
      {"LineTransition", "Target", false},  // a bitmap binds no constant
      {"GaussianBlur", "#define", false},   // binds its own constants
      {"PerspectiveTransform", "#define", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Has(GlslPreamble(*FindEffectDecl(c.Effect)), c.Line), c.Present)
        << c.Effect << ": " << c.Line;
}

// The options registry in a process where both ZUZI test variables were present when the library
// was loaded. The library reads them during its own static initialisation, before this program's,
// so the program re-executes itself with the variables set when it was started without them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "QENDXTarnZUZIOptions.h"

// An accessor as a plain function taking the registry first, for tables of accessors.
#define ZUZI_GET(Name) [](auto* o, auto& v) { return o->GetZUZI##Name(v); }
#define ZUZI_SET(Setter) [](auto* o, auto v) { o->Setter(v); }

namespace
{

// Runs during this program's static initialisation; replaces the process when the variables are
// missing, so the tests below always run with both set.
[[maybe_unused]] const bool g_reexecuted = [] {
  if (std::getenv("TEST_ZUZI_OPTION_FOR_VOSKEL") && std::getenv("TEST_ZUZI_OPTION_FOR_ORNAVEX"))
    return false;
  // An empty value still turns a flag on.
  ::setenv("TEST_ZUZI_OPTION_FOR_VOSKEL", "", 1);
  ::setenv("TEST_ZUZI_OPTION_FOR_ORNAVEX", "0", 1);
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<char*> argv;
  for (std::size_t at = 0; at < all.size(); at = all.find('\0', at) + 1)
    argv.push_back(all.data() + at);
  argv.push_back(nullptr);
  ::execv("/proc/self/exe", argv.data());
  std::perror("QENDXTarnZUZIOptionsForcedTest: re-executing with the ZUZI test variables");
  std::_Exit(2);
}();

int g_owner = 0;

class QENDXTarnZUZIOptionsForced : public ::testing::Test
{
protected:
  void SetUp() override { options = QENDXTarnZUZIOptions::GetInstance(&g_owner); }
  void TearDown() override { QENDXTarnZUZIOptions::DeleteInstance(&g_owner); }

  QENDXTarnZUZIOptions* options = nullptr;
};

using Get = HRESULT (*)(QENDXTarnZUZIOptions*, unsigned char&);

struct Forced
{
  const char* name;
  Get get;
  unsigned char reported;
};

const Forced kForced[] = {
    {"AutogenCaptureCamera", ZUZI_GET(AutogenCaptureCamera), 0},
    {"ExportSelectionSet", ZUZI_GET(ExportSelectionSet), 0},
    {"ExportAllAxisSystem", ZUZI_GET(ExportAllAxisSystem), 1},
    {"ExportAngularMaxLimits", ZUZI_GET(ExportAngularMaxLimits), 1},
    {"ExportBodyStructure", ZUZI_GET(ExportBodyStructure), 1},
    {"ExportFeatureUpdateStatusAsUDA", ZUZI_GET(ExportFeatureUpdateStatusAsUDA), 1},
    {"ExportNoShow", ZUZI_GET(ExportNoShow), 1},
    {"ExportNurbsSurfaceWithoutFitting", ZUZI_GET(ExportNurbsSurfaceWithoutFitting), 1},
    {"ExportReplacePCurve", ZUZI_GET(ExportReplacePCurve), 1},
    {"ExportVisibilityWithoutInheritance", ZUZI_GET(ExportVisibilityWithoutInheritance), 1},
    {"ExposeViewAssociatedToCapture", ZUZI_GET(ExposeViewAssociatedToCapture), 1},
    {"UseParentColor", ZUZI_GET(UseParentColor), 1},
    {"TessellationOnly", ZUZI_GET(TessellationOnly), 1},
    {"TessellationWithStructure", ZUZI_GET(TessellationWithStructure), 1},
};

TEST_F(QENDXTarnZUZIOptionsForced, ForcedGettersIgnoreTheStoredValue)
{
  // A fresh registry, then every stored value turned to the opposite of the forced answer.
  for (const Forced& f : kForced) {
    unsigned char value = 9;
    EXPECT_EQ(f.get(options, value), S_OK) << f.name;
    EXPECT_EQ(value, f.reported) << f.name;
  }
  options->SetZUZIAutogenCaptureCamera(1);
  options->SetZUZIExportSelectionSet(1);
  options->SetZUZIExportAllAxisSystem(0);
  options->SetZUZIExportBodyStructure(0);
  options->SetZUZIUseParentColor(0);
  options->SetZUZITessellationOnly(0);
  options->SetZUZITessellationWithStructure(0);
  for (const Forced& f : kForced) {
    unsigned char value = 9;
    EXPECT_EQ(f.get(options, value), S_OK) << f.name;
    EXPECT_EQ(value, f.reported) << f.name;
  }
}

TEST_F(QENDXTarnZUZIOptionsForced, OtherGettersReportTheStoredValue)
{
  struct Free
  {
    const char* name;
    Get get;
    void (*set)(QENDXTarnZUZIOptions*, unsigned char);
  };
  const Free others[] = {
      {"ExportPlane", ZUZI_GET(ExportPlane), ZUZI_SET(SetZUZIExportPlane)},
      {"ExportHiddenParam", ZUZI_GET(ExportHiddenParam), ZUZI_SET(SetZUZIExportHiddenParam)},
      {"ExportAllowGroups", ZUZI_GET(ExportAllowGroups), ZUZI_SET(SetZUZIExportAllowGroups)},
  };
  for (const unsigned char v : {1, 0}) {
    for (const Free& f : others) {
      f.set(options, v);
      unsigned char value = 9;
      EXPECT_EQ(f.get(options, value), S_OK) << f.name;
      EXPECT_EQ(value, v) << f.name;
    }
  }
  options->SetZUZIBodyStructAnnotGrp(1);
  unsigned char grp = 0;
  options->GetZUZIBodyStructAnnotGrp(grp);
  EXPECT_EQ(grp, 1);
  EXPECT_EQ(options->GetZUZIComputeVPonHiddenGeom(), 1);
}

} // namespace

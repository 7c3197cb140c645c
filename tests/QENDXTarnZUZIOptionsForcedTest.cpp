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

using Get = HRESULT (QENDXTarnZUZIOptions::*)(unsigned char&);

struct Forced
{
  const char* name;
  Get get;
  unsigned char reported;
};

const Forced kForced[] = {
    {"AutogenCaptureCamera", &QENDXTarnZUZIOptions::GetZUZIAutogenCaptureCamera, 0},
    {"ExportSelectionSet", &QENDXTarnZUZIOptions::GetZUZIExportSelectionSet, 0},
    {"ExportAllAxisSystem", &QENDXTarnZUZIOptions::GetZUZIExportAllAxisSystem, 1},
    {"ExportAngularMaxLimits", &QENDXTarnZUZIOptions::GetZUZIExportAngularMaxLimits, 1},
    {"ExportBodyStructure", &QENDXTarnZUZIOptions::GetZUZIExportBodyStructure, 1},
    {"ExportFeatureUpdateStatusAsUDA", &QENDXTarnZUZIOptions::GetZUZIExportFeatureUpdateStatusAsUDA,
     1},
    {"ExportNoShow", &QENDXTarnZUZIOptions::GetZUZIExportNoShow, 1},
    {"ExportNurbsSurfaceWithoutFitting",
     &QENDXTarnZUZIOptions::GetZUZIExportNurbsSurfaceWithoutFitting, 1},
    {"ExportReplacePCurve", &QENDXTarnZUZIOptions::GetZUZIExportReplacePCurve, 1},
    {"ExportVisibilityWithoutInheritance",
     &QENDXTarnZUZIOptions::GetZUZIExportVisibilityWithoutInheritance, 1},
    {"ExposeViewAssociatedToCapture", &QENDXTarnZUZIOptions::GetZUZIExposeViewAssociatedToCapture,
     1},
    {"UseParentColor", &QENDXTarnZUZIOptions::GetZUZIUseParentColor, 1},
    {"TessellationOnly", &QENDXTarnZUZIOptions::GetZUZITessellationOnly, 1},
    {"TessellationWithStructure", &QENDXTarnZUZIOptions::GetZUZITessellationWithStructure, 1},
};

TEST_F(QENDXTarnZUZIOptionsForced, ForcedGettersIgnoreTheStoredValue)
{
  // A fresh registry, then every stored value turned to the opposite of the forced answer.
  for (const Forced& f : kForced) {
    unsigned char value = 9;
    EXPECT_EQ((options->*f.get)(value), S_OK) << f.name;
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
    EXPECT_EQ((options->*f.get)(value), S_OK) << f.name;
    EXPECT_EQ(value, f.reported) << f.name;
  }
}

TEST_F(QENDXTarnZUZIOptionsForced, OtherGettersReportTheStoredValue)
{
  struct Free
  {
    const char* name;
    Get get;
    void (QENDXTarnZUZIOptions::*set)(const unsigned char&);
  };
  const Free others[] = {
      {"ExportPlane", &QENDXTarnZUZIOptions::GetZUZIExportPlane,
       &QENDXTarnZUZIOptions::SetZUZIExportPlane},
      {"ExportHiddenParam", &QENDXTarnZUZIOptions::GetZUZIExportHiddenParam,
       &QENDXTarnZUZIOptions::SetZUZIExportHiddenParam},
      {"ExportAllowGroups", &QENDXTarnZUZIOptions::GetZUZIExportAllowGroups,
       &QENDXTarnZUZIOptions::SetZUZIExportAllowGroups},
  };
  for (const unsigned char v : {1, 0}) {
    for (const Free& f : others) {
      (options->*f.set)(v);
      unsigned char value = 9;
      EXPECT_EQ((options->*f.get)(value), S_OK) << f.name;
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

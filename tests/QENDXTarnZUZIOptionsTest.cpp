// The options registry: ownership of the process-wide instance, initial values, clamps and the
// stored values of the accessors. The test flags are covered by QENDXTarnZUZIOptionsForcedTest.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "QENDXTarnZUZIOptions.h"

// An accessor as a plain function taking the registry first, for tables of accessors.
#define ZUZI_GET(Name) [](auto* o, auto& v) { return o->GetZUZI##Name(v); }
// The setter name is passed whole, while ZUZI_GET adds the prefix itself, because
// SetZUZPIrocessFTA does not follow the common spelling. The lambda captures nothing, so it
// converts to the plain function pointer of a table, and that pointer type settles what auto
// stands for. Setters taking a value and setters taking a constant reference thus fit the same
// table.
#define ZUZI_SET(Setter) [](auto* o, auto v) { o->Setter(v); }

namespace
{

// Only the addresses of these two serve as owner keys; the tests do not use the integers' values.
int g_ownerA = 0;
int g_ownerB = 0;

// Each test starts from a fresh registry owned by g_ownerA and deletes it afterwards.
class QENDXTarnZUZIOptionsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The presence of a variable counts, even with an empty value. GoogleTest still calls TearDown
    // after a skip in SetUp, so DeleteInstance then runs although this test obtained no registry.
    if (std::getenv("TEST_ZUZI_OPTION_FOR_VOSKEL") || std::getenv("TEST_ZUZI_OPTION_FOR_ORNAVEX"))
      GTEST_SKIP() << "a ZUZI test variable is set in this environment";
    // The caller whose request creates the registry becomes its owner, so TearDown has to pass the
    // same address to get rid of it.
    options = QENDXTarnZUZIOptions::GetInstance(&g_ownerA);
    ASSERT_NE(options, nullptr);
  }
  void TearDown() override { QENDXTarnZUZIOptions::DeleteInstance(&g_ownerA); }

  QENDXTarnZUZIOptions* options = nullptr;
};

TEST_F(QENDXTarnZUZIOptionsTest, OwnerAloneDeletesAndTheNextCallerOwnsTheNewInstance)
{
  EXPECT_EQ(QENDXTarnZUZIOptions::GetInstance(&g_ownerB), options); // another owner: same instance
  // The registry starts with one reference and GetInstance adds none, so the count is now 2
  // although the instance has been requested twice.
  options->AddRef(); // keeps the object alive so that a release can be observed
  QENDXTarnZUZIOptions::DeleteInstance(&g_ownerB);
  EXPECT_EQ(options->GetRefCount(), 2u) << "a foreign owner must not release the registry";
  // Once a registry exists, even a null owner gets it.
  EXPECT_EQ(QENDXTarnZUZIOptions::GetInstance(nullptr), options);

  QENDXTarnZUZIOptions::DeleteInstance(&g_ownerA);
  // The owner's call gives up the registry's own reference, 2 down to 1, and detaches the object.
  // The reference taken above is what keeps the pointer usable here.
  EXPECT_EQ(options->GetRefCount(), 1u);
  options->SetZUZIExportPlane(1); // the old object is still ours, but no longer the registry

  // As the old object is detached, this call creates a second one, and g_ownerB becomes its owner.
  QENDXTarnZUZIOptions* const fresh = QENDXTarnZUZIOptions::GetInstance(&g_ownerB);
  unsigned char plane = 9;
  ASSERT_EQ(fresh->GetZUZIExportPlane(plane), S_OK);
  EXPECT_EQ(plane, 0) << "a new registry starts from the initial values";

  // The older object dies after the newer one was made: the newer one keeps its owner.
  options->Release();
  // The release above dropped the last reference, so the pointer is cleared. TearDown does not
  // need it, as it goes through the static DeleteInstance.
  options = nullptr;
  EXPECT_EQ(QENDXTarnZUZIOptions::GetInstance(&g_ownerA), fresh);
  fresh->AddRef();
  // Having owned the previous registry gives g_ownerA no right over this one: the count stays at 2
  // here and falls to 1 only with the call for g_ownerB.
  QENDXTarnZUZIOptions::DeleteInstance(&g_ownerA);
  EXPECT_EQ(fresh->GetRefCount(), 2u);
  QENDXTarnZUZIOptions::DeleteInstance(&g_ownerB);
  EXPECT_EQ(fresh->GetRefCount(), 1u) << "the owner of the newer registry could not delete it";
  fresh->Release();
}

TEST_F(QENDXTarnZUZIOptionsTest, LastReleaseWithoutDeleteInstanceForgetsTheInstance)
{
  // This takes the count from 1 to 0 without going through DeleteInstance. The static pointer has
  // to be cleared along with the object, or the next GetInstance would return freed memory.
  options->Release();
  QENDXTarnZUZIOptions* const fresh = QENDXTarnZUZIOptions::GetInstance(&g_ownerB);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetRefCount(), 1u);
  // g_ownerB has to delete its registry first. Otherwise the next line would return that same
  // object, and TearDown, calling for g_ownerA, would leave it to the following test.
  QENDXTarnZUZIOptions::DeleteInstance(&g_ownerB);
  options = QENDXTarnZUZIOptions::GetInstance(&g_ownerA); // for TearDown
}

TEST_F(QENDXTarnZUZIOptionsTest, ObjectModelIdentity)
{
  EXPECT_STREQ(QENDXTarnZUZIOptions::ClassName(), "QENDXTarnZUZIOptions");
  EXPECT_TRUE(options->IsA("QENDXTarnZUZIOptions"));
  EXPECT_TRUE(options->IsAKindOf("QENDXTarnZUZIOptions"));
  EXPECT_FALSE(options->IsAKindOf("QENBaseUnknown")); // registered with no base class
  const QENMetaClass* meta = QENMetaClass::Find("QENDXTarnZUZIOptions");
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetModuleName(), "KorvaneServices");
  EXPECT_EQ(meta->GetParent(), nullptr);
  // The class is known to the object model but cannot be created through it: both the static
  // creator and the metaclass give null.
  EXPECT_EQ(QENDXTarnZUZIOptions::CreateItself(), nullptr);
  EXPECT_EQ(meta->CreateInstance(), nullptr);
}

TEST_F(QENDXTarnZUZIOptionsTest, InitialValues)
{
  float chordal = 42.0f;
  // Chordal is the one value here without a usable start: its getter fails until a setter has run.
  // The sag getter below succeeds at once and reports -1, which lies outside the range its setter
  // can store.
  EXPECT_EQ(options->GetZUZIChordalForTess(chordal), E_FAIL);
  EXPECT_EQ(chordal, 42.0f) << "a failed get leaves its output alone";
  float sag = 0.0f;
  EXPECT_EQ(options->GetZUZIFTASAG(sag), S_OK);
  EXPECT_EQ(sag, -1.0f);
  double resolution = 7.0;
  EXPECT_EQ(options->GetZUZIFTAResolution(resolution), S_OK);
  EXPECT_EQ(resolution, 0.0);
  int versions = 0;
  EXPECT_EQ(options->GetZUZIFileVersionAllowed(versions), S_OK);
  EXPECT_EQ(versions, 1);
  short persistent = 5;
  EXPECT_EQ(options->GetZUZIProcessPersistentNames(persistent), S_OK);
  EXPECT_EQ(persistent, 0);
  EXPECT_EQ(options->GetZUZIExportNurbsFittingSideContinuity(), 1);
  EXPECT_EQ(options->GetZUZIEnableQualityEnhancement(), 0);
  EXPECT_EQ(options->GetZUZIComputeVPonHiddenGeom(), 1);
  EXPECT_EQ(options->GetZUZIComputeVPonSupplGeom(), 1);
  // The string starts non-empty, so the empty result shows that the getter really wrote to it.
  QENUnicodeString font("x");
  EXPECT_EQ(options->GetZUZIFTAFontName(font), S_OK);
  EXPECT_STREQ(font.ConvertToChar(), "");

  // Flags: the four that start on, and a few that start off.
  struct Flag
  {
    const char* name;
    HRESULT (*get)(QENDXTarnZUZIOptions*, unsigned char&);
    unsigned char initial;
  };
  const Flag flags[] = {
      {"AutogenCaptureCamera", ZUZI_GET(AutogenCaptureCamera), 1},
      {"ExportHiddenParam", ZUZI_GET(ExportHiddenParam), 1},
      {"ExportInvisibleLayers", ZUZI_GET(ExportInvisibleLayers), 1},
      {"ProcessFTA", ZUZI_GET(ProcessFTA), 1},
      {"BatchMode", ZUZI_GET(BatchMode), 0},
      {"ExportSelectionSet", ZUZI_GET(ExportSelectionSet), 0},
      {"TessellationOnly", ZUZI_GET(TessellationOnly), 0},
      {"ExportRelimitedLabel", ZUZI_GET(ExportRelimitedLabel), 0},
      {"xDocumentSupplementalGeometry", ZUZI_GET(xDocumentSupplementalGeometry), 0},
  };
  for (const Flag& f : flags) {
    // 77 is neither 0 nor 1, so a getter that returned S_OK without writing would be caught.
    unsigned char value = 77;
    EXPECT_EQ(f.get(options, value), S_OK) << f.name;
    EXPECT_EQ(value, f.initial) << f.name;
  }
}

TEST_F(QENDXTarnZUZIOptionsTest, FloatSettersClampAndChordalGetsOnceSet)
{
  // One input goes through both setters, whose ranges share the lower bound but not the upper one:
  // 5 is kept as the chordal value and cut to 1 as the sag.
  struct Case
  {
    float given;
    float chordal; // stored by SetZUZIChordalForTess (0.01 to 10)
    float sag;     // stored by SetZUZIFTASag (0.01 to 1)
  };
  const Case cases[] = {
      {0.001f, 0.01f, 0.01f}, {-3.0f, 0.01f, 0.01f}, {0.01f, 0.01f, 0.01f}, {0.5f, 0.5f, 0.5f},
      {1.0f, 1.0f, 1.0f},     {5.0f, 5.0f, 1.0f},    {10.0f, 10.0f, 1.0f},  {25.0f, 10.0f, 1.0f},
  };
  for (const Case& c : cases) {
    options->SetZUZIChordalForTess(c.given);
    float chordal = 0.0f;
    EXPECT_EQ(options->GetZUZIChordalForTess(chordal), S_OK) << c.given;
    // Exact comparison of floats works because a clamp returns either the input or one of its
    // bounds, without any arithmetic.
    EXPECT_EQ(chordal, c.chordal) << c.given;
    options->SetZUZIFTASag(c.given);
    float sag = 0.0f;
    EXPECT_EQ(options->GetZUZIFTASAG(sag), S_OK) << c.given;
    EXPECT_EQ(sag, c.sag) << c.given;
  }
}

TEST_F(QENDXTarnZUZIOptionsTest, NurbsFittingSideContinuityStoresOnlyValuesBelowThree)
{
  const struct
  {
    short given;
    short stored;
  } cases[] = {{2, 2}, {3, 2}, {100, 2}, {0, 0}, {-4, -4}, {3, -4}};
  // The cases share one registry, so their order matters: a refused value leaves the previous one
  // in place. 3 therefore reads back as 2 after 2 was stored, and as -4 after -4. There is no
  // lower limit.
  for (const auto& c : cases) {
    options->SetZUZIExportNurbsFittingSideContinuity(c.given);
    EXPECT_EQ(options->GetZUZIExportNurbsFittingSideContinuity(), c.stored) << c.given;
  }
}

TEST_F(QENDXTarnZUZIOptionsTest, GettersReturnWhatTheSettersStored)
{
  // Flags with setters by value and by constant reference, and the irregular setter name.
  using Get = HRESULT (*)(QENDXTarnZUZIOptions*, unsigned char&);
  using Set = void (*)(QENDXTarnZUZIOptions*, unsigned char);
  // The sequence 0, 1, 0 makes a flag change in both directions whether it starts on, as
  // ProcessFTA does, or off.
  for (const unsigned char v : {0, 1, 0}) {
    const std::pair<Get, Set> flags[] = {
        {ZUZI_GET(BodyStructAnnotGrp), ZUZI_SET(SetZUZIBodyStructAnnotGrp)},
        {ZUZI_GET(ProcessFTA), ZUZI_SET(SetZUZPIrocessFTA)},
        {ZUZI_GET(ExportNoShow), ZUZI_SET(SetZUZIExportNoShow)},
        {ZUZI_GET(TessellationOnly), ZUZI_SET(SetZUZITessellationOnly)},
        {ZUZI_GET(ExportRelimitedLabel), ZUZI_SET(SetZUZIExportRelimitedLabel)},
        {ZUZI_GET(TmpTerTech), ZUZI_SET(SetZUZITmpTerTech)},
        {ZUZI_GET(AutogenCaptureCamera), ZUZI_SET(SetZUZIAutogenCaptureCamera)}, // by reference
        {ZUZI_GET(ExportSelectionSet), ZUZI_SET(SetZUZIExportSelectionSet)},
        {ZUZI_GET(UseParentColor), ZUZI_SET(SetZUZIUseParentColor)},
        {ZUZI_GET(xDocumentSupplementalGeometry), ZUZI_SET(SetZUZIxDocumentSupplementalGeometry)},
    };
    for (const auto& [get, set] : flags) {
      set(options, v);
      unsigned char out = 9;
      EXPECT_EQ(get(options, out), S_OK);
      EXPECT_EQ(out, v);
    }
    // These two getters return the value itself instead of filling a reference, so they do not fit
    // the table above.
    options->SetZUZIComputeVPonHiddenGeom(v);
    EXPECT_EQ(options->GetZUZIComputeVPonHiddenGeom(), v);
    options->SetZUZIComputeVPonSupplGeom(v);
    EXPECT_EQ(options->GetZUZIComputeVPonSupplGeom(), v);
  }
  // A flag stores its byte unchanged, not just 0 or 1.
  options->SetZUZIExportPlane(200);
  unsigned char plane = 0;
  options->GetZUZIExportPlane(plane);
  EXPECT_EQ(plane, 200);

  options->SetZUZIFTAResolution(0.125);
  double resolution = 0;
  options->GetZUZIFTAResolution(resolution);
  EXPECT_EQ(resolution, 0.125);
  // No clamp applies to this number: a negative value comes back as given.
  options->SetZUZIFileVersionAllowed(-7);
  int versions = 0;
  options->GetZUZIFileVersionAllowed(versions);
  EXPECT_EQ(versions, -7);
  options->SetZUZIProcessPersistentNames(12);
  short persistent = 0;
  options->GetZUZIProcessPersistentNames(persistent);
  EXPECT_EQ(persistent, 12);
  options->SetZUZIEnableQualityEnhancement(-2);
  EXPECT_EQ(options->GetZUZIEnableQualityEnhancement(), -2);

  using GetText = HRESULT (*)(QENDXTarnZUZIOptions*, QENUnicodeString&);
  using SetText = void (*)(QENDXTarnZUZIOptions*, QENUnicodeString);
  const std::pair<GetText, SetText> texts[] = {
      {ZUZI_GET(FTAFontName), ZUZI_SET(SetZUZIFTAFontName)},
      {ZUZI_GET(GeometricElementsFilters), ZUZI_SET(SetZUZIGeometricElementsFilters)},
      {ZUZI_GET(ExportSelectedPolyhedralBodies), ZUZI_SET(SetZUZIExportSelectedPolyhedralBodies)},
  };
  for (const auto& [get, set] : texts) {
    set(options, QENUnicodeString("Körper;\xE2\x82\xAC"));
    // The text mixes letters outside ASCII with a semicolon, and the same bytes must come back:
    // the setter neither splits nor converts it.
    QENUnicodeString out;
    EXPECT_EQ(get(options, out), S_OK);
    EXPECT_STREQ(out.ConvertToChar(), "Körper;\xE2\x82\xAC");
  }
}

TEST_F(QENDXTarnZUZIOptionsTest, StoredValuesAreReportedWithoutTheTestVariables)
{
  // The four values are the opposite of what the getters answer when the test variables are set,
  // so a forced answer would show up here.
  options->SetZUZIExportSelectionSet(1);
  options->SetZUZIAutogenCaptureCamera(1);
  options->SetZUZIExportBodyStructure(0);
  options->SetZUZITessellationOnly(0);
  // Each variable starts at the opposite of its expected result, which exposes a getter that
  // writes nothing.
  unsigned char selection = 0, autogen = 0, body = 1, tess = 1;
  options->GetZUZIExportSelectionSet(selection);
  options->GetZUZIAutogenCaptureCamera(autogen);
  options->GetZUZIExportBodyStructure(body);
  options->GetZUZITessellationOnly(tess);
  EXPECT_EQ(selection, 1);
  EXPECT_EQ(autogen, 1);
  EXPECT_EQ(body, 0);
  EXPECT_EQ(tess, 0);
}

} // namespace

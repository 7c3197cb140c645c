// QENDXTarnZUZIOptions: the process-wide registry of the ZUZI translator options, one object holding
// sixty-eight values that one translator component sets and others read during a translation.
//
// Every option comes from one line of QENDX_ZUZI_OPTION_TABLE below, which gives its getter and
// setter, its initial value and what its setter stores; adding an option is adding a line.
//   Name     the option; the getter is GetZUZI<Name>
//   Setter   the setter's name (two of them do not follow SetZUZI<Name>)
//   Type     the stored type
//   Initial  the value of a new registry
//   Get      OUT: Get(Type& out) stores the value and gives S_OK;
//            POSITIVE: the same, but E_FAIL with out unchanged unless the value is above 0;
//            RET: Get() gives the value itself
//   Set      VAL: Set(Type value); CREF: Set(const Type& value)
//   Rule     what the setter stores: KEEP the value; CLAMP(lo, hi) the value brought into
//            [lo, hi]; BELOW(n) the value when it is below n, else nothing (the old value stays)
//   Force    NONE; VOSKEL(v) / ORNAVEX(v): the getter reports v instead of the stored value when
//            TEST_ZUZI_OPTION_FOR_VOSKEL / TEST_ZUZI_OPTION_FOR_ORNAVEX was present in the
//            environment (any value, even empty) when the library was loaded; setters still store
//
// Ownership: GetInstance(owner) creates the registry on first call and records owner; only
// DeleteInstance with that same owner releases it. The object is reference counted: a caller that
// AddRef'ed the registry keeps it alive after DeleteInstance, and its last Release then leaves a
// newer registry and its owner alone.
//
// Threads: nothing is synchronised; use the registry from one thread at a time.
#pragma once

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

// clang-format off
#define QENDX_ZUZI_OPTION_TABLE(X)                                                                        \
  /* Name                               Setter                                    Type              Initial             Get       Set   Rule               Force */ \
  X(AutogenCaptureCamera,               SetZUZIAutogenCaptureCamera,               unsigned char,    1,                  OUT,      CREF, KEEP,              VOSKEL(0)) \
  X(BatchMode,                          SetZUZIBatchMode,                          unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(BodyStructAnnotGrp,                 SetZUZIBodyStructAnnotGrp,                 unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(ConvertAxisSystem,                  SetZUZIConvertAxisSystem,                  unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(CullCaptureMemberLists,             SetZUZICullCaptureMemberLists,             unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(EnableGenericNaming,                SetZUZIEnableGenericNaming,                unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(Export3DAnnotations,                SetZUZIExport3DAnnotations,                unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportAllAxisSystem,                SetZUZIExportAllAxisSystem,                unsigned char,    0,                  OUT,      CREF, KEEP,              VOSKEL(1)) \
  X(ExportAllowGroups,                  SetZUZIExportAllowGroups,                  unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportAngularMaxLimits,             SetZUZIExportAngularMaxLimits,             unsigned char,    0,                  OUT,      CREF, KEEP,              VOSKEL(1)) \
  X(ExportAxisFeature,                  SetZUZIExportAxisFeature,                  unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportBodyStructure,                SetZUZIExportBodyStructure,                unsigned char,    0,                  OUT,      VAL,  KEEP,              VOSKEL(1)) \
  X(ExportBodyStructureWithOrderAndName, SetZUZIExportBodyStructureWithOrderAndName, unsigned char, 0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportConstructionGeometry,         SetZUZIExportConstructionGeometry,         unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportFeatureUpdateStatusAsUDA,     SetZUZIExportFeatureUpdateStatusAsUDA,     unsigned char,    0,                  OUT,      CREF, KEEP,              VOSKEL(1)) \
  X(ExportFullTopoMode,                 SetZUZIExportFullTopoMode,                 unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportHiddenParam,                  SetZUZIExportHiddenParam,                  unsigned char,    1,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportInfiniteBody,                 SetZUZIExportInfiniteBody,                 unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportInstanceUID,                  SetZUZIExportInstanceUID,                  unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportInvisibleLayers,              SetZUZIExportInvisibleLayers,              unsigned char,    1,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportManageUDA,                    SetZUZIExportManageUDA,                    unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportNoShow,                       SetZUZIExportNoShow,                       unsigned char,    0,                  OUT,      VAL,  KEEP,              VOSKEL(1)) \
  X(ExportNurbsSurfaceWithoutFitting,   SetZUZIExportNurbsSurfaceWithoutFitting,   unsigned char,    0,                  OUT,      CREF, KEEP,              VOSKEL(1)) \
  X(ExportPlane,                        SetZUZIExportPlane,                        unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportReadOnlyParam,                SetZUZIExportReadOnlyParam,                unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportRelimitedLabel,               SetZUZIExportRelimitedLabel,               unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(ExportReplacePCurve,                SetZUZIExportReplacePCurve,                unsigned char,    0,                  OUT,      CREF, KEEP,              VOSKEL(1)) \
  X(ExportReturnRefCurve,               SetZUZIExportReturnRefCurve,               unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportSelectionSet,                 SetZUZIExportSelectionSet,                 unsigned char,    0,                  OUT,      CREF, KEEP,              VOSKEL(0)) \
  X(ExportTransparencyFlagPartTop,      SetZUZIExportTransparencyFlagPartTop,      unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportUserFeature,                  SetZUZIExportUserFeature,                  unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportUserParameters,               SetZUZIExportUserParameters,               unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ExportVisibilityWithoutInheritance, SetZUZIExportVisibilityWithoutInheritance, unsigned char,    0,                  OUT,      VAL,  KEEP,              VOSKEL(1)) \
  X(ExposeViewAssociatedToCapture,      SetZUZIExposeViewAssociatedToCapture,      unsigned char,    0,                  OUT,      VAL,  KEEP,              VOSKEL(1)) \
  X(FTAAnnotationGroupGeometry,         SetZUZIFTAAnnotationGroupGeometry,         unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(FTAConvertArcToPolyline,            SetZUZIFTAConvertArcToPolyline,            unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(FTANoExport2DPolygonFill,           SetZUZIFTANoExport2DPolygonFill,           unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(FTAProcessParallelToScreen,         SetZUZIFTAProcessParallelToScreen,         unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(FTARenderFilledTextAsPolygon,       SetZUZIFTARenderFilledTextAsPolygon,       unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(FTATextAsString,                    SetZUZIFTATextAsString,                    unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(GenerateLongBodyNames,              SetZUZIGenerateLongBodyNames,              unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(InheritParentsLayer,                SetZUZIInheritParentsLayer,                unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(NoLineicsInTess,                    SetZUZINoLineicsInTess,                    unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(PSDelayPartLoading,                 SetZUZIPSDelayPartLoading,                 unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(PSUnFoldedView,                     SetZUZIPSUnFoldedView,                     unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(PartAlternateExtractMode,           SetZUZIPartAlternateExtractMode,           unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(ProcessFTA,                         SetZUZPIrocessFTA,                         unsigned char,    1,                  OUT,      VAL,  KEEP,              NONE)      \
  X(ProcessInWorkObject,                SetZUZIProcessInWorkObject,                unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(SupportSpecializedRep,              SetZUZISupportSpecializedRep,              unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(TessellationOnly,                   SetZUZITessellationOnly,                   unsigned char,    0,                  OUT,      VAL,  KEEP,              ORNAVEX(1)) \
  X(TessellationWithStructure,          SetZUZITessellationWithStructure,          unsigned char,    0,                  OUT,      VAL,  KEEP,              ORNAVEX(1)) \
  X(TmpFTAAsQENRep,                     SetZUZITmpFTAAsQENRep,                     unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(TmpFTAAsTPS,                        SetZUZITmpFTAAsTPS,                        unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(TmpTerTech,                         SetZUZITmpTerTech,                         unsigned char,    0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(UseParentColor,                     SetZUZIUseParentColor,                     unsigned char,    0,                  OUT,      CREF, KEEP,              VOSKEL(1)) \
  X(xDocumentSupplementalGeometry,      SetZUZIxDocumentSupplementalGeometry,      unsigned char,    0,                  OUT,      CREF, KEEP,              NONE)      \
  X(ComputeVPonSupplGeom,               SetZUZIComputeVPonSupplGeom,               unsigned char,    1,                  RET,      VAL,  KEEP,              NONE)      \
  X(ComputeVPonHiddenGeom,              SetZUZIComputeVPonHiddenGeom,              unsigned char,    1,                  RET,      VAL,  KEEP,              NONE)      \
  X(ChordalForTess,                     SetZUZIChordalForTess,                     float,            -1.0f,              POSITIVE, VAL,  CLAMP(0.01f, 10.0f), NONE)    \
  X(FTASAG,                             SetZUZIFTASag,                             float,            -1.0f,              OUT,      VAL,  CLAMP(0.01f, 1.0f), NONE)     \
  X(FTAResolution,                      SetZUZIFTAResolution,                      double,           0.0,                OUT,      VAL,  KEEP,              NONE)      \
  X(FileVersionAllowed,                 SetZUZIFileVersionAllowed,                 int,              1,                  OUT,      VAL,  KEEP,              NONE)      \
  X(ProcessPersistentNames,             SetZUZIProcessPersistentNames,             short,            0,                  OUT,      VAL,  KEEP,              NONE)      \
  X(ExportNurbsFittingSideContinuity,   SetZUZIExportNurbsFittingSideContinuity,   short,            1,                  RET,      CREF, BELOW(3),          NONE)      \
  X(EnableQualityEnhancement,           SetZUZIEnableQualityEnhancement,           short,            0,                  RET,      CREF, KEEP,              NONE)      \
  X(FTAFontName,                        SetZUZIFTAFontName,                        QENUnicodeString, QENUnicodeString(), OUT,      VAL,  KEEP,              NONE)      \
  X(GeometricElementsFilters,           SetZUZIGeometricElementsFilters,           QENUnicodeString, QENUnicodeString(), OUT,      VAL,  KEEP,              NONE)      \
  X(ExportSelectedPolyhedralBodies,     SetZUZIExportSelectedPolyhedralBodies,     QENUnicodeString, QENUnicodeString(), OUT,      VAL,  KEEP,              NONE)
// clang-format on

// Declarations of one table line: the getter by its Get form, the setter by its Set form. (Type is
// a type, which cannot be parenthesised.)
// NOLINTBEGIN(bugprone-macro-parentheses)
#define QENDX_ZUZI_DECLARE_GET_OUT(Name, Type) HRESULT GetZUZI##Name(Type& out);
#define QENDX_ZUZI_DECLARE_GET_POSITIVE(Name, Type) HRESULT GetZUZI##Name(Type& out);
#define QENDX_ZUZI_DECLARE_GET_RET(Name, Type) Type GetZUZI##Name();
#define QENDX_ZUZI_DECLARE_SET_VAL(Setter, Type) void Setter(Type value);
#define QENDX_ZUZI_DECLARE_SET_CREF(Setter, Type) void Setter(const Type& value);
#define QENDX_ZUZI_DECLARE_ACCESSORS(Name, Setter, Type, Initial, Get, Set, Rule, Force)           \
  QENDX_ZUZI_DECLARE_GET_##Get(Name, Type) QENDX_ZUZI_DECLARE_SET_##Set(Setter, Type)
#define QENDX_ZUZI_DECLARE_VALUE(Name, Setter, Type, Initial, Get, Set, Rule, Force)               \
  Type Name = Initial;
// NOLINTEND(bugprone-macro-parentheses)

class KORVANE_API QENDXTarnZUZIOptions : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXTarnZUZIOptions)

public:
  // The registry, created with the initial values (owner recorded) when there is none.
  static QENDXTarnZUZIOptions* GetInstance(void* owner);
  // Releases the registry when owner is the one that created it; otherwise does nothing.
  static void DeleteInstance(void* owner);

  QENDX_ZUZI_OPTION_TABLE(QENDX_ZUZI_DECLARE_ACCESSORS)

protected:
  QENDXTarnZUZIOptions() = default;
  ~QENDXTarnZUZIOptions() override;

private:
  QENDXTarnZUZIOptions(const QENDXTarnZUZIOptions&) = delete;
  QENDXTarnZUZIOptions& operator=(const QENDXTarnZUZIOptions&) = delete;

  struct Values
  {
    QENDX_ZUZI_OPTION_TABLE(QENDX_ZUZI_DECLARE_VALUE)
  };
  Values _values;

  static QENDXTarnZUZIOptions* _Instance; // NOLINT(bugprone-reserved-identifier)
  static void* _OwnerID;                  // NOLINT(bugprone-reserved-identifier)
};

#undef QENDX_ZUZI_DECLARE_GET_OUT
#undef QENDX_ZUZI_DECLARE_GET_POSITIVE
#undef QENDX_ZUZI_DECLARE_GET_RET
#undef QENDX_ZUZI_DECLARE_SET_VAL
#undef QENDX_ZUZI_DECLARE_SET_CREF
#undef QENDX_ZUZI_DECLARE_ACCESSORS
#undef QENDX_ZUZI_DECLARE_VALUE

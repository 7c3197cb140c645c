// QENDXCompositesVPEntity: the validation properties of one entity of a composites structure,
// counted: how many tabs, sequences, plies, cores, materials and ply pieces it holds.
//
// A translator keeps one entity for the values it computed and one for the values it read back,
// fills them (SetValue, or FillMissingValidationProperties from the exchange framework), and asks
// the computed one to compare itself with the read one. The comparison writes three report lines
// (catalog "Report"; <Key> stands for the text of QENReport.Msg.<Key>):
//
//   "     <ReadProperties>"     then "<label><read value> " per compared property
//   "     <ComputedProperties>" then "<label><computed value> " per compared property
//   "    <ValidationPropertiesOK>"  when every compared value agrees, else
//   "     <ValidationPropertiesKO>"
//
// A property is compared when it is complete in both entities. A complete property holds its final
// value: SetValue refuses it and the filling skips it.
//
// Properties carried by each entity type:
//
//   CompositesVPModel      tabs, sequences, plies, cores, materials
//   CompositesVPTab        sequences, plies, cores, materials
//   CompositesVPSequence   plies
//   CompositesVPPly        ply pieces
//   any other type         none
//
// Threads: an entity belongs to its owner; not synchronised.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENIExchangeValidationProperties.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

// The counted properties; each value is also the property code asked of the exchange framework.
enum NameProperty : std::int32_t
{
  CompositesNbTab = 1,
  CompositesNbSeq = 2,
  CompositesNbPly = 3,
  CompositesNbCore = 4,
  CompositesNbMat = 5,
  CompositesNbPlyPiece = 6
};

// The kinds of entities of the composites structure (any other 32-bit value carries nothing).
enum QENCompositesVPEntityType : std::int32_t
{
  CompositesVPModel = 0,
  CompositesVPTab = 1,
  CompositesVPSequence = 2,
  CompositesVPPly = 3
};

// The value typing of a property: every composites property is an integer count.
enum QENCompositesVPUsedTypings : std::int32_t
{
  CompositesTypingInteger = 0
};

class KORVANE_API QENDXCompositesVPEntity : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENDXCompositesVPEntity)

public:
  // One flag (false) and one value (-1) for each property the type carries.
  explicit QENDXCompositesVPEntity(QENCompositesVPEntityType type);
  ~QENDXCompositesVPEntity() override;

  QENCompositesVPEntityType GetEntityType() const noexcept { return _entityType; }

  // E_INVALIDARG when the entity does not carry property, E_FAIL when it is complete; otherwise
  // stores value, S_OK.
  HRESULT SetValue(NameProperty property, int value);
  // The same with value truncated toward zero. A value that is not a number or does not fit a
  // 32-bit integer is refused with E_INVALIDARG (nothing stored).
  HRESULT SetValue(NameProperty property, double value);
  // E_INVALIDARG when the entity does not carry property; otherwise the value (-1 when never set).
  HRESULT GetValue(NameProperty property, int& value) const;

  // E_FAIL when the entity does not carry property; otherwise sets or reads its completion flag.
  HRESULT SetComplete(NameProperty property, bool complete);
  HRESULT GetComplete(NameProperty property, bool& complete) const;

  // Forms of other validation properties that counts do not have: E_NOTIMPL, nothing changed.
  HRESULT GetValue(NameProperty property, double& value) const;
  HRESULT GetValue(NameProperty property, double& x, double& y, double& z) const;
  HRESULT GetValue(NameProperty property, std::vector<double>& values) const;
  HRESULT GetValue(NameProperty property, std::vector<QENUnicodeString>& values) const;
  HRESULT SetValue(NameProperty property, double x, double y, double z);
  HRESULT SetValue(NameProperty property, const std::vector<double>& values);
  HRESULT SetValue(NameProperty property, const std::vector<QENUnicodeString>& values);

  // S_OK with typing set when property is one of the six properties, E_INVALIDARG otherwise
  // (typing unchanged).
  static HRESULT RetrievePropertyTyping(NameProperty property, QENCompositesVPUsedTypings& typing);
  // The report label key of property ("QENReport.Msg.NbPly"...), or null for an unknown property.
  static const char* GetPropertyMsgKey(NameProperty property) noexcept;

  // Reads every property that is not complete, in increasing order, with GetInteger (element,
  // property code); a non-negative result stores the value and completes the property, a negative
  // one leaves it as it was. E_INVALIDARG for a null interface, S_OK otherwise.
  HRESULT FillMissingValidationProperties(const QENIExchangeValidationProperties_var& properties,
                                          void* element);

  // Called on the computed entity with the read one: writes the three report lines (see the top of
  // this header) to the process-wide report (GetInstanceReport). S_OK when every compared value
  // agrees, E_FAIL otherwise or when there is no report (nothing written then).
  HRESULT CompareValidationPropertiesForReport(QENDXCompositesVPEntity& read);

private:
  // Built when the library is loaded: the report label key and the value typing of each property.
  static const std::map<NameProperty, const char*> _mPropertyMsgKeyCoupling;
  static const std::map<NameProperty, QENCompositesVPUsedTypings> _mPropertyTypeCoupling;

  QENCompositesVPEntityType _entityType;
  std::map<NameProperty, bool> _complete;
  std::map<NameProperty, std::int32_t> _values;
};

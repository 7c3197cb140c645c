// QENDXEntityNeutralMapping: one entity mapping (a format or a translator), file "<name>.xml"
// (found by QENDXEntityMappingFileLookup), and the resolution of an entity to a neutral ID.
//
// File format: elements are recognised by their qualified names at any depth; the root element
// and every other element or attribute are ignored.
//
//   <EntityMapping>
//     <NeutralID Name="HOLE_BLIND">            current neutral ID for the following Entity elements
//       <Entity Name="Hole" Priority="5">      a rule: entity name and priority
//         <Condition Attribute="Type" Value="Blind|Through"/>   accepted values, "|"-separated
//         <Valuate Attribute="Depth" Value="Given"/>            an attribute value that goes with it
//       </Entity>                              end of Entity: the rule is registered
//     </NeutralID>
//   </EntityMapping>
//
// Priority: the leading decimal digits after optional blanks and sign ("12abc" is 12); not a
// number, negative, missing, or beyond the 32-bit range gives -1. A condition whose Value is empty
// has no accepted value and never holds; otherwise every "|"-separated piece is accepted, empty
// pieces included ("A|" accepts "A" and ""). An "Entity" without a name returns
// "NeutralIDERR_1002" (mapping name, current neutral ID) and the load fails.
//
// Rules are kept per entity in ascending priority (equal priorities in file order); the neutral ID
// of an entry is given by the first rule registered for it. Entity names and neutral IDs are
// looked up by their upper-case forms.
//
// Load states: not loaded, loaded, failed. A mapping is read at most once: any failure (no file,
// not well-formed, an error raised while reading) makes it "failed" for its whole life, and every
// later query gives E_FAIL without a new error. Every query loads first and gives the load failure
// as it is.
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "QENCollections.h"
#include "QENDXEntityRuleSet.h"
#include "QENDXNeutralIDEntry.h"
#include "QENSAXDefaultHandler.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"
#include "internal/QENDXUpperCaseKey.h"

class QENDXEntityNeutralMapping : public QENSAXDefaultHandler
{
  QEN_DECLARE_CLASS(QENDXEntityNeutralMapping)

public:
  enum class LoadState
  {
    NotLoaded,
    Loaded,
    Failed
  };

  explicit QENDXEntityNeutralMapping(const QENUnicodeString& mappingName = QENUnicodeString());
  ~QENDXEntityNeutralMapping() override;

  const QENUnicodeString& GetMappingName() const noexcept { return _name; }
  LoadState GetLoadState() const noexcept { return _state; }

  HRESULT Load();
  // Reads bytes in memory instead of the file (fuzzing); the same state rules apply.
  HRESULT LoadFromBuffer(const char* data, std::size_t size);

  // S_OK when the entity has rules, S_FALSE otherwise.
  HRESULT HasEntity(const QENUnicodeString& entity);
  // Resolution without caller attributes, and with them (parallel lists).
  HRESULT GetNeutralID(const QENUnicodeString& entity, QENUnicodeString& neutralID);
  HRESULT GetNeutralID(const QENUnicodeString& entity, const QENListValQENUnicodeString& attributes,
                       const QENListValQENUnicodeString& values, QENUnicodeString& neutralID);
  HRESULT GetEntityData(const QENUnicodeString& neutralID, QENUnicodeString& entity,
                        QENListValQENUnicodeString& conditionAttributes,
                        QENListValQENUnicodeString& conditionValues,
                        QENListValQENUnicodeString& valuateAttributes,
                        QENListValQENUnicodeString& valuateValues);
  HRESULT GetEntity(const QENUnicodeString& neutralID, QENUnicodeString& entity);
  // Appends the entity names, in order of first appearance in the file.
  HRESULT GetEntities(QENListValQENUnicodeString& entities);
  // Appends, sorted ascending and without duplicates, the values of the valuates named attribute.
  HRESULT GetValuateValues(const QENUnicodeString& attribute, QENListValQENUnicodeString& values);

  HRESULT StartElement(std::string_view uri, std::string_view localName, std::string_view qName,
                       const QENISAXAttributes& attributes) override;
  HRESULT EndElement(std::string_view uri, std::string_view localName,
                     std::string_view qName) override;

  // The priority an attribute text gives (see the header comment).
  static std::int32_t ParsePriority(std::string_view text) noexcept;

private:
  template <class Read>
  HRESULT LoadWith(Read&& read);
  HRESULT Resolve(const QENUnicodeString& entity, const QENListValQENUnicodeString* attributes,
                  const QENListValQENUnicodeString* values, QENUnicodeString& neutralID);
  HRESULT RegisterRule();
  QENDXEntityRuleSet* FindRuleSet(std::string_view entity) const;
  QENDXNeutralIDEntry* FindEntry(std::string_view neutralID) const;
  void Empty();

  using RuleSetTable =
      QENSysSimpleHashTable<QENDXEntityRuleSet, qendx::UpperCaseKeyHash<QENDXEntityRuleSet>,
                            qendx::UpperCaseKeyEqual<QENDXEntityRuleSet>>;
  using EntryTable =
      QENSysSimpleHashTable<QENDXNeutralIDEntry, qendx::UpperCaseKeyHash<QENDXNeutralIDEntry>,
                            qendx::UpperCaseKeyEqual<QENDXNeutralIDEntry>>;

  QENUnicodeString _name;
  LoadState _state = LoadState::NotLoaded;

  // While reading: the current neutral ID and the rule being built.
  QENUnicodeString _currentNeutralID;
  bool _currentHasEntry = false; // the current neutral ID has its entry already
  QENUnicodeString _currentEntity;
  std::int32_t _currentPriority = -1;
  QENListValQENUnicodeString _conditionAttributes, _conditionValues;
  QENListValQENUnicodeString _valuateAttributes, _valuateValues;

  // The tables (not owning) and the owned objects, in order of creation.
  RuleSetTable _rulesByEntity;
  EntryTable _entriesByNeutralID;
  std::vector<QENDXEntityRuleSet_var> _ruleSets;
  std::vector<QENDXNeutralIDEntry_var> _entries;
};

using QENDXEntityNeutralMapping_var = QENVar<QENDXEntityNeutralMapping>;

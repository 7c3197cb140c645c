// QENDXEntityMappingIndex: the index of neutral IDs, file "KorvaneNeutralID.xml" (found by
// QENDXEntityMappingFileLookup).
//
// File format: any element named "NeutralID", at any depth, declares one neutral ID; every other
// element and attribute is ignored:
//
//   <KorvaneNeutralID>
//     <NeutralID Name="HOLE_BLIND" Discipline="Mechanical"/>
//     <NeutralID Name="PIPE" Discipline="Piping"/>
//   </KorvaneNeutralID>
//
// "Name" (present, not empty, unique in the file; compared exactly) and "Discipline" (present, not
// empty). An entry without either returns "NeutralIDERR_1007", a repeated name "NeutralIDERR_1008",
// and the load fails; a file that is not well-formed fails too (its parser message goes to the
// motor trace). A failed load leaves the index empty and unloaded: the next call reads the file
// again. A loaded index is never read again.
//
// Every operation loads the index first and gives the load's failure as it is.
// Threads: one thread at a time.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "QENCollections.h"
#include "QENSAXDefaultHandler.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"

class QENDXEntityMappingIndex : public QENSAXDefaultHandler
{
  QEN_DECLARE_CLASS(QENDXEntityMappingIndex)

public:
  QENDXEntityMappingIndex();
  ~QENDXEntityMappingIndex() override;

  HRESULT Load();
  bool IsLoaded() const noexcept { return _loaded; }

  // The 1-based position of neutralID; "NeutralIDERR_1005" (parameter: the neutral ID) when absent.
  HRESULT LocateNeutralID(const QENUnicodeString& neutralID, int& position);
  // Appends the disciplines without duplicates, in order of first appearance.
  HRESULT GetDisciplines(QENListValQENUnicodeString& disciplines);
  // The discipline of neutralID, or empty when it is not listed.
  HRESULT GetDiscipline(const QENUnicodeString& neutralID, QENUnicodeString& discipline);

  HRESULT StartElement(std::string_view uri, std::string_view localName, std::string_view qName,
                       const QENISAXAttributes& attributes) override;

private:
  void Empty();

  QENListValQENUnicodeString _neutralIDs;
  QENListValQENUnicodeString _disciplines;
  std::unordered_map<std::string, int> _positions; // neutral ID -> 1-based position
  bool _loaded = false;
};

// QENDXGraphicalProperties: the process-wide table of colours of a run, keyed by colour index and
// filled from the exchange framework's graphic properties.
//
//   QENDXGraphicalProperties::GetInstance()->SetColor(index, property);
//   double r, g, b, a;
//   if (QENDXGraphicalProperties::GetInstance()->GetColor(index, r, g, b, a) == S_OK) ...
//
// A colour, once set, stays until clear: a second SetColor of the same index gives false and
// changes nothing. The components are stored as the framework gives them.
//
// The table lives from the first GetInstance until the library is unloaded (an unload callback of
// order 3 deletes it); a GetInstance after that makes a new, empty table.
//
// Threads: not synchronised; use the table from the translation thread only.
#pragma once

#include <unordered_map>

#include "KorvaneExport.h"
#include "QENIExchangeProperty.h"
#include "QENTypes.h"

class KORVANE_API QENDXGraphicalProperties
{
public:
  // The table, made on first use.
  static QENDXGraphicalProperties* GetInstance();

  QENDXGraphicalProperties(const QENDXGraphicalProperties& other);
  QENDXGraphicalProperties& operator=(const QENDXGraphicalProperties& other);

  // Stores the colour under index when it has none yet: true; false (nothing changed) otherwise.
  bool SetColor(unsigned int index, double red, double green, double blue, double alpha);
  // The colour of a graphic property: red, green, blue from GetRGB (1.0 for what it leaves alone),
  // alpha from GetAlpha of its extended interface when it has one (1.0 otherwise). Stored as the
  // four-value form does when either call succeeded; false for a null property or when neither
  // succeeded.
  bool SetColor(unsigned int index, const QENIExchangeProperty_var& property);
  // S_OK with the colour of index; E_FAIL, outputs left alone, when index has none.
  HRESULT GetColor(unsigned int index, double& red, double& green, double& blue,
                   double& alpha) const;
  // Removes every colour.
  void clear();

private:
  struct Color
  {
    double red, green, blue, alpha;
  };

  QENDXGraphicalProperties();
  ~QENDXGraphicalProperties();
  // Unload callback: deletes the table; gives 0.
  static int OnExit(int);

  std::unordered_map<unsigned int, Color> _colors;

  static QENDXGraphicalProperties* _pInstance;
};

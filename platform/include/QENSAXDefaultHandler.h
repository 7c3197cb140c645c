// QENSAXDefaultHandler: a content handler that accepts every event and does nothing; derive from it
// and override the events of interest.
#pragma once

#include <string_view>

#include "KorvaneExport.h"
#include "QENISAXContentHandler.h"

class KORVANE_API QENSAXDefaultHandler : public QENISAXContentHandler
{
public:
  QENSAXDefaultHandler() = default;
  ~QENSAXDefaultHandler() override;

  HRESULT StartDocument() override { return S_OK; }
  HRESULT EndDocument() override { return S_OK; }
  HRESULT StartElement(std::string_view, std::string_view, std::string_view,
                       const QENISAXAttributes&) override
  {
    return S_OK;
  }
  HRESULT EndElement(std::string_view, std::string_view, std::string_view) override { return S_OK; }
  HRESULT Characters(std::string_view) override { return S_OK; }
};

// QENXMLXSLTransformer: XSLT 1.0 transformations (with the EXSLT extensions), and the factory
// that compiles a stylesheet into one.
//
// Safety: documents and stylesheets are parsed without network access, without loading external
// DTDs or external entities, and with the parser's limits against entity expansion. A stylesheet
// may not write files (exsl:document, xsl:document), create directories, or read or write over the
// network; document() and xsl:import/xsl:include read only local files in or below the directory
// of the input document or of the stylesheet. A transformation that breaks these rules fails.
//
// Threads: one transformer is used from one thread at a time; distinct transformers may run at
// once.
#pragma once

#include <memory>

#include "KorvaneExport.h"
#include "QENBaseUnknown.h"
#include "QENIXMLPPOutputSource.h"
#include "QENTypes.h"
#include "QENUnicodeString.h"
#include "QENXMLInputSource.h"

enum class QENXMLXSLTransformerOptions
{
  Indent,      // "yes" or "no": overrides the stylesheet's xsl:output indent
  OutputFormat // "html", "xml" or "text": overrides the stylesheet's xsl:output method
};

class KORVANE_API QENXMLXSLTransformer : public QENBaseUnknown
{
  QEN_DECLARE_CLASS(QENXMLXSLTransformer)

  ~QENXMLXSLTransformer() override;
  QENXMLXSLTransformer(const QENXMLXSLTransformer&) = delete;
  QENXMLXSLTransformer& operator=(const QENXMLXSLTransformer&) = delete;

  void SetInput(QENXMLInputSource* input);
  void SetOutput(QENIXMLPPOutputSource* output);
  // E_INVALIDARG for a value the option does not take.
  HRESULT SetOption(QENXMLXSLTransformerOptions option, const QENUnicodeString& value);
  // Parses the input, applies the stylesheet and writes the result to the output, then commits
  // the output. S_OK; E_INVALIDARG without input or output; E_FAIL when the input does not parse,
  // the transformation fails or is refused, or the output refuses a write (nothing is committed).
  HRESULT Transform();

private:
  friend class QENXMLXSLTFactory;
  struct Impl;
  QENXMLXSLTransformer();
  std::unique_ptr<Impl> _impl;
};

using QENXMLXSLTransformer_var = QENVar<QENXMLXSLTransformer>;

class KORVANE_API QENXMLXSLTFactory
{
public:
  // Compiles the stylesheet. S_OK with out set; E_INVALIDARG for a null source; E_FAIL (out null)
  // when it does not parse or is not a valid stylesheet.
  static HRESULT CreateTransformer(QENXMLInputSource* stylesheet, QENXMLXSLTransformer_var& out);
};

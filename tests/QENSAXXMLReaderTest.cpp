// The SAX2 reader: event order, names and attributes, handler failures, safe handling of outside
// files (no external entity or subset read, depth limit, non-regular files).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "QENSAXDefaultHandler.h"
#include "QENSAXXMLReader.h"
#include "QENTestScopes.h"

namespace
{

// Records every event as a line; fails at the element named failAt.
class Recorder : public QENSAXDefaultHandler
{
public:
  // Callbacks append here in the order they arrive, so a test can compare the whole sequence in a
  // single check or look at the last line to see where a parse stopped.
  std::vector<std::string> events;
  // Compared with the qualified name, prefix included: "p:a" would match an element written p:a,
  // while "a" would not.
  std::string failAt;

  HRESULT StartDocument() override
  {
    events.emplace_back("start-document");
    return S_OK;
  }
  HRESULT EndDocument() override
  {
    events.emplace_back("end-document");
    return S_OK;
  }
  HRESULT StartElement(std::string_view uri, std::string_view local, std::string_view qName,
                       const QENISAXAttributes& attributes) override
  {
    // The line is left without a closing ">", and attributes are added after the uri, giving for
    // example "<p:a local=a uri=urn:p p:x=[1] y=[a&b <&A]".
    std::string e =
        "<" + std::string(qName) + " local=" + std::string(local) + " uri=" + std::string(uri);
    for (int i = 0; i < attributes.GetLength(); ++i)
      e += " " + std::string(attributes.GetQName(i)) + "=[" + std::string(attributes.GetValue(i)) +
           "]";
    // The event is stored before the result is chosen, so an element that makes the handler fail
    // still shows up as the last event.
    events.push_back(e);
    return qName == failAt ? E_ACCESSDENIED : S_OK;
  }
  HRESULT EndElement(std::string_view, std::string_view, std::string_view qName) override
  {
    events.push_back("</" + std::string(qName));
    return S_OK;
  }
  HRESULT Characters(std::string_view text) override
  {
    // Text made only of blanks and newlines is dropped, which keeps layout between tags out of the
    // expected lists. A tab counts as text here.
    if (text.find_first_not_of(" \n") != std::string_view::npos)
      events.push_back("text " + std::string(text));
    return S_OK;
  }
};

// The reader gets a plain pointer. The tests declare the recorder before the reader, so the reader
// is destroyed first and does not outlive its handler.
QENVar<QENSAXXMLReader> MakeReader(Recorder* handler)
{
  QENVar<QENSAXReaderFactory> factory;
  EXPECT_EQ(QENSAXReaderFactory::Create(factory), S_OK);
  QENVar<QENSAXXMLReader> reader;
  EXPECT_EQ(factory->CreateXMLReader(reader), S_OK);
  EXPECT_EQ(reader->SetValidation(false), S_OK);
  // Asking for validation is refused, and the refusal must leave the reader usable, because the
  // tests go on to parse with this same object.
  EXPECT_EQ(reader->SetValidation(true), E_NOTIMPL);
  reader->SetContentHandler(handler);
  return reader;
}

QENVar<Recorder> MakeRecorder()
{
  QENVar<Recorder> r;
  r.Attach(new Recorder);
  return r;
}

TEST(QENSAXXMLReaderTest, EventsNamesAndAttributesInDocumentOrder)
{
  auto handler = MakeRecorder();
  auto reader = MakeReader(handler.Get());
  // The value of y mixes named, decimal and hexadecimal references: &amp; gives "&", &lt; gives
  // "<", &#38; gives "&" and &#x41; gives "A", so the handler must see "a&b <&A".
  const std::string xml =
      "<?xml version=\"1.0\"?>\n<r xmlns:p=\"urn:p\"><p:a p:x=\"1\" y=\"a&amp;b "
      "&lt;&#38;&#x41;\">hi</p:a><b/></r>";
  ASSERT_EQ(reader->ParseMemory(xml.data(), xml.size()), S_OK) << reader->GetErrorMessage();
  // The xmlns:p declaration does not appear as an attribute of r; it only shows through the uri of
  // p:a. Elements without a prefix have an empty uri.
  const std::vector<std::string> expected = {"start-document",
                                             "<r local=r uri=",
                                             "<p:a local=a uri=urn:p p:x=[1] y=[a&b <&A]",
                                             "text hi",
                                             "</p:a",
                                             "<b local=b uri=",
                                             "</b",
                                             "</r",
                                             "end-document"};
  EXPECT_EQ(handler->events, expected);
  EXPECT_TRUE(reader->GetErrorMessage().empty());
}

TEST(QENSAXXMLReaderTest, AHandlerFailureStopsTheParseWithItsResult)
{
  auto handler = MakeRecorder();
  // The element a comes first and passes, b fails, and c must not be reported.
  handler->failAt = "b";
  auto reader = MakeReader(handler.Get());
  const std::string xml = "<r><a/><b/><c/></r>";
  EXPECT_EQ(reader->ParseMemory(xml.data(), xml.size()), E_ACCESSDENIED);
  // Neither the end of b nor end-document may follow the failing start.
  EXPECT_EQ(handler->events.back(), "<b local=b uri=");
  // The document itself is well formed, so the handler's own code is returned and no parse error
  // text is left behind.
  EXPECT_TRUE(reader->GetErrorMessage().empty());

  // This reader is built without MakeReader so that it has no content handler; parsing is then
  // refused as a bad argument, even for a well-formed document.
  QENVar<QENSAXXMLReader> bare;
  QENVar<QENSAXReaderFactory> factory;
  QENSAXReaderFactory::Create(factory);
  factory->CreateXMLReader(bare);
  EXPECT_EQ(bare->ParseMemory(xml.data(), xml.size()), E_INVALIDARG);
}

TEST(QENSAXXMLReaderTest, OutsideFilesAreReadSafely)
{
  qentest::TempDir dir("korvane-sax");
  // The marker text sits in two files, once as plain content and once as an entity value. Finding
  // it in an event or a message would prove that the file had been read.
  const std::string secret = dir / "secret.txt";
  qentest::WriteFile(secret, "TOP-SECRET");
  const std::string dtd = dir / "ext.dtd";
  qentest::WriteFile(dtd, "<!ENTITY leak \"TOP-SECRET\">");
  // The 1000 start tags are matched by 1000 end tags, so the depth limit is the only reason for
  // this document to fail.
  std::string deep;
  for (int i = 0; i < 1000; ++i) deep += "<d>";
  for (int i = 0; i < 1000; ++i) deep += "</d>";
  // Using an external entity is an error, whereas an external subset is skipped and the parse goes
  // on, so the two subset cases expect S_OK even though &leak; stays undeclared.
  struct Case
  {
    const char* what;
    std::string xml;
    HRESULT expected;
    const char* message; // part of the error message
  } cases[] = {
      {"external entity in content",
       "<!DOCTYPE r [<!ENTITY x SYSTEM \"" + secret + "\">]><r>&x;</r>", E_FAIL, "x"},
      {"external entity in an attribute",
       "<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + secret + "\">]><r a=\"&x;\"/>", E_FAIL, ""},
      {"external subset declaring an entity", "<!DOCTYPE r SYSTEM \"" + dtd + "\"><r>&leak;</r>",
       S_OK, ""},
      {"network subset", "<!DOCTYPE r SYSTEM \"http://127.0.0.1:9/x.dtd\"><r/>", S_OK, ""},
      {"nesting beyond the limit", deep, E_FAIL, "depth"},
      {"cut", "<r><a x=\"1\">", E_FAIL, ":1:"},
      {"two roots", "<r/><r/>", E_FAIL, "memory:1:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto handler = MakeRecorder();
    auto reader = MakeReader(handler.Get());
    EXPECT_EQ(reader->ParseMemory(c.xml.data(), c.xml.size()), c.expected);
    // Events are searched whatever the result, since a failing parse may already have reported
    // some text or attributes.
    for (const std::string& e : handler->events) EXPECT_EQ(e.find("TOP-SECRET"), std::string::npos);
    EXPECT_EQ(reader->GetErrorMessage().find("TOP-SECRET"), std::string::npos);
    // Only failing cases have a message to look for. Positions appear as source, line and colon,
    // and text parsed from memory uses "memory" as its source, as in "memory:1:".
    if (c.expected == E_FAIL) {
      EXPECT_NE(reader->GetErrorMessage().find(c.message), std::string::npos)
          << reader->GetErrorMessage();
    }
  }
}

TEST(QENSAXXMLReaderTest, EncodingErrorsGoToTheMessageNotToStandardError)
{
  const std::string cases[] = {
      std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\x1E\"/>"),
      std::string("<?xml version=\"1.0\" encoding=\"EUC-JP\"?><r>\x8E\xFF\x8F</r>"),
      std::string("<?xml version=\"1.0\" encoding=\"no-such-encoding\"?><r/>"),
  };
  for (const std::string& xml : cases) {
    SCOPED_TRACE(xml);
    auto handler = MakeRecorder();
    auto reader = MakeReader(handler.Get());
    ::testing::internal::CaptureStderr();
    // Only the parse runs between capture and release, so the captured text comes from the reader
    // and the libraries below it.
    const HRESULT hr = reader->ParseMemory(xml.data(), xml.size());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    // The result is not fixed for these inputs; what matters is that a failure explains itself
    // through the message.
    if (FAILED(hr)) {
      EXPECT_FALSE(reader->GetErrorMessage().empty());
    }
  }
}

TEST(QENSAXXMLReaderTest, OnlyRegularFilesAreRead)
{
  qentest::TempDir dir("korvane-sax");
  const std::string good = dir / "good.xml";
  qentest::WriteFile(good, "<r/>");
  // Nothing opens this pipe for writing, so an ordinary blocking open for reading would hang the
  // test.
  const std::string fifo = dir / "pipe.xml";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto handler = MakeRecorder();
  auto reader = MakeReader(handler.Get());
  // One reader serves the whole sequence, so a failed parse must not spoil the next, and a message
  // must be checked before the following call.
  EXPECT_EQ(reader->Parse(QENUnicodeString(good.c_str())), S_OK);
  EXPECT_EQ(reader->Parse(QENUnicodeString(fifo.c_str())), E_FAIL); // does not block
  EXPECT_NE(reader->GetErrorMessage().find("not a regular file"), std::string::npos);
  EXPECT_EQ(reader->Parse(QENUnicodeString(dir.Path().c_str())), E_FAIL);
  EXPECT_EQ(reader->Parse(QENUnicodeString((dir / "missing.xml").c_str())), E_FAIL);
  EXPECT_NE(reader->GetErrorMessage().find("missing.xml"), std::string::npos);

  const std::string bad = dir / "bad.xml";
  qentest::WriteFile(bad, "<r>\n<a>\n</r>");
  EXPECT_EQ(reader->Parse(QENUnicodeString(bad.c_str())), E_FAIL);
  EXPECT_NE(reader->GetErrorMessage().find(bad + ":3:"), std::string::npos)
      << reader->GetErrorMessage();
}

} // namespace

// XML component sniffing, XSL transforms and byte containers of QENDXFileServices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "QENDXFileServices.h"
#include "QENComponentKindReference.h"
#include "QENDXUnicodeString.h"
#include "QENILockBytes2.h"
#include "QENTestScopes.h"

namespace fs = std::filesystem;
using qentest::ReadFile;
using qentest::TempDir;
using qentest::WriteFile;

namespace
{

// An empty content skips the write, so the container stays at the size it was created with; the
// tests for empty input depend on that.
QENILockBytes2_var MemoryContainer(const std::string& content = "")
{
  QENILockBytes2* raw = nullptr;
  QENCreateLockBytesOnMemory("test", &raw);
  QENILockBytes2_var c;
  c.Attach(raw);
  QENULONG32 n = 0;
  if (!content.empty()) c->WriteAt(0, content.data(), static_cast<QENULONG32>(content.size()), &n);
  return c;
}

// Asks the container for its size first, then fetches that many bytes with one read at offset 0.
// The result is a byte string, so embedded NUL bytes survive and comparisons cover the exact
// length.
std::string Content(QENILockBytes2* c)
{
  QENLockBytesStatus st;
  c->Stat(&st, QEN_STATFLAG_NONAME);
  std::string s(st.size, '\0');
  QENULONG32 n = 0;
  c->ReadAt(0, s.data(), static_cast<QENULONG32>(s.size()), &n);
  return s;
}

std::string Kind(const std::string& path, HRESULT* hr = nullptr)
{
  // The starting value matches none of the expected results, so a call that fails without touching
  // its output shows up in the comparison.
  QENUnicodeString kind("unchanged");
  const HRESULT r = QENDXFileServices::GetXMLComponent(QENUnicodeString(path.c_str()), kind);
  if (hr) *hr = r;
  return std::string(kind.View());
}

// The br element tells the two output forms apart: the XML serializer writes <br/>, the HTML one
// <br>. Just /doc/item is selected, so whatever else the input holds must be absent from the
// result.
constexpr const char* kCopyStylesheet = R"(<?xml version="1.0"?>
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="xml"/>
  <xsl:template match="/">
    <html><body><p><xsl:value-of select="/doc/item"/></p><br/></body></html>
  </xsl:template>
</xsl:stylesheet>
)";

// A stylesheet element around body.
std::string Stylesheet(const std::string& body)
{
  // The body is pasted in unchanged. It can use the xsl prefix declared here, but must itself be
  // well-formed.
  return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>" + body +
         "</xsl:stylesheet>";
}

// Wraps the file-to-file overload, in which the output path takes part in choosing the format. The
// container tests call the other overload directly, since that one takes the output format as an
// argument.
HRESULT Transform(const std::string& in, const std::string& xsl, const std::string& out)
{
  return QENDXFileServices::XSLTransform(QENDXUnicodeString(in.c_str()),
                                         QENDXUnicodeString(xsl.c_str()),
                                         QENDXUnicodeString(out.c_str()));
}

} // namespace

// Pins two rules for a file holding several known texts: the earliest block with a match decides,
// and within one block the order of the table decides, not the position. In
// "<XmObject3D><PlantModel/>" the second text therefore wins.
TEST(QENDXFileServicesXml, ComponentKindFollowsBlocksThenTableOrder)
{
  TempDir tmp;
  // Long enough to push texts into different blocks. Used twice after the 10 bytes of
  // "<KwantXML>", it puts "<PlantModel/>" at byte 1210, so the Kwant text is found in an earlier
  // block.
  const std::string pad(600, ' ');
  // The boundary cases are built by byte count. After 495 spaces, "<KwantXML>" fills bytes 495 to
  // 504 and "<XmObject3D>" bytes 495 to 506; in the latter case "<PlantModel" follows at 607 and
  // still wins, so both count for one block. The 16 bytes of CompSchema="P3D" start at 127994 and
  // run across offset 128000.
  const struct
  {
    const char* what;
    std::string content;
    const char* kind;
  } cases[] = {
      {"text at the first byte", "<PlantModel a='1'/>", "XMPLANTPSComponent"},
      {"both in one block: table order", "<XmObject3D><PlantModel/>", "XMPLANTPSComponent"},
      {"object", "<?xml version='1.0'?><XmObject3D></XmObject3D>", "XMPLANTComponent"},
      {"kwant", "<?xml?>\n<KwantXML version='2'>", "KwantXMLPSDocument"},
      {"schema attribute", "<Root CompSchema=\"P3D\">", "TOLV_GENERIC_INPUTDOCUMENT"},
      {"earlier block wins", "<KwantXML>" + pad + pad + "<PlantModel/>", "KwantXMLPSDocument"},
      {"across a block boundary", std::string(495, ' ') + "<KwantXML>", "KwantXMLPSDocument"},
      {"across a read boundary", std::string(128000 - 6, ' ') + "CompSchema=\"P3D\"",
       "TOLV_GENERIC_INPUTDOCUMENT"},
      {"boundary text belongs to the later block",
       std::string(495, ' ') + "<XmObject3D>" + std::string(100, ' ') + "<PlantModel",
       "XMPLANTPSComponent"},
      {"almost", "<PlantMode <XmObject3D <Kwant CompSchema=\"P3\"", ""},
  };
  for (const auto& c : cases) {
    WriteFile(tmp / "f.xml", c.content);
    HRESULT hr = 0;
    EXPECT_EQ(Kind(tmp / "f.xml", &hr), c.kind) << c.what;
    // The expected code follows from the expected kind: a case without a kind must fail with
    // E_FAIL.
    EXPECT_EQ(hr, *c.kind ? S_OK : E_FAIL) << c.what;
    // Holds the reference function to the same hand-written answers, because the random test
    // further down relies on it as the judge.
    EXPECT_EQ(qentest::ReferenceComponentKind(c.content), c.kind) << c.what;
  }
  // A missing file, an empty file and a directory give the same answer as a file without a known
  // text: E_FAIL and a cleared kind.
  HRESULT hr = 0;
  EXPECT_EQ(Kind(tmp / "missing.xml", &hr), "");
  EXPECT_EQ(hr, E_FAIL);
  WriteFile(tmp / "empty.xml", "");
  EXPECT_EQ(Kind(tmp / "empty.xml", &hr), "");
  EXPECT_EQ(hr, E_FAIL);
  EXPECT_EQ(Kind(tmp.Path().string(), &hr), "");
  EXPECT_EQ(hr, E_FAIL);
}

TEST(QENDXFileServicesXml, ComponentKindIsFoundPastTwoGigabytes)
{
  // A sparse file: 2 GiB of zeros (no disk space used), then the text across a block boundary.
  TempDir tmp;
  const std::string path = tmp / "big.xml";
  // This is 2147484143, above the 2147483647 that a signed 32-bit offset can hold, so a narrower
  // position in the search would lose the text.
  const std::uintmax_t offset = (2ull << 30) + 495;
  {
    std::ofstream out(path, std::ios::binary);
    // Seeking past the end and then writing leaves a gap that reads as zeros. The search must pass
    // over those NUL bytes rather than stop at the first. Leaving the scope closes the stream, so
    // the text is on disk before the size check.
    out.seekp(static_cast<std::streamoff>(offset));
    out << "<KwantXML>";
  }
  // The text is 10 bytes long. A different size means that the file was not set up as intended,
  // and the search result would say nothing.
  ASSERT_EQ(fs::file_size(path), offset + 10);
  HRESULT hr = 0;
  EXPECT_EQ(Kind(path, &hr), "KwantXMLPSDocument");
  EXPECT_EQ(hr, S_OK);
}

// Compares the file search with the reference function on generated content, reaching mixes of
// position and order that the hand-written table does not list.
TEST(QENDXFileServicesXml, ComponentKindAgreesWithTheBlockRuleOnRandomFiles)
{
  TempDir tmp;
  const char* const pieces[] = {"<PlantModel", "<XmObject3D>", "<KwantXML", "CompSchema=\"P3D\""};
  // A fixed seed makes a run repeatable with the same library, so the round number in a failure
  // message is enough to find the content again.
  std::mt19937 rng(1234);
  for (int round = 0; round < 300; ++round) {
    // The filler letter x occurs in none of the pieces, so it cannot complete one by accident.
    // Lengths up to 3000 spread the pieces over several blocks, and length 0 is included.
    std::string content(std::uniform_int_distribution<int>(0, 3000)(rng), 'x');
    const int inserts = std::uniform_int_distribution<int>(0, 3)(rng);
    for (int i = 0; i < inserts; ++i) {
      // The upper bound is inclusive, so a piece may also land at the very end. A later piece can
      // fall inside an earlier one and split it, which gives near misses as well as matches.
      const std::size_t at = std::uniform_int_distribution<std::size_t>(0, content.size())(rng);
      content.insert(at, pieces[std::uniform_int_distribution<int>(0, 3)(rng)]);
    }
    WriteFile(tmp / "r.xml", content);
    ASSERT_EQ(Kind(tmp / "r.xml"), qentest::ReferenceComponentKind(content)) << "round " << round;
  }
}

TEST(QENDXFileServicesXml, TransformToAFileIndentsAndUsesHTMLForDotHtmlOnly)
{
  TempDir tmp;
  WriteFile(tmp / "in.xml", "<doc><item>Hello &amp; welcome</item></doc>");
  WriteFile(tmp / "s.xsl", kCopyStylesheet);
  ASSERT_EQ(Transform(tmp / "in.xml", tmp / "s.xsl", tmp / "out.html"), S_OK);
  const std::string html = ReadFile(tmp / "out.html");
  EXPECT_EQ(html.find("<?xml"), std::string::npos) << html;
  EXPECT_NE(html.find("<br>"), std::string::npos) << html;
  EXPECT_NE(html.find("Hello &amp; welcome"), std::string::npos) << html;

  ASSERT_EQ(Transform(tmp / "in.xml", tmp / "s.xsl", tmp / "out.htm"), S_OK);
  const std::string xml = ReadFile(tmp / "out.htm");
  // Searching backwards from position 0 can match just at the start, so this requires the
  // declaration to be the first thing in the file.
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
  EXPECT_NE(xml.find("<br/>"), std::string::npos) << xml;
  // The stylesheet does not ask for indentation, so the line break and two spaces must come from
  // the transform itself.
  EXPECT_NE(xml.find("\n  <body>"), std::string::npos) << "indented: " << xml;
}

// The code tells which stage failed: E_INVALIDARG for a path that cannot be used, E_UNEXPECTED for
// a stylesheet that does not compile, E_FAIL for an input that does not parse.
TEST(QENDXFileServicesXml, TransformFailuresGiveTheirCodesAndLeaveNoOutput)
{
  TempDir tmp;
  WriteFile(tmp / "in.xml", "<doc><item>x</item></doc>");
  WriteFile(tmp / "s.xsl", kCopyStylesheet);
  WriteFile(tmp / "broken.xsl", "<xsl:stylesheet version='1.0' "
                                "xmlns:xsl='http://www.w3.org/1999/XSL/Transform'><xsl:template");
  // Well-formed XML that is no stylesheet, which separates a failed compile from the parse error
  // of broken.xsl.
  WriteFile(tmp / "notxsl.xsl", "<doc/>");
  WriteFile(tmp / "notxml.xml", "this is { not xml");
  WriteFile(tmp / "old.txt", "previous content");
  const struct
  {
    const char* what;
    std::string in, xsl, out;
    HRESULT hr;
  } cases[] = {
      {"missing input", tmp / "none.xml", tmp / "s.xsl", tmp / "o.xml", E_INVALIDARG},
      {"missing stylesheet", tmp / "in.xml", tmp / "none.xsl", tmp / "o.xml", E_INVALIDARG},
      {"output directory missing", tmp / "in.xml", tmp / "s.xsl", tmp / "no/o.xml", E_INVALIDARG},
      {"stylesheet does not parse", tmp / "in.xml", tmp / "broken.xsl", tmp / "o.xml",
       E_UNEXPECTED},
      {"not a stylesheet", tmp / "in.xml", tmp / "notxsl.xsl", tmp / "o.xml", E_UNEXPECTED},
      {"input is not XML", tmp / "notxml.xml", tmp / "s.xsl", tmp / "o.xml", E_FAIL},
      {"failure keeps the old output", tmp / "notxml.xml", tmp / "s.xsl", tmp / "old.txt", E_FAIL},
  };
  for (const auto& c : cases) EXPECT_EQ(Transform(c.in, c.xsl, c.out), c.hr) << c.what;
  // Six of the cases share this output name, so one check after the loop covers them.
  EXPECT_FALSE(fs::exists(tmp.Path() / "o.xml"));
  EXPECT_EQ(ReadFile(tmp / "old.txt"), "previous content");
  // Looks for leftovers of the temporary file through which output is written: a failing transform
  // has to remove it too.
  for (const auto& e : fs::directory_iterator(tmp.Path()))
    EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

TEST(QENDXFileServicesXml, HostileDocumentsAndStylesheetsAreRefused)
{
  // Two separate directories: the stylesheets and inputs lie in tmp, while the marker text lies in
  // far, outside the directories of both. Finding the marker in a result proves that a file was
  // read from there.
  TempDir tmp, far;
  WriteFile(far / "secret.txt", "TOP-SECRET-VALUE");
  WriteFile(far / "secret.xml", "<s>TOP-SECRET-VALUE</s>");
  WriteFile(tmp / "s.xsl", kCopyStylesheet);
  WriteFile(tmp / "xxe.xml", "<?xml version='1.0'?>\n<!DOCTYPE doc [<!ENTITY x SYSTEM 'file://" +
                                 (far / "secret.txt") + "'>]>\n<doc><item>&x;</item></doc>");
  WriteFile(tmp / "dtd.xml", "<?xml version='1.0'?>\n<!DOCTYPE doc SYSTEM 'file://" +
                                 (far / "secret.txt") + "'>\n<doc><item>a</item></doc>");
  // Level 0 is three letters and each of the twelve levels above repeats the one below ten times,
  // so &l12; stands for 10^12 copies, or 3 * 10^12 characters.
  std::string laughs = "<?xml version='1.0'?>\n<!DOCTYPE doc [<!ENTITY l0 'lol'>";
  for (int i = 1; i <= 12; ++i)
    laughs += "<!ENTITY l" + std::to_string(i) + " '" + std::string() + [&] {
      std::string r;
      for (int k = 0; k < 10; ++k) r += "&l" + std::to_string(i - 1) + ";";
      return r;
    }() + "'>";
  laughs += "]>\n<doc><item>&l12;</item></doc>";
  WriteFile(tmp / "laughs.xml", laughs);
  WriteFile(tmp / "in.xml", "<doc><item>x</item></doc>");
  const std::string head =
      "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
      "xmlns:exsl='http://exslt.org/common' extension-element-prefixes='exsl'>"
      "<xsl:template match='/'>";
  const std::string tail = "</xsl:template></xsl:stylesheet>";
  WriteFile(tmp / "write.xsl", head + "<exsl:document href='" + (tmp / "written.txt") +
                                   "'><x/></exsl:document><r/>" + tail);
  WriteFile(tmp / "far.xsl", head + "<r><xsl:value-of select=\"document('" + (far / "secret.xml") +
                                 "')\"/></r>" + tail);
  // The same target as far.xsl, but by a relative path that climbs out of the stylesheet's
  // directory. It covers the path being resolved before it is judged.
  WriteFile(tmp / "up.xsl", head + "<r><xsl:value-of select=\"document('../" +
                                far.Path().filename().string() + "/secret.xml')\"/></r>" + tail);
  // The loopback address keeps the test from contacting another machine.
  WriteFile(tmp / "net.xsl",
            head + "<r><xsl:value-of select=\"document('http://127.0.0.1:9/x.xml')\"/></r>" + tail);
  WriteFile(tmp / "import.xsl",
            Stylesheet("<xsl:import href='file://" + (far / "secret.xml") + "'/>"));
  const struct
  {
    const char* what;
    std::string in, xsl;
  } cases[] = {
      {"external entity", tmp / "xxe.xml", tmp / "s.xsl"},
      {"external DTD", tmp / "dtd.xml", tmp / "s.xsl"},
      {"billion laughs", tmp / "laughs.xml", tmp / "s.xsl"},
      {"exsl:document", tmp / "in.xml", tmp / "write.xsl"},
      {"document() far away", tmp / "in.xml", tmp / "far.xsl"},
      {"document() up and away", tmp / "in.xml", tmp / "up.xsl"},
      {"document() over the network", tmp / "in.xml", tmp / "net.xsl"},
      {"import far away", tmp / "in.xml", tmp / "import.xsl"},
  };
  // Both outcomes are accepted here, an error or a result without the foreign content, because the
  // cases may differ in whether the transform stops or carries on without the refused part.
  for (const auto& c : cases) {
    const std::string out = tmp / "out.xml";
    const HRESULT hr = Transform(c.in, c.xsl, out);
    if (SUCCEEDED(hr)) {
      // Allowed to run only when nothing came in: the secret never reaches the output.
      const std::string result = ReadFile(out);
      EXPECT_EQ(result.find("TOP-SECRET"), std::string::npos) << c.what << ": " << result;
      EXPECT_EQ(result.find("lollollol"), std::string::npos) << c.what;
      // Removed so that the next case cannot read an old result, and so that the final check for
      // out.xml starts from a clean directory.
      fs::remove(out);
    }
    // Checked whatever the transform returned, since a stylesheet could write its extra file and
    // fail afterwards.
    EXPECT_FALSE(fs::exists(tmp.Path() / "written.txt")) << c.what;
  }
  // The writing and reading stylesheets fail outright.
  EXPECT_EQ(Transform(tmp / "in.xml", tmp / "write.xsl", tmp / "out.xml"), E_FAIL);
  EXPECT_EQ(Transform(tmp / "in.xml", tmp / "far.xsl", tmp / "out.xml"), E_FAIL);
  EXPECT_EQ(Transform(tmp / "laughs.xml", tmp / "s.xsl", tmp / "out.xml"), E_FAIL);
  EXPECT_FALSE(fs::exists(tmp.Path() / "out.xml"));
}

// The counterpart to the refusals above: files in or below the directories of the input and the
// stylesheet remain readable.
TEST(QENDXFileServicesXml, DocumentAndImportNextToTheInputOrStylesheetAreRead)
{
  TempDir tmp;
  fs::create_directories(tmp.Path() / "data");
  WriteFile(tmp / "data/in.xml", "<doc><item>x</item></doc>");
  WriteFile(tmp / "data/side.xml", "<s>beside the input</s>");
  // A relative name in document() resolves against the stylesheet, not the input, hence the data/
  // prefix for a file that lies beside the input.
  WriteFile(tmp / "style.xsl", Stylesheet("<xsl:output method='text'/><xsl:template match='/'>"
                                          "<xsl:value-of select=\"document('data/side.xml')\"/>"
                                          "</xsl:template>"));
  ASSERT_EQ(Transform(tmp / "data/in.xml", tmp / "style.xsl", tmp / "out.txt"), S_OK);
  EXPECT_EQ(ReadFile(tmp / "out.txt"), "beside the input");

  // A stylesheet importing one beside it.
  fs::create_directories(tmp.Path() / "lib");
  WriteFile(tmp / "lib/base.xsl", Stylesheet("<xsl:output method='text'/><xsl:template "
                                             "match='item'>imported <xsl:value-of select='.'/>"
                                             "</xsl:template>"));
  // The main stylesheet has no template for item. Without the import, the built-in rules would
  // give just "x", so the word "imported" proves that the other file's template ran.
  WriteFile(tmp / "main.xsl", Stylesheet("<xsl:import href='lib/base.xsl'/><xsl:template "
                                         "match='/'><xsl:apply-templates select='doc/item'/>"
                                         "</xsl:template>"));
  ASSERT_EQ(Transform(tmp / "data/in.xml", tmp / "main.xsl", tmp / "out2.txt"), S_OK);
  EXPECT_EQ(ReadFile(tmp / "out2.txt"), "imported x");
}

// With a default-constructed input path the container is both source and destination: its document
// is read, transformed and replaced by the result. With an input path, the container just receives
// the output.
TEST(QENDXFileServicesXml, TransformIntoAContainerHoldsExactlyTheResult)
{
  TempDir tmp;
  WriteFile(tmp / "s.xsl", kCopyStylesheet);
  // The padding makes the input much longer than the result. If the container were overwritten
  // without being cut to the new size, a tail of p characters would remain.
  const std::string input =
      "<doc><item>short</item><pad>" + std::string(2000, 'p') + "</pad></doc>";
  QENILockBytes2_var c = MemoryContainer(input);
  ASSERT_EQ(QENDXFileServices::XSLTransform(QENDXUnicodeString(),
                                            QENDXUnicodeString((tmp / "s.xsl").c_str()), c.Get(),
                                            QENDXFileServices::XSLTOutputStylesheet),
            S_OK);
  const std::string xml = Content(c.Get());
  EXPECT_EQ(xml.rfind("<?xml", 0), 0u) << xml;
  EXPECT_EQ(xml.find("ppp"), std::string::npos) << "old content left: " << xml;
  EXPECT_EQ(xml.back(), '\n');

  // A container holding a Latin-1 document keeps its characters (its bytes are not UTF-8).
  QENILockBytes2_var latin =
      MemoryContainer("<?xml version='1.0' encoding='ISO-8859-1'?><doc><item>caf\xE9</item></doc>");
  ASSERT_EQ(QENDXFileServices::XSLTransform(QENDXUnicodeString(),
                                            QENDXUnicodeString((tmp / "s.xsl").c_str()),
                                            latin.Get(), QENDXFileServices::XSLTOutputStylesheet),
            S_OK);
  // The byte E9 is é in Latin-1, and the result holds it as the UTF-8 pair C3 A9. So the encoding
  // declared in the document was honoured and the text converted on output.
  EXPECT_NE(Content(latin.Get()).find("<p>caf\xC3\xA9</p>"), std::string::npos)
      << Content(latin.Get());

  // From a file, as HTML.
  WriteFile(tmp / "in.xml", "<doc><item>from file</item></doc>");
  // The container still holds the earlier result, which must give way to the one made from the
  // file. XSLTOutputHTML overrides the XML method in the stylesheet.
  ASSERT_EQ(QENDXFileServices::XSLTransform(QENDXUnicodeString((tmp / "in.xml").c_str()),
                                            QENDXUnicodeString((tmp / "s.xsl").c_str()), c.Get(),
                                            QENDXFileServices::XSLTOutputHTML),
            S_OK);
  const std::string html = Content(c.Get());
  EXPECT_NE(html.find("<p>from file</p>"), std::string::npos) << html;
  EXPECT_NE(html.find("<br>"), std::string::npos) << html;

  EXPECT_EQ(QENDXFileServices::XSLTransform(QENDXUnicodeString(),
                                            QENDXUnicodeString((tmp / "s.xsl").c_str()), nullptr,
                                            QENDXFileServices::XSLTOutputHTML),
            E_INVALIDARG);
  // An empty container is no XML: the transformation fails and the container stays empty.
  QENILockBytes2_var empty = MemoryContainer();
  EXPECT_EQ(QENDXFileServices::XSLTransform(QENDXUnicodeString(),
                                            QENDXUnicodeString((tmp / "s.xsl").c_str()),
                                            empty.Get(), QENDXFileServices::XSLTOutputStylesheet),
            E_FAIL);
  EXPECT_EQ(Content(empty.Get()), "");
}

namespace
{

// A container that claims a size and can refuse to open or read short.
class ClaimingLockBytes final : public QENILockBytes2
{
public:
  std::uint64_t size = 0;
  HRESULT openResult = S_OK;
  // The number of bytes ReadAt reports, whatever was asked for. The buffer is left unfilled, so
  // this suits tests of the return code, not of the content.
  QENULONG32 readCount = 0;
  // Counts the calls, to prove that a size was rejected before any read was tried.
  int reads = 0;
  HRESULT ReadAt(std::uint64_t, void*, QENULONG32, QENULONG32* read) override
  {
    ++reads;
    *read = readCount;
    return S_OK;
  }
  HRESULT WriteAt(std::uint64_t, const void*, QENULONG32, QENULONG32*) override { return E_FAIL; }
  HRESULT Flush() override { return S_OK; }
  HRESULT SetSize(std::uint64_t) override { return E_FAIL; }
  HRESULT Stat(QENLockBytesStatus* st, QENULONG32) override
  {
    st->size = size;
    return S_OK;
  }
  HRESULT Open(QENULONG32, QENULONG32, QENULONG32, QENULONG32) override { return openResult; }
  HRESULT Close(QENULONG32) override { return S_OK; }
  HRESULT Terminate() override { return S_OK; }
};

} // namespace

TEST(QENDXFileServicesXml, ReadingAContainer)
{
  // Starts with a stale byte, so the comparison below also shows that old content is replaced, not
  // appended to.
  std::vector<char> bytes{'x'};
  QENILockBytes2_var c = MemoryContainer("h\xC3\xA9llo");
  ASSERT_EQ(QENDXFileServices::ExtractILB2Buffer(c.Get(), bytes), S_OK);
  // The byte form carries a terminating NUL: six bytes of text, with é taking two, plus one make
  // 7. The explicit length keeps that NUL in the expected string.
  EXPECT_EQ(std::string(bytes.data(), bytes.size()), std::string("h\xC3\xA9llo\0", 7));
  QENDXUnicodeString text("old");
  ASSERT_EQ(QENDXFileServices::ExtractILB2Buffer(c.Get(), text), S_OK);
  EXPECT_EQ(text.View(), "h\xC3\xA9llo");

  EXPECT_EQ(QENDXFileServices::ExtractILB2Buffer(nullptr, bytes), E_INVALIDARG);
  // A failure clears the output rather than leaving the previous content in place.
  EXPECT_TRUE(bytes.empty());
  QENILockBytes2_var empty = MemoryContainer();
  EXPECT_EQ(QENDXFileServices::ExtractILB2Buffer(empty.Get(), bytes), E_FAIL);
  EXPECT_EQ(QENDXFileServices::ExtractILB2Buffer(empty.Get(), text), E_FAIL);
  EXPECT_TRUE(text.IsEmpty());

  ClaimingLockBytes claiming;
  // The object lives on the stack. Holding a reference of its own keeps paired AddRef and Release
  // calls by the code under test from bringing the count down to zero.
  claiming.AddRef();
  claiming.openResult = E_FAIL;
  claiming.size = 10;
  EXPECT_EQ(QENDXFileServices::ExtractILB2Buffer(&claiming, bytes), E_FAIL);
  claiming.openResult = S_OK;
  claiming.readCount = 4; // short read
  EXPECT_EQ(QENDXFileServices::ExtractILB2Buffer(&claiming, bytes), E_FAIL);
  EXPECT_TRUE(bytes.empty());
  // Above 4 GiB the size does not fit one read: a clean failure, not a read of the low 32 bits.
  claiming.size = (1ull << 32) + 10;
  // The low 32 bits of 4294967306 are 10, so a shortened request would look fully answered by this
  // count and pass as a success. The zero in reads rules that out.
  claiming.readCount = 10;
  claiming.reads = 0;
  EXPECT_EQ(QENDXFileServices::ExtractILB2Buffer(&claiming, bytes), E_FAIL);
  EXPECT_EQ(claiming.reads, 0);
}

TEST(QENDXFileServicesXml, DumpingAContainer)
{
  TempDir tmp;
  // The explicit length keeps the NUL in the middle; without it the string would end after "bin".
  QENILockBytes2_var c = MemoryContainer(std::string("bin\0ary", 7));
  const std::string path = tmp / "dump.bin";
  ASSERT_EQ(QENDXFileServices::DumpILB2OnDisk(c.Get(), QENUnicodeString(path.c_str())), S_OK);
  EXPECT_EQ(ReadFile(path), std::string("bin\0ary", 7));
  EXPECT_EQ(QENDXFileServices::DumpILB2OnDisk(nullptr, QENUnicodeString(path.c_str())),
            E_INVALIDARG);
  QENILockBytes2_var empty = MemoryContainer();
  EXPECT_EQ(
      QENDXFileServices::DumpILB2OnDisk(empty.Get(), QENUnicodeString((tmp / "new.bin").c_str())),
      E_FAIL);
  // The refusal of an empty container must come without creating the target.
  EXPECT_FALSE(fs::exists(tmp.Path() / "new.bin"));
  // A missing directory gives E_FAIL here, whereas the file transform reports it as E_INVALIDARG.
  EXPECT_EQ(
      QENDXFileServices::DumpILB2OnDisk(c.Get(), QENUnicodeString((tmp / "no/dir.bin").c_str())),
      E_FAIL);
  // A failed dump leaves the former file as it was.
  EXPECT_EQ(QENDXFileServices::DumpILB2OnDisk(empty.Get(), QENUnicodeString(path.c_str())), E_FAIL);
  EXPECT_EQ(ReadFile(path), std::string("bin\0ary", 7));
}

TEST(QENDXFileServicesXml, OutputsWithNamesCloseToTheSystemLimitAreWritten)
{
  // A name of 250 bytes is valid; the temporary file written beside it must not need more.
  TempDir tmp;
  // 245 letters and the extension make 249 bytes. Common file systems allow 255 per name, so a
  // temporary name built by adding a longer suffix to this one would be rejected.
  const std::string longName = std::string(245, 'n') + ".xml";
  QENILockBytes2_var c = MemoryContainer("<doc><item>long</item></doc>");
  const std::string dumped = tmp / longName;
  EXPECT_EQ(QENDXFileServices::DumpILB2OnDisk(c.Get(), QENUnicodeString(dumped.c_str())), S_OK);
  EXPECT_EQ(ReadFile(dumped), "<doc><item>long</item></doc>");
  WriteFile(tmp / "copy.xsl", kCopyStylesheet);
  const std::string transformed = tmp / (std::string(245, 't') + ".out");
  EXPECT_EQ(Transform(dumped, tmp / "copy.xsl", transformed), S_OK);
  EXPECT_NE(ReadFile(transformed).find("<p>long</p>"), std::string::npos);
  // The dump, the stylesheet and the transformed file make 3; a temporary file left behind would
  // raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(tmp.Path()), fs::directory_iterator()), 3);
}

TEST(QENDXFileServicesXml, EntityExpansionFarBeyondTheDocumentIsRefused)
{
  // Entities are kept as references while parsing; a transform expands them. A document whose
  // references expand to far more than it holds (one large entity referenced many times, in text,
  // in an attribute or through nesting) is refused before anything is expanded.
  TempDir tmp;
  WriteFile(tmp / "copy.xsl", kCopyStylesheet);
  // The copy stylesheet reads element text, so the attribute case needs one that selects @v;
  // otherwise its entities would not be asked for.
  WriteFile(tmp / "attr.xsl", Stylesheet("<xsl:template match='/'><r><xsl:value-of "
                                         "select='/doc/item/@v'/></r></xsl:template>"));
  // With 20000 references this makes 200 million characters out of a document of roughly 110 KB.
  const std::string big = "<!ENTITY big '" + std::string(10000, 'a') + "'>";
  std::string refs;
  for (int i = 0; i < 20000; ++i) refs += "&big;";
  // Three levels of 40 references over 1000 letters make 40 * 40 * 40 * 1000 = 64 million
  // characters, though the document has just one reference in its text.
  std::string nested = "<!ENTITY n0 '" + std::string(1000, 'b') + "'>";
  for (int i = 1; i <= 3; ++i) {
    nested += "<!ENTITY n" + std::to_string(i) + " '";
    for (int k = 0; k < 40; ++k) nested += "&n" + std::to_string(i - 1) + ";";
    nested += "'>";
  }
  const struct
  {
    const char* what;
    std::string document, stylesheet;
  } bombs[] = {
      {"text", "<!DOCTYPE doc [" + big + "]><doc><item>" + refs + "</item></doc>", "copy.xsl"},
      {"attribute", "<!DOCTYPE doc [" + big + "]><doc><item v='" + refs + "'/></doc>", "attr.xsl"},
      {"nested", "<!DOCTYPE doc [" + nested + "]><doc><item>&n3;</item></doc>", "copy.xsl"},
  };
  for (const auto& b : bombs) {
    WriteFile(tmp / "bomb.xml", b.document);
    EXPECT_EQ(Transform(tmp / "bomb.xml", tmp / b.stylesheet, tmp / "out.xml"), E_FAIL) << b.what;
    EXPECT_FALSE(fs::exists(tmp.Path() / "out.xml")) << b.what;
    // Also as the content of a container.
    QENILockBytes2_var c = MemoryContainer(b.document);
    EXPECT_EQ(QENDXFileServices::XSLTransform(QENDXUnicodeString(""),
                                              QENDXUnicodeString((tmp / b.stylesheet).c_str()),
                                              c.Get(), QENDXFileServices::XSLTOutputStylesheet),
              E_FAIL)
        << b.what;
  }
  // Ordinary use of entities still transforms, expanded.
  WriteFile(tmp / "fine.xml", "<!DOCTYPE doc [<!ENTITY co 'Korvane Works'>]><doc><item>&co; and "
                              "&co;</item></doc>");
  // A small entity used twice must still be expanded, so the limit depends on the amount of growth
  // and not on the mere presence of entities.
  ASSERT_EQ(Transform(tmp / "fine.xml", tmp / "copy.xsl", tmp / "out.xml"), S_OK);
  EXPECT_NE(ReadFile(tmp / "out.xml").find("<p>Korvane Works and Korvane Works</p>"),
            std::string::npos);
}

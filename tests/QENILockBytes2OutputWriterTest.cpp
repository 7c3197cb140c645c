// QENILockBytes2OutputWriter and the in-memory byte container.
#include "QENILockBytes2OutputWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QENILockBytes2.h"

namespace
{

// A container that records the calls made on it and can be told to fail or to write short.
class RecordingLockBytes final : public QENILockBytes2
{
public:
  // Open, WriteAt, Close and Terminate add an entry made of their name and arguments; ReadAt,
  // Flush, SetSize and Stat add none, so comparing this list says nothing about them.
  std::vector<std::string> calls;
  std::string bytes;
  HRESULT openResult = S_OK;
  HRESULT writeResult = S_OK;
  QENULONG32 writeCap = 0xFFFFFFFF; // at most this many bytes per write

  HRESULT ReadAt(std::uint64_t, void*, QENULONG32, QENULONG32* read) override
  {
    if (read) *read = 0;
    return S_OK;
  }
  HRESULT WriteAt(std::uint64_t offset, const void* data, QENULONG32 count,
                  QENULONG32* written) override
  {
    calls.push_back("WriteAt " + std::to_string(offset) + " " + std::to_string(count));
    // The call is already recorded here, so a refused write still shows in calls, but it stores
    // nothing and leaves *written untouched.
    if (FAILED(writeResult)) return writeResult;
    // With writeCap 4 and count 10, n is 4: four bytes are stored and S_FALSE reports the short
    // write.
    const QENULONG32 n = count < writeCap ? count : writeCap;
    // Growing comes first because std::string::replace throws when offset lies past the end; a gap
    // before offset is filled with zero bytes.
    if (bytes.size() < offset + n) bytes.resize(offset + n);
    bytes.replace(offset, n, static_cast<const char*>(data), n);
    *written = n;
    return n < count ? S_FALSE : S_OK;
  }
  HRESULT Flush() override { return S_OK; }
  HRESULT SetSize(std::uint64_t) override { return S_OK; }
  HRESULT Stat(QENLockBytesStatus*, QENULONG32) override { return S_OK; }
  HRESULT Open(QENULONG32 a, QENULONG32 b, QENULONG32 c, QENULONG32 d) override
  {
    // The four arguments are joined without separators, so "Open 1000" means a is 1 and b, c and d
    // are 0.
    calls.push_back("Open " + std::to_string(a) + std::to_string(b) + std::to_string(c) +
                    std::to_string(d));
    return openResult;
  }
  HRESULT Close(QENULONG32 f) override
  {
    calls.push_back("Close " + std::to_string(f));
    return S_OK;
  }
  HRESULT Terminate() override
  {
    calls.push_back("Terminate");
    return S_OK;
  }
};

} // namespace

TEST(QENILockBytes2OutputWriter, SuccessiveWritesFollowEachOtherAndTheEndClosesAndReleases)
{
  auto* container = new RecordingLockBytes; // holds the test's reference
  {
    QENILockBytes2* p = container;
    QENVar<QENILockBytes2OutputWriter> writer;
    // The writer must end with this scope, so that its closing calls are recorded before the
    // checks below.
    writer.Attach(new QENILockBytes2OutputWriter(p));
    EXPECT_EQ(container->GetRefCount(), 2u);
    EXPECT_EQ(writer->Write("0123456789", 10), S_OK);
    EXPECT_EQ(writer->Write("abcde", 5), S_OK);
    EXPECT_EQ(writer->GetPosition(), 15u);
  }
  EXPECT_EQ(container->bytes, "0123456789abcde");
  // The second write starts at 10 because the first one stored ten bytes.
  EXPECT_EQ(container->calls, (std::vector<std::string>{"Open 1000", "WriteAt 0 10", "WriteAt 10 5",
                                                        "Close 0", "Terminate"}));
  // The writer has given back its reference; the one left is the test's own, dropped by the next
  // line.
  EXPECT_EQ(container->GetRefCount(), 1u);
  container->Release();
}

TEST(QENILockBytes2OutputWriter, ShortAndFailedWritesMoveThePositionByWhatWasWritten)
{
  RecordingLockBytes container;
  QENILockBytes2* p = &container;
  container.AddRef(); // stays on the stack: never released to zero
  {
    QENILockBytes2OutputWriter writer(p);
    container.writeCap = 4;
    EXPECT_EQ(writer.Write("0123456789", 10), S_FALSE);
    EXPECT_EQ(writer.GetPosition(), 4u);
    // From here writes are refused, so the position must stay at the 4 reached by the short write.
    container.writeResult = E_ACCESSDENIED;
    EXPECT_EQ(writer.Write("xyz", 3), E_ACCESSDENIED);
    EXPECT_EQ(writer.GetPosition(), 4u);
  }
  EXPECT_EQ(container.bytes, "0123");
}

TEST(QENILockBytes2OutputWriter, WithoutAUsableContainerEveryWriteFails)
{
  QENILockBytes2* none = nullptr;
  {
    QENILockBytes2OutputWriter writer(none);
    EXPECT_EQ(writer.Write("abc", 3), E_FAIL);
  }
  RecordingLockBytes refusing;
  refusing.openResult = E_FAIL;
  QENILockBytes2* p = &refusing;
  {
    QENILockBytes2OutputWriter writer(p);
    EXPECT_EQ(refusing.GetRefCount(), 1u); // not kept
    EXPECT_EQ(writer.Write("abc", 3), E_FAIL);
  }
  // Only the opening call was made: no write, close, final call or release.
  EXPECT_EQ(refusing.calls, std::vector<std::string>{"Open 1000"});
  EXPECT_EQ(refusing.GetRefCount(), 1u);
}

TEST(QENILockBytes2OutputWriter, IsRegisteredAsAnXMLOutputSource)
{
  const QENMetaClass* meta = QENMetaClass::Find("QENILockBytes2OutputWriter");
  ASSERT_NE(meta, nullptr);
  EXPECT_STREQ(meta->GetModuleName(), "KorvaneServices");
  EXPECT_TRUE(meta->IsAKindOf("QENIXMLPPOutputSource"));
  QENILockBytes2* none = nullptr;
  QENILockBytes2OutputWriter writer(none);
  EXPECT_TRUE(writer.IsA("QENILockBytes2OutputWriter"));
  EXPECT_TRUE(writer.IsAKindOf("QENIXMLPPOutputSource"));
  EXPECT_TRUE(writer.IsAKindOf("QENBaseUnknown"));
  QENIXMLPPOutputSource_var source(&writer);
  EXPECT_TRUE(source);
  source.Detach(); // the writer lives on the stack
  // Detach let go of the pointer without a release, so the reference taken for source is given
  // back by hand.
  writer.Release();
}

TEST(QENLockBytesMemory, ReadsWritesGrowsAndCuts)
{
  QENILockBytes2_var container;
  QENILockBytes2* raw = nullptr;
  ASSERT_EQ(QENCreateLockBytesOnMemory("mem", &raw), S_OK);
  container.Attach(raw);
  QENULONG32 n = 0;
  // Three bytes written at 3 into an empty container give size 6, with zero bytes at 0 to 2.
  EXPECT_EQ(container->WriteAt(3, "abc", 3, &n), S_OK);
  EXPECT_EQ(n, 3u);
  QENLockBytesStatus st;
  EXPECT_EQ(container->Stat(&st, 0), S_OK);
  EXPECT_EQ(st.size, 6u);
  EXPECT_EQ(st.name, "mem");
  EXPECT_EQ(container->Stat(&st, QEN_STATFLAG_NONAME), S_OK);
  EXPECT_EQ(st.name, "");
  char buffer[8] = {};
  // Eight bytes are asked for and six exist: a short read still succeeds, and n tells how many
  // arrived.
  EXPECT_EQ(container->ReadAt(0, buffer, 8, &n), S_OK);
  EXPECT_EQ(n, 6u);
  // The length must be given because the text starts with null characters; without it the string
  // would end before its first byte.
  EXPECT_EQ(std::string(buffer, 6), std::string("\0\0\0abc", 6));
  EXPECT_EQ(container->ReadAt(10, buffer, 8, &n), S_OK);
  EXPECT_EQ(n, 0u);
  // Cutting from 6 to 4 leaves the three zero bytes and the "a".
  EXPECT_EQ(container->SetSize(4), S_OK);
  EXPECT_EQ(container->ReadAt(0, buffer, 8, &n), S_OK);
  EXPECT_EQ(n, 4u);
}

/*
 * Stands in for the notification window by storing what it is asked to show and returning preset
 * values, so no user is needed.
 */
#include "QENFakeNotifWindow.h"

namespace qentest
{

namespace
{
std::vector<std::string> Texts(const QENUnicodeString* texts, int count)
{
  std::vector<std::string> out;
  // A null array or a count of zero or less gives an empty list.
  for (int i = 0; texts && i < count; ++i) out.push_back(texts[i].Bytes());
  return out;
}
} // namespace

const QENIID& FakeNotifWindow::InterfaceId() noexcept
{
  static const QENIID id{"qentest::FakeNotifWindow", &QENIIDCaster<FakeNotifWindow>};
  return id;
}

QENVar<FakeNotifWindow> FakeNotifWindow::Make()
{
  QENVar<FakeNotifWindow> w;
  w.Attach(new FakeNotifWindow);
  return w;
}

HRESULT FakeNotifWindow::ShowMessage(int number, std::uint16_t& answer,
                                     const QENUnicodeString* texts, int textCount,
                                     const QENUnicodeString* otherTexts, int otherCount)
{
  // Recorded as copies before the result is returned, so a call scripted to fail still appears in
  // Messages and the caller's arrays need not outlive it.
  _messages.push_back({number, Texts(texts, textCount), Texts(otherTexts, otherCount)});
  if (_answer) answer = *_answer;
  return _result;
}

HRESULT FakeNotifWindow::ShowOutOfModelSizeWarning(int mode)
{
  _warnings.push_back(mode);
  return _result;
}

} // namespace qentest

// The host's notification window for tests: records every question and warning, and gives a
// scripted answer.
//
//   auto window = qentest::FakeNotifWindow::Make();
//   window->SetAnswer(0);                                  // the user says no
//   qentest::ComponentScope scope("QENDxCreateNotifWindow", window);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "QENIExchangeNotifWindow.h"

namespace qentest
{

class FakeNotifWindow : public QENIExchangeNotifWindow
{
public:
  struct Message
  {
    int number;
    std::vector<std::string> texts;
    std::vector<std::string> otherTexts;
  };

  static QENVar<FakeNotifWindow> Make();
  static const QENIID& InterfaceId() noexcept;

  // The answer ShowMessage gives; nullopt (the default) leaves the caller's answer alone.
  void SetAnswer(std::optional<std::uint16_t> answer) { _answer = answer; }
  // The result of both operations (S_OK by default).
  void SetResult(HRESULT result) { _result = result; }

  const std::vector<Message>& Messages() const noexcept { return _messages; }
  // The modes of the out-of-model-size warnings shown, in order.
  const std::vector<int>& Warnings() const noexcept { return _warnings; }

  HRESULT ShowMessage(int number, std::uint16_t& answer, const QENUnicodeString* texts,
                      int textCount, const QENUnicodeString* otherTexts, int otherCount) override;
  HRESULT ShowOutOfModelSizeWarning(int mode) override;

private:
  std::optional<std::uint16_t> _answer;
  HRESULT _result = S_OK;
  std::vector<Message> _messages;
  std::vector<int> _warnings;
};

} // namespace qentest

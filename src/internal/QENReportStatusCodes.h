// The outcome statuses that QENReport::PutReport records, by name, for the report and the classes
// that feed it. Internal to the library; not installed (callers pass the documented numbers).
#pragma once

#include <cstdint>

namespace qen::internal
{

enum class ReportStatus : std::int32_t
{
  KoTopology = -1,
  KoGeometry = 0, // also every value outside -1..6
  Transferred = 1,
  Degenerated = 2,
  Unsupported = 3,
  UnsupportedChild = 4,
  OutOfModelSize = 5,
  Invalid = 6,
};

// Number of statuses, and the slot (0..7) of each in tables indexed by status.
constexpr int kReportStatusCount = 8;
[[nodiscard]] constexpr int StatusSlot(ReportStatus status) noexcept
{
  return static_cast<int>(status) + 1;
}

// The status a recorded number stands for.
[[nodiscard]] constexpr ReportStatus ToReportStatus(std::int32_t status) noexcept
{
  return status < -1 || status > 6 ? ReportStatus::KoGeometry : static_cast<ReportStatus>(status);
}

// The number a status is recorded and asked for with.
[[nodiscard]] constexpr std::int32_t StatusCode(ReportStatus status) noexcept
{
  return static_cast<std::int32_t>(status);
}

// Whether a run whose elements all had such statuses converted successfully: transferred, or
// unsupported (the element or a child of it).
[[nodiscard]] constexpr bool IsSuccessfulStatus(ReportStatus status) noexcept
{
  return status == ReportStatus::Transferred || status == ReportStatus::Unsupported ||
         status == ReportStatus::UnsupportedChild;
}

} // namespace qen::internal

// Basic types and result codes shared by the platform layer and the library.
//
// Result codes follow the HRESULT convention: a 32-bit signed value, negative means failure.
// (`long` is 64 bits on this host and would make 0x80004005 positive, so HRESULT is int32_t.)
#pragma once

#include <cstdint>

#include "KorvaneExport.h"

using HRESULT = std::int32_t;
using QENLONG32 = std::int32_t;
using QENULONG32 = std::uint32_t;
using QENBoolean = unsigned char;

constexpr HRESULT QENMakeHResult(std::uint32_t v) { return static_cast<HRESULT>(v); }

#ifndef S_OK
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = QENMakeHResult(0x80004005u);
constexpr HRESULT E_INVALIDARG = QENMakeHResult(0x80070057u);
constexpr HRESULT E_UNEXPECTED = QENMakeHResult(0x8000FFFFu);
constexpr HRESULT E_NOINTERFACE = QENMakeHResult(0x80004002u);
constexpr HRESULT E_NOTIMPL = QENMakeHResult(0x80004001u);
constexpr HRESULT E_OUTOFMEMORY = QENMakeHResult(0x8007000Eu);
constexpr HRESULT E_POINTER = QENMakeHResult(0x80004003u);
constexpr HRESULT E_ACCESSDENIED = QENMakeHResult(0x80070005u);
#endif

constexpr bool QENSucceeded(HRESULT hr) { return hr >= 0; }
constexpr bool QENFailed(HRESULT hr) { return hr < 0; }

#ifndef SUCCEEDED
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
#endif

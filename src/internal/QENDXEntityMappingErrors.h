// The errors of the entity-mapping services: platform input errors of the catalog
// "QENDXEntityMapping", returned (recorded as the thread's last error, not thrown) with the
// source location; the macro gives the failure code of the return.
#pragma once

#include "QENLastError.h"

#define QENDX_MAPPING_CATALOG "QENDXEntityMapping"

// QENDX_RETURN_MAPPING_ERROR("NeutralIDERR_1004", {name})
#define QENDX_RETURN_MAPPING_ERROR(key, ...)                                                       \
  QEN_RETURN_INPUT_ERROR(QENDX_MAPPING_CATALOG, key, __VA_ARGS__)

// Where the library's own types meet the public header: Status values are the exported status
// codes, and PathChar is the path character the exports take.
#pragma once

#include <cstdint>
#include <type_traits>

#include "api/logo_api.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

static_assert(static_cast<int32_t>(Status::Success) == LOGOIMG_SUCCESS);
static_assert(static_cast<int32_t>(Status::SourceError) == LOGOIMG_ERR_SOURCE);
static_assert(static_cast<int32_t>(Status::ParamError) == LOGOIMG_ERR_PARAM);
static_assert(static_cast<int32_t>(Status::DestError) == LOGOIMG_ERR_DEST);
static_assert(static_cast<int32_t>(Status::MemoryError) == LOGOIMG_ERR_MEMORY);
static_assert(static_cast<int32_t>(Status::CreateError) == LOGOIMG_ERR_CREATE);
static_assert(static_cast<int32_t>(Status::FormatError) == LOGOIMG_ERR_FORMAT);
static_assert(std::is_same_v<LogoImgPathChar, PathChar>,
              "the library is built with char16_t paths (LOGOIMG_CHAR16_PATHS on Windows)");

// The exported code of a status.
constexpr int32_t StatusCode(Status status) { return static_cast<int32_t>(status); }

}  // namespace dedovezir

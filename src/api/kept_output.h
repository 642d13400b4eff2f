// The four exports for hosts that hold the source file's bytes in memory, or want the output
// file's bytes rather than a file (the Python module). The export's checks run in the
// export's order and the same stages give the same status and the same bytes; the output is
// kept in memory, so there is no destination to check or write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "api/commands.h"
#include "api/logo_api.h"
#include "api/validation.h"
#include "platform/path_char.h"
#include "platform/status.h"

namespace dedovezir {

// `source` is a path as the exports take it.
Status RunKeepingOutput(Command command, const PathChar* source, const LogoImgParam* param,
                        CommandOutput& output);

// `file` holds the bytes of a source file; no `file` is a missing source, as a null path is.
// The loader's name and read checks do not arise; a source above 4 GiB is a memory failure,
// as every block beyond 32 bits is.
Status RunOnBytesKeepingOutput(Command command, std::optional<std::span<const uint8_t>> file,
                               const LogoImgParam* param, CommandOutput& output);

// The same with the source file's bytes in a block of their own (unlocked), consumed.
Status RunOnBlockKeepingOutput(Command command, platform::OwnedBlock file,
                               const LogoImgParam* param, CommandOutput& output);

}  // namespace dedovezir

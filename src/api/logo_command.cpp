#include "api/commands.h"

namespace dedovezir {
// Not yet built.
int32_t RunLogoCommand(const PathChar*, const LogoImgParam&, const PathChar*) { return LOGOIMG_ERR_FORMAT; }
}  // namespace dedovezir

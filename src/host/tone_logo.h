// The tone-keeping printer pipeline: a logo bitmap in the layout of the logo conversion (1-bit
// with the print colour and white, 8-bit with the darker colour, the lighter colour and
// white), made so that the picture's tones survive:
//   size   a smaller target by the area average, a larger one bilinear (tone/area_resampler.h);
//   grey   the brightness curve (1 .. 5, 3 unchanged), an optional levels stretch of all
//          three channels alike, and Rec. 601 luma (tone/grey_tone.h);
//   tone   the ink cover of each grey through the gamma curve (ToneOptions);
//   dots   the method's dots (halftone/tone_dots.h): one print colour places ink by cover; two
//          print colours give each pixel exactly one of the paper and the two inks, mixed in a
//          space of the grey tone's lightness and CIELAB's chroma (tone/ink_space.h), so that
//          red prints red, dark prints black, and the rest mixes.
// Used by RunJob (host/jobs.h) for the values of the tone-keeping methods; the exports never
// take this road.
#pragma once

#include "api/logo_api.h"
#include "host/failure.h"
#include "host/output.h"
#include "host/source_formats.h"
#include "host/vocabulary.h"

namespace dedovezir::host {

// The logo of `source` (consumed) by the tone-keeping method param.halftone, with the record's
// width, height, colorCount, colors and brightness, checked as the logo conversion checks them
// (ParamError), and `tone` checked by CheckToneOptions. MemoryError when a block cannot be had.
Result<Output> MakeToneLogo(Source source, const LogoImgParam& param, const ToneOptions& tone);

}  // namespace dedovezir::host

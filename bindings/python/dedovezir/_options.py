"""The options of the commands: Python's own type checks, each naming its argument, over the
host's parsing of colour and halftone names."""

from __future__ import annotations

from typing import Any, Dict, List, Mapping, Optional, Sequence, Tuple, Union

from . import _native
from ._vocabulary import COLOR_NAMES, PRINTER_OPTIONS, STRETCH_CHOICES

INT32 = (-(1 << 31), (1 << 31) - 1)
UINT32 = (0, (1 << 32) - 1)
INT64_MAX = (1 << 63) - 1

ColorType = Union[str, int]


def is_int(value: Any) -> bool:
    return isinstance(value, int) and not isinstance(value, bool)


def side(name: str, value: Any, required: bool) -> Optional[int]:
    """A width or a height: 1 to 2147483647, or None where it may be left out."""
    if value is None and not required:
        return None
    if not is_int(value):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not 1 <= value <= INT32[1]:
        raise ValueError(f"{name} must be a whole number of 1 or more, not {value}")
    return value


def level(name: str, value: Any) -> int:
    """A brightness level, 1 to 5."""
    if not is_int(value):
        raise TypeError(f"{name} must be an int, not {type(value).__name__}")
    if not 1 <= value <= 5:
        raise ValueError(f"{name} must be a whole number from 1 to 5, not {value}")
    return value


def max_pixels(value: Any) -> int:
    """The pixel guard of a source file, as the host takes it."""
    if not is_int(value):
        raise TypeError(f"max_pixels must be an int, not {type(value).__name__}")
    if value < 1:
        raise ValueError(f"max_pixels must be a whole number of 1 or more, not {value}")
    # No picture has more pixels than a 64-bit count holds.
    return min(value, INT64_MAX)


def color(name: str, value: ColorType) -> int:
    """One colour: a name or "0x00BBGGRR" (parsed by the host) or an int 0x00BBGGRR."""
    if isinstance(value, bool):
        raise TypeError(f"{name}: a colour must be a name or an int, not bool")
    if isinstance(value, int):
        if not UINT32[0] <= value <= UINT32[1]:
            raise ValueError(f"{name}: colour {value:#x} does not fit 32 bits")
        return value
    if isinstance(value, str):
        parsed = _native.parse_color(value)
        if parsed is None:
            raise ValueError(f"{name}: unknown colour {value!r} ({', '.join(COLOR_NAMES)} "
                             "or 0x00BBGGRR)")
        return parsed
    raise TypeError(f"{name}: a colour must be a name or an int, not {type(value).__name__}")


def _color_items(name: str, value: Union[ColorType, Sequence[ColorType]],
                 most: int) -> Sequence[ColorType]:
    if isinstance(value, str):
        items: Sequence[ColorType] = value.split(",")
    elif isinstance(value, int):
        items = [value]
    elif isinstance(value, Sequence):
        items = value
    else:
        raise TypeError(f"{name} must be a colour or a sequence of colours, "
                        f"not {type(value).__name__}")
    if not 1 <= len(items) <= most:
        raise ValueError(f"{name} takes {'one colour' if most == 1 else 'one or two colours'}, "
                         f"not {len(items)}")
    return items


def colors(name: str, value: Union[ColorType, Sequence[ColorType]], most: int) -> List[int]:
    """One colour, or up to `most` of them in a sequence or a comma list."""
    return [color(name, item) for item in _color_items(name, value, most)]


def print_colors(name: str, value: Union[ColorType, Sequence[ColorType]],
                 most: int) -> List[int]:
    """The print colours of a logo, as colors() reads them, held to the host's rules (white
    is the paper, two colours must print apart): a refusal is the host's, by option."""
    items = _color_items(name, value, most)
    values = [color(name, item) for item in items]
    given = [item if isinstance(item, str) else f"0x{item:06X}" for item in items]
    _native.check_print_colors(values, given, name)
    return values


def printer_options(options: Mapping[str, Any]) -> Dict[str, str]:
    """Printer options by their keywords (``band_rows=64``, ``compression="acs"``,
    ``fragment=True``) as the host's names and texts, which the host parses and checks. A
    number is its decimal text, a bool the option's off or on; an unknown keyword or a value
    of another type raises TypeError naming it."""
    texts = {}
    for keyword, value in options.items():
        row = PRINTER_OPTIONS.get(keyword)
        if row is None:
            raise TypeError(f"unknown printer option {keyword!r} ({', '.join(PRINTER_OPTIONS)})")
        choices = row.get("choices")
        if isinstance(value, bool):
            if choices != ["off", "on"]:
                raise TypeError(f"{keyword} must be a str, not bool")
            value = choices[value]
        elif isinstance(value, int) and "min" in row:
            value = str(value)
        elif not isinstance(value, str):
            kinds = "a str or an int" if "min" in row else \
                "a str or a bool" if choices == ["off", "on"] else "a str"
            raise TypeError(f"{keyword} must be {kinds}, not {type(value).__name__}")
        texts[row["name"]] = value
    return texts


def halftone(value: Union[str, int]) -> int:
    """A halftone method by name or number, as the host reads them (a refusal is the
    host's, by option)."""
    if isinstance(value, bool) or not isinstance(value, (str, int)):
        raise TypeError(f"halftone must be a name or a number, not {type(value).__name__}")
    return _native.choose_halftone(str(value), "halftone")


def tone(method: int, gamma: Optional[Union[int, str]],
         stretch: Optional[bool]) -> Tuple[int, bool]:
    """The tone settings (gamma, stretch) of a tone-keeping method, None where not given: a
    gamma as a number of hundredths or a name, a stretch as a bool, checked by the host,
    which refuses either with the exports' methods."""
    if gamma is not None and (isinstance(gamma, bool) or not isinstance(gamma, (int, str))):
        raise TypeError(f"gamma must be an int or a str, not {type(gamma).__name__}")
    if stretch is not None and not isinstance(stretch, bool):
        raise TypeError(f"stretch must be a bool, not {type(stretch).__name__}")
    return _native.choose_tone(method, None if gamma is None else str(gamma),
                               None if stretch is None else STRETCH_CHOICES[stretch])


def text(name: str, value: Any, optional: bool = False) -> Optional[str]:
    """A str argument (or None where it may be left out)."""
    if value is None and optional:
        return None
    if not isinstance(value, str):
        raise TypeError(f"{name} must be a str, not {type(value).__name__}")
    return value


def record_fields(width: int = 0, height: int = 0, color_count: int = 0,
                  colors: Optional[Sequence[int]] = None, halftone: int = 0,
                  brightness: int = 0, pixel_format: int = 0) -> Tuple[Any, ...]:
    """The seven fields of the parameter record in the native module's order."""
    return (width, height, color_count, None if colors is None else list(colors), halftone,
            brightness, pixel_format)

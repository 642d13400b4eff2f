"""Printer streams sent where ``logoimg`` sends them: a file, a device or FIFO, a printer on
the network (``tcp://HOST[:PORT]``, port 9100 by default), a serial line, or on Windows a
print queue (``printer:NAME``); and an ESC/POS printer asked how it is."""

from __future__ import annotations

import os
import sys
from typing import Any, List, Optional, Tuple, Union

from . import _native
from ._errors import raises_host_failures
from ._options import is_int

DestinationType = Union[str, "os.PathLike[str]"]


def _destination(value: Any) -> str:
    if isinstance(value, os.PathLike):
        value = os.fspath(value)
    if not isinstance(value, str):
        raise TypeError(f"dest must be a str or a path, not {type(value).__name__}")
    return value


def _link_texts(timeout: Any, baud: Any, flow: Any) -> Tuple[Optional[str], Optional[str],
                                                             Optional[str]]:
    """The link options as the host's texts, which the host parses and checks."""
    if timeout is not None:
        if isinstance(timeout, bool) or not isinstance(timeout, (int, float)):
            raise TypeError(f"timeout must be a number of seconds, not {type(timeout).__name__}")
        timeout = str(timeout) if is_int(timeout) else f"{timeout:.3f}"
    if baud is not None:
        if not is_int(baud):
            raise TypeError(f"baud must be an int, not {type(baud).__name__}")
        baud = str(baud)
    if flow is not None and not isinstance(flow, str):
        raise TypeError(f"flow must be a str, not {type(flow).__name__}")
    return timeout, baud, flow


@raises_host_failures
def send(dest: DestinationType, stream: bytes, *, timeout: Optional[float] = None,
         baud: Optional[int] = None, flow: Optional[str] = None,
         check_status: bool = False) -> None:
    """Sends the printer stream ``stream`` (bytes) to ``dest``, as ``logoimg`` does:

    - a path: a file, replaced atomically; a device or FIFO (``/dev/usb/lp0``), written in
      place; ``"-"``: ``sys.stdout.buffer``;
    - ``"tcp://HOST[:PORT]"``: a printer on the network (port 9100 by default);
    - a serial line: a terminal device (``/dev/ttyUSB0``; ``COM3`` on Windows), or any path
      with ``baud``; 8 data bits, no parity, one stop bit, raw bytes, ``baud`` its speed
      (default: the line keeps its own) and ``flow`` ``"none"``, ``"rtscts"`` or
      ``"xonxoff"`` (default ``"none"``);
    - on Windows ``"printer:NAME"``: the print queue NAME, as one raw document.

    ``timeout`` is the longest wait in seconds (default 10) for a connection, for the
    printer to take more bytes, or for an answer. With ``check_status`` an ESC/POS printer
    (TCP or serial) is asked first (``printer_status``) and nothing is sent when it cannot
    print (``PrinterNotReadyError``). A bad destination or option raises ``ValueError``; a
    failed link the ``LinkError`` of its kind (``PrinterRefusedError``,
    ``PrinterTimeoutError``, ...), a failed file ``CreateError``."""
    dest = _destination(dest)
    if not isinstance(check_status, bool):
        raise TypeError(f"check_status must be a bool, not {type(check_status).__name__}")
    if not _native.send(dest, stream, *_link_texts(timeout, baud, flow), check_status):
        sys.stdout.buffer.write(stream)
        sys.stdout.buffer.flush()


class PrinterStatus:
    """An ESC/POS printer's state, from its answers to DLE EOT 1 to 4: ``online``,
    ``cover_open``, ``paper_near_end``, ``paper_out``, ``errors`` (in words), ``can_print``,
    and ``answers`` (the four bytes). ``str()`` gives it in words, as ``logoimg status``
    prints it."""

    online: bool
    cover_open: bool
    paper_near_end: bool
    paper_out: bool
    errors: List[str]
    can_print: bool
    answers: bytes

    def __init__(self, parts: dict) -> None:
        self._words = parts.pop("words")
        for name, value in parts.items():
            setattr(self, name, value)

    def __str__(self) -> str:
        return self._words

    def __repr__(self) -> str:
        return f"<PrinterStatus can_print={self.can_print} answers={self.answers.hex(' ')}>"


@raises_host_failures
def printer_status(dest: DestinationType, *, timeout: Optional[float] = None,
                   baud: Optional[int] = None, flow: Optional[str] = None) -> PrinterStatus:
    """Asks the ESC/POS printer at ``dest`` (``tcp://HOST[:PORT]`` or a serial line) how it
    is, as ``logoimg status`` does; each answer is awaited up to ``timeout`` seconds
    (``PrinterTimeoutError`` when none comes)."""
    return PrinterStatus(_native.printer_state(_destination(dest), *_link_texts(timeout, baud,
                                                                                flow)))

"""One exception per status, and the turn of a host failure into one of them. The words are
the host's: a failure's exception says what the host's line says and adds nothing."""

from __future__ import annotations

import functools
from typing import Any, Callable, Optional, TypeVar

from . import _native
from ._vocabulary import (ERR_CREATE, ERR_DEST, ERR_FORMAT, ERR_MEMORY, ERR_PARAM, ERR_SOURCE,
                          STATUS_NAMES)


class Error(Exception):
    """A conversion the library refused; ``.status`` is the C status code."""

    status: int = -1

    def __init__(self, message: str, status: Optional[int] = None) -> None:
        super().__init__(message)
        if status is not None:
            self.status = status

    @property
    def status_name(self) -> str:
        """The status's C name, such as ``LOGOIMG_ERR_FORMAT``."""
        return STATUS_NAMES.get(self.status, "unknown status")


class SourceError(Error):
    """17: the source file is missing or cannot be read."""

    status = ERR_SOURCE


class ParamError(Error):
    """18: the library refused a field of the parameter record."""

    status = ERR_PARAM


class DestinationError(Error):
    """19: no destination was given."""

    status = ERR_DEST


class OutOfMemoryError(Error, MemoryError):
    """32: not enough memory, or a picture whose bitmap would exceed 4 GiB."""

    status = ERR_MEMORY


class CreateError(Error):
    """51: the output could not be written."""

    status = ERR_CREATE


class FormatError(Error):
    """52: the source is not a supported or intact picture, or has more pixels than the
    limit."""

    status = ERR_FORMAT


# The links to printers: one code per way a link fails, beyond the library's statuses.
_LINK_NAMES = {code: name for code, name, _ in _native.link_statuses()}


class LinkError(Error):
    """60 to 69: sending to a printer, or asking it, failed; 67 for a failure of the system
    that none of the subclasses names."""

    status = 67

    @property
    def status_name(self) -> str:
        return _LINK_NAMES.get(self.status, "unknown status")


class HostNotFoundError(LinkError):
    """60: the printer's host name does not resolve."""

    status = 60


class PrinterRefusedError(LinkError):
    """61: nothing listens at the printer's port."""

    status = 61


class PrinterUnreachableError(LinkError):
    """62: no route to the printer's network or host."""

    status = 62


class PrinterTimeoutError(LinkError):
    """63: the printer did not connect, take the stream or answer within the time limit."""

    status = 63


class PrinterClosedError(LinkError):
    """64: the printer closed the link before it took the whole stream; part of it may have
    printed."""

    status = 64


class NoSuchLineError(LinkError):
    """65: the serial line, device or print queue cannot be opened."""

    status = 65


class LineSettingError(LinkError):
    """66: the serial line does not take its speed or flow control."""

    status = 66


class PrinterNotReadyError(LinkError):
    """68: asked first (``check_status``), the printer cannot print: nothing was sent."""

    status = 68


class PrinterAnswerError(LinkError):
    """69: the printer's answer to a status request is no ESC/POS status byte."""

    status = 69


LINK_ERRORS = (LinkError, HostNotFoundError, PrinterRefusedError, PrinterUnreachableError,
               PrinterTimeoutError, PrinterClosedError, NoSuchLineError, LineSettingError,
               PrinterNotReadyError, PrinterAnswerError)

_ERRORS = {cls.status: cls for cls in
           (SourceError, ParamError, DestinationError, OutOfMemoryError, CreateError,
            FormatError) + LINK_ERRORS}


def exception_of(failure: "_native.Failure") -> Exception:
    """The exception for a host failure: ``ValueError`` with the host's message when the
    caller's choice of options failed, else the status's exception with the host's line (the
    message and the status named)."""
    status, message, line, by_option = failure.args
    if by_option:
        return ValueError(message)
    return _ERRORS.get(status, Error)(line, status)


F = TypeVar("F", bound=Callable[..., Any])


def raises_host_failures(function: F) -> F:
    """Lets `function` raise the exception of any host failure met while it runs."""

    @functools.wraps(function)
    def translated(*args: Any, **kwargs: Any) -> Any:
        try:
            return function(*args, **kwargs)
        except _native.Failure as failure:
            raise exception_of(failure) from None

    return translated  # type: ignore[return-value]

"""Logo.send(), send() and printer_status(): the bytes a fake printer on 127.0.0.1 receives
are the stream itself, a pseudo-terminal stands in for a serial printer, and every failure
raises the LinkError of its kind."""

import os
import socket
import sys
import termios
import threading

import pytest

import dedovezir
from bitmaps import layout

SOURCE = layout("rgb24", 61, 40, seed=4)
READY = bytes([0x16, 0x12, 0x12, 0x12])


class FakePrinter:
    """Takes one connection on 127.0.0.1: records what arrives, answers DLE EOT n with
    answers[n - 1] when it has them, and may close after `close_after` bytes."""

    def __init__(self, answers=b"", close_after=0):
        self.answers, self.close_after = answers, close_after
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(1)
        self.listener.settimeout(30)
        self.url = f"tcp://127.0.0.1:{self.listener.getsockname()[1]}"
        self.received = bytearray()
        self.thread = threading.Thread(target=self._serve, daemon=True)
        self.thread.start()

    def _serve(self):
        try:
            connection, _ = self.listener.accept()
        except OSError:
            return
        with connection:
            connection.settimeout(30)
            asked = 0
            while True:
                want = 4096 if not self.close_after else self.close_after - len(self.received)
                try:
                    data = connection.recv(want)
                except OSError:
                    break
                if not data:
                    break
                self.received += data
                if self.close_after and len(self.received) >= self.close_after:
                    break
                while asked + 3 <= len(self.received):
                    request = self.received[asked:asked + 3]
                    if request[:2] == b"\x10\x04" and 1 <= request[2] <= len(self.answers):
                        connection.sendall(self.answers[request[2] - 1:request[2]])
                    asked += 1

    def result(self):
        self.thread.join(30)
        self.listener.close()
        return bytes(self.received)


@pytest.fixture(scope="module")
def logo():
    return dedovezir.logo(SOURCE, width=48)


def test_send_gives_the_printer_the_stream_itself(logo, tmp_path):
    for format, options in (("escpos-raster", {"band_rows": 16}), ("zpl", {"compression": "acs"}),
                            ("star-line", {})):
        printer = FakePrinter()
        logo.send(printer.url, format, **options)
        assert printer.result() == logo.printer(format, **options)
    stored = dedovezir.nv_print_command("L2")
    printer = FakePrinter()
    dedovezir.send(printer.url, stored)
    assert printer.result() == stored
    # A path is a file, written as logoimg writes it; os.PathLike too.
    logo.send(tmp_path / "logo.bin", "escpos-raster")
    assert (tmp_path / "logo.bin").read_bytes() == logo.printer("escpos-raster")


def test_check_status_asks_first(logo):
    printer = FakePrinter(READY)
    logo.send(printer.url, "escpos-raster", check_status=True)
    assert printer.result() == b"\x10\x04\x01\x10\x04\x02\x10\x04\x03\x10\x04\x04" + \
        logo.printer("escpos-raster")

    printer = FakePrinter(bytes([0x16, 0x12, 0x12, 0x72]))  # paper out
    with pytest.raises(dedovezir.PrinterNotReadyError, match=r"cannot print now \(paper out\)"):
        logo.send(printer.url, "escpos-raster", check_status=True)
    assert len(printer.result()) <= 12


def test_printer_status_in_parts_and_words():
    printer = FakePrinter(bytes([0x1E, 0x16, 0x12, 0x1E]))
    status = dedovezir.printer_status(printer.url)
    assert (status.online, status.cover_open, status.paper_near_end, status.paper_out,
            status.errors, status.can_print) == (False, True, True, False, [], False)
    assert status.answers == bytes([0x1E, 0x16, 0x12, 0x1E])
    assert "printer: offline\ncover: open\npaper: near end\n" in str(status)


def test_failures_raise_their_link_errors(logo):
    free = socket.socket()
    free.bind(("127.0.0.1", 0))
    port = free.getsockname()[1]
    free.close()
    with pytest.raises(dedovezir.PrinterRefusedError) as refused:
        logo.send(f"tcp://127.0.0.1:{port}", "escpos-raster")
    assert refused.value.status == 61 and refused.value.status_name == "LINK_REFUSED"
    assert isinstance(refused.value, dedovezir.LinkError)
    with pytest.raises(dedovezir.HostNotFoundError, match="'printer.invalid' does not resolve"):
        logo.send("tcp://printer.invalid", "escpos-raster")
    silent = FakePrinter()
    with pytest.raises(dedovezir.PrinterTimeoutError, match="did not answer"):
        dedovezir.printer_status(silent.url, timeout=0.3)
    silent.result()
    big = dedovezir.logo(SOURCE, width=576, height=900)
    closing = FakePrinter(close_after=100)
    with pytest.raises(dedovezir.PrinterClosedError, match="part of the stream may have"):
        big.send(closing.url, "escpos-raster")
    closing.result()


@pytest.mark.parametrize("dest, options, words", [
    ("tcp://printer:0", {}, "is not a number from 1 to 65535"),
    ("tcp://a;b", {}, "a host is a name of letters"),
    ("tcp://printer", {"baud": 9600}, "--baud is for a serial line"),
    ("tcp://printer", {"timeout": 0}, "--timeout must be a number of seconds"),
    ("tcp://printer", {"flow": "cts"}, "--flow must be none, rtscts or xonxoff"),
    ("out.bin", {"check_status": True}, "--check-status asks the printer"),
])
def test_bad_destinations_and_options_raise_value_error(logo, dest, options, words, tmp_path,
                                                        monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(ValueError, match=words):
        logo.send(dest, "escpos-raster", **options)
    assert not (tmp_path / "out.bin").exists()


def test_wrong_types_raise_type_error(logo):
    for options in ({"timeout": "10"}, {"baud": 9600.0}, {"flow": 1}, {"check_status": 1}):
        with pytest.raises(TypeError):
            logo.send("tcp://printer", "escpos-raster", **options)
    with pytest.raises(TypeError, match="dest must be a str or a path"):
        logo.send(b"out.bin", "escpos-raster")
    with pytest.raises(ValueError, match="check_status asks the printer in ESC/POS"):
        logo.send("tcp://printer", "zpl", check_status=True)


@pytest.mark.skipif(sys.platform == "win32", reason="pseudo-terminals are POSIX")
def test_a_serial_line_gets_the_stream_at_its_speed():
    master, slave = os.openpty()
    try:
        stream = dedovezir.logo(SOURCE, width=48).printer("star-line")
        done = []
        reader = threading.Thread(target=lambda: done.append(_read(master, len(stream))))
        reader.start()
        dedovezir.send(os.ttyname(slave), stream, baud=57600, flow="rtscts")
        reader.join(30)
        assert done == [stream]
        mode = termios.tcgetattr(slave)
        assert mode[5] == termios.B57600 and mode[2] & termios.CRTSCTS
    finally:
        os.close(master)
        os.close(slave)


def _read(fd, size):
    data = b""
    while len(data) < size:
        data += os.read(fd, size - len(data))
    return data

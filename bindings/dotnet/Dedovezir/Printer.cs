// Printer streams of any picture and of what the printer stores.
using System;

namespace Dedovezir
{
    /// <summary>Printer streams of any picture, and of what the printer stores.</summary>
    public static class Printer
    {
        /// <summary>The stream of a picture: white prints nothing, every other pixel prints.</summary>
        public static byte[] Encode(byte[] picture, PrinterOptions printer)
        {
            if (printer == null) throw new ArgumentNullException("printer");
            using (var texts = new Utf8Texts())
            {
                Native.PrinterRecord record = printer.Record(texts);
                return Calls.Run((ref Native.Output output) =>
                    Native.Encode(picture, Calls.Length(picture), ref record, ref output));
            }
        }

        /// <summary>Sends a stream where it prints: "tcp://HOST[:PORT]", a serial line or
        /// device ("/dev/ttyUSB0", "COM3"), "printer:NAME" (a Windows print queue), or a file
        /// (written whole). link may be null for the defaults.</summary>
        public static void Send(string destination, byte[] stream, LinkOptions link = null)
        {
            Native.LinkRecord record = (link ?? new LinkOptions()).Record;
            using (var texts = new Utf8Texts())
            {
                IntPtr text = texts.Text(destination);
                record.Flow = texts.Text(link != null ? link.Flow : null);
                Calls.Run((ref Native.Output output) =>
                    Native.Send(text, ref record, stream, Calls.Length(stream), ref output));
            }
        }

        /// <summary>The ESC/POS command that prints the logo stored under key (null: "L1").</summary>
        public static byte[] StoredLogo(string key)
        {
            using (var texts = new Utf8Texts())
            {
                IntPtr text = texts.Text(key);
                return Calls.Run((ref Native.Output output) => Native.StoredLogo(text, ref output));
            }
        }

        /// <summary>The ZPL label that prints the graphic stored under the option
        /// graphic-name (format "zpl").</summary>
        public static byte[] StoredGraphic(PrinterOptions printer)
        {
            if (printer == null) throw new ArgumentNullException("printer");
            using (var texts = new Utf8Texts())
            {
                Native.PrinterRecord record = printer.Record(texts);
                return Calls.Run((ref Native.Output output) =>
                    Native.StoredGraphic(ref record, ref output));
            }
        }
    }
}

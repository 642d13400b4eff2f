// Logo bitmaps and their printer streams.
using System;

namespace Dedovezir
{
    /// <summary>Logo bitmaps and their printer streams from a picture's bytes (BMP or PNG).</summary>
    public static class Logo
    {
        /// <summary>The logo bitmap file: 1-bit with one print colour, 8-bit with two.</summary>
        public static byte[] Convert(byte[] source, LogoOptions options)
        {
            if (options == null) throw new ArgumentNullException("options");
            Native.LogoRecord record = options.Record;
            return Calls.Run((ref Native.Output output) =>
                Native.Logo(source, Calls.Length(source), ref record, ref output));
        }

        /// <summary>The logo as a printer stream (what logoimg logo --printer writes).</summary>
        public static byte[] ToPrinter(byte[] source, LogoOptions options, PrinterOptions printer)
        {
            if (options == null) throw new ArgumentNullException("options");
            if (printer == null) throw new ArgumentNullException("printer");
            Native.LogoRecord record = options.Record;
            using (var texts = new Utf8Texts())
            {
                Native.PrinterRecord printerRecord = printer.Record(texts);
                return Calls.Run((ref Native.Output output) =>
                    Native.LogoStream(source, Calls.Length(source), ref record, ref printerRecord,
                                      ref output));
            }
        }
    }
}

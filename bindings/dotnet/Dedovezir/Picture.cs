// The four exports' other commands on bytes, and a host's pixels as a bitmap.
using System;

namespace Dedovezir
{
    /// <summary>The four exports' other commands on bytes, and a host's pixels as a bitmap.</summary>
    public static class Picture
    {
        /// <summary>A 24-bit bitmap of width x height.</summary>
        public static byte[] Resize(byte[] source, int width, int height, uint maxPixels = 0)
        {
            var record = new Native.ResizeRecord();
            Calls.Init(Native.InitResizeOptions(ref record, Calls.SizeOf<Native.ResizeRecord>()),
                       "DedovezirResizeOptions");
            record.Width = width;
            record.Height = height;
            record.MaxPixels = maxPixels;
            return Calls.Run((ref Native.Output output) =>
                Native.Resize(source, Calls.Length(source), ref record, ref output));
        }

        /// <summary>A 24-bit bitmap through the brightness curve (1 to 5) and auto-levels.</summary>
        public static byte[] Brightness(byte[] source, int brightness, uint maxPixels = 0)
        {
            var record = new Native.BrightnessRecord();
            Calls.Init(Native.InitBrightnessOptions(ref record,
                                                    Calls.SizeOf<Native.BrightnessRecord>()),
                       "DedovezirBrightnessOptions");
            record.Brightness = brightness;
            record.MaxPixels = maxPixels;
            return Calls.Run((ref Native.Output output) =>
                Native.Brightness(source, Calls.Length(source), ref record, ref output));
        }

        /// <summary>The 1- or 8-bit bitmap of the pixels equal to the keys.</summary>
        public static byte[] Extract(byte[] source, ExtractOptions options)
        {
            if (options == null) throw new ArgumentNullException("options");
            Native.ExtractRecord record = options.Record;
            return Calls.Run((ref Native.Output output) =>
                Native.Extract(source, Calls.Length(source), ref record, ref output));
        }

        /// <summary>Pixels (rows top first, rowBytes apart, 3 bytes R G B or 4 with alpha) as
        /// the 24-bit bitmap file every call takes.</summary>
        public static byte[] FromPixels(int width, int height, byte[] pixels, int rowBytes,
                                        int channels)
        {
            if (width < 0 || height < 0 || rowBytes < 0)
            {
                throw new ArgumentOutOfRangeException("width, height and rowBytes are 0 or more");
            }
            return Calls.Run((ref Native.Output output) =>
                Native.BitmapFromPixels((uint)width, (uint)height, pixels, Calls.Length(pixels),
                                        new UIntPtr((uint)rowBytes), channels, ref output));
        }
    }
}

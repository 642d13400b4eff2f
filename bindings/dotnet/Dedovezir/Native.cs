// The calls and records of <dedovezir/print.h>, declared for P/Invoke. The records without
// pointers have their offsets fixed here as the header lays them out on every platform; those
// with pointers are laid out in sequence, as a C compiler lays them out, since their offsets
// differ between 32- and 64-bit processes. CallingConvention.Winapi is __stdcall on Windows
// (the header's DEDOVEZIR_CALL on 32-bit Windows, and the only convention of 64-bit Windows)
// and the C convention everywhere else, as the header has it.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

[assembly: InternalsVisibleTo("DedovezirTests")]

namespace Dedovezir
{
    internal static class Native
    {
        // DEDOVEZIR_PRINT.dll on Windows; Mono maps the name to libdedovezir-print.so.1
        // elsewhere (Dedovezir.Print.dll.config).
        internal const string Library = "DEDOVEZIR_PRINT";

        [StructLayout(LayoutKind.Sequential)]
        internal struct Output
        {
            public IntPtr Data;
            public UIntPtr Size;
            public IntPtr Message;
        }

        [StructLayout(LayoutKind.Explicit, Size = 44)]
        internal struct LogoRecord
        {
            [FieldOffset(0)] public uint Size;
            [FieldOffset(4)] public int Width;
            [FieldOffset(8)] public int Height;
            [FieldOffset(12)] public int ColorCount;
            [FieldOffset(16)] public uint Color0;
            [FieldOffset(20)] public uint Color1;
            [FieldOffset(24)] public int Halftone;
            [FieldOffset(28)] public int Brightness;
            [FieldOffset(32)] public int Gamma;
            [FieldOffset(36)] public int Stretch;
            [FieldOffset(40)] public uint MaxPixels;
        }

        [StructLayout(LayoutKind.Explicit, Size = 16)]
        internal struct ResizeRecord
        {
            [FieldOffset(0)] public uint Size;
            [FieldOffset(4)] public int Width;
            [FieldOffset(8)] public int Height;
            [FieldOffset(12)] public uint MaxPixels;
        }

        [StructLayout(LayoutKind.Explicit, Size = 12)]
        internal struct BrightnessRecord
        {
            [FieldOffset(0)] public uint Size;
            [FieldOffset(4)] public int Brightness;
            [FieldOffset(8)] public uint MaxPixels;
        }

        [StructLayout(LayoutKind.Explicit, Size = 32)]
        internal struct ExtractRecord
        {
            [FieldOffset(0)] public uint Size;
            [FieldOffset(4)] public int Width;
            [FieldOffset(8)] public int Height;
            [FieldOffset(12)] public int ColorCount;
            [FieldOffset(16)] public uint Key0;
            [FieldOffset(20)] public uint Key1;
            [FieldOffset(24)] public uint PixelFormat;
            [FieldOffset(28)] public uint MaxPixels;
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct PrinterRecord
        {
            public uint Size;
            public uint MaxPixels;
            public uint SecondColor;
            public int TwoColor;
            public uint OptionCount;
            public IntPtr Format;        // const char *, UTF-8
            public IntPtr Key;           // const char *, UTF-8, or null
            public IntPtr OptionNames;   // const char *const *
            public IntPtr OptionValues;  // const char *const *
        }

        [StructLayout(LayoutKind.Sequential)]
        internal struct LinkRecord
        {
            public uint Size;
            public uint TimeoutMs;
            public uint Baud;
            public int CheckStatus;
            public IntPtr Flow;  // const char *, UTF-8, or null
        }

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_init_link_options")]
        internal static extern int InitLinkOptions(ref LinkRecord options, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_send")]
        internal static extern int Send(IntPtr destination, ref LinkRecord link, byte[] bytes,
                                        UIntPtr size, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_init_logo_options")]
        internal static extern int InitLogoOptions(ref LogoRecord options, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_init_resize_options")]
        internal static extern int InitResizeOptions(ref ResizeRecord options, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_init_brightness_options")]
        internal static extern int InitBrightnessOptions(ref BrightnessRecord options, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_init_extract_options")]
        internal static extern int InitExtractOptions(ref ExtractRecord options, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_init_printer_options")]
        internal static extern int InitPrinterOptions(ref PrinterRecord options, uint size);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_logo")]
        internal static extern int Logo(byte[] source, UIntPtr sourceSize, ref LogoRecord options,
                                        ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_logo_stream")]
        internal static extern int LogoStream(byte[] source, UIntPtr sourceSize,
                                              ref LogoRecord options, ref PrinterRecord printer,
                                              ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_encode")]
        internal static extern int Encode(byte[] source, UIntPtr sourceSize,
                                          ref PrinterRecord printer, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_stored_logo")]
        internal static extern int StoredLogo(IntPtr key, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_stored_graphic")]
        internal static extern int StoredGraphic(ref PrinterRecord printer, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_resize")]
        internal static extern int Resize(byte[] source, UIntPtr sourceSize,
                                          ref ResizeRecord options, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_brightness")]
        internal static extern int Brightness(byte[] source, UIntPtr sourceSize,
                                              ref BrightnessRecord options, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_extract")]
        internal static extern int Extract(byte[] source, UIntPtr sourceSize,
                                           ref ExtractRecord options, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_bitmap_from_pixels")]
        internal static extern int BitmapFromPixels(uint width, uint height, byte[] pixels,
                                                    UIntPtr pixelsSize, UIntPtr rowBytes,
                                                    int channels, ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_describe")]
        internal static extern int Describe(ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_release")]
        internal static extern void Release(ref Output output);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_status_name")]
        internal static extern IntPtr StatusName(int status);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_status_words")]
        internal static extern IntPtr StatusWords(int status);

        [DllImport(Library, CallingConvention = CallingConvention.Winapi,
                   EntryPoint = "dedovezir_version")]
        internal static extern IntPtr Version();
    }
}

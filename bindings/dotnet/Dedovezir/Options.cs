// The options of the calls, each starting from the library's own defaults (its init call).
using System;
using System.Collections.Generic;

namespace Dedovezir
{
    /// <summary>Halftone methods: the exports' own (0 to 2) and the tone-keeping ones.</summary>
    public enum Halftone
    {
        Grey = 0,
        Dither = 1,
        Diffusion = 2,
        Threshold = 16,
        Bayer = 17,
        FloydSteinberg = 18,
        Atkinson = 19,
        Jarvis = 20,
        Dbs = 21,
    }

    /// <summary>Colours as the library takes them: 0x00BBGGRR, red in the low byte.</summary>
    public static class PrintColor
    {
        public const uint Black = 0x000000;
        public const uint Red = 0x0000FF;
        public const uint Green = 0x00FF00;
        public const uint Blue = 0xFF0000;
        public const uint White = 0xFFFFFF;
    }

    /// <summary>The logo conversion's options (DedovezirLogoOptions).</summary>
    public sealed class LogoOptions
    {
        internal Native.LogoRecord Record;

        public LogoOptions()
        {
            Calls.Init(Native.InitLogoOptions(ref Record, Calls.SizeOf<Native.LogoRecord>()),
                       "DedovezirLogoOptions");
        }

        /// <summary>Pixels; 0: in the picture's proportions to Height, or its own width.</summary>
        public int Width { get { return Record.Width; } set { Record.Width = value; } }

        /// <summary>Pixels; 0: in proportion to Width, or the picture's own height.</summary>
        public int Height { get { return Record.Height; } set { Record.Height = value; } }

        /// <summary>One or two print colours (PrintColor); default black.</summary>
        public uint[] Colors
        {
            get
            {
                return Record.ColorCount == 2 ? new[] { Record.Color0, Record.Color1 }
                                              : new[] { Record.Color0 };
            }
            set
            {
                if (value == null) throw new ArgumentNullException("value");
                Record.ColorCount = value.Length;
                Record.Color0 = value.Length > 0 ? value[0] : 0;
                Record.Color1 = value.Length > 1 ? value[1] : 0;
            }
        }

        public Halftone Halftone
        {
            get { return (Halftone)Record.Halftone; }
            set { Record.Halftone = (int)value; }
        }

        /// <summary>1 to 5: 1 and 2 lighter, 3 unchanged (default), 4 and 5 darker.</summary>
        public int Brightness { get { return Record.Brightness; } set { Record.Brightness = value; } }

        /// <summary>Tone-keeping methods: the ink cover curve, 25 to 400 (default 100).</summary>
        public int Gamma { get { return Record.Gamma; } set { Record.Gamma = value; } }

        /// <summary>Tone-keeping methods: stretch the levels (default false).</summary>
        public bool Stretch { get { return Record.Stretch != 0; } set { Record.Stretch = value ? 1 : 0; } }

        /// <summary>Sources with more pixels are refused; 0: the library's 100 000 000.</summary>
        public uint MaxPixels { get { return Record.MaxPixels; } set { Record.MaxPixels = value; } }
    }

    /// <summary>A printer format and its options (DedovezirPrinterOptions).</summary>
    public sealed class PrinterOptions
    {
        private Native.PrinterRecord defaults;

        /// <param name="format">escpos-raster, escpos-column, escpos-graphics, escpos-nv,
        /// star-line, star-raster, zpl, tspl, epl2 or cpcl.</param>
        public PrinterOptions(string format)
        {
            Calls.Init(Native.InitPrinterOptions(ref defaults, Calls.SizeOf<Native.PrinterRecord>()),
                       "DedovezirPrinterOptions");
            Format = format;
            Options = new Dictionary<string, string>();
            SecondColor = defaults.SecondColor;
        }

        public string Format { get; set; }

        /// <summary>Formats that store the picture: two characters; null: "L1".</summary>
        public string Key { get; set; }

        /// <summary>The format's options by name, as logoimg takes them: "dpi" = "300",
        /// "compression" = "z64", "band-rows" = "128" ...</summary>
        public IDictionary<string, string> Options { get; private set; }

        /// <summary>Printer.Encode: pixels of this colour print in the second colour
        /// (default red); null prints every pixel in the first colour.</summary>
        public uint? SecondColor { get; set; }

        public uint MaxPixels { get; set; }

        // The record, its texts in `texts`, which the caller keeps until the call returns.
        internal Native.PrinterRecord Record(Utf8Texts texts)
        {
            Native.PrinterRecord record = defaults;
            record.Format = texts.Text(Format);
            record.Key = texts.Text(Key);
            var names = new List<string>(Options.Keys);
            var values = new List<string>();
            foreach (string name in names) values.Add(Options[name]);
            record.OptionCount = (uint)names.Count;
            record.OptionNames = texts.Array(names);
            record.OptionValues = texts.Array(values);
            record.TwoColor = SecondColor.HasValue ? 1 : 0;
            record.SecondColor = SecondColor.HasValue ? SecondColor.Value : defaults.SecondColor;
            record.MaxPixels = MaxPixels;
            return record;
        }
    }

    /// <summary>Where Printer.Send sends, and how long it waits (DedovezirLinkOptions).</summary>
    public sealed class LinkOptions
    {
        internal Native.LinkRecord Record;

        public LinkOptions()
        {
            Calls.Init(Native.InitLinkOptions(ref Record, Calls.SizeOf<Native.LinkRecord>()),
                       "DedovezirLinkOptions");
        }

        /// <summary>The longest wait to connect, to send or for an answer; 0: 10 000 ms.</summary>
        public uint TimeoutMs { get { return Record.TimeoutMs; } set { Record.TimeoutMs = value; } }

        /// <summary>A serial line's speed (a speed makes any path a serial line); 0: the line's own.</summary>
        public uint Baud { get { return Record.Baud; } set { Record.Baud = value; } }

        /// <summary>Ask an ESC/POS printer for its state first; send only when it can print.</summary>
        public bool CheckStatus
        {
            get { return Record.CheckStatus != 0; }
            set { Record.CheckStatus = value ? 1 : 0; }
        }

        /// <summary>A serial line's flow control: "none", "rtscts" or "xonxoff"; null: the line's own.</summary>
        public string Flow { get; set; }
    }

    /// <summary>The extraction's options (DedovezirExtractOptions), with the meaning of the
    /// export's record: ColorCount is the number of keys read and, in the 8-bit form, the
    /// palette index of every other pixel too.</summary>
    public sealed class ExtractOptions
    {
        internal Native.ExtractRecord Record;

        public ExtractOptions(int width, int height)
        {
            Calls.Init(Native.InitExtractOptions(ref Record, Calls.SizeOf<Native.ExtractRecord>()),
                       "DedovezirExtractOptions");
            Record.Width = width;
            Record.Height = height;
        }

        public int Width { get { return Record.Width; } set { Record.Width = value; } }
        public int Height { get { return Record.Height; } set { Record.Height = value; } }
        public int ColorCount { get { return Record.ColorCount; } set { Record.ColorCount = value; } }
        public uint FirstKey { get { return Record.Key0; } set { Record.Key0 = value; } }
        public uint SecondKey { get { return Record.Key1; } set { Record.Key1 = value; } }

        /// <summary>2 (1-bit, default) or 256 (8-bit).</summary>
        public uint PixelFormat { get { return Record.PixelFormat; } set { Record.PixelFormat = value; } }

        public uint MaxPixels { get { return Record.MaxPixels; } set { Record.MaxPixels = value; } }
    }
}

// The .NET binding on the shared library, under Mono (scripts/dotnet-test):
//   layout                    prints the records as the binding declares them, in the form of
//                             record_layout.c, for the script to compare
//   run LOGOIMG WORK VERSION  each call against logoimg's file of the same picture and
//                             options (byte for byte), every status as its exception with the
//                             library's line, and calls on many threads at once
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Linq;
using System.Net;
using System.Net.Sockets;
using System.Runtime.InteropServices;
using System.Threading;
using Dedovezir;

public static class BindingTest
{
    private static int failures;

    private static void Check(bool holds, string what)
    {
        if (holds) return;
        Console.Error.WriteLine("FAILED: " + what);
        ++failures;
    }

    // ---- layout -------------------------------------------------------------------------

    private static void Record(string name, Type type, params string[] fields)
    {
        Console.WriteLine("{0} {1}", name, Marshal.SizeOf(type));
        for (int i = 0; i < fields.Length; i += 2)
        {
            Console.WriteLine("{0}.{1} {2}", name, fields[i], Marshal.OffsetOf(type, fields[i + 1]));
        }
    }

    private static void Layout()
    {
        Record("DedovezirOutput", typeof(Native.Output), "data", "Data", "size", "Size",
               "message", "Message");
        Record("DedovezirLogoOptions", typeof(Native.LogoRecord), "size", "Size", "width", "Width",
               "height", "Height", "colorCount", "ColorCount", "colors", "Color0",
               "halftone", "Halftone", "brightness", "Brightness", "gamma", "Gamma",
               "stretch", "Stretch", "maxPixels", "MaxPixels");
        Record("DedovezirResizeOptions", typeof(Native.ResizeRecord), "size", "Size",
               "width", "Width", "height", "Height", "maxPixels", "MaxPixels");
        Record("DedovezirBrightnessOptions", typeof(Native.BrightnessRecord), "size", "Size",
               "brightness", "Brightness", "maxPixels", "MaxPixels");
        Record("DedovezirExtractOptions", typeof(Native.ExtractRecord), "size", "Size",
               "width", "Width", "height", "Height", "colorCount", "ColorCount", "keys", "Key0",
               "pixelFormat", "PixelFormat", "maxPixels", "MaxPixels");
        Record("DedovezirPrinterOptions", typeof(Native.PrinterRecord), "size", "Size",
               "maxPixels", "MaxPixels", "secondColor", "SecondColor", "twoColor", "TwoColor",
               "optionCount", "OptionCount", "format", "Format", "key", "Key",
               "optionNames", "OptionNames", "optionValues", "OptionValues");
        Record("DedovezirLinkOptions", typeof(Native.LinkRecord), "size", "Size",
               "timeoutMs", "TimeoutMs", "baud", "Baud", "checkStatus", "CheckStatus",
               "flow", "Flow");
    }

    // ---- byte for byte against logoimg ----------------------------------------------------

    private static string logoimg;
    private static string work;

    // logoimg's file for these arguments, with SRC and DST in place of the paths.
    private static byte[] Logoimg(string source, params string[] args)
    {
        string destination = Path.Combine(work, "logoimg.out");
        File.Delete(destination);
        var words = args.Select(a => a == "SRC" ? source : a == "DST" ? destination : a);
        var start = new ProcessStartInfo(logoimg, string.Join(" ", words.Select(Quoted)))
        {
            UseShellExecute = false,
            RedirectStandardError = true,
        };
        using (Process process = Process.Start(start))
        {
            string errors = process.StandardError.ReadToEnd();
            process.WaitForExit();
            Check(process.ExitCode == 0, "logoimg " + string.Join(" ", args) + ": " + errors);
        }
        return File.Exists(destination) ? File.ReadAllBytes(destination) : new byte[0];
    }

    private static string Quoted(string word)
    {
        return "\"" + word.Replace("\"", "\\\"") + "\"";
    }

    private static void Same(string name, Func<byte[]> binding, string source, params string[] args)
    {
        byte[] made;
        try
        {
            made = binding();
        }
        catch (DedovezirException e)
        {
            Check(false, name + ": " + e.GetType().Name + ": " + e.Message);
            return;
        }
        byte[] expected = Logoimg(source, args);
        bool same = made.Length > 0 && made.SequenceEqual(expected);
        Check(same, name + ": " + made.Length + " bytes, logoimg " + expected.Length);
        if (same) Console.WriteLine("same as logoimg: {0} ({1} bytes)", name, made.Length);
    }

    private static LogoOptions LogoOf(int width, int height, Halftone halftone, params uint[] colors)
    {
        var options = new LogoOptions();
        options.Width = width;
        options.Height = height;
        options.Halftone = halftone;
        if (colors.Length > 0) options.Colors = colors;
        return options;
    }

    private static PrinterOptions PrinterOf(string format, params string[] options)
    {
        var printer = new PrinterOptions(format);
        for (int i = 0; i < options.Length; i += 2) printer.Options[options[i]] = options[i + 1];
        return printer;
    }

    private static void AgainstLogoimg(string bmpPath, string pngPath)
    {
        byte[] bmp = File.ReadAllBytes(bmpPath);
        byte[] png = File.ReadAllBytes(pngPath);

        Same("logo, every default", () => Logo.Convert(bmp, new LogoOptions()), bmpPath,
             "logo", "SRC", "DST");
        foreach (Halftone method in Enum.GetValues(typeof(Halftone)))
        {
            string name = method.ToString().ToLowerInvariant();
            if (method == Halftone.FloydSteinberg) name = "floyd-steinberg";
            Halftone chosen = method;
            Same("logo of the PNG, two colours, " + name,
                 () => Logo.Convert(png, LogoOf(120, 0, chosen, PrintColor.Black, PrintColor.Red)),
                 pngPath, "logo", "--width", "120", "--colors", "black,red", "--halftone", name,
                 "SRC", "DST");
        }
        var toned = LogoOf(0, 64, Halftone.Jarvis, PrintColor.Blue);
        toned.Gamma = 220;
        toned.Stretch = true;
        toned.Brightness = 4;
        Same("logo, gamma, stretch and brightness", () => Logo.Convert(bmp, toned), bmpPath, "logo",
             "--height", "64", "--colors", "blue", "--halftone", "jarvis", "--gamma", "linear",
             "--stretch", "on", "--brightness", "4", "SRC", "DST");
        var dithered = LogoOf(90, 40, Halftone.Dither, PrintColor.Red, PrintColor.Black);
        dithered.Brightness = 1;
        Same("logo, the exports' dither", () => Logo.Convert(bmp, dithered), bmpPath, "logo",
             "--width", "90", "--height", "40", "--colors", "red,black", "--halftone", "dither",
             "--brightness", "1", "SRC", "DST");

        var streams = new[]
        {
            new { Format = "escpos-raster", Options = new[] { "band-rows", "24" } },
            new { Format = "escpos-column", Options = new string[0] },
            new { Format = "escpos-graphics", Options = new string[0] },
            new { Format = "star-line", Options = new string[0] },
            new { Format = "star-raster", Options = new string[0] },
            new { Format = "zpl", Options = new[] { "compression", "z64", "label-size", "on" } },
            new { Format = "zpl", Options = new[] { "graphic-name", "E:LOGO.GRF" } },
            new { Format = "tspl", Options = new[] { "dpi", "300" } },
            new { Format = "epl2", Options = new[] { "fragment", "on" } },
            new { Format = "cpcl", Options = new[] { "cpcl-form", "binary", "dpi", "200" } },
        };
        foreach (var stream in streams)
        {
            PrinterOptions printer = PrinterOf(stream.Format, stream.Options);
            var args = new List<string> { "logo", "--width", "160", "--printer", stream.Format };
            for (int i = 0; i < stream.Options.Length; i += 2)
            {
                args.Add("--" + stream.Options[i]);
                args.Add(stream.Options[i + 1]);
            }
            args.Add("SRC");
            args.Add("DST");
            Same("stream " + stream.Format + " " + string.Join(" ", stream.Options),
                 () => Logo.ToPrinter(png, LogoOf(160, 0, Halftone.Dbs), printer), pngPath,
                 args.ToArray());
        }
        Same("stream sized by a paper preset, centred, fed and cut",
             () => Logo.ToPrinter(png, new LogoOptions(),
                                  PrinterOf("escpos-raster", "paper", "80mm", "align", "center",
                                            "feed", "3", "cut", "on")),
             pngPath, "logo", "--printer", "escpos-raster", "--paper", "80mm", "--align", "center",
             "--feed", "3", "--cut", "SRC", "DST");
        Same("stream sized by a label preset",
             () => Logo.ToPrinter(bmp, new LogoOptions(), PrinterOf("tspl", "label", "50x30mm")),
             bmpPath, "logo", "--printer", "tspl", "--label", "50x30mm", "SRC", "DST");
        var nv = new PrinterOptions("escpos-nv") { Key = "A7" };
        Same("stream escpos-nv with a key", () => Logo.ToPrinter(bmp, LogoOf(200, 0, Halftone.Atkinson), nv),
             bmpPath, "logo", "--width", "200", "--halftone", "atkinson", "--printer", "escpos-nv",
             "--key", "A7", "SRC", "DST");
        var twoColour = LogoOf(150, 0, Halftone.Dbs, PrintColor.Black, PrintColor.Red);
        Same("stream escpos-graphics in two colours",
             () => Logo.ToPrinter(bmp, twoColour, new PrinterOptions("escpos-graphics")), bmpPath,
             "logo", "--width", "150", "--colors", "black,red", "--printer", "escpos-graphics",
             "SRC", "DST");

        byte[] logo = Logo.Convert(bmp, LogoOf(100, 0, Halftone.Dbs, PrintColor.Black, PrintColor.Red));
        string logoPath = Path.Combine(work, "logo-two-colours.bmp");
        File.WriteAllBytes(logoPath, logo);
        Same("encode a two-colour logo", () => Printer.Encode(logo, new PrinterOptions("escpos-graphics")),
             logoPath, "encode", "--printer", "escpos-graphics", "SRC", "DST");
        var oneColour = new PrinterOptions("escpos-raster") { SecondColor = null };
        Same("encode in one colour", () => Printer.Encode(logo, oneColour), logoPath, "encode",
             "--printer", "escpos-raster", "--second-color", "none", "SRC", "DST");
        Same("stored logo", () => Printer.StoredLogo("A7"), bmpPath, "nv-print", "--key", "A7", "DST");
        Same("stored graphic", () => Printer.StoredGraphic(PrinterOf("zpl", "graphic-name", "LOGO")),
             bmpPath, "zpl-print", "--graphic-name", "LOGO", "DST");

        Same("resize", () => Picture.Resize(png, 70, 33), pngPath, "resize", "--width", "70",
             "--height", "33", "SRC", "DST");
        Same("brightness", () => Picture.Brightness(bmp, 2), bmpPath, "brightness", "--level", "2",
             "SRC", "DST");
        var keys = new ExtractOptions(64, 32) { FirstKey = PrintColor.Black };
        Same("extract", () => Picture.Extract(bmp, keys), bmpPath, "extract", "--width", "64",
             "--height", "32", "--keys", "black", "SRC", "DST");
    }

    // ---- exceptions ---------------------------------------------------------------------

    private static void Throws<T>(string name, Func<byte[]> call, int status, string words)
        where T : DedovezirException
    {
        try
        {
            call();
            Check(false, name + ": no exception");
        }
        catch (DedovezirException e)
        {
            string ending = " (" + Library.StatusName(status) + ", " + status + ")";
            Check(e is T && e.Status == status, name + ": " + e.GetType().Name + " " + e.Status);
            Check(e.Message.Contains(words) && e.Message.EndsWith(ending),
                  name + ": the line is '" + e.Message + "'");
            Console.WriteLine("{0}: {1}", name, e.Message);
        }
    }

    private static void Refusals(byte[] bmp)
    {
        Throws<SourceException>("no source", () => Logo.Convert(null, new LogoOptions()), 17,
                                "no source bytes");
        Throws<PictureFormatException>("not a picture",
                                       () => Logo.Convert(new byte[] { 1, 2, 3 }, new LogoOptions()),
                                       52, "is not a BMP");
        var small = new LogoOptions { MaxPixels = 100 };
        Throws<PictureFormatException>("more pixels than allowed", () => Logo.Convert(bmp, small),
                                       52, "more than the limit of 100");
        var unknown = new LogoOptions { Halftone = (Halftone)7 };
        Throws<ParameterException>("an unknown halftone", () => Logo.Convert(bmp, unknown), 18,
                                   "halftone 7 is unknown");
        var three = new LogoOptions { Colors = new uint[] { 0, 0xFF, 0xFF00 } };
        Throws<ParameterException>("three colours", () => Logo.Convert(bmp, three), 18,
                                   "colorCount is 3");
        var white = new LogoOptions { Colors = new[] { PrintColor.White } };
        Throws<ParameterException>("a white print colour", () => Logo.Convert(bmp, white), 18,
                                   "white is the paper's colour");
        Throws<ParameterException>("an unknown format",
                                   () => Logo.ToPrinter(bmp, new LogoOptions(), new PrinterOptions("zpk")),
                                   18, "zpk");
        Throws<ParameterException>("no format",
                                   () => Printer.Encode(bmp, new PrinterOptions(null)), 18,
                                   "no printer format");
        Throws<ParameterException>("an unknown option",
                                   () => Printer.Encode(bmp, PrinterOf("zpl", "colour", "on")), 18,
                                   "unknown printer option 'colour'");
        Throws<ParameterException>("an option's value out of range",
                                   () => Printer.Encode(bmp, PrinterOf("tspl", "dpi", "9000")), 18,
                                   "dpi");
        Throws<ParameterException>("a key beyond ASCII", () => Printer.StoredLogo("\u00e91"), 18,
                                   "two characters");
        Throws<ParameterException>("resize to nothing", () => Picture.Resize(bmp, 0, 10), 18,
                                   "width 0 x height 10");
        Throws<ParameterException>("too few pixels",
                                   () => Picture.FromPixels(4, 4, new byte[10], 12, 3), 18,
                                   "fewer than the picture's size needs");
    }

    // ---- sending ----------------------------------------------------------------------------

    private static void Sending(byte[] bmp)
    {
        byte[] stream = Logo.ToPrinter(bmp, LogoOf(200, 0, Halftone.Dbs), new PrinterOptions("escpos-raster"));
        // A printer on the loopback interface that reads one connection to its end.
        var listener = new TcpListener(IPAddress.Loopback, 0);
        listener.Start();
        int port = ((IPEndPoint)listener.LocalEndpoint).Port;
        byte[] received = null;
        var printer = new Thread(() =>
        {
            using (TcpClient client = listener.AcceptTcpClient())
            using (var bytes = new MemoryStream())
            {
                client.GetStream().CopyTo(bytes);
                received = bytes.ToArray();
            }
        });
        printer.Start();
        Printer.Send("tcp://127.0.0.1:" + port, stream, new LinkOptions { TimeoutMs = 5000 });
        printer.Join();
        listener.Stop();
        Check(received != null && received.SequenceEqual(stream), "the printer got other bytes");
        Console.WriteLine("sent {0} bytes to tcp://127.0.0.1:{1}", stream.Length, port);

        string file = Path.Combine(work, "sent.bin");
        Printer.Send(file, stream);
        Check(File.ReadAllBytes(file).SequenceEqual(stream), "the file holds other bytes");

        // The port the listener had is closed now.
        try
        {
            Printer.Send("tcp://127.0.0.1:" + port, stream);
            Check(false, "sent to a closed port");
        }
        catch (LinkException e)
        {
            Check(e.Status == 61 && e.Message.EndsWith("(LINK_REFUSED, 61)"), "closed port: " + e.Message);
            Console.WriteLine("a closed port: {0}", e.Message);
        }
        try
        {
            Printer.Send(null, stream);
            Check(false, "sent without a destination");
        }
        catch (DestinationException e)
        {
            Check(e.Status == 19, "no destination: " + e.Status);
        }
        try
        {
            Printer.Send("tcp://p", stream, new LinkOptions { Flow = "both" });
            Check(false, "took an unknown flow control");
        }
        catch (ParameterException e)
        {
            Check(e.Message.Contains("both"), "the flow control's line: " + e.Message);
        }
    }

    // ---- texts, buffers and threads -------------------------------------------------------

    private static void TextsAndThreads(byte[] bmp, string version)
    {
        Check(Library.Version == version, "Library.Version is " + Library.Version);
        Check(Library.StatusWords(0) == "done", "status words");
        string described = Library.Describe();
        Check(described.StartsWith("{") && described.Contains("\"escpos-raster\""), "Describe");

        // RGBA pixels laid over white, rows padded: the binding hands the array and its row
        // length through as they are.
        var pixels = new byte[2 * 12];
        for (int i = 0; i < 8; ++i) pixels[i] = (byte)(i * 30);
        byte[] fromPixels = Picture.FromPixels(2, 2, pixels, 12, 4);
        Check(fromPixels.Length == 54 + 2 * 8 && fromPixels[0] == (byte)'B', "FromPixels");

        var printer = new PrinterOptions("zpl");
        byte[][] alone = new byte[8][];
        for (int i = 0; i < alone.Length; ++i)
        {
            alone[i] = Logo.ToPrinter(bmp, LogoOf(60 + i, 0, (Halftone)(16 + i % 6)), printer);
        }
        byte[][] together = new byte[32][];
        var threads = new List<Thread>();
        for (int t = 0; t < together.Length; ++t)
        {
            int i = t;
            var thread = new Thread(() =>
            {
                together[i] = Logo.ToPrinter(bmp, LogoOf(60 + i % 8, 0, (Halftone)(16 + i % 8 % 6)),
                                             printer);
            });
            threads.Add(thread);
            thread.Start();
        }
        foreach (Thread thread in threads) thread.Join();
        for (int t = 0; t < together.Length; ++t)
        {
            Check(together[t] != null && together[t].SequenceEqual(alone[t % 8]),
                  "thread " + t + " made other bytes than one thread alone");
        }
        Console.WriteLine("{0} calls on {0} threads: the bytes of one thread", together.Length);
    }

    public static int Main(string[] args)
    {
        if (args.Length == 1 && args[0] == "layout")
        {
            Layout();
            return 0;
        }
        if (args.Length != 6 || args[0] != "run")
        {
            Console.Error.WriteLine("usage: BindingTest layout | run LOGOIMG WORK VERSION BMP PNG");
            return 2;
        }
        logoimg = args[1];
        work = args[2];
        AgainstLogoimg(args[4], args[5]);
        Refusals(File.ReadAllBytes(args[4]));
        Sending(File.ReadAllBytes(args[4]));
        TextsAndThreads(File.ReadAllBytes(args[4]), args[3]);
        Console.WriteLine(failures == 0 ? "binding test passed" : failures + " checks failed");
        return failures == 0 ? 0 : 1;
    }
}

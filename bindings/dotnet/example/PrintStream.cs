// Reads a picture (BMP or PNG) into memory, makes its logo as a printer stream 384 dots wide
// (a 58 mm receipt printer) and writes the stream to a file: the C example
// examples/print_stream.c, in C#.
//
//   mono PrintStream.exe SOURCE DESTINATION [FORMAT [HALFTONE]]
using System;
using System.IO;
using Dedovezir;

public static class PrintStream
{
    public static int Main(string[] args)
    {
        if (args.Length < 2 || args.Length > 4)
        {
            Console.Error.WriteLine("usage: PrintStream SOURCE DESTINATION [FORMAT [HALFTONE]]");
            return 2;
        }
        var logo = new LogoOptions();
        logo.Width = 384;  // the height follows the picture's proportions
        logo.Halftone = args.Length > 3 ? (Halftone)int.Parse(args[3]) : Halftone.Atkinson;
        var printer = new PrinterOptions(args.Length > 2 ? args[2] : "escpos-raster");
        try
        {
            byte[] stream = Logo.ToPrinter(File.ReadAllBytes(args[0]), logo, printer);
            File.WriteAllBytes(args[1], stream);
            Console.WriteLine("{0}: {1} bytes of {2} (library {3})", args[1], stream.Length,
                              printer.Format, Library.Version);
            return 0;
        }
        catch (DedovezirException e)
        {
            // One line that says what went wrong, ending with the status's name and code.
            Console.Error.WriteLine("PrintStream: " + e.Message);
            return 1;
        }
    }
}

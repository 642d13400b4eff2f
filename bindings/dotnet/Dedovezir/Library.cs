// The library's version and words.
using System;

namespace Dedovezir
{
    /// <summary>The library's version and words.</summary>
    public static class Library
    {
        public static string Version { get { return Calls.Utf8(Native.Version()); } }

        /// <summary>"LOGOIMG_ERR_PARAM" for 18.</summary>
        public static string StatusName(int status) { return Calls.Utf8(Native.StatusName(status)); }

        public static string StatusWords(int status) { return Calls.Utf8(Native.StatusWords(status)); }

        /// <summary>The vocabulary as JSON: statuses, colours, halftone methods, printer
        /// formats and their options, source formats, defaults.</summary>
        public static string Describe()
        {
            byte[] text = Calls.Run((ref Native.Output output) => Native.Describe(ref output));
            return System.Text.Encoding.UTF8.GetString(text);
        }
    }
}

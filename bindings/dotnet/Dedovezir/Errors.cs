// A failed call as an exception: one class per status, each with the library's one line as
// its message (which ends with the status's name and code) and the status itself.
using System;

namespace Dedovezir
{
    /// <summary>A call of the library failed; Status is its code, Message its line.</summary>
    public class DedovezirException : Exception
    {
        public DedovezirException(int status, string message) : base(message)
        {
            Status = status;
        }

        /// <summary>The status code: 17, 18, 19, 32 or 52.</summary>
        public int Status { get; private set; }
    }

    /// <summary>No source bytes (17).</summary>
    public class SourceException : DedovezirException
    {
        public SourceException(string message) : base(17, message) { }
    }

    /// <summary>An option or a value refused (18).</summary>
    public class ParameterException : DedovezirException
    {
        public ParameterException(string message) : base(18, message) { }
    }

    /// <summary>Printer.Send: no destination (19), or the file cannot be written (51).</summary>
    public class DestinationException : DedovezirException
    {
        public DestinationException(int status, string message) : base(status, message) { }
    }

    /// <summary>Printer.Send: the link to the printer failed (60 to 67), or the printer
    /// cannot print now or gave no status (68, 69); Status says which.</summary>
    public class LinkException : DedovezirException
    {
        public LinkException(int status, string message) : base(status, message) { }
    }

    /// <summary>Not enough memory, or a result beyond 4 GiB (32).</summary>
    public class MemoryException : DedovezirException
    {
        public MemoryException(string message) : base(32, message) { }
    }

    /// <summary>The source is not a supported or intact picture, or too large (52).</summary>
    public class PictureFormatException : DedovezirException
    {
        public PictureFormatException(string message) : base(52, message) { }
    }

    internal static class Errors
    {
        internal static DedovezirException For(int status, string message)
        {
            switch (status)
            {
                case 17: return new SourceException(message);
                case 18: return new ParameterException(message);
                case 32: return new MemoryException(message);
                case 52: return new PictureFormatException(message);
                case 19: case 51: return new DestinationException(status, message);
                default:
                    return status >= 60 && status <= 69 ? new LinkException(status, message)
                                                         : new DedovezirException(status, message);
            }
        }
    }
}

// What every wrapper shares: a call's output taken into a managed array (or its failure
// thrown) and released, the library's UTF-8 texts read, and the UTF-8 texts handed to it.
using System;
using System.Collections.Generic;
using System.Runtime.InteropServices;
using System.Text;

namespace Dedovezir
{
    internal delegate int OutputCall(ref Native.Output output);

    internal static class Calls
    {
        internal static byte[] Run(OutputCall call)
        {
            var output = new Native.Output();
            int status = call(ref output);
            try
            {
                if (status != 0)
                {
                    string line = output.Message != IntPtr.Zero
                        ? Utf8(output.Message)
                        : Utf8(Native.StatusWords(status));
                    throw Errors.For(status, line);
                }
                ulong size = output.Size.ToUInt64();
                if (size > int.MaxValue)
                {
                    throw new MemoryException("the result of " + size +
                                              " bytes is larger than a .NET array holds");
                }
                var bytes = new byte[size];
                if (size != 0) Marshal.Copy(output.Data, bytes, 0, bytes.Length);
                return bytes;
            }
            finally
            {
                Native.Release(ref output);
            }
        }

        // The length of an array as the library's size_t; a null array is length 0 and is
        // handed on as a null pointer, which the library refuses in words.
        internal static UIntPtr Length(byte[] bytes)
        {
            return new UIntPtr(bytes == null ? 0u : (uint)bytes.Length);
        }

        internal static string Utf8(IntPtr text)
        {
            if (text == IntPtr.Zero) return null;
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) ++length;
            var bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        // Record sizes as the init calls take them.
        internal static uint SizeOf<T>()
        {
            return (uint)Marshal.SizeOf(typeof(T));
        }

        internal static void Init(int status, string record)
        {
            if (status != 0)
            {
                throw new DedovezirException(status, "this library does not take the " + record +
                                                     " record of this binding (" +
                                                     Library.StatusName(status) + ", " + status + ")");
            }
        }
    }

    /// <summary>Zero-terminated UTF-8 copies of texts, and arrays of them, freed together.</summary>
    internal sealed class Utf8Texts : IDisposable
    {
        private readonly List<IntPtr> blocks = new List<IntPtr>();

        public IntPtr Text(string text)
        {
            if (text == null) return IntPtr.Zero;
            byte[] bytes = Encoding.UTF8.GetBytes(text);
            IntPtr block = Allocate(bytes.Length + 1);
            Marshal.Copy(bytes, 0, block, bytes.Length);
            Marshal.WriteByte(block, bytes.Length, 0);
            return block;
        }

        public IntPtr Array(IList<string> texts)
        {
            if (texts.Count == 0) return IntPtr.Zero;
            IntPtr block = Allocate(IntPtr.Size * texts.Count);
            for (int i = 0; i < texts.Count; ++i)
            {
                Marshal.WriteIntPtr(block, i * IntPtr.Size, Text(texts[i]));
            }
            return block;
        }

        private IntPtr Allocate(int size)
        {
            IntPtr block = Marshal.AllocHGlobal(size);
            blocks.Add(block);
            return block;
        }

        public void Dispose()
        {
            foreach (IntPtr block in blocks) Marshal.FreeHGlobal(block);
            blocks.Clear();
        }
    }
}

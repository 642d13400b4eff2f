// Files through the kernel on Windows: sharing, separators and refused paths.
#if defined(_WIN32)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "bitmap/whole_file.h"
#include "platform/fault_injection.h"
#include "platform/file_io.h"
#include "support/api_call.h"
#include "support/block_result.h"
#include "support/files.h"

// After the library's headers: the kernel headers map ReplaceFile to their own call.
#include <windows.h>
#undef ReplaceFile

namespace dedovezir {
namespace {

using Path16 = std::basic_string<PathChar>;

const wchar_t* Wide(const Path16& path) { return reinterpret_cast<const wchar_t*>(path.c_str()); }

// Another holder of the file, with its own access and sharing.
class OtherHandle {
 public:
  OtherHandle(const Path16& path, DWORD access, DWORD share)
      : handle_(CreateFileW(Wide(path), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OtherHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  OtherHandle(const OtherHandle&) = delete;
  OtherHandle& operator=(const OtherHandle&) = delete;
  bool open() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

class FileIoWin32 : public ::testing::Test {
 protected:
  void TearDown() override { fault::Reset(); }

  size_t EntriesIn(const std::filesystem::path& directory) const {
    size_t n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      (void)entry;
      ++n;
    }
    return n;
  }

  test::TempDir dir;
};

// The source is shared with readers only: a writer that holds it open keeps it from being
// read, a reader does not.
TEST_F(FileIoWin32, ASourceHeldByAWriterIsRefusedAndOneHeldByAReaderIsRead) {
  const std::string file = dir.File("held.bmp");
  test::WriteFileBytes(file, test::Bytes(100, 7));
  const Path16 path = test::U16(file);
  {
    OtherHandle reader(path, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader.open());
    platform::OwnedBlock block = ReadWholeFile(path.c_str()).Take();
    ASSERT_TRUE(block);
    EXPECT_EQ(block.size(), 100u);
  }
  {
    OtherHandle writer(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.open());
    const test::BlockBalance balance;
    EXPECT_EQ(test::ResultCode(ReadWholeFile(path.c_str())), LOGOIMG_ERR_SOURCE);
    EXPECT_TRUE(balance.Balanced());
  }
}

// Either separator names the destination's directory; a failed rename leaves nothing behind,
// there or in the working directory.
TEST_F(FileIoWin32, EitherSeparatorWorksAndAFailedRenameLeavesNothing) {
  std::filesystem::create_directories(dir.path() / "a" / "b");
  const std::string base = dir.File("a");
  const uint8_t bytes[3] = {1, 2, 3};
  const size_t inWorkingDirectory = EntriesIn(std::filesystem::current_path());
  for (const std::string& destination : {base + "\\b\\out.bmp", base + "/b/out.bmp"}) {
    SCOPED_TRACE(destination);
    fault::FailNth(fault::Point::Rename, 1);
    EXPECT_FALSE(platform::ReplaceFile(test::U16(destination).c_str(), bytes, 3));
    EXPECT_EQ(EntriesIn(dir.path() / "a" / "b"), 0u);
    EXPECT_EQ(EntriesIn(dir.path() / "a"), 1u);
    EXPECT_EQ(EntriesIn(std::filesystem::current_path()), inWorkingDirectory);

    ASSERT_TRUE(platform::ReplaceFile(test::U16(destination).c_str(), bytes, 3));
    EXPECT_EQ(test::ReadFileBytes(destination), test::Bytes(bytes, bytes + 3));
    std::filesystem::remove(dir.path() / "a" / "b" / "out.bmp");
  }
}

// The temporary name is longer than most destination names; a destination just short of
// MAX_PATH, and one beyond it, are still replaced, and nothing is left beside them.
TEST_F(FileIoWin32, DestinationsNearAndBeyondMaxPathAreReplaced) {
  std::filesystem::path deep = dir.path();
  while (deep.native().size() < MAX_PATH - 40) deep /= std::wstring(20, L'd');
  std::filesystem::create_directories(deep);
  const uint8_t bytes[4] = {9, 8, 7, 6};
  const std::wstring directory = deep.native();
  const std::wstring nearLimit = directory + L"\\" +
                                 std::wstring(MAX_PATH - 2 - directory.size() - 4, L'n') + L".bmp";
  const std::wstring beyond = directory + L"\\" + std::wstring(80, L'b') + L".bmp";
  for (const std::wstring& destination : {nearLimit, beyond}) {
    SCOPED_TRACE(destination.size());
    const Path16 path(destination.begin(), destination.end());
    ASSERT_TRUE(platform::ReplaceFile(path.c_str(), bytes, 4));
    ASSERT_TRUE(platform::ReplaceFile(path.c_str(), bytes, 3));
  }
  size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(deep)) {
    ++files;
    EXPECT_EQ(std::filesystem::file_size(entry.path()), 3u);
  }
  EXPECT_EQ(files, 2u);
}

// A Windows volume would take a name with an unpaired surrogate; the library refuses such a
// destination before it creates any file (Wine's kernel refuses the name as well, so the
// call count is what shows the library's own check there).
TEST_F(FileIoWin32, DestinationsWithAnUnpairedSurrogateAreRefusedBeforeAnyFileIsMade) {
  const uint8_t bytes[1] = {0};
  for (const char16_t unit : {char16_t{0xD83D}, char16_t{0xDE00}}) {
    SCOPED_TRACE(static_cast<int>(unit));
    Path16 path = test::U16(dir.File("x"));
    path += unit;
    path += test::U16(".bmp");
    fault::Reset();
    EXPECT_FALSE(platform::ReplaceFile(path.c_str(), bytes, 1));
    EXPECT_EQ(fault::Calls(fault::Point::Create), 0u);
    EXPECT_EQ(EntriesIn(dir.path()), 0u);
    EXPECT_FALSE(platform::SourceFile::Open(path.c_str()));
  }
}

// The new file keeps what the old destination was: its visible attributes, and a symbolic
// link stays a link while the file it points to is replaced.
TEST_F(FileIoWin32, AReplacedFileKeepsItsAttributesAndALinkStaysALink) {
  const std::string destination = dir.File("out.bmp");
  const Path16 path = test::U16(destination);
  const uint8_t bytes[3] = {1, 2, 3};
  test::WriteFileBytes(destination, test::Bytes(10, 5));
  ASSERT_NE(SetFileAttributesW(Wide(path), FILE_ATTRIBUTE_HIDDEN), 0);
  ASSERT_TRUE(platform::ReplaceFile(path.c_str(), bytes, 3));
  EXPECT_NE(GetFileAttributesW(Wide(path)) & FILE_ATTRIBUTE_HIDDEN, 0u);
  EXPECT_EQ(test::ReadFileBytes(destination), test::Bytes(bytes, bytes + 3));

  std::filesystem::create_directory(dir.path() / "store");
  const std::string target = dir.File("store\\logo.bmp");
  test::WriteFileBytes(target, test::Bytes(10, 5));
  const Path16 link = test::U16(dir.File("link.bmp"));
  const DWORD unprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (CreateSymbolicLinkW(Wide(link), Wide(test::U16(target)), unprivileged) == 0) {
    GTEST_SKIP() << "this system makes no symbolic links (error " << GetLastError() << ")";
  }
  // Wine reports success and makes no link.
  const DWORD linkAttributes = GetFileAttributesW(Wide(link));
  if (linkAttributes == INVALID_FILE_ATTRIBUTES ||
      (linkAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    GTEST_SKIP() << "this system made no symbolic link";
  }
  ASSERT_TRUE(platform::ReplaceFile(link.c_str(), bytes, 3));
  EXPECT_NE(GetFileAttributesW(Wide(link)) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
  EXPECT_EQ(test::ReadFileBytes(target), test::Bytes(bytes, bytes + 3));
  EXPECT_EQ(EntriesIn(dir.path() / "store"), 1u);
  EXPECT_EQ(EntriesIn(dir.path()), 3u);  // out.bmp, link.bmp, store
}

}  // namespace
}  // namespace dedovezir
#endif

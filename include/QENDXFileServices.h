// QENDXFileServices: checking, cleaning and building the names of the files a translator reads and
// writes, on QENUnicodeString paths.
//
// Host binding (POSIX): the name part of a path starts after its last "/"; "/" and the backslash are
// both forbidden in a file name, and the backslash (but not "/") in the name part of a path. Paths
// are split with the platform's splitter (QENSplitPath, at the last "/"). Every 8-bit text handed
// out is UTF-8.
//
// Path tokens: TokenizePath gives the elements of a path from its root to its last element; the
// root of an absolute path is the token "/" (so "/a/b" gives "/", "a", "b"), a relative path has no
// root token, and "." elements and empty elements (from "//" or a trailing "/") are dropped.
//
// Result codes: S_OK, S_FALSE, E_FAIL, E_INVALIDARG, E_UNEXPECTED (QENTypes.h) and the two codes
// below. Functions returning int say what their values mean.
//
// Threads: the registry of resolved output names (GetResolvedValidSaveFileName,
// ReleaseResolvedValidFileNamesData) is process-wide and unguarded: call those two from one thread
// at a time. Every other function keeps no state and may be called from any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "KorvaneExport.h"
#include "QENCollections.h"
#include "QENTypes.h"
#include "QENUnicodeChar.h"
#include "QENUnicodeString.h"

class QENDXUnicodeString;
class QENILockBytes2;

// CheckFileName: the path is not a valid file name.
constexpr HRESULT QENDX_E_INVALIDFILENAME = QENMakeHResult(0x800300FCu);
// GetRelativePath: the starting path is not absolute.
constexpr HRESULT QENDX_E_NOTABSOLUTE = QENMakeHResult(0x800000A1u);

class KORVANE_API QENDXFileServices
{
public:
  // Name checks --------------------------------------------------------------------------------

  // Resolves *path to its real path (a path that does not exist yet is resolved as far as it
  // exists and kept lexically beyond) and checks it:
  //  - in the name part (after the last "/"), a character below U+0020 or above U+00FF is invalid;
  //  - mode 1: the whole path must hold none of  " * / : < > ? \ |  (so any path with a separator
  //    is refused); any other mode: the name part must hold none of  " * : < > ? \ |.
  // Gives 0 when valid, with *out (when out is not null) receiving a malloc'ed, NUL-terminated UTF-8
  // copy of the resolved path that the caller releases with free(); QENDX_E_INVALIDFILENAME when
  // invalid (also for a NUL anywhere in the path); -1 for a null or empty path or one that cannot
  // be resolved. *out is set only on
  // success. Nothing on disk is created or changed.
  static int CheckFileName(const QENUnicodeString* path, char** out, int mode);
  // 1 when CheckFileName(name, mode 0) gives 0, else 0.
  static int IsAValidFileName(const QENUnicodeString& name);

  // S_OK when the file (or directory) grants read access, else E_FAIL.
  static HRESULT IsAReadableFile(const QENUnicodeString& path);

  // Reported checks: as the silent forms above, but a failed check is also passed to the
  // framework's reporter component (QENDXReporter: error type 2 under "PathERR_1001" for an
  // unreadable file, "PathERR_1021" for an invalid name, with text as its second text) and to the
  // error log when it exists (PutMsg with the key "QENDXFileServices.Error.InputFileNotReadable"
  // or "QENDXFileServices.Error.InvalidName" in the catalog named by text). Both give E_FAIL for
  // a failed check, S_OK otherwise. With checkReadable the readability check runs first and its
  // failure is returned before the name is checked.
  static HRESULT IsAValidFileName(const QENUnicodeString& name, const QENUnicodeString& text,
                                  bool checkReadable);
  static HRESULT IsAReadableFile(const QENUnicodeString& path, const QENUnicodeString& text);
  // S_OK when the file exists and grants write access; E_FAIL when it exists without write access.
  // A file that does not exist yet: S_OK when its directory is an existing writable directory (a
  // name without a directory part is looked for in the current directory), else E_FAIL. E_FAIL
  // for an empty path.
  static HRESULT IsAWritableFile(const QENUnicodeString& path);
  // Replaces path by its real path when it can be resolved, then gives: 4 for an empty path, 3 when
  // its status cannot be read (missing), 1 when it is not a directory, 2 for a directory without
  // write access, 0 for a writable directory.
  static int IsAValidDirectory(QENUnicodeString& path);

  // Output names -------------------------------------------------------------------------------

  // A name for an output file, unique among the names handed out by this call since the last
  // ReleaseResolvedValidFileNamesData: name with every character of  " * / : < > ? \ |  (and, with
  // asciiOnly, every non-ASCII character) replaced by "_", then, when that name (ignoring case) was
  // already handed out with the same extension (compared exactly), "_" and the next number for it.
  // So "Part", "Part", "Part" with "stp" give "Part", "Part_1", "Part_2"; a later "Part_1" gives
  // "Part_1_1". A numbered name never repeats a name already handed out: the number is stepped
  // past names taken since. The result carries no extension. Always S_OK.
  static HRESULT GetResolvedValidSaveFileName(const QENUnicodeString& name,
                                              const QENUnicodeString& extension, bool asciiOnly,
                                              QENUnicodeString& out);
  // Forgets every name handed out by GetResolvedValidSaveFileName.
  static void ReleaseResolvedValidFileNamesData();

  // Replaces each forbidden character by a look-alike: \ by (, / by ), : by ;, * by +, ? by !,
  // " by ', < by [, > by ], | by _. Other characters stay.
  static QENUnicodeString TransformToValidFileName(const QENUnicodeString& name);

  // Path parts ---------------------------------------------------------------------------------

  // The file-name part (after the last "/"). E_INVALIDARG for an empty path, E_FAIL when the name
  // part is empty (out unchanged on failure).
  static HRESULT GetFileName(const QENUnicodeString& path, QENUnicodeString& out);
  // The extension with its dot, from the last dot to the end. E_INVALIDARG when there is no dot or
  // the last dot is the first character (".profile"); out unchanged on failure.
  static HRESULT GetFileExtension(const QENUnicodeString& name, QENUnicodeString& out);
  // Directory (without its trailing "/"), name without extension, extension with its dot.
  // E_INVALIDARG for an empty path; S_FALSE when all three parts are empty; else S_OK.
  static HRESULT SplitPath(const QENUnicodeString& path, QENUnicodeString& dir,
                           QENUnicodeString& name, QENUnicodeString& extension);
  // Splits with versioned extensions: name and extension (without its dot) around the last dot of
  // the file name, a number extension taking a preceding "asm" or "prt" (any case) with it
  // ("model.PRT.12" gives "model" and "PRT.12"). Without a dot, name is the file name and extension
  // is left as it was. dir receives the directory part resolved by IsAValidDirectory. Gives S_OK;
  // E_INVALIDARG for an empty path.
  static HRESULT SplitFilePath(const QENUnicodeString& path, QENUnicodeString& dir,
                               QENUnicodeString& name, QENUnicodeString& extension);
  // The elements of path from its root to its last element (see the top of this header). S_OK.
  static HRESULT TokenizePath(const QENUnicodeString& path, QENListValQENUnicodeString& list);
  // The relative path from the directory of the file `from` to `to`, elements joined with "/"
  // ("/a/b/report.txt" to "/a/c/m.stp" gives "../c/m.stp"; a path to `from` itself gives ".").
  // Both paths are normalised lexically first ("." and an element followed by ".." go; nothing
  // on disk is read), so "/a/../b/f.txt" to "/a/c" gives "../a/c".
  // QENDX_E_NOTABSOLUTE when from is not absolute; S_FALSE with out = to when to is not absolute
  // or nothing is shared; E_UNEXPECTED when a path has no element. out is emptied first.
  static HRESULT GetRelativePath(const QENUnicodeString& from, const QENUnicodeString& to,
                                 QENUnicodeString& out);

  // Temporary names, stamps, unique names ------------------------------------------------------

  // A temporary file name that does not exist yet: <dir>/<name of model>_<time stamp><n>.<ext>,
  // with dir the value of QENTemp (through QENDXEnvironmentVariable) when set, else the platform's
  // temporary directory; ext is extension, or the model's own when extension is empty or " ";
  // <n> is empty, then 0 to 14 while the candidates exist. S_OK with out set; E_FAIL when all 16
  // candidates exist or when the directory is empty (out unchanged); a failure of SplitFilePath as
  // it is. The directory is not checked (a QENTemp naming a file gives a name below it, which
  // cannot be created). Creates nothing.
  static HRESULT NewTemporaryFile(const QENUnicodeString& model, QENUnicodeString& out,
                                  const QENUnicodeString& extension);
  // Local time as "year-month-day-hour-minute-second", decimal without leading zeros
  // ("2024-3-7-9-5-30").
  static QENUnicodeString GetTimeStamp();
  // out receives a new random UUID in its 36-character text form. S_OK; E_FAIL (out unchanged)
  // only when the system random generator fails.
  static HRESULT GetUniqueName(QENUnicodeString& out);

  // String encodings ---------------------------------------------------------------------------
  //
  // mode "UTF-8": encoding stores each byte of the text's UTF-8 form as one character (U+0000 to
  // U+00FF) of out; decoding reads each character of the text up to U+00FF as one byte (a larger
  // one as its UTF-8 bytes) and decodes those bytes as UTF-8. So decoding an encoded text gives the
  // text back. Note for writers: the 8-bit (UTF-8) form of an encoded text is NOT the original's
  // UTF-8 bytes; to write the value once, write the original's ConvertToChar(), or write each
  // character of the encoded text as one byte.
  // mode "DYNAMIC_REARRANGE": encoding writes the n characters row by row into a grid of
  // floor(sqrt(n)) rows (one more when too small) and ceil(sqrt(n)) columns padded with blanks,
  // and reads it column by column; decoding uses ceil(sqrt(m)) rows and floor(sqrt(m)) columns (one
  // more column when too small), so decoding an encoded text gives it back followed by the padding.
  // S_OK; any other mode: E_FAIL with out untouched.
  static HRESULT EncodeString(const QENUnicodeString& text, QENUnicodeString& out,
                              const QENUnicodeString& mode);
  static HRESULT DecodeString(const QENUnicodeString& text, QENUnicodeString& out,
                              const QENUnicodeString& mode);

  // Archives and compression (zip on libzip, gzip on zlib) --------------------------------------
  //
  // Extraction is confined to the target directory and all-or-nothing (QENSysZipFile.h): an
  // archive with an absolute entry name, a ".." element, a symbolic-link entry or a name that
  // passes through a symbolic link, or one that passes the limits against archive bombs
  // (QENZipMaxInflatedBytes, QENZipMaxRatio, 100,000 entries), gives E_FAIL with nothing written
  // and an empty list.

  // Adds the files to the archive (created when it cannot be opened), each under its name without
  // directory; level 0 stores, 1 to 9 deflate, above 9 stores. E_INVALIDARG for an empty archive
  // path, an empty list or two files with the same name; E_FAIL when a file cannot be read or the
  // archive cannot be written (the archive is then unchanged).
  static HRESULT ArchiveFiles(const QENUnicodeString& archive,
                              const QENListValQENUnicodeString& files, int level);
  // Extracts every entry into directory (which must exist); files receives directory/name for each
  // entry. S_OK when every entry was extracted (also for an empty archive); S_FALSE with an empty
  // list when the extraction failed (missing directory, corrupt entry, write failure); E_FAIL when
  // the archive cannot be opened or is refused (above); E_INVALIDARG for an empty argument.
  static HRESULT ExtractFilesFromArchive(const QENUnicodeString& archive,
                                         const QENUnicodeString& directory,
                                         QENListValQENUnicodeString& files);
  // The same into the archive's own directory (the current one for a bare name).
  static HRESULT ExtractFilesFromArchive(const QENUnicodeString& archive,
                                         QENListValQENUnicodeString& files);
  // Extracts source into its own directory and renames the first file to destination (deleting
  // the others): S_OK when the renaming succeeded, else E_FAIL. When source gives no file,
  // UncompressFile(source, destination).
  static HRESULT ExtractOrUncompressFile(const QENUnicodeString& source,
                                         const QENUnicodeString& destination);
  // Replaces the file by its gzip form, path + ".gz" (level 0 to 9, other values the default).
  // S_OK; E_INVALIDARG for an empty path; E_FAIL when it cannot be read or written.
  static HRESULT CompressFile(const QENUnicodeString& path, int level);
  // Uncompresses source (a ".gz" file, which stays) into source without its extension, then
  // renames that to destination when destination is not empty. S_OK; E_INVALIDARG when source has
  // no extension; E_FAIL when it is not a whole gzip file or the result cannot be written or
  // renamed (no partial file is left).
  static HRESULT UncompressFile(const QENUnicodeString& source,
                                const QENUnicodeString& destination);

  // XML ----------------------------------------------------------------------------------------

  // The component kind of an XML product file, from the first of these texts found, reading the
  // file in 500-byte blocks (never the whole file): "<PlantModel" gives "XMPLANTPSComponent",
  // "<XmObject3D>" "XMPLANTComponent", "<KwantXML" "KwantXMLPSDocument", "CompSchema=\"P3D\""
  // "TOLV_GENERIC_INPUTDOCUMENT". Blocks are searched from their first byte and each block starts
  // with the last 15 bytes of the one before, so a text across a block boundary is found; within
  // one block the order above decides. S_OK with kind set; E_FAIL (kind "") when the file cannot be
  // read or holds none of them.
  static HRESULT GetXMLComponent(const QENUnicodeString& path, QENUnicodeString& kind);

  // Output format of the byte-container transformation: 1 asks for HTML output; any other value
  // leaves the output method to the stylesheet.
  enum XSLTOutputFormat
  {
    XSLTOutputStylesheet = 0,
    XSLTOutputHTML = 1
  };
  // Transforms the input file with the stylesheet into the output file, indented, as HTML when
  // the output's extension is ".html". The output appears only when the transformation succeeded.
  // E_INVALIDARG when the input or stylesheet is not a readable file or the output's directory
  // cannot take it; E_UNEXPECTED when the stylesheet does not compile; E_FAIL when the input does
  // not parse or the transformation fails or is refused (QENXMLXSLTransformer.h: no network, no
  // external entities, no file writing, document() only next to the input and stylesheet).
  static HRESULT XSLTransform(const QENDXUnicodeString& input, const QENDXUnicodeString& stylesheet,
                              const QENDXUnicodeString& output);
  // The same into the container, which then holds exactly the result (from offset 0). With an
  // empty input path the container's own content is the input. E_INVALIDARG for a null container.
  static HRESULT XSLTransform(const QENDXUnicodeString& input, const QENDXUnicodeString& stylesheet,
                              QENILockBytes2* container, XSLTOutputFormat format);

  // Byte containers ----------------------------------------------------------------------------

  // The container's content followed by one zero byte. S_OK; E_INVALIDARG for a null container;
  // E_FAIL (bytes empty) when it cannot be opened or read, is empty, or holds more than 2^32 - 1
  // bytes.
  static HRESULT ExtractILB2Buffer(QENILockBytes2* container, std::vector<char>& bytes);
  // The content decoded as UTF-8 (text empty on failure); the result of the byte form.
  static HRESULT ExtractILB2Buffer(QENILockBytes2* container, QENDXUnicodeString& text);
  // Writes the content to the file at path (replaced whole, or left as it was on failure). S_OK;
  // E_INVALIDARG for a null container; E_FAIL when it cannot be read (an empty container writes no
  // file) or the file cannot be written.
  static HRESULT DumpILB2OnDisk(QENILockBytes2* container, const QENUnicodeString& path);

private:
  // name with the forbidden-in-a-file-name characters (and, with asciiOnly, non-ASCII ones) as "_".
  static HRESULT GetValidSaveFilePath(const QENUnicodeString& name, bool asciiOnly,
                                      QENUnicodeString& out);
  // One of  " * / : < > ? \ |.
  static bool IsSpecialCharacter(char32_t c);
  // U+0080 or above.
  static bool IsUnicodeCharacter(char32_t c);

  // Registry of resolved output names: the two lists always have the same length; for each name
  // handed out, its key (upper-case name, ".", extension) and the number for its next duplicate.
  static QENListValQENUnicodeString _ResolvedValidFileNames;
  static QENRawCollint _ResolvedValidFileNameCounters;
  // (Their hash index, for constant-time lookups, is file-local state of the source.)
};

/* A C host linked against the import library: the header compiles as C, and the decorated
 * __stdcall names that the compiler emits resolve to the DLL's plain exports, which behave
 * as the functions found by ordinal.
 *
 *   link_test <source.bmp> <destination.bmp>   resizes the source to 5 x 3, into the
 *                                              destination and into the same name ending in 2
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "logo_api.h"

typedef int32_t(LOGOIMG_CALL *LogoImgFn)(const LogoImgPathChar *, const LogoImgParam *,
                                         const LogoImgPathChar *);

static int failures = 0;

static void Expect(int ok, const char *what) {
  if (!ok) {
    ++failures;
    fprintf(stderr, "FAILED: %s\n", what);
  }
}

static LogoImgFn Resolve(HMODULE dll, LPCSTR name) {
  FARPROC address = GetProcAddress(dll, name);
  LogoImgFn fn;
  memcpy(&fn, &address, sizeof fn);
  return fn;
}

static int SameBytes(const wchar_t *a, const wchar_t *b) {
  FILE *fa = _wfopen(a, L"rb");
  FILE *fb = _wfopen(b, L"rb");
  int same = fa != NULL && fb != NULL;
  while (same) {
    const int ca = fgetc(fa);
    const int cb = fgetc(fb);
    if (ca != cb) same = 0;
    if (ca == EOF || cb == EOF) break;
  }
  if (fa != NULL) fclose(fa);
  if (fb != NULL) fclose(fb);
  return same;
}

/* UTF-16 form of an ASCII argument. */
static wchar_t *Widen(const char *text) {
  const size_t length = strlen(text);
  wchar_t *wide = (wchar_t *)calloc(length + 1, sizeof(wchar_t));
  size_t i;
  if (wide == NULL) return NULL;
  for (i = 0; i < length; ++i) wide[i] = (wchar_t)(unsigned char)text[i];
  return wide;
}

int main(int argc, char **argv) {
  HMODULE dll = GetModuleHandleW(L"DEDOVEZIR.dll");
  LogoImgParam param;
  wchar_t *source;
  wchar_t *destination;
  wchar_t *second;
  LogoImgFn resizeByOrdinal;
  if (argc != 3 || argv[2][0] == '\0') {
    fprintf(stderr, "usage: link_test <source.bmp> <destination.bmp>\n");
    return 2;
  }
  Expect(dll != NULL, "DEDOVEZIR.dll is loaded with the program");
  if (dll == NULL) return 1;
  resizeByOrdinal = Resolve(dll, MAKEINTRESOURCEA(6));
  Expect(resizeByOrdinal != NULL, "ordinal 6 resolves");
  if (resizeByOrdinal == NULL) return 1;

  Expect(QORLogoImgProc(NULL, NULL, NULL) == LOGOIMG_ERR_SOURCE, "QORLogoImgProc null source");
  Expect(QORLogoImgBrightness(L"a.bmp", NULL, NULL) == LOGOIMG_ERR_PARAM,
         "QORLogoImgBrightness null record");
  Expect(QORLogoImgExtractPix(L"a.txt", NULL, L"b.bmp") == LOGOIMG_ERR_PARAM,
         "QORLogoImgExtractPix null record");

  source = Widen(argv[1]);
  destination = Widen(argv[2]);
  second = Widen(argv[2]);
  if (source == NULL || destination == NULL || second == NULL) return 1;
  second[wcslen(second) - 1] = L'2'; /* the same name ending in ".bm2" */
  memset(&param, 0, sizeof param);
  param.width = 5;
  param.height = 3;
  Expect(QORLogoImgReSize(source, &param, destination) == LOGOIMG_SUCCESS,
         "resize through the import library");
  Expect(resizeByOrdinal(source, &param, second) == LOGOIMG_SUCCESS, "resize by ordinal");
  Expect(SameBytes(destination, second), "both calls wrote the same file");
  free(source);
  free(destination);
  free(second);
  printf("%s\n", failures == 0 ? "link checks passed" : "link checks FAILED");
  return failures == 0 ? 0 : 1;
}

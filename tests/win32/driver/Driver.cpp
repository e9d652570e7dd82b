// vok-driver: drives another program's dialogs for the Windows dialog tests. It finds a
// top-level window by its title, fills fields, reads texts and presses buttons by control
// id. Steps run in the order given; the first failure ends the run with exit code 2.
//
//   wait TITLE [MS]   wait (default 20 s) for a visible window with exactly this title;
//                     it becomes the current window
//   gone [MS]         wait until the current window has disappeared
//   set ID TEXT       put TEXT into control ID
//   get ID            print "ID=<text>" for control ID, line breaks as \n
//   click ID          press button ID (BM_CLICK, posted so a nested dialog cannot block us)
//   close             close the current window as its close box would
//   view ID           print "viewID=browser", "text", "both" or "none": whether the
//                     browser's host window or the text control ID shows the text
//   absent TITLE      fail when a visible window has this title
//   sleep MS          pause
//   geometry ID       print "geometry.ID=x,y,w,h": the control's rectangle in the current
//                     window's client coordinates; ID 0 gives the client area itself
//   exstyle           print "exstyle=<hex>", the current window's extended style
//   screenshot FILE   write the screen as Windows programs see it to FILE (a 24-bit BMP)
//   style ID          print "style.ID=<hex style>,<hex extended style>" of control ID
//   dacl FILE         print "dacl=<the DACL of FILE in SDDL>", as GetFileSecurity reads it
//   format ID LINE    print "format.ID.LINE=<bold|plain>,<colour as 6 hex digits|auto>": the
//                     character format of the first character of line LINE (from 0) of the
//                     rich edit control ID
//   enabled ID        print "enabled.ID=1" or "enabled.ID=0": whether control ID takes input
//   progress ID MIN [MS]
//                     wait (default 20 s) until the progress bar ID stands at MIN or more;
//                     print "progress=<position>"
//   edit ID           print "edit.ID=<handle>": the window handle (8 hex digits) of the edit
//                     part of control ID, as Wine's call traces write handles
//   type ID TEXT      type TEXT into the edit part of control ID, one character at a time
//   suggestions       print "suggestions=<a>|<b>|...": the entries of the visible list
//                     boxes of the current window's program (an autocompletion's
//                     drop-down), or "suggestions=" when none is shown
//   size FILE         print "size=<bytes>", or "size=none" when FILE does not exist
//   screenrect ID     print "screenrect.ID=x,y,w,h": the control's rectangle on the screen
//   version FILE      print the version information of FILE as the system's version calls
//                     read it: "version.fixed=<file version>,<product version>",
//                     "version.translation=<language>,<code page>" (4 hex digits each) and
//                     "version.KEY=<text in UTF-8>" for each standard key it holds
//   icongroup FILE    print "icongroup=WxHxBITS,...": the entries of FILE's first icon
//                     group, read through the system's resource calls
//   icon FILE SIZE    print "icon.SIZE=WxH" and "iconbits.SIZE=<pixels>": the image the
//                     system's icon extraction gives for that size, its pixels as 8 hex
//                     digits each (BBGGRRAA), rows from the top
//   pick FOLDER       in a folder browser, select FOLDER ("X:\" or "X:\a\b") in its tree, as
//                     a user opening the folders one by one would
//   focusclass        print "focusclass=<class>:<id>" of the window that has the keyboard
//                     focus in the current window's thread ("focusclass=none" when none has)
//   tab               press Tab in the current window (posted to the focused window, where
//                     the dialog's own loop sees it as a user's key)
//   rightclick        ask the stand-in browser control for its context menu
//   browser COMMAND   hand COMMAND ("navigate URL", "newwindow URL") to the stand-in browser
//                     control shown in the current window (tests/win32/browser); print
//                     "browser=cancelled" or "browser=allowed", the host's answer
//   key KEY           press KEY on the keyboard (tab, shift+tab, esc, enter, space) with the
//                     current window in front, as a user would; nothing else is touched
//   focus             print "focus=<id>": the control of the current window that has the
//                     keyboard focus (the combo box for its edit part), "none" without one
#include <windows.h>
#include <commctrl.h>
#include <richedit.h>
#include <shlobj.h>
#include <sddl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HWND current = nullptr;

struct Search {
  const char* title;
  HWND found;
};

BOOL CALLBACK matchTitle(HWND window, LPARAM data) {
  Search* search = reinterpret_cast<Search*>(data);
  char text[512];
  if (!IsWindowVisible(window)) return TRUE;
  GetWindowTextA(window, text, sizeof text);
  if (std::string(text) != search->title) return TRUE;
  search->found = window;
  return FALSE;
}

HWND findVisible(const char* title) {
  Search search = {title, nullptr};
  EnumWindows(matchTitle, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool fail(const std::string& why) {
  std::fprintf(stderr, "vok-driver: %s\n", why.c_str());
  return false;
}

HWND control(const char* id) {
  if (current == nullptr) return nullptr;
  return GetDlgItem(current, std::atoi(id));
}

bool waitFor(const char* title, DWORD timeout) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout) {
    if (HWND window = findVisible(title)) {
      current = window;
      Sleep(200);  // let the dialog finish painting before anyone looks at it
      return true;
    }
    Sleep(50);
  }
  return fail(std::string("no window titled \"") + title + "\"");
}

bool geometry(const char* id) {
  if (current == nullptr) return fail("no window");
  RECT r;
  if (std::atoi(id) == 0) {
    GetClientRect(current, &r);
  } else {
    HWND target = control(id);
    if (target == nullptr) return fail(std::string("no control ") + id);
    GetWindowRect(target, &r);
    MapWindowPoints(nullptr, current, reinterpret_cast<POINT*>(&r), 2);
  }
  std::printf("geometry.%s=%ld,%ld,%ld,%ld\n", id, r.left, r.top, r.right - r.left, r.bottom - r.top);
  std::fflush(stdout);
  return true;
}

bool waitGone(DWORD timeout) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout) {
    if (!IsWindow(current) || !IsWindowVisible(current)) return true;
    Sleep(50);
  }
  return fail("window still there");
}

bool setText(const char* id, const char* text) {
  HWND target = control(id);
  if (target == nullptr) return fail(std::string("no control ") + id);
  SendMessageA(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  return true;
}

bool getText(const char* id) {
  HWND target = control(id);
  if (target == nullptr) return fail(std::string("no control ") + id);
  char text[2048] = {};
  SendMessageA(target, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  // One line per control: line breaks are written as \n, carriage returns dropped.
  std::string line;
  for (const char* p = text; *p; ++p) {
    if (*p == '\n')
      line += "\\n";
    else if (*p != '\r')
      line += *p;
  }
  std::printf("%s=%s\n", id, line.c_str());
  std::fflush(stdout);
  return true;
}

bool reportView(const char* id) {
  HWND target = control(id);
  if (target == nullptr) return fail(std::string("no control ") + id);
  HWND host = FindWindowExA(current, nullptr, "VokHtmlClassName", nullptr);
  const bool browser = host != nullptr && IsWindowVisible(host);
  const bool text = IsWindowVisible(target);
  const char* view = browser ? (text ? "both" : "browser") : (text ? "text" : "none");
  std::printf("view%s=%s\n", id, view);
  std::fflush(stdout);
  return true;
}

bool printDacl(const char* file) {
  DWORD need = 0;
  GetFileSecurityA(file, DACL_SECURITY_INFORMATION, nullptr, 0, &need);
  std::string sd(need ? need : 1, '\0');
  if (!GetFileSecurityA(file, DACL_SECURITY_INFORMATION, &sd[0], need, &need))
    return fail(std::string("cannot read the security of ") + file);
  char* text = nullptr;
  if (!ConvertSecurityDescriptorToStringSecurityDescriptorA(&sd[0], SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                            &text, nullptr))
    return fail("cannot convert the descriptor");
  std::printf("dacl=%s\n", text);
  std::fflush(stdout);
  LocalFree(text);
  return true;
}

// The character format lives in the other program: the structure is handed over in
// memory of that process.
bool printLineFormat(const char* id, const char* line) {
  HWND target = control(id);
  if (target == nullptr) return fail(std::string("no control ") + id);
  const LRESULT start = SendMessageA(target, EM_LINEINDEX, std::atoi(line), 0);
  if (start < 0) return fail(std::string("no line ") + line);
  DWORD pid = 0;
  GetWindowThreadProcessId(target, &pid);
  HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
  if (process == nullptr) return fail("cannot open the program's process");
  CHARFORMATA format = {};
  format.cbSize = sizeof format;
  void* remote = VirtualAllocEx(process, nullptr, sizeof format, MEM_COMMIT, PAGE_READWRITE);
  bool ok = remote != nullptr && WriteProcessMemory(process, remote, &format, sizeof format, nullptr);
  if (ok) {
    SendMessageA(target, EM_SETSEL, start, start + 1);
    SendMessageA(target, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(remote));
    ok = ReadProcessMemory(process, remote, &format, sizeof format, nullptr) != 0;
  }
  if (remote != nullptr) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  CloseHandle(process);
  if (!ok) return fail("cannot read the character format");
  const bool bold = (format.dwEffects & CFE_BOLD) != 0;
  char colour[8] = "auto";
  if (!(format.dwEffects & CFE_AUTOCOLOR))
    std::snprintf(colour, sizeof colour, "%02x%02x%02x", GetRValue(format.crTextColor),
                  GetGValue(format.crTextColor), GetBValue(format.crTextColor));
  std::printf("format.%s.%s=%s,%s\n", id, line, bold ? "bold" : "plain", colour);
  std::fflush(stdout);
  return true;
}

bool printEnabled(const char* id) {
  HWND target = control(id);
  if (target == nullptr) return fail(std::string("no control ") + id);
  std::printf("enabled.%s=%d\n", id, IsWindowEnabled(target) ? 1 : 0);
  std::fflush(stdout);
  return true;
}

// Reads the screen through the system's own screen DC: under Wine without a window
// manager, a window mapped over another one is painted but never copied to the X server,
// so a grab of the X screen shows it black.
bool screenshot(const char* file) {
  const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  BITMAPINFOHEADER info = {};
  info.biSize = sizeof info;
  info.biWidth = width;
  info.biHeight = height;  // bottom-up, as a BMP file stores its rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateDIBSection(memory, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
  bool ok = bitmap != nullptr;
  if (ok) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    ok = BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY) != 0;
    GdiFlush();
    SelectObject(memory, old);
  }
  const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
  info.biSizeImage = stride * static_cast<DWORD>(height);
  BITMAPFILEHEADER head = {};
  head.bfType = 0x4D42;  // "BM"
  head.bfOffBits = sizeof head + sizeof info;
  head.bfSize = head.bfOffBits + info.biSizeImage;
  if (ok) {
    FILE* out = std::fopen(file, "wb");
    ok = out != nullptr && std::fwrite(&head, sizeof head, 1, out) == 1 &&
         std::fwrite(&info, sizeof info, 1, out) == 1 && std::fwrite(bits, info.biSizeImage, 1, out) == 1;
    if (out != nullptr) ok = std::fclose(out) == 0 && ok;
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  return ok || fail(std::string("cannot write the screen to ") + file);
}

bool waitProgress(const char* id, int least, DWORD timeout) {
  HWND bar = control(id);
  if (bar == nullptr) return fail(std::string("no control ") + id);
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < timeout) {
    const int position = static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0));
    if (position >= least) {
      std::printf("progress=%d\n", position);
      std::fflush(stdout);
      return true;
    }
    Sleep(5);
  }
  return fail("the progress bar did not move");
}

// A combo box takes typing in its edit part.
HWND editOf(HWND window) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpiA(className, "Edit") == 0) return window;
  return FindWindowExA(window, nullptr, "Edit", nullptr);
}

bool printEdit(const char* id) {
  HWND target = control(id);
  HWND edit = target ? editOf(target) : nullptr;
  if (edit == nullptr) return fail(std::string("no edit field in control ") + id);
  std::printf("edit.%s=%08lx\n", id, static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(edit)));
  std::fflush(stdout);
  return true;
}

bool typeText(const char* id, const char* text) {
  HWND target = control(id);
  HWND edit = target ? editOf(target) : nullptr;
  if (edit == nullptr) return fail(std::string("no edit field in control ") + id);
  for (const char* p = text; *p; ++p) {
    PostMessageA(edit, WM_CHAR, static_cast<unsigned char>(*p), 1);
    Sleep(20);
  }
  Sleep(500);
  return true;
}

struct ListSearch {
  DWORD processId;
  std::string entries;
};

void addEntries(HWND list, std::string* entries) {
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    char text[1024] = {};
    if (SendMessageA(list, LB_GETTEXTLEN, i, 0) >= static_cast<LRESULT>(sizeof text)) continue;
    SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    if (!entries->empty()) *entries += '|';
    *entries += text;
  }
}

BOOL CALLBACK collectLists(HWND window, LPARAM data) {
  ListSearch* search = reinterpret_cast<ListSearch*>(data);
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  if (processId != search->processId || !IsWindowVisible(window)) return TRUE;
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (lstrcmpiA(className, "ListBox") == 0) addEntries(window, &search->entries);
  for (HWND child = FindWindowExA(window, nullptr, "ListBox", nullptr); child;
       child = FindWindowExA(window, child, "ListBox", nullptr))
    if (IsWindowVisible(child)) addEntries(child, &search->entries);
  return TRUE;
}

bool printSuggestions() {
  if (current == nullptr) return fail("no window");
  ListSearch search = {0, std::string()};
  GetWindowThreadProcessId(current, &search.processId);
  EnumWindows(collectLists, reinterpret_cast<LPARAM>(&search));
  std::printf("suggestions=%s\n", search.entries.c_str());
  std::fflush(stdout);
  return true;
}

bool printSize(const char* file) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(file, GetFileExInfoStandard, &data)) {
    std::printf("size=none\n");
  } else {
    const unsigned long long size = (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    std::printf("size=%llu\n", size);
  }
  std::fflush(stdout);
  return true;
}

// Memory in another program: the browser and its tree take pointers only into their own
// address space.
struct RemoteBuffer {
  HANDLE process = nullptr;
  char* at = nullptr;
  ~RemoteBuffer() {
    if (at) VirtualFreeEx(process, at, 0, MEM_RELEASE);
    if (process) CloseHandle(process);
  }
  bool open(HWND window, SIZE_T size) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (process) at = static_cast<char*>(VirtualAllocEx(process, nullptr, size, MEM_COMMIT, PAGE_READWRITE));
    return at != nullptr;
  }
  bool write(SIZE_T offset, const void* data, SIZE_T size) {
    return WriteProcessMemory(process, at + offset, data, size, nullptr) != FALSE;
  }
};

// The label of a tree item, asked for with a request placed in the tree's process.
std::string itemLabel(HWND tree, HTREEITEM item, RemoteBuffer& remote) {
  char label[MAX_PATH] = {};
  TVITEMA request = {};
  request.mask = TVIF_TEXT;
  request.hItem = item;
  request.pszText = remote.at + sizeof request;
  request.cchTextMax = sizeof label - 1;
  if (!remote.write(0, &request, sizeof request) ||
      !SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.at)))
    return std::string();
  ReadProcessMemory(remote.process, remote.at + sizeof request, label, sizeof label - 1, nullptr);
  return label;
}

HTREEITEM treeItem(HWND tree, WPARAM which, HTREEITEM from) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, which, reinterpret_cast<LPARAM>(from)));
}

// The drive is handed to the browser as a path (Wine's browser follows a path only down to
// the drive); each folder below it is then opened and chosen in the tree by its label, as a
// user clicks through. FOLDER is "X:\" or "X:\a\b".
bool pickFolder(const char* folder) {
  if (current == nullptr) return fail("no window");
  RemoteBuffer remote;
  if (!remote.open(current, 4096)) return fail("cannot reach the browser's process");
  const char drive[4] = {folder[0], ':', '\\', 0};
  if (!remote.write(0, drive, sizeof drive)) return fail("cannot reach the browser's process");
  SendMessageA(current, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote.at));
  HWND tree = FindWindowExA(current, nullptr, "SysTreeView32", nullptr);
  if (tree == nullptr) return fail("no folder tree");
  HTREEITEM item = treeItem(tree, TVGN_CARET, nullptr);
  std::string rest = lstrlenA(folder) > 3 ? std::string(folder + 3) : std::string();
  while (!rest.empty() && item != nullptr) {
    const size_t end = rest.find('\\');
    const std::string part = rest.substr(0, end);
    rest = end == std::string::npos ? std::string() : rest.substr(end + 1);
    SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
    HTREEITEM child = treeItem(tree, TVGN_CHILD, item);
    while (child != nullptr && lstrcmpiA(itemLabel(tree, child, remote).c_str(), part.c_str()) != 0)
      child = treeItem(tree, TVGN_NEXT, child);
    if (child == nullptr) return fail("no folder \"" + part + "\" in the browser's tree");
    item = child;
  }
  if (item == nullptr) return fail(std::string("the browser did not select ") + drive);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  return true;
}

bool screenRect(const char* id) {
  HWND target = control(id);
  if (target == nullptr) return fail(std::string("no control ") + id);
  RECT r;
  GetWindowRect(target, &r);
  std::printf("screenrect.%s=%ld,%ld,%ld,%ld\n", id, r.left, r.top, r.right - r.left, r.bottom - r.top);
  std::fflush(stdout);
  return true;
}

std::string utf8Of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(size > 0 ? size : 1, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], size, nullptr, nullptr);
  out.resize(lstrlenA(out.c_str()));
  return out;
}

bool printVersion(const char* file) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  if (size == 0) return fail(std::string("no version information in ") + file);
  std::string data(size, '\0');
  if (!GetFileVersionInfoA(file, 0, size, &data[0])) return fail("GetFileVersionInfo failed");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(&data[0], "\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed)
    return fail("no fixed version information");
  std::printf("version.fixed=%lu.%lu.%lu.%lu,%lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16,
              fixed->dwFileVersionMS & 0xFFFF, fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF,
              fixed->dwProductVersionMS >> 16, fixed->dwProductVersionMS & 0xFFFF, fixed->dwProductVersionLS >> 16,
              fixed->dwProductVersionLS & 0xFFFF);
  WORD* translation = nullptr;
  if (!VerQueryValueA(&data[0], "\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
      length < 4)
    return fail("no translation");
  std::printf("version.translation=%04x,%04x\n", translation[0], translation[1]);
  static const char* const keys[] = {"CompanyName",  "FileDescription", "FileVersion",  "InternalName",
                                     "LegalCopyright", "LegalTrademarks", "OriginalFilename", "ProductName",
                                     "ProductVersion", "Comments",        "PrivateBuild", "SpecialBuild"};
  for (const char* key : keys) {
    wchar_t path[128];
    wsprintfW(path, L"\\StringFileInfo\\%04x%04x\\%hs", translation[0], translation[1], key);
    wchar_t* text = nullptr;
    if (VerQueryValueW(&data[0], path, reinterpret_cast<void**>(&text), &length) && text)
      std::printf("version.%s=%s\n", key, utf8Of(text).c_str());
  }
  std::fflush(stdout);
  return true;
}

BOOL CALLBACK firstName(HMODULE, LPCSTR, LPSTR name, LONG_PTR found) {
  *reinterpret_cast<LPSTR*>(found) = name;
  return FALSE;
}

bool printIconGroup(const char* file) {
  HMODULE module = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) return fail(std::string("cannot load ") + file);
  LPSTR name = nullptr;
  EnumResourceNamesA(module, reinterpret_cast<LPCSTR>(RT_GROUP_ICON), firstName, reinterpret_cast<LONG_PTR>(&name));
  HRSRC found = name ? FindResourceA(module, name, reinterpret_cast<LPCSTR>(RT_GROUP_ICON)) : nullptr;
  const BYTE* group = found ? static_cast<const BYTE*>(LockResource(LoadResource(module, found))) : nullptr;
  if (group == nullptr) {
    FreeLibrary(module);
    return fail("no icon group");
  }
  const int count = group[4] | group[5] << 8;
  std::string line;
  for (int i = 0; i < count; ++i) {
    const BYTE* entry = group + 6 + 14 * i;
    char item[32];
    std::snprintf(item, sizeof item, "%s%dx%dx%d", i ? "," : "", entry[0] ? entry[0] : 256,
                  entry[1] ? entry[1] : 256, entry[6] | entry[7] << 8);
    line += item;
  }
  FreeLibrary(module);
  std::printf("icongroup=%s\n", line.c_str());
  std::fflush(stdout);
  return true;
}

BOOL CALLBACK matchStandIn(HWND window, LPARAM data) {
  char className[32] = {};
  GetClassNameA(window, className, sizeof className);
  if (std::string(className) != "VokStandInBrowser" || !IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(data) = window;
  return FALSE;
}

HWND standInBrowser() {
  HWND browser = nullptr;
  if (current != nullptr) EnumChildWindows(current, matchStandIn, reinterpret_cast<LPARAM>(&browser));
  return browser;
}

// The command is handled while the module's thread answers the message, so when this
// returns the host has judged the event.
bool commandBrowser(const char* command) {
  HWND browser = standInBrowser();
  if (browser == nullptr) return fail("no stand-in browser in the window");
  COPYDATASTRUCT data = {1, static_cast<DWORD>(std::strlen(command) + 1), const_cast<char*>(command)};
  DWORD_PTR answer = 0;
  if (!SendMessageTimeoutA(browser, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 30000,
                           &answer))
    return fail("the stand-in browser did not answer");
  if (answer > 1) return fail(std::string("the stand-in browser does not know ") + command);
  std::printf("browser=%s\n", answer == 1 ? "cancelled" : "allowed");
  std::fflush(stdout);
  return true;
}

bool printIcon(const char* file, int size) {
  HICON icon = nullptr;
  UINT id = 0;
  if (PrivateExtractIconsA(file, 0, size, size, &icon, &id, 1, 0) != 1 || icon == nullptr)
    return fail(std::string("no icon of size ") + std::to_string(size) + " in " + file);
  ICONINFO info = {};
  GetIconInfo(icon, &info);
  BITMAP bitmap = {};
  GetObjectA(info.hbmColor, sizeof bitmap, &bitmap);
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = bitmap.bmWidth;
  header.biHeight = -bitmap.bmHeight;  // rows from the top
  header.biPlanes = 1;
  header.biBitCount = 32;
  std::string bits(static_cast<size_t>(bitmap.bmWidth) * bitmap.bmHeight * 4, '\0');
  HDC screen = GetDC(nullptr);
  const int rows = GetDIBits(screen, info.hbmColor, 0, bitmap.bmHeight, &bits[0],
                             reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
  if (rows != bitmap.bmHeight) return fail("cannot read the icon's pixels");
  std::printf("icon.%d=%ldx%ld\niconbits.%d=", size, bitmap.bmWidth, bitmap.bmHeight, size);
  for (unsigned char c : bits) std::printf("%02x", c);
  std::printf("\n");
  std::fflush(stdout);
  return true;
}

HWND focusOf(HWND window) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (window == nullptr || !GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
  return info.hwndFocus;
}

bool printFocusClass() {
  HWND focus = focusOf(current);
  char className[64] = "none";
  if (focus != nullptr) GetClassNameA(focus, className, sizeof className);
  if (focus != nullptr)
    std::printf("focusclass=%s:%d\n", className, GetDlgCtrlID(focus));
  else
    std::printf("focusclass=none\n");
  std::fflush(stdout);
  return true;
}

// The control of the current window that holds focus, or the focused window's own
// ancestor that is a direct child of it (a combo box's edit part reports the combo box).
bool printFocus() {
  if (current == nullptr) return fail("no window");
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  if (!GetGUIThreadInfo(GetWindowThreadProcessId(current, nullptr), &info)) return fail("no thread info");
  HWND focus = info.hwndFocus;
  while (focus != nullptr && GetParent(focus) != current) focus = GetParent(focus);
  if (focus == nullptr)
    std::printf("focus=none\n");
  else
    std::printf("focus=%d\n", GetDlgCtrlID(focus));
  std::fflush(stdout);
  return true;
}

bool pressTab() {
  HWND focus = focusOf(current);
  HWND target = focus != nullptr ? focus : current;
  PostMessageA(target, WM_KEYDOWN, VK_TAB, 0x000F0001);
  PostMessageA(target, WM_KEYUP, VK_TAB, 0xC00F0001);
  Sleep(300);
  return true;
}

bool rightClickBrowser() {
  HWND browser = standInBrowser();
  if (browser == nullptr) return fail("no stand-in browser in the window");
  RECT r;
  GetWindowRect(browser, &r);
  SendMessageA(browser, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(browser), MAKELPARAM(r.left + 10, r.top + 10));
  return true;
}

void sendKey(WORD key, bool up) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = key;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, 0));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &input, sizeof input);
}

// Real key strokes through the system's input queue: they reach whatever window of the
// program in front has the focus, and go through its message loop as a user's would.
bool pressKey(const std::string& name) {
  if (current == nullptr) return fail("no window");
  const bool shift = name.compare(0, 6, "shift+") == 0;
  const std::string base = shift ? name.substr(6) : name;
  WORD key;
  if (base == "tab")
    key = VK_TAB;
  else if (base == "esc")
    key = VK_ESCAPE;
  else if (base == "enter")
    key = VK_RETURN;
  else if (base == "space")
    key = VK_SPACE;
  else
    return fail("unknown key " + name);
  SetForegroundWindow(current);
  Sleep(100);
  if (shift) sendKey(VK_SHIFT, false);
  sendKey(key, false);
  sendKey(key, true);
  if (shift) sendKey(VK_SHIFT, true);
  Sleep(300);  // let the program take the key before anyone looks
  return true;
}

bool click(const char* id) {
  HWND target = control(id);
  if (target == nullptr) return fail(std::string("no control ") + id);
  SetForegroundWindow(current);
  PostMessageA(target, BM_CLICK, 0, 0);
  return true;
}

DWORD timeoutArg(int argc, char** argv, int* i, DWORD fallback) {
  if (*i + 1 < argc && argv[*i + 1][0] >= '0' && argv[*i + 1][0] <= '9')
    return static_cast<DWORD>(std::atol(argv[++*i]));
  return fallback;
}

bool needs(int argc, int i, int count) {
  return i + count < argc || fail("missing argument");
}

}  // namespace

int main(int argc, char** argv) {
  const DWORD kDefaultTimeout = 20000;
  for (int i = 1; i < argc; ++i) {
    const std::string step = argv[i];
    bool ok;
    if (step == "wait" && needs(argc, i, 1)) {
      const char* title = argv[++i];
      ok = waitFor(title, timeoutArg(argc, argv, &i, kDefaultTimeout));
    } else if (step == "gone") {
      ok = waitGone(timeoutArg(argc, argv, &i, kDefaultTimeout));
    } else if (step == "set" && needs(argc, i, 2)) {
      ok = setText(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (step == "get" && needs(argc, i, 1)) {
      ok = getText(argv[++i]);
    } else if (step == "view" && needs(argc, i, 1)) {
      ok = reportView(argv[++i]);
    } else if (step == "click" && needs(argc, i, 1)) {
      ok = click(argv[++i]);
    } else if (step == "close") {
      ok = current != nullptr || fail("no window");
      if (ok) PostMessageA(current, WM_CLOSE, 0, 0);
    } else if (step == "absent" && needs(argc, i, 1)) {
      const char* title = argv[++i];
      ok = findVisible(title) == nullptr || fail(std::string("unexpected window ") + title);
    } else if (step == "geometry" && needs(argc, i, 1)) {
      ok = geometry(argv[++i]);
    } else if (step == "exstyle") {
      ok = current != nullptr || fail("no window");
      if (ok) std::printf("exstyle=%lx\n", static_cast<unsigned long>(GetWindowLongA(current, GWL_EXSTYLE)));
      std::fflush(stdout);
    } else if (step == "screenshot" && needs(argc, i, 1)) {
      ok = screenshot(argv[++i]);
    } else if (step == "style" && needs(argc, i, 1)) {
      HWND target = control(argv[++i]);
      ok = target != nullptr || fail(std::string("no control ") + argv[i]);
      if (ok)
        std::printf("style.%s=%lx,%lx\n", argv[i], static_cast<unsigned long>(GetWindowLongA(target, GWL_STYLE)),
                    static_cast<unsigned long>(GetWindowLongA(target, GWL_EXSTYLE)));
      std::fflush(stdout);
    } else if (step == "dacl" && needs(argc, i, 1)) {
      ok = printDacl(argv[++i]);
    } else if (step == "format" && needs(argc, i, 2)) {
      ok = printLineFormat(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (step == "enabled" && needs(argc, i, 1)) {
      ok = printEnabled(argv[++i]);
    } else if (step == "progress" && needs(argc, i, 2)) {
      const char* id = argv[++i];
      const int least = std::atoi(argv[++i]);
      ok = waitProgress(id, least, timeoutArg(argc, argv, &i, kDefaultTimeout));
    } else if (step == "edit" && needs(argc, i, 1)) {
      ok = printEdit(argv[++i]);
    } else if (step == "type" && needs(argc, i, 2)) {
      ok = typeText(argv[i + 1], argv[i + 2]);
      i += 2;
    } else if (step == "suggestions") {
      ok = printSuggestions();
    } else if (step == "size" && needs(argc, i, 1)) {
      ok = printSize(argv[++i]);
    } else if (step == "screenrect" && needs(argc, i, 1)) {
      ok = screenRect(argv[++i]);
    } else if (step == "version" && needs(argc, i, 1)) {
      ok = printVersion(argv[++i]);
    } else if (step == "icongroup" && needs(argc, i, 1)) {
      ok = printIconGroup(argv[++i]);
    } else if (step == "icon" && needs(argc, i, 2)) {
      ok = printIcon(argv[i + 1], std::atoi(argv[i + 2]));
      i += 2;
    } else if (step == "pick" && needs(argc, i, 1)) {
      ok = pickFolder(argv[++i]);
    } else if (step == "focusclass") {
      ok = printFocusClass();
    } else if (step == "tab") {
      ok = pressTab();
    } else if (step == "rightclick") {
      ok = rightClickBrowser();
    } else if (step == "browser" && needs(argc, i, 1)) {
      ok = commandBrowser(argv[++i]);
    } else if (step == "key" && needs(argc, i, 1)) {
      ok = pressKey(argv[++i]);
    } else if (step == "focus") {
      ok = printFocus();
    } else if (step == "sleep" && needs(argc, i, 1)) {
      Sleep(static_cast<DWORD>(std::atol(argv[++i])));
      ok = true;
    } else {
      ok = fail("unknown step " + step);
    }
    if (!ok) return 2;
  }
  return 0;
}

// The display library's C exports called without a run, as a simulated controller program or the
// plug-in might call them before the run starts or after it ended.

#include "support/ExportGuardTable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Passed as the output buffer to html_closepage, html_getTimeText, html_getDateText and
// html_getMessText, which take a plain char pointer, so it can't be const. Those calls also pass
// sizeof text, 64, as the length; because text is an array here, sizeof gives its full size,
// whereas a pointer in its place would give the size of the pointer. It lives at namespace scope,
// so the address kept in the table stays valid however late the call is made.
char text[64] = "unchanged";
// Shared with y by the four touch queries and dll_dis_getBmpSize, which take their addresses as
// output parameters. Being globals with constant initial values, both exist before the table below
// is built and outlast it. Since several entries point at the same two variables, a value written
// by one call would still be there for the next.
int16_t x = 5;
// Starts at 6 where x starts at 5, so neither is zero and the two can be told apart.
int16_t y = 6;
// Serves dll_dis_replaceColors as both colour lists. That entry passes 1 as its last argument,
// matching the single element here; if one of them changes, the other has to follow, or the call
// would name more colours than the array holds.
int32_t colours[1] = {1};
// A complete controller picture, so copy_ctrbmp has no reason in its data to refuse it. The first
// six bytes are the head: width 3 and height 2, low byte first, then flags 0 and depth 8. At eight
// bits a pixel takes one byte, so the 3 x 2 pixels are the six bytes 1 to 6, which makes 12 bytes
// in all, the size the table passes.
const unsigned char picture[] = {3, 0, 2, 0, 0, 8, 1, 2, 3, 4, 5, 6};

// Pairs an export's name with a ready call. The template arguments of callAs are the return type
// first, then the parameter types, and they must repeat the C declaration exactly: a C symbol's
// name carries no types, so looking it up can't reveal a wrong signature, and the call would then
// pass its arguments wrongly. When a signature changes, its entry here must change too. The
// arguments are plausible ones, such as display 1 of 64 x 32 pixels and small rectangles inside
// it, so a quiet call isn't put down to a senseless argument.
const std::vector<ExportCall> pagoraExports = {
    // The model's settings.
    {"AddVersion", callAs<void, const char*, const char*>("1.2", "4.6.0s")},
    {"setEHMI", callAs<void, short>(0)},
    {"setUnicode", callAs<void, short>(2)},
    {"setCtrTransparentColor", callAs<void, int>(0xFF00FF)},
    {"setCompressionLevel", callAs<void, char>('9')},
    {"setVisOutOfScreenShow", callAs<void, short>(1)},
    {"setCustomFont", callAs<void, int32_t, const char*>(2, "Face")},
    {"html_setVisLang", callAs<void, int16_t>(2)},
    {"pagoraStopLibrary", callAs<void, void*>(nullptr)},
    // Displays, keys and touches.
    {"make_display", callAs<void, void*, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, const char*, int32_t,
                            int32_t, int16_t, int16_t, bool>(nullptr, 1, 64, 32, 1, 0, 0, "", -1, -1, 0, 1, false)},
    {"update_display", callAs<void, void*, int16_t, int16_t, int16_t, bool>(nullptr, 1, 0, 0, true)},
    {"dll_dis_layer", callAs<void, int16_t, int16_t>(1, 1)},
    {"dll_dis_oversize", callAs<void, int16_t, int16_t>(0, 10)},
    {"dll_dis_lockOversize", callAs<void, int16_t>(1)},
    {"dll_doku_oversize", callAs<void, int16_t>(1)},
    {"dll_dis_switchPlayback", callAs<void, bool>(true)},
    {"dll_pauseSimulation", callAs<unsigned char>()},
    {"dll_get_disp_orient", callAs<int16_t>()},
    {"dll_dis_clr", callAs<void, int16_t>(1)},
    {"dll_dis_clr_rect", callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t>(1, 0, 0, 4, 4, 254)},
    {"dll_dis_str",
     callAs<void, int16_t, int16_t, int16_t, const char16_t*, int16_t, unsigned char, unsigned char, int32_t>(
         1, 0, 0, u"A", 1, 253, 254, 1)},
    {"dll_dis_strB", callAs<void, int16_t, int16_t, int16_t, const char16_t*, int16_t, unsigned char, unsigned char>(
                         1, 0, 0, u"A", 1, 253, 254)},
    {"dll_dis_connection_txt",
     callAs<void, int16_t, int16_t, const char*, int16_t, int16_t, int16_t>(0, 0, "AB", 2, 1, 8)},
    {"dll_dis_getStrDimension", callAs<uint32_t, int16_t, const char16_t*, int32_t>(1, u"A", 1)},
    {"dll_dis_fill",
     callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t>(1, 0, 0, 4, 4, 0, 253, 1)},
    {"dll_dis_line",
     callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t>(1, 0, 0, 4, 4, 253, 1)},
    {"dll_dis_circ",
     callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t>(1, 4, 4, 2, 2, 253, 1)},
    {"dll_dis_arc", callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t>(1, 4, 4, 2, 2, 253, 1)},
    {"dll_dis_set_pixel", callAs<void, int16_t, int16_t, int16_t, int16_t>(1, 1, 1, 253)},
    {"dll_set_pixel", callAs<void, int16_t, int16_t>(1, 1)},
    {"dll_dis_fgcolor", callAs<void, int16_t, int32_t>(1, 0xFF)},
    {"dll_dis_backcolor", callAs<void, int16_t, int32_t>(1, 0xFF00)},
    {"dll_dis_replaceColors",
     callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, const int32_t*, const int32_t*, int16_t>(
         1, 0, 0, 4, 4, colours, colours, 1)},
    {"dll_checkWriteOutOfDisplay", callAs<void, int16_t>(1)},
    {"dll_resetWriteOutOfDisplay", callAs<void, int16_t>(1)},
    {"dll_cursor_set", callAs<void, int16_t, int16_t, int16_t, int16_t>(1, 0, 0, 1)},
    {"dll_cursor_move", callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, int16_t>(1, 6, 0, 253, 254, 1)},
    {"dll_cursor_clr", callAs<void, int16_t>(1)},
    {"dll_cursor_mode", callAs<void, int16_t, int16_t>(1, 2)},
    {"put_key_in_queue", callAs<void, int16_t, int16_t>(1, 315)},
    {"release_key", callAs<void, int16_t>(1)},
    {"get_actualKey", callAs<int16_t, int16_t>(1)},
    {"get_key_from_queue", callAs<int16_t, int16_t>(1)},
    {"test_key_in_queue", callAs<int16_t, int16_t>(1)},
    {"del_key_queue", callAs<int16_t, int16_t>(1)},
    {"put_mouseclick_in_queue", callAs<void, int16_t, int16_t, int16_t, int16_t>(3, 4, 1, 1)},
    {"get_actualTouch", callAs<int16_t, int16_t, int16_t*, int16_t*>(1, &x, &y)},
    {"scan_touch", callAs<int16_t, int16_t, int16_t*, int16_t*>(1, &x, &y)},
    {"test_touch_in_queue", callAs<int16_t, int16_t, int16_t*, int16_t*>(1, &x, &y)},
    {"get_touch_from_queue", callAs<int16_t, int16_t, int16_t*, int16_t*>(1, &x, &y)},
    {"del_touch_queue", callAs<void, int16_t>(1)},
    // Controller pictures and saved areas.
    {"copy_ctrbmp", callAs<void, const unsigned char*, int32_t>(picture, static_cast<int32_t>(sizeof picture))},
    {"dll_dis_getBmpSize", callAs<void, int32_t, int16_t*, int16_t*>(0, &x, &y)},
    {"dll_dis_bmp", callAs<void, int16_t, int16_t, int16_t, int32_t>(1, 0, 0, 0)},
    {"dll_dis_bmp_rot",
     callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, int32_t, int32_t>(1, 0, 0, 0, 0, 0, 90000)},
    {"dll_dis_area_init", callAs<void, int16_t, unsigned char>(1, 2)},
    {"dll_dis_save_area", callAs<void, int16_t, int16_t, int16_t, int16_t, int16_t, unsigned char>(1, 0, 0, 2, 2, 0)},
    {"dll_dis_restore_area", callAs<void, int16_t, unsigned char>(1, 0)},
    // Pictures for the documentation.
    {"html_getColor", callAs<int32_t, int16_t>(7)},
    {"pagoraSaveDisplayPicture", callAs<bool, int16_t, const char*>(1, "display.")},
    {"make_smdoku", callAs<void, void*, int16_t, int16_t>(nullptr, 20, 20)},
    {"get_smdoku", callAs<void*>()},
    {"save_smdoku", callAs<bool, const char*, int16_t, int16_t>("sm.", 20, 20)},
    {"make_signaldoku", callAs<void, void*, int16_t, int16_t>(nullptr, 20, 20)},
    {"get_signaldoku", callAs<void*>()},
    {"save_signaldoku", callAs<bool, const char*, int16_t, int16_t>("signal.", 20, 20)},
    {"save_DispOverview", callAs<void, const char*, int16_t, int16_t>("overview.", 20, 20)},
    {"html_disp2overview", callAs<void, int16_t, int16_t>(0, 0)},
    // The HTML writer.
    {"html_setDokuLang", callAs<void, int16_t>(2)},
    {"html_ExportHtml", callAs<void, int16_t>(1)},
    {"html_setDokumentationstyp", callAs<void, int16_t>(1)},
    {"html_writepar", callAs<void>()},
    {"html_delete", callAs<int32_t>()},
    {"html_writeass", callAs<void, const char16_t*>(u"a")},
    {"html_writeactionW", callAs<void, const char16_t*>(u"a")},
    {"html_writepage", callAs<void, const char16_t*>(u"a")},
    {"html_writeallgData", callAs<void, const char16_t*>(u"a")},
    {"writeVisMenuAll", callAs<void, const char16_t*>(u"a")},
    {"html_writeoverviewlistlink", callAs<void, const char16_t*, const char16_t*>(u"a.htm", u"a")},
    {"html_writeoverviewlink", callAs<void, const char16_t*, const char16_t*>(u"a.htm", u"a")},
    {"html_overviewup", callAs<void>()},
    {"html_overviewdown", callAs<void>()},
    {"html_jpg2Modul", callAs<void, const char*, int16_t, int16_t>("pic.", 20, 20)},
    {"html_fileWritten", callAs<void, int16_t, const char*>(0, "jpg/pic.png")},
    {"html_closeModul", callAs<void>()},
    {"html_openass", callAs<void, const char*>("ass.htm")},
    {"html_closeass", callAs<void>()},
    {"html_openpage",
     callAs<void, const char16_t*, const char16_t*, const char16_t*, int16_t>(u"p.htm", u"P", u"M", 1)},
    {"html_PageLink", callAs<void, const char16_t*, const char16_t*>(u"p.htm", u"P")},
    {"html_closepage", callAs<void, char*, int32_t>(text, static_cast<int32_t>(sizeof text))},
    {"html_smTableTitle", callAs<void, const char*>("T")},
    {"html_smTableSection", callAs<void, const char*, int16_t>("S", 1)},
    {"html_smTableEntry", callAs<void, const char*, const char*>("N", "E")},
    {"beginSubstate", callAs<void>()},
    {"endSubstate", callAs<void>()},
    {"html_smTableEnde", callAs<void>()},
    {"html_getTimeText", callAs<double, char*, int32_t>(text, static_cast<int32_t>(sizeof text)), std::nullopt},
    {"html_getDateText", callAs<void, char*, int32_t>(text, static_cast<int32_t>(sizeof text))},
    {"html_getMessText", callAs<void, int16_t, char*, int32_t>(11, text, static_cast<int32_t>(sizeof text))},
    {"html_ErrorExit", callAs<void, int16_t>(3)},
};

} // namespace

// A plain TEST without a fixture, unlike the display tests that derive from DisplayRun, because
// that fixture would start a PagoraRun and the calls would then act on it. For the same reason
// nothing in this file may create a run, neither in the test nor in a global.
TEST(PagoraExports, WithoutARunEveryCExportDoesNothingAndAnswersZero) {
    // The library is found by file name in the folder that the build passes as the macro
    // TEST_BIN_DIR, so renaming the library or moving its output means changing this path.
    // pagoraStartLibrary has no entry in the table and is handed over by name in a list of its
    // own.
    expectEveryExportQuietWithoutRun(std::string(TEST_BIN_DIR) + "/libpagora.so", pagoraExports,
                                     {"pagoraStartLibrary"});
}

/*
 * Loads the built shared library at run time and looks up each listed function by its plain C
 * name. A function exported with C++ linkage would carry a mangled symbol and not be found, so the
 * test guards the names that callers outside C++ bind to. A function that is renamed or dropped
 * fails here, although C++ code built against the header could still compile.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every function that the display library offers for the emulated displays, the documentation
// bitmaps and its settings, by the name that a C caller links against.
constexpr const char* displayInterface[] = {
    "setVisOutOfScreenShow",
    "setCompressionLevel",
    "setCtrTransparentColor",
    "setCustomFont",
    "make_display",
    "update_display",
    "dll_dis_clr",
    "dll_dis_clr_rect",
    "dll_dis_layer",
    "dll_dis_oversize",
    "dll_dis_lockOversize",
    "dll_doku_oversize",
    "dll_dis_switchPlayback",
    "dll_pauseSimulation",
    "dll_get_disp_orient",
    "dll_dis_str",
    "dll_dis_strB",
    "dll_dis_connection_txt",
    "dll_dis_getStrDimension",
    "dll_dis_fill",
    "dll_dis_line",
    "dll_dis_circ",
    "dll_dis_arc",
    "dll_dis_set_pixel",
    "dll_set_pixel",
    "dll_dis_fgcolor",
    "dll_dis_backcolor",
    "dll_dis_replaceColors",
    "dll_checkWriteOutOfDisplay",
    "dll_resetWriteOutOfDisplay",
    "dll_cursor_set",
    "dll_cursor_move",
    "dll_cursor_clr",
    "dll_cursor_mode",
    "put_key_in_queue",
    "release_key",
    "get_actualKey",
    "get_key_from_queue",
    "test_key_in_queue",
    "del_key_queue",
    "put_mouseclick_in_queue",
    "get_actualTouch",
    "scan_touch",
    "test_touch_in_queue",
    "get_touch_from_queue",
    "del_touch_queue",
    "copy_ctrbmp",
    "dll_dis_getBmpSize",
    "dll_dis_bmp",
    "dll_dis_bmp_rot",
    "dll_dis_area_init",
    "dll_dis_save_area",
    "dll_dis_restore_area",
    "make_smdoku",
    "get_smdoku",
    "save_smdoku",
    "make_signaldoku",
    "get_signaldoku",
    "save_signaldoku",
    "save_DispOverview",
};

TEST(DisplayInterface, TheLibraryExportsEveryNameUnmangled) {
    platform::DynamicLibrary library;
    // A failed load ends the test at once, since no lookup could succeed without the library.
    ASSERT_TRUE(library.load(std::string(TEST_BIN_DIR) + "/libpagora.so")) << library.error();
    for (const char* name : displayInterface) {
        // A missing name does not stop the loop, so one run reports every missing name together
        // with the loader's error.
        EXPECT_NE(library.symbol(name), nullptr) << name << ": " << library.error();
    }
}

} // namespace

// The --calls handlers of the display library's display exports, called by their names. Words are
// read by the export's argument types: integers, "null" for the opaque view, a text for a narrow
// text (Windows-1252) or a wide one (UTF-16), "&" for an out value, printed after the result, and
// a comma-separated list of integers for a colour list. copy_ctrbmp takes one word, "@FILE", and
// hands that file's bytes over; get_smdoku and get_signaldoku print the size of the picture they
// give ("null" before it is made). Two words of the tool's own stand beside them: "display-png N
// FILE" saves what a window shows of display N as PNG, and "save-display N NAME" saves display N as
// a display page of the documentation does (NAME + "png" in the documentation folders).

#include "DisplayCalls.h"

#include "ExportCall.h"

#include "interfaces/PagoraDisplay.h"
#include "pagora/Pagora.h"
#include "platform/Bitmap.h"
#include "platform/Codec.h"
#include "platform/Dc.h"

#include <deque>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

namespace {

// The display number of the first word.
int16_t displayNumberWord(const CallWords& words) {
    const int32_t number = intWord(words, 0);
    if (number < std::numeric_limits<int16_t>::min() || number > std::numeric_limits<int16_t>::max()) {
        throw CallWordError("word 1 is out of range");
    }
    return static_cast<int16_t>(number);
}

CallAnswer savePicture(const CallWords& words) {
    expectWords(words, 2);
    const int16_t number = displayNumberWord(words);
    int32_t width = 0;
    int32_t height = 0;
    if (!pagoraDisplayPictureSize(static_cast<int16_t>(number), width, height)) {
        return {"no display " + std::to_string(number), {}};
    }
    platform::BitmapResult made = platform::Bitmap::create(width, height);
    if (!made.ok()) {
        return {made.error, {}};
    }
    platform::Dc dc(made.bitmap);
    // As on a surface, whose y axis points up.
    dc.setMapMode(platform::MapMode::Anisotropic);
    dc.setWindowExt(1, 1);
    dc.setViewportExt(1, -1);
    update_display(&dc, static_cast<int16_t>(number), 0, 0, true);
    const platform::SaveResult saved = made.bitmap.savePng(textWord(words, 1));
    return {saved.ok() ? std::to_string(width) + "x" + std::to_string(height) : saved.error, {}};
}

CallAnswer handPictures(const CallWords& words) {
    expectWords(words, 1);
    const std::string& word = textWord(words, 0);
    if (word.size() < 2 || word[0] != '@') {
        throw CallWordError("word 1 must be @FILE (the file whose bytes are handed over)");
    }
    std::ifstream file(word.substr(1), std::ios::binary);
    if (!file) {
        throw CallWordError("cannot read " + word.substr(1));
    }
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        throw CallWordError(word.substr(1) + " is too large");
    }
    copy_ctrbmp(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int32_t>(bytes.size()));
    return {};
}

CallHandler docPictureCall(platform::Dc* (*get)()) {
    return [get](const CallWords& words) {
        expectWords(words, 0);
        const platform::Dc* dc = get();
        return CallAnswer{dc ? std::to_string(dc->width()) + "x" + std::to_string(dc->height()) : "null", {}};
    };
}

CallAnswer saveDisplay(const CallWords& words) {
    expectWords(words, 2);
    const int16_t number = displayNumberWord(words);
    const std::string name = platform::utf8ToWindows1252(textWord(words, 1));
    return {pagoraSaveDisplayPicture(number, name.c_str()) ? "1" : "0", {}};
}

} // namespace

void registerDisplayCalls(CallTable& table) {
    table.add("setCustomFont", exportCall(setCustomFont));
    table.add("html_setVisLang", exportCall(html_setVisLang));
    table.add("html_getColor", exportCall(html_getColor));
    table.add("make_display", exportCall(make_display));
    table.add("dll_dis_layer", exportCall(dll_dis_layer));
    table.add("dll_dis_oversize", exportCall(dll_dis_oversize));
    table.add("dll_dis_lockOversize", exportCall(dll_dis_lockOversize));
    table.add("dll_doku_oversize", exportCall(dll_doku_oversize));
    table.add("dll_dis_switchPlayback", exportCall(dll_dis_switchPlayback));
    table.add("dll_pauseSimulation", exportCall(dll_pauseSimulation));
    table.add("dll_get_disp_orient", exportCall(dll_get_disp_orient));
    // Both forms of the clear, told apart by their words.
    const CallHandler clearAll = exportCall(static_cast<void (*)(int16_t)>(dll_dis_clr));
    const CallHandler clearRect = exportCall(dll_dis_clr_rect);
    table.add("dll_dis_clr", [clearAll, clearRect](const CallWords& words) {
        return words.size() == 6 ? clearRect(words) : clearAll(words);
    });
    table.add("dll_dis_clr_rect", clearRect);
    table.add("dll_dis_str", exportCall(dll_dis_str));
    table.add("dll_dis_strB", exportCall(dll_dis_strB));
    table.add("dll_dis_connection_txt", exportCall(dll_dis_connection_txt));
    table.add("dll_dis_getStrDimension", exportCall(dll_dis_getStrDimension));
    table.add("dll_dis_fill", exportCall(dll_dis_fill));
    table.add("dll_dis_line", exportCall(dll_dis_line));
    table.add("dll_dis_circ", exportCall(dll_dis_circ));
    table.add("dll_dis_arc", exportCall(dll_dis_arc));
    table.add("dll_dis_set_pixel", exportCall(dll_dis_set_pixel));
    table.add("dll_set_pixel", exportCall(dll_set_pixel));
    table.add("dll_dis_fgcolor", exportCall(dll_dis_fgcolor));
    table.add("dll_dis_backcolor", exportCall(dll_dis_backcolor));
    table.add("dll_dis_replaceColors", exportCall(dll_dis_replaceColors));
    table.add("dll_checkWriteOutOfDisplay", exportCall(dll_checkWriteOutOfDisplay));
    table.add("dll_resetWriteOutOfDisplay", exportCall(dll_resetWriteOutOfDisplay));
    table.add("dll_cursor_set", exportCall(dll_cursor_set));
    table.add("dll_cursor_move", exportCall(dll_cursor_move));
    table.add("dll_cursor_clr", exportCall(dll_cursor_clr));
    table.add("dll_cursor_mode", exportCall(dll_cursor_mode));
    table.add("put_key_in_queue", exportCall(put_key_in_queue));
    table.add("release_key", exportCall(release_key));
    table.add("get_actualKey", exportCall(get_actualKey));
    table.add("get_key_from_queue", exportCall(get_key_from_queue));
    table.add("test_key_in_queue", exportCall(test_key_in_queue));
    table.add("del_key_queue", exportCall(del_key_queue));
    table.add("put_mouseclick_in_queue", exportCall(put_mouseclick_in_queue));
    table.add("get_actualTouch", exportCall(get_actualTouch));
    table.add("scan_touch", exportCall(scan_touch));
    table.add("test_touch_in_queue", exportCall(test_touch_in_queue));
    table.add("get_touch_from_queue", exportCall(get_touch_from_queue));
    table.add("del_touch_queue", exportCall(del_touch_queue));
    table.add("copy_ctrbmp", handPictures);
    table.add("dll_dis_getBmpSize", exportCall(dll_dis_getBmpSize));
    table.add("dll_dis_bmp", exportCall(dll_dis_bmp));
    table.add("dll_dis_bmp_rot", exportCall(dll_dis_bmp_rot));
    table.add("dll_dis_area_init", exportCall(dll_dis_area_init));
    table.add("dll_dis_save_area", exportCall(dll_dis_save_area));
    table.add("dll_dis_restore_area", exportCall(dll_dis_restore_area));
    table.add("make_smdoku", exportCall(make_smdoku));
    table.add("get_smdoku", docPictureCall(get_smdoku));
    table.add("save_smdoku", exportCall(save_smdoku));
    table.add("make_signaldoku", exportCall(make_signaldoku));
    table.add("get_signaldoku", docPictureCall(get_signaldoku));
    table.add("save_signaldoku", exportCall(save_signaldoku));
    table.add("save_DispOverview", exportCall(save_DispOverview));
    table.add("display-png", savePicture);
    table.add("save-display", saveDisplay);
}

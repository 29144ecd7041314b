// Built with the thread sanitizer: the window's thread puts keys and touches and copies the picture
// while the simulated program's thread takes them and draws, and the controller's display data
// thread draws on the first display. Any data race ends the program with the sanitizer's report.

#include "interfaces/PagoraDisplay.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"

#include <atomic>
#include <cstdio>
#include <thread>

int main() {
    PagoraStartedLibrary* library = pagoraStartLibrary();
    if (!library) {
        std::fprintf(stderr, "no library run\n");
        return 1;
    }
    // Display 1 has to exist before the threads start, because both of them and the loop below
    // address it by this number.
    make_display(nullptr, 1, 128, 64, 1, 0, 1, "", -1, -1, 0, 1, false);
    constexpr int rounds = 3000;
    std::atomic<bool> done{false};
    std::atomic<int> wrong{0};

    std::thread program([&] {
        static const char16_t text[] = u"Stress";
        while (!done) {
            int16_t x = 0;
            int16_t y = 0;
            const int16_t key = get_key_from_queue(1);
            // The loop puts keys 20 + i % 100, so 20 to 119 can come back; 0 is accepted as well
            // and stands for no key.
            if (key != 0 && (key < 20 || key >= 120)) {
                ++wrong;
            }
            // Both coordinates are put with the same value, so an unequal pair would be mixed from
            // two different touches.
            if (get_touch_from_queue(1, &x, &y) && x != y) {
                ++wrong;
            }
            if (get_actualTouch(1, &x, &y) && x != y) {
                ++wrong;
            }
            get_actualKey(1);
            dll_dis_str(1, static_cast<int16_t>(key % 100), -10, text, 6, 253, 254, 1);
            dll_cursor_set(1, 0, 0, 1);
            dll_dis_getStrDimension(1, text, 16135);
        }
    });
    std::thread controller([&] {
        while (!done) {
            dll_set_pixel(3, 3);
            dll_dis_connection_txt(0, 0, "line one  line two  ", 10, 2, 10);
            dll_dis_clr(1);
        }
    });

    platform::Bitmap screen = platform::Bitmap::create(128, 64).bitmap;
    platform::Dc dc(screen);
    for (int i = 0; i < rounds; ++i) {
        put_key_in_queue(1, static_cast<int16_t>(20 + i % 100));
        put_mouseclick_in_queue(static_cast<int16_t>(i % 50), static_cast<int16_t>(i % 50), 1, 1);
        put_mouseclick_in_queue(static_cast<int16_t>(i % 50), static_cast<int16_t>(i % 50), 3, 1);
        release_key(1);
        // In 60 of the 3000 rounds the queues are emptied and a further display is made, numbered
        // 2 to 61, while the threads keep using display 1.
        if (i % 50 == 0) {
            del_key_queue(1);
            del_touch_queue(1);
            make_display(nullptr, static_cast<int16_t>(2 + i / 50), 16, 16, 1, 0, 1, "", -1, -1, 0, 1, false);
        }
        update_display(&dc, 1, 0, 0, i % 10 == 0);
    }
    // Both threads call into the library until they see this flag, so they are joined before the
    // library is stopped. After the joins the count of wrong answers is final.
    done = true;
    program.join();
    controller.join();
    pagoraStopLibrary(library);
    if (wrong != 0) {
        std::fprintf(stderr, "%d wrong answers\n", wrong.load());
        return 1;
    }
    return 0;
}

#include "lumeno/export/StavioDocDrawer.h"

#include "stavio/Stavio.h"

int StavioDocDrawer::build(const DomElement& element) {
    int handle = 0;
    if (generateVisSM(&handle, &element, 0) != 0) {
        return 0;
    }
    // A diagram whose layout failed keeps its own placing; the library has told why.
    layoutVisSM(handle);
    return handle;
}

platform::Size StavioDocDrawer::draw(int handle, platform::Dc& dc) {
    int size[2] = {0, 0};
    drawVisSM(handle, &dc, size, 1);
    return {size[0], size[1]};
}

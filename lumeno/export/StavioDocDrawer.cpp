#include "lumeno/export/StavioDocDrawer.h"

#include "stavio/Stavio.h"

int StavioDocDrawer::build(const DomElement& element) {
    int handle = 0;
    return generateVisSM(&handle, &element, 0) == 0 ? handle : 0;
}

platform::Size StavioDocDrawer::draw(int handle, platform::Dc& dc) {
    int size[2] = {0, 0};
    drawVisSM(handle, &dc, size, 1);
    return {size[0], size[1]};
}

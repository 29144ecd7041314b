/*
 * Gives the chart definitions' virtual methods their neutral base behaviour: drawing, starting and
 * stopping do nothing, the rectangle is a default one and a click yields 0.
 */
#include "lumeno/vis/VisMNumDefs.h"

platform::Rect VisMNumDef::getRect(VisMNum*) {
    return {};
}

void VisMNumDef::drawStatic(platform::Dc&, VisMNum*) {}

void VisMNumDef::drawChart(platform::Dc&, VisMNum*) {}

void VisMNumDef::restart(platform::Dc&, VisMNum*) {}

void VisMNumDef::start(VisMNum*) {}

void VisMNumDef::stop(VisMNum*) {}

int VisMNumDef::onClick(VisMNum*, int32_t, int32_t, int) {
    return 0;
}

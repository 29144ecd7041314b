#pragma once

// The open view that a test draws in and clicks on: the view's state, and draw contexts over a
// context the test draws into or, for input, over a small picture of the view's own.

#include "lumeno/surface/ViewState.h"
#include "platform/Bitmap.h"
#include "platform/Dc.h"
#include "support/PixelArt.h"

class TestView {
public:
    TestView() = default;
    TestView(const TestView&) = delete;
    TestView& operator=(const TestView&) = delete;

    DrawContext on(platform::Dc& dc) { return {state, dc}; }
    DrawContext input() { return {state, inputDc_}; }

    ViewState state;

private:
    platform::Bitmap inputPicture_ = pixelart::whiteBitmap(1, 1);
    platform::Dc inputDc_{inputPicture_};
};

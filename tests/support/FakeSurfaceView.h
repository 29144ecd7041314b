#pragma once

// A view that only has an identity: the tables of open views hold it where the model code asks no
// more of a view than to name it to the main program.

#include "lumeno/surface/SurfaceView.h"
#include "lumeno/surface/ViewState.h"

class FakeSurfaceView : public SurfaceView {
public:
    // `token` is what the main program knows the view by; it is never dereferenced.
    explicit FakeSurfaceView(CCustomView* token) : token_(token) {}

    CCustomView* customView() override { return token_; }
    Modul* getModulPtr() const override { return nullptr; }
    std::string getSurfaceLabel() const override { return "0"; }
    int16_t getSurfaceType() const override { return 0; }
    ViewState& viewState() override { return state_; }
    const std::vector<VisObjOfSurface>& objectList() const override { return objects_; }
    VisObj* focusedObject() const override { return nullptr; }
    int16_t getFensterbreite(const std::string& /*number*/, bool /*moduleView*/) const override { return 0; }
    int16_t getFensterhoehe(const std::string& /*number*/, bool /*moduleView*/) const override { return 0; }
    void setFensterbreite(int16_t /*value*/, const std::string& /*number*/, bool /*moduleView*/) override {}
    void setFensterhoehe(int16_t /*value*/, const std::string& /*number*/, bool /*moduleView*/) override {}
    int16_t SizeUpdate(int16_t /*cx*/, int16_t /*cy*/) override { return 0; }
    void setButtonPos() override {}
    bool DestroyWindow() override { return true; }
    void redraw() override {}
    platform::Dc* backBuffer() override { return nullptr; }
    ViewWindow* window() const override { return nullptr; }

private:
    CCustomView* token_;
    ViewState state_;
    std::vector<VisObjOfSurface> objects_;
};
